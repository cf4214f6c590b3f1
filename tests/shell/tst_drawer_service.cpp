/*
 * Opens, closes and stacks drawers over a real RootNavigator with a fake session, and checks the
 * address, the panels on screen and their size at each step. A test calls open(), which starts a
 * coroutine that waits for the drawer; settle() then runs the event loop by hand, panels() shows
 * what is open, and closeTop() closes the newest, which completes the coroutine and fills in its
 * Outcome. DrawerService is a single instance that remembers the open drawer and the previous
 * route, so it is reset before and after each test. Animations and the opening delay are switched
 * off for the whole run, because settle() does not wait for timers.
 */
#include "router/fake_session.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/shell/app_layout.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QToolButton>
#include <QtTest>

#include <memory>

// QTest keeps column values in QVariant, so the enum has to be a known metatype. The macro must
// stand outside any namespace.
Q_DECLARE_METATYPE(DrawerType)

namespace {

// Shared between the test and the suspended coroutine through a shared_ptr, so the coroutine can
// still write to it after a failed check has ended the test function.
struct Outcome
{
    bool done = false;
    // Stays an invalid QVariant until the drawer closes, and remains invalid when the request was
    // refused as a duplicate.
    QVariant result;
};

// Opens a drawer without waiting for it; `outcome` fills in when it closes.
QCoro::Task<> openAndRecord(QWidget *context, DrawerType type, QVariantMap params, bool updateUrl,
                            std::shared_ptr<Outcome> outcome)
{
    // The coroutine's parameters are taken by value because it outlives the call that started it;
    // references would dangle once open() returns.
    auto opened = DrawerService::instance().openDrawer(context, type, params, updateUrl);
    outcome->result = co_await std::move(opened);
    // Set last, so that done being true means the result is already in place.
    outcome->done = true;
}

} // namespace

class TestDrawerService : public QObject
{
    Q_OBJECT

private:
    // Declared before the navigator, which holds a plain pointer to it: members are destroyed in
    // reverse order, so the session goes last.
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;

