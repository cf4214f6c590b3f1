#include "platform/reduced_motion.h"
#include "router/fake_session.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/root_page_slide.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "services/ui/router/shell_frame.h"
#include "services/ui/router/shell_page_area.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>
#include <QtTest>

namespace {

class MotionSetting : public ReducedMotion
{
public:
    explicit MotionSetting(bool reduced) : m_reduced(reduced) {}
    bool enabled() const override { return m_reduced; }

private:
    bool m_reduced;
};

// The router's animations on or off and the reduced-motion setting, for one test: both
// are put back (animations off, the configured setting) when the guard goes.
auto motion(bool animations, bool reduced)
{
    RouterAnimations::setEnabled(animations);
    ReducedMotion::setInstance(std::make_shared<MotionSetting>(reduced));
    return qScopeGuard([] {
        RouterAnimations::setEnabled(false);
        ReducedMotion::setInstance(nullptr);
    });
}

// A root page of one colour with a button, so a picture of the window shows where each
// page is drawn.
class ColourPage : public QWidget
{
public:
    explicit ColourPage(QColor colour) : m_colour(colour)
    {
        auto *button = new QPushButton(QStringLiteral("Go"), this);
        button->setObjectName(QStringLiteral("colourPageButton"));
        button->setGeometry(20, 20, 120, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

const QColor kIntroColour(0xC0, 0x20, 0x20);
const QColor kLoginColour(0x20, 0x40, 0xC0);
const QColor kRequestColour(0x20, 0xA0, 0x40);

RouterConfig colourPages()
{
    const auto page = [](QColor colour) -> PageFactory {
        return [colour](const RouteMatch &, RootNavigator &) -> QWidget * { return new ColourPage(colour); };
    };
    RouterConfig config;
    config.routes = {{QStringLiteral("/intro"), false, page(kIntroColour)},
                     {QStringLiteral("/login"), false, page(kLoginColour)},
                     {QStringLiteral("/request-access"), false, page(kRequestColour)}};
    return config;
}

// The colours drawn at a quarter and at three quarters of the window's width, half-way down.
QPair<QColor, QColor> sides(RootNavigator &nav)
{
    const QImage shot = nav.grab().toImage();
    const qreal scale = shot.width() / qreal(nav.width());
    const int y = int(nav.height() * 0.75 * scale);
    return {QColor(shot.pixel(int(nav.width() / 4 * scale), y)),
            QColor(shot.pixel(int(nav.width() * 3 / 4 * scale), y))};
}

} // namespace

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

    // A root page comes in with the sliding page transition: forward the new page slides
    // in from the right over the old one, back the leaving page slides out to the right.
    // The slide only draws: the new page stands in its place, takes clicks and the
    // keyboard from the first moment, and the old page is deleted as without it. Panels
    // and toasts stay above it.
    void rootPagesSlide()
    {
        const auto restore = motion(true, false);
        FakeSession session;
        RootNavigator nav(&session, colourPages());
        QSignalSpy drawn(&nav, &RootNavigator::firstFrameDrawn);
        nav.resize(600, 400);
        nav.show();
        QApplication::setActiveWindow(&nav);
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        QTRY_COMPARE(drawn.size(), 1);
        QCOMPARE(nav.currentLocation(), QStringLiteral("/intro"));
        QVERIFY(!nav.findChild<RootPageSlide *>());   // the first page shows at once
        QPointer<QWidget> intro = nav.currentPage();

        nav.go(QStringLiteral("/login"));
        RootPageSlide *slide = nav.findChild<RootPageSlide *>();
        QVERIFY(slide);
        slide->animation()->pause();
        QCOMPARE(slide->direction(), RootPageSlide::Direction::Forward);
        QCOMPARE(slide->animation()->duration(), 220);
        QCOMPARE(slide->animation()->easingCurve().type(), QEasingCurve::InOutCubic);
        QWidget *login = nav.currentPage();
        QVERIFY(login && login != intro.data());
        QVERIFY(login->isVisible());
        QCOMPARE(login->geometry(), nav.rect());
        QVERIFY(!login->graphicsEffect());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!intro);
        QVERIFY(nav.children().indexOf(slide) < nav.children().indexOf(nav.overlayHost()));
        // At its start the old page still fills the window; half-way the new page has
        // come half across, over the old one drawn back.
        slide->animation()->setCurrentTime(0);
        QCOMPARE(sides(nav), qMakePair(kIntroColour, kIntroColour));
        slide->animation()->setCurrentTime(110);
        QCOMPARE(sides(nav), qMakePair(kIntroColour, kLoginColour));
        // A click lands on the new page's button where it stands, and it keeps the keyboard.
        auto *button = login->findChild<QPushButton *>(QStringLiteral("colourPageButton"));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QCoreApplication::processEvents();
        QTest::mouseClick(nav.windowHandle(), Qt::LeftButton, {}, button->mapTo(&nav, button->rect().center()));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(QApplication::focusWidget(), button);
        QVERIFY(nav.findChild<RootPageSlide *>() == slide);
        slide->animation()->resume();
        QTRY_VERIFY(!nav.findChild<RootPageSlide *>());
        QCOMPARE(sides(nav), qMakePair(kLoginColour, kLoginColour));
        QCOMPARE(login->geometry(), nav.rect());

        // Back: the leaving page slides out to the right, uncovering the page below.
        nav.push(QStringLiteral("/request-access"));
        QVERIFY(nav.findChild<RootPageSlide *>());
        QTRY_VERIFY(!nav.findChild<RootPageSlide *>());
        QPointer<QWidget> request = nav.currentPage();
        nav.pop();
        QCOMPARE(nav.currentPage(), login);
        QVERIFY(login->isVisible());
        slide = nav.findChild<RootPageSlide *>();
        QVERIFY(slide);
        slide->animation()->pause();
        QCOMPARE(slide->direction(), RootPageSlide::Direction::Back);
        QCOMPARE(slide->animation()->duration(), 300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!request);
        slide->animation()->setCurrentTime(150);
        QCOMPARE(sides(nav), qMakePair(kLoginColour, kRequestColour));
        slide->animation()->resume();
        QTRY_VERIFY(!nav.findChild<RootPageSlide *>());
        QCOMPARE(sides(nav), qMakePair(kLoginColour, kLoginColour));
    }

