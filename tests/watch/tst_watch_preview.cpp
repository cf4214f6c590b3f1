// The desktop's watch preview: the live watch app inside the painted device, scaled as
// one piece while it still lays out for its own round screen; a drag and a tap on the
// picture reach the watch's pager and chips; the glass's grain is the same on every
// paint.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "router/fake_session.h"
#include "screens/watch/watch_app.h"
#include "screens/watch/watch_screen.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/watch/hora.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_fixture.h"
#include "widgets/watch/watch_device.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/watch_overlays.h"
#include "widgets/watch/watch_pager.h"

#include <QGraphicsProxyWidget>
#include <QtTest>

using testsupport::runTask;

class TestWatchPreview : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::shared_ptr<fakes::FakeReducedMotion> motion;

    // Screenshots for a person to look at, only when asked for.
    static void shot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("ORVELA_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }

    static void drag(WatchDevice *d, QPoint from, QPoint to)
    {
        QWidget *vp = d->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, d->toViewport(from));
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(vp, d->toViewport(from + (to - from) * i / 6), 5);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, d->toViewport(to), 5);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=")
                                                        + reviewtest::signIn(*service, QStringLiteral("mira.multi"))));
        motion = std::make_shared<fakes::FakeReducedMotion>();
        motion->value = true;
        ReducedMotion::setInstance(motion);
        Hora::setFormat24H(true);
    }

    void cleanup()
    {
        ReducedMotion::setInstance(nullptr);
        Hora::setFormat24H(std::nullopt);
        // A menu left open ends with its window; its task finishes here, not leaked at exit.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        fx.reset();
    }

    void scalesAsOnePiece_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("roomy") << QSize(1200, 1000);
        QTest::newRow("small") << QSize(360, 520);
    }
    void scalesAsOnePiece()
    {
        QFETCH(QSize, window);
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        WatchPreviewScreen page(&nav);
        page.resize(window);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        WatchDevice *d = page.device();
        const double fits = std::min(double(d->width()) / WatchDevice::kWidth, double(d->height()) / WatchDevice::kHeight);
        QVERIFY(qAbs(d->scaleFactor() - fits) < 0.01);
        if (window.width() < 500)
            QVERIFY(d->scaleFactor() < 0.7);
        // The app lays out for its own screen whatever the picture's scale.
        QCOMPARE(page.app()->size(), QSize(328, 328));
        QCOMPARE(d->proxy()->widget(), page.app());
        // The screen sits centred in the case, in the middle of the picture.
        const QPointF centre = d->proxy()->mapToScene(QPointF(164, 164));
        QCOMPARE(centre, QPointF(234, 355));
        QTRY_VERIFY(!page.app()->naIntro());
        QTest::qWait(100);
        shot(&page, QStringLiteral("preview-") + QTest::currentDataTag());
    }

    void inputReachesTheWatch()
    {
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        WatchPreviewScreen page(&nav);
        page.resize(700, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        WatchApp *app = page.app();
        QTRY_VERIFY(!app->naIntro());
        QSignalSpy loads(app, &WatchApp::finishedLoading);
        QTRY_VERIFY(loads.size() >= 5);
        // A drag across the glass pages the watch, through the dome.
        drag(page.device(), QPoint(280, 170), QPoint(50, 172));
        QTRY_COMPARE(app->pageIndex(), 1);
        // A tap on the last face's menu chip opens the menu inside the watch.
        app->goToPage(4, false);
        auto *menu = app->face(4)->findChild<ChipDoPulso *>(QStringLiteral("watchMenuChip"));
        QTRY_VERIFY(menu && menu->isVisible());
        const QPoint inApp = menu->mapTo(app, menu->rect().center());
        QTest::mouseClick(page.device()->viewport(), Qt::LeftButton, {}, page.device()->toViewport(inApp));
        QTRY_VERIFY(app->findChild<SelectionScreen *>());
        shot(&page, QStringLiteral("preview-menu"));
    }

    void grainIsTheSameOnEveryPaint()
    {
        const auto first = OrvelaWatch::grainPoints(QSizeF(468, 420), WatchDevice::kGrainDensity, WatchDevice::kGrainOpacity);
        const auto second = OrvelaWatch::grainPoints(QSizeF(468, 420), WatchDevice::kGrainDensity, WatchDevice::kGrainOpacity);
        QCOMPARE(first.size(), 177);
        QVERIFY(first == second);
        for (const auto &g : first)
            QVERIFY(g.opacityValue >= 0 && g.opacityValue <= 0.03);
        QCOMPARE(OrvelaWatch::grainPoints(QSizeF(4000, 4000), 0.0009, 0.03).size(), 12000);
        // Two paints of the whole picture match pixel for pixel.
        QWidget app;
        WatchDevice d(new QWidget, QColor(0xF0, 0x5E, 0x1B));
        d.resize(468, 710);
        const QImage a = d.grab().toImage();
        const QImage b = d.grab().toImage();
        QCOMPARE(a, b);
    }

    void backLeavesThePreview()
    {
        FakeSession session;
        session.signIn(QStringLiteral("USER"));
        RootNavigator nav(&session, appRouterConfig());
        auto *page = new WatchPreviewScreen(&nav);
        page->back();
        // Opened directly, there is no page to go back to: it goes into the app.
        QTRY_VERIFY(nav.currentLocation().startsWith(QStringLiteral("/app")));
        delete page;
    }
};

QTEST_MAIN(TestWatchPreview)
#include "tst_watch_preview.moc"
