#include "config/api_config.h"
#include "screens/bookings/approvals_screen.h"
#include "l10n/l10n.h"
#include "router/fake_session.h"
#include "services/navigation_service.h"
#include "services/ui/router/drawer_route_screen.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "services/ui/router/shell_frame.h"
#include "widgets/common/focus_keeper.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QString pageText(QWidget *page)
{
    QStringList texts;
    for (QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

} // namespace

class TestRootNavigator : public QObject
{
    Q_OBJECT

private:
    // Each test gets a signed-out session and a navigator that has settled on "/intro".
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;

    // Runs queued calls, then the deletions they left (processEvents alone keeps those).
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        RouterAnimations::setEnabled(false);
        RouterAnimations::setDrawerOpenDelay(std::chrono::milliseconds(0));
        // Guest pages load as soon as they are built; a closed loopback port keeps
        // those requests on this machine.
        ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:9"));
    }
    void init()
    {
        session = std::make_unique<FakeSession>();
        nav = std::make_unique<RootNavigator>(session.get(), appRouterConfig());
        nav->resize(1000, 700);
    }
    void cleanup()
    {
        nav.reset();
        session.reset();
        L10n::setLanguage(QStringLiteral("en"));
        settle();
    }

    void rightPageShows_data();
    void rightPageShows();
    void pushPopReplace();
    void approvedRolesOpenAnyPage_data();
    void approvedRolesOpenAnyPage();
    void roleChangeKeepsThePageItWasOn();
    void sessionChangeRerunsRedirect();
    void roleChangeRebuildsShell();
    void notFollowItThemeChangeRebuildsPagesThat();
    void introSignInGoesToLogin();
    void refreshRebuildsInNewLanguage();
    void drawerRouteOpensOverHome();
    void drawerRouteWithoutOpenerGoesHome();
    void overlayRoutes();
    void firstFrameIsSeenUnderAnOpaquePage();
    void navigationServiceWaitsForFirstFrame();
    void focusDropsOnRootChangesOnly();
    void focusDropsWhenSignInReachesShell();
    void overlayKeepsAFieldClickedBeforeItsHandOver_data();
    void overlayKeepsAFieldClickedBeforeItsHandOver();
};

void TestRootNavigator::rightPageShows_data()
{
    QTest::addColumn<QString>("role"); // "" signed out
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("inShell");

    QTest::newRow("start signed out") << "" << "/" << "/intro" << "Welcome to Orvela Scheduler" << "" << false;
    QTest::newRow("guest badge") << "" << "/b/XK42" << "/b/XK42" << "Your access badge"
                                 << "" << false;
    QTest::newRow("attendee") << "" << "/attendee/9" << "/attendee/9" << "Your access badge"
                              << "" << false;
    QTest::newRow("user home") << "USER" << "/" << "/app/book" << "Book" << "" << true;
    QTest::newRow("admin app") << "ADMIN" << "/app" << "/app/dashboard" << "Dashboard" << ""
                               << true;
    QTest::newRow("support home") << "SUPPORT" << "/login" << "/app/support" << "Support Tickets" << ""
                                  << true;
    QTest::newRow("kiosk from app") << "KIOSK" << "/app/book" << "/tv" << "Wall TV" << ""
                                    << false;
    QTest::newRow("kiosk room") << "KIOSK" << "/kiosk/briefing_room" << "/kiosk/briefing_room"
                                << "Kiosk" << "" << false;
    QTest::newRow("kiosk unknown room") << "KIOSK" << "/kiosk/lobby" << "/kiosk/lobby" << "Kiosk"
                                        << "" << false;
    QTest::newRow("ticket") << "SUPPORT" << "/app/support/77" << "/app/support/77" << "Support ticket"
                            << "" << true;
    QTest::newRow("ticket create beats id") << "SUPPORT" << "/app/support/create"
                                            << "/app/support/create" << "Create Support Ticket" << "" << true;
    QTest::newRow("schedule draft") << "USER" << "/app/schedule?draftId=d%261"
                                    << "/app/book/engagement?draftId=d%261"
                                    << "Engagement calendar" << "ENGAGEMENT · EDITING"
                                    << true;
    QTest::newRow("engagement new flow") << "USER" << "/app/book/engagement"
                                         << "/app/book/engagement" << "Engagement calendar"
                                         << "ENGAGEMENT · DATE" << true;
    QTest::newRow("rooms") << "MANAGER" << "/app/rooms" << "/app/book/rooms" << "Rooms" << ""
                           << true;
    QTest::newRow("approvals query") << "MANAGER" << "/app/pending?roomBookingId=5"
                                     << "/app/pending?roomBookingId=5" << "Approvals"
                                     << "" << true;
    QTest::newRow("watch") << "USER" << "/watch/entrar" << "/watch" << "Wear OS preview" << ""
                           << false;
}