    // Under reduced motion, and with the router's animations off, a root page takes the
    // window at once: nothing slides.
    void rootPagesStandStill_data()
    {
        QTest::addColumn<bool>("reducedMotion");
        QTest::addColumn<bool>("animations");
        QTest::newRow("reduced motion") << true << true;
        QTest::newRow("animations off") << false << false;
    }
    void rootPagesStandStill()
    {
        QFETCH(bool, reducedMotion);
        QFETCH(bool, animations);
        const auto restore = motion(animations, reducedMotion);
        FakeSession session;
        RootNavigator nav(&session, colourPages());
        QSignalSpy drawn(&nav, &RootNavigator::firstFrameDrawn);
        nav.resize(600, 400);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QTRY_COMPARE(drawn.size(), 1);
        nav.go(QStringLiteral("/login"));
        QVERIFY(!nav.findChild<RootPageSlide *>());
        QVERIFY(nav.findChildren<QAbstractAnimation *>().isEmpty());
        QCOMPARE(sides(nav), qMakePair(kLoginColour, kLoginColour));
        nav.push(QStringLiteral("/request-access"));
        nav.pop();
        QVERIFY(!nav.findChild<RootPageSlide *>());
        QCOMPARE(sides(nav), qMakePair(kLoginColour, kLoginColour));
    }

    // Signing in slides the whole shell in over the page the user was on; a page inside
    // the shell then changes with the shell's own transition, not this one.
    void shellComesInAsOneRootPage()
    {
        const auto restore = motion(true, false);
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        QSignalSpy drawn(&nav, &RootNavigator::firstFrameDrawn);
        nav.resize(1000, 700);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QTRY_COMPARE(drawn.size(), 1);
        QCOMPARE(nav.currentLocation(), QStringLiteral("/intro"));
        session.signIn(QStringLiteral("ADMIN"));
        QVERIFY(nav.currentShell());
        auto *slide = nav.findChild<RootPageSlide *>();
        QVERIFY(slide && slide->running());
        QCOMPARE(slide->direction(), RootPageSlide::Direction::Forward);
        QTRY_VERIFY(!nav.findChild<RootPageSlide *>());
        nav.go(QStringLiteral("/app/users"));
        QVERIFY(!nav.findChild<RootPageSlide *>());
        QVERIFY(nav.currentPage()->graphicsEffect());
    }

    // Under reduced motion a page inside the shell takes its place at once: no fade in,
    // no slide in on a push, no slide out on a pop.
    void shellPagesStandStillUnderReducedMotion()
    {
        const auto restore = motion(true, true);
        FakeSession session;
        session.signIn(QStringLiteral("ADMIN"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(800, 600);
        ShellPageArea *area = nav.currentShell()->pageArea();
        nav.go(QStringLiteral("/app/users"));
        QVERIFY(!nav.currentPage()->graphicsEffect());
        QVERIFY(area->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly).isEmpty());
        nav.push(QStringLiteral("/app/agenda"));
        QWidget *agenda = nav.currentPage();
        QVERIFY(!agenda->graphicsEffect());
        QCOMPARE(agenda->pos(), QPoint(0, 0));
        QVERIFY(area->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly).isEmpty());
        nav.pop();
        QCOMPARE(nav.currentLocation(), QStringLiteral("/app/users"));
        QVERIFY(area->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly).isEmpty());
        QCOMPARE(area->pages().size(), 1);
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
