// The image viewer: counter, dots and hint only for several images, the tap that hides
// and shows the controls, paging, zoom limits, and a failed image kept to its own page.
#include "support/wire_contract.h"
#include "l10n/l10n.h"
#include "router/fake_session.h"
#include "screens/bookings/image_viewer_screen.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QBuffer>
#include <QToolButton>
#include <QtTest>

namespace {
// A scripted image reply: the body is a PNG of exactly w by h pixels, which the zoom limits are
// worked out from. The status stays at the default of HttpResponse.
standin::HttpResponse png(int w, int h)
{
    standin::HttpResponse r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    r.body = testsupport::pngBytes(QSize(w, h));
    return r;
}
} // namespace

// The controls are tested with addresses that never load, the pages with scripted replies from a
// local server, and closing with the viewer shown over a RootNavigator. The first two build the
// viewer directly; only the last goes through show() and its awaited task.
class TestImageViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void controls_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("initial");
        QTest::addColumn<bool>("counter");
        QTest::addColumn<QString>("text");
        // The initial index counts from 0 and the text from 1, so index 2 of five reads "3 / 5". A
        // single image still has its text, though the counter is hidden.
        QTest::newRow("single image") << 1 << 0 << false << "1 / 1";
        QTest::newRow("third of five") << 5 << 2 << true << "3 / 5";
    }
    void controls()
    {
        QFETCH(int, count);
        QFETCH(int, initial);
        QFETCH(bool, counter);
        // These are no URLs, so the controls are judged without any image being loaded.
        QStringList addresses;
        for (int i = 0; i < count; ++i)
            addresses << QStringLiteral("not-an-address-%1").arg(i);
        ImageViewerScreen viewer(addresses, initial);
        viewer.resize(800, 600);
        viewer.show();
        QCOMPARE(viewer.currentIndex(), initial);
        QCOMPARE(viewer.showsCounter(), counter);
        QCOMPARE(viewer.showsDots(), counter);
        QCOMPARE(viewer.showsHint(), counter);
        QTEST(viewer.counterText(), "text");
        QVERIFY(viewer.closeButton()->isVisible());
        // The middle of the 800 x 600 viewer, clear of the close button, which would close it
        // instead of toggling the controls.
        QTest::mouseClick(&viewer, Qt::LeftButton, {}, QPoint(400, 300));
        QVERIFY(!viewer.controlsVisible() && !viewer.showsCounter() && !viewer.closeButton()->isVisible());
        QTest::mouseClick(&viewer, Qt::LeftButton, {}, QPoint(400, 300));
        QVERIFY(viewer.controlsVisible() && viewer.closeButton()->isVisible());
    }

    void pagesLoadOnTheirOwn()
    {
        testsupport::StandinFixture fx;
        const wire::OffContract testPictures("pictures scripted for the viewer itself", {QStringLiteral("/img/")});
        // Scripted before the viewer exists, because it loads all three pages without being paged
        // to them. Nothing is scripted for missing.png, which makes page 1 the failed one.
        fx->scriptNextReply("GET", "/img/a.png", png(400, 200));
        fx->scriptNextReply("GET", "/img/c.png", png(100, 300));
        const QString base = fx.baseUrl();
        ImageViewerScreen viewer({base + "/img/a.png", base + "/img/missing.png", base + "/img/c.png"}, 0);
        viewer.resize(800, 600);
        viewer.show();
        QTRY_VERIFY(viewer.page(0).loaded && viewer.page(1).failed && viewer.page(2).loaded);
        QVERIFY(!viewer.page(0).failed && !viewer.page(2).failed);
        // Fitted is the least zoom; three times the covering size the most.
        viewer.setZoom(0.5);
        QCOMPARE(viewer.zoom(), 1.0);
        viewer.setZoom(100);
        // 400 x 200 in 800 x 600: fitted by width (x2), covered by height (x3).
        QCOMPARE(viewer.zoom(), 3.0 * 3.0 / 2.0);
        // The key turns the page even while zoomed in to 4.5, and the new page starts fitted
        // again.
        QTest::keyClick(&viewer, Qt::Key_Right);
        QCOMPARE(viewer.currentIndex(), 1);
        QCOMPARE(viewer.zoom(), 1.0);
        // A drag of 200 pixels to the left turns to the next page, also from a page whose image
        // failed.
        QTest::mousePress(&viewer, Qt::LeftButton, {}, QPoint(500, 300));
        QTest::mouseMove(&viewer, QPoint(300, 300));
        QTest::mouseRelease(&viewer, Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(viewer.currentIndex(), 2);
    }

    void closingEndsTheWait()
    {
        FakeSession session;
        session.signIn(QStringLiteral("MANAGER"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(900, 700);
        nav.show();
        bool done = false;
        // The lambda captures nothing and takes pointers as parameters: parameters are copied into
        // the coroutine's frame, whereas captures would live in the lambda object. The flag must
        // outlive the task.
        auto run = [](QWidget *ctx, bool *flag) -> QCoro::Task<void> {
            auto shown = ImageViewerScreen::show(ctx, {QString::fromLatin1("x")}, 0);
            co_await std::move(shown);
            *flag = true;
        };
        auto task = run(&nav, &done);
        ImageViewerScreen *viewer = nullptr;
        QTRY_VERIFY((viewer = nav.findChild<ImageViewerScreen *>()));
        QCOMPARE(nav.overlayCount(), 1);
        // Closing has to do two things: resume the awaiting coroutine, which sets done, and take
        // the overlay off the navigator.
        viewer->closeButton()->click();
        QTRY_VERIFY(done);
        QCOMPARE(nav.overlayCount(), 0);
    }
};

QTEST_MAIN(TestImageViewer)
#include "tst_image_viewer.moc"