    void settle()
    {
        // Calling processEvents outside an event loop does not carry out deleteLater, so those
        // deletions are sent explicitly. One round can post work for the next, such as a closing
        // panel that resumes a coroutine which then navigates, hence several rounds.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Leaves out panels that are already closing, since they can remain children of the overlay
    // host until they are deleted. The order is that of the host's children, and closeTop() takes
    // the last as the topmost.
    QList<AdaptivePanel *> panels() const
    {
        QList<AdaptivePanel *> open;
        for (auto *p : nav->overlayHost()->findChildren<AdaptivePanel *>())
            if (!p->isClosing())
                open << p;
        return open;
    }
    // Returns while the drawer is still open. The task is dropped on purpose: a QCoro coroutine
    // runs on without its Task object, and the outcome tells when it ends.
    std::shared_ptr<Outcome> open(DrawerType type, QVariantMap params, bool updateUrl = true)
    {
        auto outcome = std::make_shared<Outcome>();
        openAndRecord(nav->currentPage(), type, params, updateUrl, outcome);
        settle();
        return outcome;
    }
    // A fresh navigator (on the signed-in session) whose drawers show what `shell` names.
    void remakeNavigator(ShellContext shell)
    {
        // Destroyed first, because the assignment below would otherwise build the new navigator
        // while the old one still lives.
        nav.reset();
        RouterConfig config = appRouterConfig();
        config.shell = std::move(shell);
        nav = std::make_unique<RootNavigator>(session.get(), std::move(config));
        nav->resize(1280, 820);
        nav->show();
        settle();
    }
    void closeTop()
    {
        auto list = panels();
        QVERIFY(!list.isEmpty());
        // The panel's own surface is the context, so the service closes this panel and not one
        // beneath it.
        DrawerService::instance().closeDrawer(list.last()->surface());
        settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // With a scale of 0 nothing is left to animate, so a panel has its final size once
        // settle() returns.
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        RouterAnimations::setDrawerOpenDelay(std::chrono::milliseconds(0));
        // Stays in force for all tests; its role matches the one that init() signs in with.
        AppLayout::setUserSource([](SessionSource *) {
            return std::optional<User>(User::fromJson(
                {{"id", "1"}, {"email", "m@example.org"}, {"name", "Mia"}, {"role", "MANAGER"}}));
        });
    }
    void init()
    {
        DrawerService::instance().reset();
        session = std::make_unique<FakeSession>();
        nav = std::make_unique<RootNavigator>(session.get(), appRouterConfig());
        // Wide enough for the desktop form of the drawers; the height of 820 is the base for the
        // heights expected further down.
        nav->resize(1280, 820);
        nav->show();
        // Signing in comes after the navigator exists, so it has to react to the session's change
        // just as it would in use.
        session->signIn(QStringLiteral("MANAGER"));
        settle();
    }
    void cleanup()
    {
        // The navigator goes before the session it points to, and the service is reset once no
        // drawer can call back into it.
        nav.reset();
        session.reset();
        DrawerService::instance().reset();
        settle();
    }

    void addresses_data();
    void addresses();
    void openBindsAndCloseReturns_data();
    void openBindsAndCloseReturns();
    void sameDrawerOpensOnce();
    void withoutUpdateUrlLocationStays();
    void missingIdShowsErrorInBothForms_data();
    void missingIdShowsErrorInBothForms();
    void narrowSheetSizes_data();
    void narrowSheetSizes();
    void notificationsDrawerIsUsable();
    void wideDrawerScrollsTallContent();
    void drawerAddressOpensThroughRouter();
};

// Covers the two static functions that turn a drawer into addresses: the one shown while it is
// open and the one to return to. They need no open drawer, so odd previous routes can be tried
// directly.
void TestDrawerService::addresses_data()
{
    QTest::addColumn<DrawerType>("type");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("whileOpen"); // "" for none
    QTest::addColumn<QString>("afterClose"); // "" for stay
    using T = DrawerType;
    QTest::newRow("booking from pending") << T::bookingDetails << QVariantMap{{"bookingId", "7"}}
                                          << "/app/pending" << "/app/pending?bookingId=7" << "/app/pending";
    // Unencoded, the "&" would start another parameter and cut the id to "a"; encoded, it stays a
    // single value.
    QTest::newRow("booking id is encoded") << T::bookingDetails << QVariantMap{{"bookingId", "a&b=c/d"}}
                                           << "/app/my-bookings" << "/app/my-bookings?bookingId=a%26b%3Dc%2Fd"
                                           << "/app/my-bookings";
    // Without an id there is no address to show, yet closing still has a route to return to.
    QTest::newRow("booking without id") << T::bookingDetails << QVariantMap{} << "/app/pending" << ""
                                        << "/app/pending";
    // The id is given as a number here and must give the same text as a string would. Closing
    // leads to the calendar instead of back to the booking's own page.
    QTest::newRow("booking page goes to calendar") << T::bookingDetails << QVariantMap{{"bookingId", 42}}
                                                   << "/app/booking/42" << "/app/booking/42?bookingId=42"
                                                   << "/app/book/engagement";
    // With no previous route the open address is the query alone, while closing falls back to the
    // calendar.
    QTest::newRow("booking with no previous") << T::bookingDetails << QVariantMap{{"bookingId", "7"}} << ""
                                              << "?bookingId=7" << "/app/book/engagement";
    QTest::newRow("notifications") << T::notifications << QVariantMap{} << "/app/agenda"
                                   << "/app/notifications" << "/app/agenda";
    QTest::newRow("notifications no previous") << T::notifications << QVariantMap{} << ""
                                               << "/app/notifications" << "/app/book/engagement";
    QTest::newRow("new booking stays") << T::newBooking << QVariantMap{} << "" << "" << "";
    // The id is part of the path here, so its space becomes %20.
    QTest::newRow("ticket") << T::supportTicket << QVariantMap{{"ticketId", "t 9"}} << ""
                            << "/app/support/t%209" << "/app/support";
    // Unlike a booking, a room booking has no fallback route: with no previous route, closing
    // leaves the address alone.
    QTest::newRow("room booking stays") << T::roomBookingDetails << QVariantMap{{"roomBookingId", "r1"}}
                                        << "" << "?roomBookingId=r1" << "";
    QTest::newRow("room booking from page") << T::roomBookingDetails << QVariantMap{{"roomBookingId", "r1"}}
                                            << "/app/agenda" << "/app/agenda?roomBookingId=r1" << "/app/agenda";
}

void TestDrawerService::addresses()
{
    QFETCH(DrawerType, type);
    QFETCH(QVariantMap, params);
    QFETCH(QString, previous);
    QFETCH(QString, whileOpen);
    QFETCH(QString, afterClose);
    // An absent address and an empty one both read as "" after value_or, so the rows write "" for
    // either.
    QCOMPARE(DrawerService::buildUrlForDrawer(type, params, previous).value_or(QString()), whileOpen);
    QCOMPARE(DrawerService::baseRouteFor(type, previous).value_or(QString()), afterClose);
}

void TestDrawerService::openBindsAndCloseReturns_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<DrawerType>("type");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("whileOpen");
    QTest::addColumn<QString>("afterClose");
    QTest::newRow("booking from my bookings")
        << "/app/my-bookings" << DrawerType::bookingDetails << QVariantMap{{"bookingId", "7"}}
        << "/app/my-bookings?bookingId=7" << "/app/my-bookings";
    // "/app/notifications" is a drawer route: the router sends that page home under
    // the drawer, so the home page is what stays once it closes.
    QTest::newRow("notifications from agenda") << "/app/agenda" << DrawerType::notifications
                                               << QVariantMap{} << "/app/dashboard" << "/app/dashboard";
    // This drawer has no address of its own, so opening and closing it must not navigate.
    QTest::newRow("new booking leaves the address") << "/app/agenda" << DrawerType::newBooking
                                                    << QVariantMap{} << "/app/agenda" << "/app/agenda";
}