void TestRootNavigator::rightPageShows()
{
    QFETCH(QString, role);
    QFETCH(QString, requested);
    QFETCH(QString, location);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(bool, inShell);

    if (!role.isEmpty())
        session->signIn(role);
    nav->go(requested);
    QCOMPARE(nav->currentLocation(), location);
    QWidget *page = nav->currentPage();
    QVERIFY(page);
    QCOMPARE(page->accessibleName(), title);
    QVERIFY2(pageText(page).contains(detail), qPrintable(pageText(page)));
    QCOMPARE(nav->currentShell() != nullptr, inShell);
    QVERIFY(page->isVisibleTo(nav.get()));
}

// An approved user who needs no new password opens any page, whichever role's menu
// offers it: a link, a notification or the history may lead anywhere, and the service
// refuses what the role may not do (the page shows that refusal as its error state).
void TestRootNavigator::approvedRolesOpenAnyPage_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("requested");

    const struct
    {
        const char *role;
        const char *path;
    } rows[] = {
        {"USER", "/app/users"},
        {"USER", "/app/audit"},
        {"USER", "/app/invitations"},
        {"USER", "/app/dashboard"},
        {"USER", "/app/agenda"},
        {"USER", "/app/pending?bookingId=5"},
        {"USER", "/app/book/rooms"},
        {"USER", "/app/my-bookings?bookingId=5"},
        {"USER", "/app/support/77"},
        {"SUPPORT", "/app/users"},
        {"SUPPORT", "/app/audit"},
        {"SUPPORT", "/app/pending"},
        {"SUPPORT", "/app/dashboard"},
        {"SUPPORT", "/app/invitations"},
        {"SUPPORT", "/app/book"},
        {"SUPPORT", "/app/support/create"},
        {"MANAGER", "/app/audit"},
        {"MANAGER", "/app/users"},
        {"MANAGER", "/app/pending?roomBookingId=5"},
        {"ADMIN", "/app/audit"},
        {"ADMIN", "/app/agenda"},
    };
    for (const auto &r : rows)
        QTest::addRow("%s %s", r.role, r.path) << r.role << r.path;
}

void TestRootNavigator::approvedRolesOpenAnyPage()
{
    QFETCH(QString, role);
    QFETCH(QString, requested);

    session->signIn(role);
    // Typed or linked (a root change) and opened over the current page (inside the
    // shell) alike.
    nav->go(requested);
    QCOMPARE(nav->currentLocation(), requested);
    QVERIFY(nav->currentShell());
    nav->go(QStringLiteral("/app"));
    nav->push(requested);
    QCOMPARE(nav->currentLocation(), requested);
}

