#include "router/fake_session.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "services/ui/router/shell_frame.h"
#include "services/ui/router/shell_page_area.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Renders the routed app at the main window's size into PNGs beside the test program,
// for a look at the result, and checks the frames are drawn (not blank).
class TestRouterLook : public QObject
{
    Q_OBJECT

private:
    static void render(RootNavigator &nav, const QString &name)
    {
        nav.resize(1280, 820);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        const QImage image = nav.grab().toImage();
        QCOMPARE(image.size(), QSize(1280, 820));
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        QVERIFY(image.save(path));
        // Dark background in the corner, and a light title drawn in the middle band.
        QVERIFY(qGray(image.pixel(4, image.height() - 4)) < 40);
        bool drawn = false;
        for (int y = image.height() / 2 - 80; y < image.height() / 2 + 80 && !drawn; y += 2) {
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qGray(image.pixel(x, y)) > 180;
        }
        QVERIFY2(drawn, qPrintable(path));
    }

private Q_SLOTS:
    void initTestCase() { RouterAnimations::setEnabled(false); }
    void cleanupTestCase() { RouterAnimations::setEnabled(true); }

    void intro()
    {
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        QCOMPARE(nav.currentLocation(), QStringLiteral("/intro"));
        render(nav, QStringLiteral("router_intro.png"));
    }

    void userBook()
    {
        FakeSession session;
        session.signIn(QStringLiteral("USER"));
        RootNavigator nav(&session, appRouterConfig());
        QCOMPARE(nav.currentLocation(), QStringLiteral("/app/book"));
        render(nav, QStringLiteral("router_user_book.png"));
    }

    // The routed pages' quiet look stays on the pages: a panel on the overlay layer
    // draws its labels and buttons in the app's theme, not the pages' grey and orange.
    // Only a placeholder page's lines are greyed; a label a page colours through its
    // palette keeps that colour.
    void pageLookStaysOnPages()
    {
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(800, 600);
        nav.show();
        const QColor grey(0x8B, 0x93, 0xA1);
        const QColor own(0x10, 0xB9, 0x81);
        auto *detail = new QLabel(QStringLiteral("room: none"), nav.currentPage());
        detail->setObjectName(QStringLiteral("placeholderDetail"));
        auto *coloured = new QLabel(QStringLiteral("Approved"), nav.currentPage());
        QPalette pal = coloured->palette();
        pal.setColor(QPalette::WindowText, own);
        coloured->setPalette(pal);
        auto *panel = new QWidget(nav.overlayHost());
        auto *onPanel = new QLabel(QStringLiteral("panel"), panel);
        auto *button = new QPushButton(QStringLiteral("panel"), panel);
        for (QWidget *w : {static_cast<QWidget *>(detail), static_cast<QWidget *>(coloured),
                           static_cast<QWidget *>(onPanel), static_cast<QWidget *>(button)})
            w->ensurePolished();
        QCOMPARE(detail->palette().color(QPalette::WindowText), grey);
        QCOMPARE(coloured->palette().color(QPalette::WindowText), own);
        QCOMPARE(onPanel->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
        QVERIFY(button->palette().color(QPalette::Button) != QColor(0xF0, 0x5E, 0x1B));
    }

    // The intro page's brand line is white at 88 % on the dark page, on screen as the
    // router shows it, not the placeholder grey.
    void theIntroBrandKeepsItsWhite()
    {
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1000, 700);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QCOMPARE(nav.currentLocation(), QStringLiteral("/intro"));
        auto *brand = nav.currentPage()->findChild<QLabel *>(QStringLiteral("introBrand"));
        QVERIFY(brand);
        QTRY_VERIFY(brand->isVisible() && brand->width() > 0);
        QCOMPARE(brand->palette().color(QPalette::WindowText), QColor(255, 255, 255, int(0.88 * 255)));
        const QImage drawn = brand->grab().toImage();
        int brightest = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                brightest = std::max(brightest, qGray(drawn.pixel(x, y)));
        // White at 88 % over the dark page; the grey would stay near 150.
        QVERIFY2(brightest >= 200, qPrintable(QString::number(brightest)));
    }

    // With real durations a navigation that arrives mid-transition ends the running one
    // in its final state first.
    void transitionsInterrupted()
    {
        RouterAnimations::setEnabled(true);
        FakeSession session;
        session.signIn(QStringLiteral("ADMIN"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(800, 600);
        nav.push(QStringLiteral("/app/agenda"));
        QWidget *agenda = nav.currentPage();
        QVERIFY(agenda->graphicsEffect());
        nav.pop();
        QCOMPARE(nav.currentLocation(), QStringLiteral("/app/dashboard"));
        QCOMPARE(agenda->pos(), QPoint(0, 0)); // the push ended before the pop began
        nav.go(QStringLiteral("/app/users"));
        QCOMPARE(nav.currentLocation(), QStringLiteral("/app/users"));
        nav.replace(QStringLiteral("/app/audit"));
        QCOMPARE(nav.currentShell()->pageArea()->pages().size(), 1);
        RouterAnimations::setEnabled(false);
    }

    // A signed-in window's first page shows whole in its first frame; only a page that
    // takes another's place cross-fades.
    void firstPageShowsAtOnce()
    {
        RouterAnimations::setEnabled(true);
        FakeSession session;
        session.signIn(QStringLiteral("ADMIN"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(800, 600);
        QWidget *first = nav.currentPage();
        QVERIFY(first);
        QVERIFY(!first->graphicsEffect());
        nav.go(QStringLiteral("/app/users"));
        QWidget *second = nav.currentPage();
        QVERIFY(second != first);
        const bool fades = second->graphicsEffect() != nullptr;
        RouterAnimations::setEnabled(false);
        QVERIFY(fades);
    }

    // A page area that goes mid-transition takes its animations with it.
    void animationsBelongToThePageArea()
    {
        RouterAnimations::setEnabled(true);
        auto area = std::make_unique<ShellPageArea>();
        area->resize(400, 300);
        area->setPage(Location::parse(QStringLiteral("/a")), new QWidget);
        area->setPage(Location::parse(QStringLiteral("/b")), new QWidget);
        const QList<QAbstractAnimation *> running = area->findChildren<QAbstractAnimation *>();
        RouterAnimations::setEnabled(false);
        QVERIFY(!running.isEmpty());
        QList<QPointer<QAbstractAnimation>> guards(running.begin(), running.end());
        area.reset();
        for (const auto &guard : guards)
            QVERIFY(!guard);
    }
};

QTEST_MAIN(TestRouterLook)
#include "tst_router_look.moc"