void TestDrawerService::openBindsAndCloseReturns()
{
    QFETCH(QString, from);
    QFETCH(DrawerType, type);
    QFETCH(QVariantMap, params);
    QFETCH(QString, whileOpen);
    QFETCH(QString, afterClose);
    nav->go(from);
    settle();
    auto outcome = open(type, params);
    QCOMPARE(nav->currentLocation(), whileOpen);
    QCOMPARE(panels().size(), 1);
    QCOMPARE(DrawerService::instance().openType(), std::optional<DrawerType>(type));
    QCOMPARE(DrawerService::instance().previousRoute(), from);
    // The coroutine has to be waiting still; a request that was refused would already be done.
    QVERIFY(!outcome->done);

    closeTop();
    QVERIFY(outcome->done);
    QCOMPARE(nav->currentLocation(), afterClose);
    QVERIFY(!DrawerService::instance().openType());
    // Skipped for the notifications row: it starts at /app/agenda but ends at /app/dashboard, so
    // its base route did not come from the stored one.
    if (afterClose == from) // the base route was taken from the stored one
        QVERIFY(DrawerService::instance().previousRoute().isEmpty());
    QVERIFY(panels().isEmpty());
}

void TestDrawerService::sameDrawerOpensOnce()
{
    nav->go("/app/pending");
    settle();
    auto first = open(DrawerType::bookingDetails, {{"bookingId", "7"}});
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/pending?bookingId=7"));
    // The page that reads the address asks again: one drawer.
    auto again = open(DrawerType::bookingDetails, {{"bookingId", "7"}});
    // The repeated request ends at once with an invalid result, while the first drawer stays open.
    QVERIFY(again->done);
    QVERIFY(!again->result.isValid());
    QCOMPARE(panels().size(), 1);
    // Another booking is another drawer.
    auto other = open(DrawerType::bookingDetails, {{"bookingId", "8"}}, false);
    // Opened without touching the address, so the one for booking 7 remains while both drawers are
    // up.
    QVERIFY(!other->done);
    QCOMPARE(panels().size(), 2);
    // Closes booking 8, the newer one; only the second call reaches booking 7 and completes the
    // first request.
    closeTop();
    QVERIFY(other->done);
    closeTop();
    QVERIFY(first->done);
    QVERIFY(panels().isEmpty());
}

void TestDrawerService::withoutUpdateUrlLocationStays()
{
    nav->go("/app/my-bookings");
    settle();
    auto outcome = open(DrawerType::bookingDetails, {{"bookingId", "7"}}, false);
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/my-bookings"));
    closeTop();
    QVERIFY(outcome->done);
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/my-bookings"));
}

void TestDrawerService::missingIdShowsErrorInBothForms_data()
{
    QTest::addColumn<DrawerType>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("booking") << DrawerType::bookingDetails << "Booking ID is required";
    QTest::newRow("ticket") << DrawerType::supportTicket << "Ticket ID is required";
    QTest::newRow("room booking") << DrawerType::roomBookingDetails << "Room Booking ID is required";
}