// A new role gets a new shell with the page it was on, built afresh for that role.
void TestRootNavigator::roleChangeKeepsThePageItWasOn()
{
    session->signIn(QStringLiteral("ADMIN"));
    nav->go(QStringLiteral("/app/audit"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/audit"));
    nav->push(QStringLiteral("/watch"));
    QCOMPARE(nav->rootDepth(), 2);

    session->signIn(QStringLiteral("USER"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/watch"));
    nav->pop();
    settle();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/audit"));
    QCOMPARE(nav->currentShell()->key(), QStringLiteral("app-shell-USER"));

    session->signIn(QStringLiteral("ADMIN"));
    nav->go(QStringLiteral("/app/users"));
    session->signIn(QStringLiteral("SUPPORT"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/users"));
}

void TestRootNavigator::pushPopReplace()
{
    session->signIn(QStringLiteral("USER"));
    QSignalSpy moved(nav.get(), &RootNavigator::locationChanged);
    QSignalSpy root(nav.get(), &RootNavigator::rootChanged);
    nav->go(QStringLiteral("/app/book"));
    QPointer<QWidget> book = nav->currentPage();
    QPointer<KeyedShell> shell = nav->currentShell();
    QVERIFY(book && shell);

    // Over the shell, on the root navigator: back returns to the same page, state kept.
    nav->push(QStringLiteral("/watch"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/watch"));
    QCOMPARE(nav->rootDepth(), 2);
    QVERIFY(!shell->isVisibleTo(nav.get()));
    nav->pop();
    settle();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/book"));
    QCOMPARE(nav->currentPage(), book.data());
    QCOMPARE(nav->currentShell(), shell.data());
    QVERIFY(book->isVisibleTo(nav.get()));

    // Inside the shell: its own stack, the root navigator untouched.
    const int rootChangesBefore = int(root.size());
    nav->push(QStringLiteral("/app/my-bookings"));
    QCOMPARE(nav->rootDepth(), 1);
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/my-bookings"));
    nav->replace(QStringLiteral("/app/support"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/support"));
    nav->pop();
    settle();
    QCOMPARE(nav->currentPage(), book.data());
    QCOMPARE(root.size(), rootChangesBefore);
    QCOMPARE(nav->currentShell(), shell.data());

    // The last page stays.
    nav->pop();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/book"));

    // A root replace swaps the shell for a top-level page.
    nav->replace(QStringLiteral("/tv"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/tv"));
    QCOMPARE(nav->rootDepth(), 1);
    QCOMPARE(nav->currentShell(), nullptr);
    settle();
    QVERIFY(!shell);

    QStringList seen;
    for (const auto &args : std::as_const(moved))
        seen << args.at(0).toString();
    // Signing in already brought the user to "/app/book"; going there again moves nothing.
    QCOMPARE(seen, (QStringList{"/watch", "/app/book", "/app/my-bookings", "/app/support",
                                "/app/book", "/tv"}));
}

void TestRootNavigator::sessionChangeRerunsRedirect()
{
    QCOMPARE(nav->currentLocation(), QStringLiteral("/intro"));
    session->signIn(QStringLiteral("USER"), QStringLiteral("APPROVED"), true);
    QCOMPARE(nav->currentLocation(), QStringLiteral("/change-password"));
    session->signIn(QStringLiteral("USER"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/book"));
    nav->go(QStringLiteral("/app/my-bookings"));
    session->signIn(QStringLiteral("USER"), QStringLiteral("REJECTED"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/pending-approval"));
    session->signOut();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/intro"));
    QCOMPARE(nav->currentPage()->accessibleName(), QStringLiteral("Welcome to Orvela Scheduler"));
}

// A page drawn in the old theme is built again at the same address; a page that follows
// the theme by itself keeps its state.
void TestRootNavigator::notFollowItThemeChangeRebuildsPagesThat()
{
    session->signIn(QStringLiteral("MANAGER"));
    nav->go(QStringLiteral("/app/agenda"));
    QPointer<QWidget> agenda = nav->currentPage();
    QVERIFY(agenda);
    // Every page of the app now restyles itself; one that would not is stood in for by
    // the agenda with the mark taken off.
    nav->rebuildForTheme();
    QCOMPARE(nav->currentPage(), agenda.data());
    agenda->setProperty("followsTheme", false);
    nav->rebuildForTheme();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/agenda"));
    QVERIFY(nav->currentPage() && nav->currentPage() != agenda.data());
    QVERIFY(nav->currentPage()->isVisible() || !nav->isVisible());

    nav->go(QStringLiteral("/app/dashboard"));
    QPointer<QWidget> dashboard = nav->currentPage();
    nav->rebuildForTheme();
    QCOMPARE(nav->currentPage(), dashboard.data());
}

void TestRootNavigator::roleChangeRebuildsShell()
{
    session->signIn(QStringLiteral("USER"));
    nav->go(QStringLiteral("/app/my-bookings"));
    QPointer<KeyedShell> userShell = nav->currentShell();
    QPointer<QWidget> bookings = nav->currentPage();
    QCOMPARE(userShell->key(), QStringLiteral("app-shell-USER"));

    // The same user record again changes nothing.
    session->signIn(QStringLiteral("USER"));
    QCOMPARE(nav->currentShell(), userShell.data());
    QCOMPARE(nav->currentPage(), bookings.data());

    session->signIn(QStringLiteral("MANAGER"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/my-bookings"));
    QVERIFY(nav->currentShell() != userShell.data());
    QCOMPARE(nav->currentShell()->key(), QStringLiteral("app-shell-MANAGER"));
    QVERIFY(nav->currentPage() != bookings.data());
    settle();
    QVERIFY(!userShell);
    QVERIFY(!bookings);

    session->signIn(QStringLiteral("KIOSK"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/tv"));
    QCOMPARE(nav->currentShell(), nullptr);
}

void TestRootNavigator::introSignInGoesToLogin()
{
    auto *button = nav->currentPage()->findChild<QPushButton *>(QStringLiteral("introSkipButton"));
    QVERIFY(button);
    button->click();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/login"));
    QCOMPARE(nav->currentPage()->accessibleName(), QStringLiteral("Sign in"));
    settle(); // the intro page, whose button asked, is deleted only now
}

void TestRootNavigator::refreshRebuildsInNewLanguage()
{
    session->signIn(QStringLiteral("MANAGER"));
    nav->go(QStringLiteral("/app/book"));
    nav->push(QStringLiteral("/app/agenda"));
    QPointer<QWidget> before = nav->currentPage();
    L10n::setLanguage(QStringLiteral("pt"));
    nav->refresh();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/agenda"));
    QVERIFY(nav->currentPage() != before.data());
    QCOMPARE(nav->currentPage()->accessibleName(), L10n::tr(QStringLiteral("Agenda")));
    // The covered page was rebuilt too.
    nav->pop();
    QCOMPARE(nav->currentPage()->accessibleName(), QStringLiteral("Agendar"));
}

void TestRootNavigator::drawerRouteOpensOverHome()
{
    struct Opened
    {
        QString type;
        QVariantMap params;
        QString locationThen;
    };
    QList<Opened> opened;
    RouterConfig config = appRouterConfig();
    config.shell.drawerOpener = [&opened](RootNavigator &n, const QString &type,
                                          const QVariantMap &params) -> QCoro::Task<> {
        opened.append({type, params, n.currentLocation()});
        co_return;
    };
    nav = std::make_unique<RootNavigator>(session.get(), std::move(config));
    nav->resize(1000, 700);
    session->signIn(QStringLiteral("MANAGER"));
    nav->go(QStringLiteral("/app/booking/42"));
    QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("drawerRouteScreen"));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened[0].type, QStringLiteral("bookingDetails"));
    QCOMPARE(opened[0].params, (QVariantMap{{"bookingId", "42"}}));
    QCOMPARE(opened[0].locationThen, QStringLiteral("/app/dashboard"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/dashboard"));

    nav->go(QStringLiteral("/app/notifications"));
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(opened[1].type, QStringLiteral("notifications"));
    QVERIFY(opened[1].params.isEmpty());
}

void TestRootNavigator::drawerRouteWithoutOpenerGoesHome()
{
    session->signIn(QStringLiteral("SUPPORT"));
    nav->go(QStringLiteral("/app/notifications"));
    QTRY_COMPARE(nav->currentLocation(), QStringLiteral("/app/support"));
}

void TestRootNavigator::overlayRoutes()
{
    nav->show();
    QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    auto *host = nav->overlayHost();
    QCOMPARE(host->geometry(), nav->rect());
    QVERIFY(!host->mask().intersects(host->rect())); // nothing on it: the pages take the input

    QSignalSpy root(nav.get(), &RootNavigator::rootChanged);
    QPointer<QWidget> panel = new QWidget;
    panel->setGeometry(600, 0, 400, 700);
    nav->pushOverlay(panel);
    QCOMPARE(panel->parentWidget(), host);
    QVERIFY(host->isVisible());
    QCOMPARE(host->mask(), QRegion(600, 0, 400, 700));
    QCOMPARE(root.size(), 1);
    QCOMPARE(root[0][0].value<RootNavigator::RootChange>(), RootNavigator::RootChange::Push);

    // A page pushed afterwards still lies below the overlay.
    session->signIn(QStringLiteral("USER"));
    nav->push(QStringLiteral("/watch"));
    QCOMPARE(nav->children().last(), host);

    // pop() closes the overlay before any page.
    nav->pop();
    QCOMPARE(nav->overlayCount(), 0);
    QCOMPARE(nav->currentLocation(), QStringLiteral("/watch"));
    settle();
    QVERIFY(!panel);
    QVERIFY(!host->mask().intersects(host->rect()));

    // An overlay that deletes itself counts as popped.
    auto *dialog = new QWidget;
    dialog->resize(100, 100);
    nav->pushOverlay(dialog);
    const int before = int(root.size());
    delete dialog;
    QCOMPARE(nav->overlayCount(), 0);
    QCOMPARE(root.size(), before + 1);
    QCOMPARE(root.last()[0].value<RootNavigator::RootChange>(), RootNavigator::RootChange::Pop);
}

void TestRootNavigator::firstFrameIsSeenUnderAnOpaquePage()
{
    // A signed-out start: the page paints all of itself, so Qt never asks the navigator
    // underneath to paint; its first frame is still seen, and navigation may follow.
    QWidget *page = nav->currentPage();
    QVERIFY(page);
    page->setAutoFillBackground(true);
    page->setAttribute(Qt::WA_OpaquePaintEvent);
    QSignalSpy drawn(nav.get(), &RootNavigator::firstFrameDrawn);
    nav->show();
    QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    QTRY_COMPARE(drawn.size(), 1);
    QCOMPARE(NavigationService::instance().context(), static_cast<Navigator *>(nav.get()));
    nav->update();
    settle();
    QCOMPARE(drawn.size(), 1);
}

void TestRootNavigator::navigationServiceWaitsForFirstFrame()
{
    NavigationService &service = NavigationService::instance();
    session->signIn(QStringLiteral("MANAGER"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/dashboard"));
    settle();
    QCOMPARE(service.context(), nullptr);
    service.navigateToApprovals();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/dashboard"));

    QSignalSpy drawn(nav.get(), &RootNavigator::firstFrameDrawn);
    nav->show();
    QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
    QTRY_COMPARE(drawn.size(), 1);
    QCOMPARE(service.context(), static_cast<Navigator *>(nav.get()));

    service.navigateToApprovalsWithBooking(QStringLiteral("b&roomBookingId=1 x"));
    QCOMPARE(nav->currentLocation(),
             QStringLiteral("/app/pending?bookingId=b%26roomBookingId%3D1%20x"));
    auto *approvals = qobject_cast<ApprovalsScreen *>(nav->currentPage());
    QVERIFY(approvals);
    QCOMPARE(approvals->bookingId(), std::optional<QString>(QStringLiteral("b&roomBookingId=1 x")));
    QVERIFY(!approvals->roomBookingId());
    service.navigateToBookingDetails(QStringLiteral("42"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/my-bookings?bookingId=42"));
    service.navigateToApprovals();
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/pending"));
    service.navigateTo(QStringLiteral("/app/agenda"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/agenda"));

    nav.reset();
    QCOMPARE(service.context(), nullptr);
    service.navigateToNotifications(); // nothing to navigate, nothing breaks
}

// A field outside the pages keeps its place through every change, so only the
// discipline can take its focus.
void TestRootNavigator::focusDropsOnRootChangesOnly()
{
    session->signIn(QStringLiteral("USER"));
    nav->go(QStringLiteral("/app/book"));
    auto *field = new QLineEdit(nav.get());
    field->setObjectName(QStringLiteral("steadyField"));
    field->setGeometry(0, 0, 200, 30);
    nav->show();
    QVERIFY(QTest::qWaitForWindowActive(nav.get()));

    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    nav->push(QStringLiteral("/app/agenda"));
    nav->pop();
    settle();
    QCOMPARE(QApplication::focusWidget(), field);

    nav->push(QStringLiteral("/watch"));
    QCOMPARE(QApplication::focusWidget(), field); // at the end of the event, not inside it
    settle();
    // The new root may focus a control of its own (the watch takes the keys); the field
    // of the old one never keeps it.
    QVERIFY(QApplication::focusWidget() != field);

    field->setFocus();
    nav->pop();
    settle();
    QCOMPARE(QApplication::focusWidget(), nullptr);
}

void TestRootNavigator::focusDropsWhenSignInReachesShell()
{
    nav->go(QStringLiteral("/login"));
    auto *name = new QLineEdit(nav->currentPage());
    auto *other = new QLineEdit(nav->currentPage());
    Q_UNUSED(other);
    nav->show();
    QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    name->setFocus();
    QCOMPARE(QApplication::focusWidget(), name);

    session->signIn(QStringLiteral("USER"));
    QCOMPARE(nav->currentLocation(), QStringLiteral("/app/book"));
    settle();
    QCOMPARE(QApplication::focusWidget(), nullptr);
}

void TestRootNavigator::overlayKeepsAFieldClickedBeforeItsHandOver_data()
{
    QTest::addColumn<bool>("windowActive");
    QTest::newRow("window active") << true;
    // A pop-up that has just closed may still hold the activation: Qt then reports no
    // focus at all, and keeps the click's place in the window until it is active again.
    QTest::newRow("window not active yet") << false;
}

// The new layer takes the keyboard once its opening event is over; a field inside it
// that the user clicked into meanwhile keeps it.
void TestRootNavigator::overlayKeepsAFieldClickedBeforeItsHandOver()
{
    QFETCH(bool, windowActive);
    nav->show();
    QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    QWidget elsewhere;
    if (!windowActive) {
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        QVERIFY(!nav->isActiveWindow());
    }

    auto *panel = new QWidget;
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->setGeometry(600, 0, 400, 700);
    FocusKeeper::markLayer(panel);
    auto *field = new QLineEdit(panel);
    field->setGeometry(20, 20, 200, 30);
    nav->pushOverlay(panel);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QCOMPARE(nav->focusWidget(), field);
    settle();
    QCOMPARE(nav->focusWidget(), field);

    elsewhere.hide();
    nav->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(nav.get()));
    QCOMPARE(QApplication::focusWidget(), field);
}

QTEST_MAIN(TestRootNavigator)
#include "tst_root_navigator.moc"