void TestDrawerService::missingIdShowsErrorInBothForms()
{
    QFETCH(DrawerType, type);
    QFETCH(QString, message);
    for (bool desktop : {true, false}) {
        // The content is built outside any panel, so the test owns it and has to delete it.
        std::unique_ptr<QWidget> content(
            DrawerService::instance().buildDrawerContent(type, {{"other", "1"}}, desktop));
        auto *text = content->findChild<QLabel *>("drawerErrorText");
        QVERIFY(text);
        QCOMPARE(text->text(), message);
    }
    nav->go("/app/pending");
    settle();
    // A missing id does not stop the drawer: it opens with the message inside, and the address
    // stays as it was.
    auto outcome = open(type, {});
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/pending"));
    // value(0) yields a null pointer for an empty list, so a missing panel fails the check instead
    // of crashing.
    QVERIFY(panels().value(0) && panels().value(0)->findChild<QLabel *>("drawerErrorText"));
    closeTop();
    QVERIFY(outcome->done);
}

void TestDrawerService::narrowSheetSizes_data()
{
    QTest::addColumn<DrawerType>("type");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<double>("initial");
    QTest::addColumn<double>("maximum");
    // In a window 800 high the ticket sheet opens at 680 and can grow to 760; the other two open
    // at 600 and can grow to 720.
    QTest::newRow("ticket") << DrawerType::supportTicket << QVariantMap{{"ticketId", "3"}} << 0.85 << 0.95;
    QTest::newRow("booking") << DrawerType::bookingDetails << QVariantMap{{"bookingId", "3"}} << 0.75 << 0.9;
    QTest::newRow("notifications") << DrawerType::notifications << QVariantMap{} << 0.75 << 0.9;
}

void TestDrawerService::narrowSheetSizes()
{
    QFETCH(DrawerType, type);
    QFETCH(QVariantMap, params);
    QFETCH(double, initial);
    QFETCH(double, maximum);
    // Narrow enough for the bottom sheet, and it has to happen before opening, since the form is
    // checked right after.
    nav->resize(500, 800);
    settle();
    auto outcome = open(type, params, false);
    auto *panel = panels().value(0);
    QVERIFY(panel);
    QCOMPARE(panel->form(), PanelForm::BottomSheet);
    auto *sheet = panel->findChild<QWidget *>("drawerSheet");
    QVERIFY(sheet);
    QCOMPARE(sheet->property("initialFactor").toDouble(), initial);
    QCOMPARE(sheet->property("maxFactor").toDouble(), maximum);
    QCOMPARE(sheet->property("minFactor").toDouble(), 0.5);
    // The sheet on screen has that height, standing on the window's bottom edge.
    QCOMPARE(panel->surface()->height(), qRound(800 * initial));
    // QRect::bottom() is top + height - 1, so a sheet that touches the lower edge of an 800 high
    // window gives 799.
    QCOMPARE(panel->surface()->geometry().bottom(), 799);
    // A drag far up stops at the most; one well below the least closes.
    const QPoint grab = panel->surface()->geometry().topLeft() + QPoint(250, 2);
    // The grab point is halfway across and 2 pixels below the sheet's top edge. Events go to the
    // panel, so the points are in its coordinates.
    QTest::mousePress(panel, Qt::LeftButton, {}, grab);
    // For the ticket, 600 pixels up from a height of 680 would make 1280, so the height found
    // afterwards shows that the limit holds.
    QTest::mouseMove(panel, grab - QPoint(0, 600));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grab - QPoint(0, 600));
    settle();
    QCOMPARE(panel->surface()->height(), qRound(800 * maximum));
    closeTop();
    QVERIFY(outcome->done);
}

// Opened by its address (Ctrl+I, the palette), the notifications drawer is one panel
// with one header, as tall as a dialog may be; its own close button closes it.
void TestDrawerService::notificationsDrawerIsUsable()
{
    bool closed = false;
    ShellContext shell;
    // Takes the place of the real list; the service passes in the callback that closes the drawer.
    shell.drawerContents[DrawerType::notifications] = [&closed](const QString &, QScrollArea *,
                                                                std::function<void()> close) {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("listStandIn"));
        AdaptivePanel::setFillsPanel(w);
        auto *b = new QToolButton(w);
        b->setObjectName(QStringLiteral("ownClose"));
        // The content widget is the connection's context, so the connection ends when the panel
        // deletes it.
        QObject::connect(b, &QToolButton::clicked, w, [&closed, close] {
            closed = true;
            close();
        });
        return w;
    };
    remakeNavigator(shell);
    auto outcome = open(DrawerType::notifications, {});
    auto *panel = panels().value(0);
    QVERIFY(panel);
    QCOMPARE(nav->overlayCount(), 1);
    QVERIFY(!panel->findChild<QWidget *>("drawerHeader"));
    QCOMPARE(panel->surface()->height(), qRound(820 * 0.9));
    panel->findChild<QToolButton *>("ownClose")->click();
    settle();
    QVERIFY(closed);
    QVERIFY(panels().isEmpty());
    // Closing through the content's own button must complete the waiting request just as closing
    // through the service does.
    QVERIFY(outcome->done);
}

// A record that grows taller than the window once it has loaded makes the wide drawer
// grow to its cap and then scrolls at its full height; it is not squeezed.
void TestDrawerService::wideDrawerScrollsTallContent()
{
    ShellContext shell;
    shell.drawerContents[DrawerType::bookingDetails] = [](const QString &, QScrollArea *, std::function<void()>) {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("tallRecord"));
        auto *v = new QVBoxLayout(w);
        v->addWidget(new QLabel(QStringLiteral("Loading"), w));
        return w;
    };
    remakeNavigator(shell);
    auto outcome = open(DrawerType::bookingDetails, {{"bookingId", "3"}}, false);
    auto *panel = panels().value(0);
    QVERIFY(panel);
    auto *record = panel->findChild<QWidget *>("tallRecord");
    QVERIFY(record);
    // Measured with just the one "Loading" line, as the base for the growth checked below.
    const int before = panel->surface()->height();
    // Added after the drawer is open, as when a record arrives late, so the panel has to follow a
    // change in its content.
    for (int i = 0; i < 40; ++i) {
        auto *l = new QLabel(QStringLiteral("Section %1 with a line long enough to wrap in a narrow column").arg(i),
                             record);
        // Wrapped text needs more height the narrower it is, so the layout has to work out the
        // height from the drawer's actual width.
        l->setWordWrap(true);
        record->layout()->addWidget(l);
    }
    // Layout requests are posted events, so the new size arrives only after some turns of the
    // event loop.
    QTRY_VERIFY(panel->surface()->height() > before);
    // Had the record been squeezed to fit, it would be lower than the minimum its layout asks for.
    QTRY_VERIFY(record->height() >= record->layout()->minimumSize().height());
    QVERIFY(panel->surface()->height() <= 820);
    QVERIFY(record->height() > panel->surface()->height());
    // A QScrollArea puts its widget inside a viewport, so the scroll area is the grandparent.
    auto *scroll = qobject_cast<QScrollArea *>(record->parentWidget()->parentWidget());
    QVERIFY(scroll);
    QCOMPARE(scroll->widget(), record);
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    closeTop();
    QVERIFY(outcome->done);
}

void TestDrawerService::drawerAddressOpensThroughRouter()
{
    ShellContext shell;
    // Connects the router to the drawer service, so that going to a drawer's address opens the
    // drawer.
    shell.drawerOpener = DrawerService::routeOpener();
    remakeNavigator(shell);
    // Goes by address instead of through open(), so there is no outcome to check; the panels and
    // the service's state show the result.
    nav->go("/app/notifications");
    QTRY_COMPARE(panels().size(), 1);
    // The address belonged to the page, which sent the user home under the drawer.
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/dashboard"));
    QCOMPARE(DrawerService::instance().openType(), std::optional<DrawerType>(DrawerType::notifications));
    // The content is not replaced here, so the drawer has the usual header with its title, unlike
    // the one in notificationsDrawerIsUsable.
    auto *title = panels().value(0)->findChild<QLabel *>("drawerTitle");
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Notifications"));
    closeTop();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/dashboard"));
    QVERIFY(!DrawerService::instance().openType());
}

// Real widgets are shown, so this needs the full QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestDrawerService)
#include "tst_drawer_service.moc"
