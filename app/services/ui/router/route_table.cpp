/*
 * Builds the router's configuration by joining each route row to a factory that makes its screen,
 * and adds the shell's two builders. appRouterConfig walks the rows from routeRows(), looks each
 * pattern up in the hash that screens() returns and appends the result in row order, so the rows
 * and not the hash decide which route matches first. Factories capture only what describes their
 * route; the session, ticket chat and drawer opener are read from the navigator each time a route
 * opens. Pages handed to the navigator are not yet in place while their factory runs, so checks on
 * the current page have to wait for a later signal.
 */
#include "services/ui/router/route_table.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "screens/dashboards/dashboard_screen.h"
#include "screens/admin/activity_logs_screen.h"
#include "screens/admin/users_screen.h"
#include "screens/areas/area_queue_screen.h"
#include "screens/intro/intro_loop_screen.h"
#include "screens/intro/intro_screen.h"
#include "screens/intro/landing_screen.h"
#include "screens/rooms/agenda_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/badges/badges_route_page.h"
#include "screens/badges/event_invite_screen.h"
#include "screens/badges/invitations_screen.h"
#include "screens/badges/invite_screen.h"
#include "screens/booking/book_screen.h"
#include "screens/bookings/approvals_screen.h"
#include "screens/bookings/my_bookings_screen.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/kiosk/kiosk_screen.h"
#include "screens/kiosk/tv_screen.h"
#include "services/rooms/room_rules.h"
#include "services/router/route_rows.h"
#include "screens/sign_in/change_password_screen.h"
#include "screens/sign_in/login_screen.h"
#include "screens/sign_in/pending_approval_screen.h"
#include "screens/sign_in/request_access_screen.h"
#include "screens/tickets/create_ticket_screen.h"
#include "screens/tickets/ticket_detail_screen.h"
#include "screens/tickets/tickets_screen.h"
#include "screens/watch/watch_screen.h"
#include "screens/watch/watch_sign_in_screen.h"
#include "services/watch/watch_build.h"
#include "services/ui/router/drawer_route_screen.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/shell_frame.h"
#include "widgets/shell/app_layout.h"
#include "widgets/shell/permissions_wrapper.h"
#include "widgets/common/placeholder_page.h"
#include "widgets/badges/guest_way_back.h"

#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One line per named value, "name: value", under the screen's title.
QString describe(const QList<QPair<QString, QString>> &values)
{
    // Joining puts the line break only between entries: {{"id", "42"}, {"tab", "x"}} gives "id:
    // 42", a break, then "tab: x", with none at the end. An empty list gives an empty text.
    QStringList lines;
    for (const auto &[name, value] : values)
        lines << name + QStringLiteral(": ") + value;
    return lines.join(QLatin1Char('\n'));
}

// `title` is the untranslated source text. It is translated here, when the page is built, so a
// factory made at start-up does not fix the language of its title.
PlaceholderPage *placeholderPage(const char *title, const QList<QPair<QString, QString>> &values)
{
    auto *page = new PlaceholderPage(L10n::tr(QString::fromUtf8(title)), describe(values));
    page->setObjectName(QStringLiteral("placeholderPage"));
    return page;
}

// A screen that is not part of this build yet: its title and what the route gives it
// (path parameters, then the query parameters it reads, when present).
PageFactory placeholder(const char *title, QStringList params = {}, QStringList queries = {})
{
    // The lambda keeps `title` as a bare pointer, so callers must pass a string literal or other
    // text that outlives the router's configuration. The two lists are copied into it.
    return [title, params, queries](const RouteMatch &m, RootNavigator &) -> QWidget * {
        QList<QPair<QString, QString>> values;
        for (const QString &p : params)
            values.append({p, m.param(p)});
        // A path parameter gets a line in every case, but a query value gets one only when the
        // address carries it.
        for (const QString &q : queries) {
            if (const auto v = m.query(q))
                values.append({q, *v});
        }
        return placeholderPage(title, values);
    };
}

// Back where the user came from: the page below when this one was pushed, the home of
// the role otherwise ("/app" sends a signed-out user to the sign-in).
void goBack(RootNavigator &nav)
{
    // A panel or dialog over the page closes first, as Escape does everywhere.
    if (nav.topOverlay())
        nav.popOverlay();
    else if (nav.rootDepth() > 1)
        nav.pop();
    else
        nav.go(QStringLiteral("/app"));
}

// A page outside the signed-in shell that is reached from it: it fills the window, so
// it keeps a way back of its own, a button and Escape.
class WayBackPage : public PlaceholderPage
{
public:
    // `title` arrives already translated. The navigator is held through a QPointer because the
    // page may still get a click or a key after the navigator is gone.
    WayBackPage(const QString &title, RootNavigator &nav)
        : PlaceholderPage(title), m_nav(&nav)
    {
        auto *back = new QPushButton(L10n::tr("Back"), this);
        back->setObjectName(QStringLiteral("wayBackButton"));
        back->setAccessibleName(L10n::tr("Back"));
        back->setCursor(Qt::PointingHandCursor);
        connect(back, &QPushButton::clicked, this, [this] { leave(); });
        addButton(back);
    }

protected:
    // Handles Escape while the focus is inside this page; eventFilter handles it when the key goes
    // straight to the window.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (isEscape(event)) {
            // Accepting keeps the key from travelling on to the window, where the filter would see
            // it and queue a second step back.
            event->accept();
            leave();
            return;
        }
        PlaceholderPage::keyPressEvent(event);
    }
    // A root change leaves nothing focused, so Escape then goes to the window itself:
    // the page listens there while it is shown.
    void showEvent(QShowEvent *event) override
    {
        PlaceholderPage::showEvent(event);
        // The window is remembered because the filter must later come off the same one it was put
        // on, even if the page has been moved to another by then.
        m_window = window();
        // A page that is its own window already gets the key in keyPressEvent and needs no filter.
        if (m_window && m_window != this)
            m_window->installEventFilter(this);
    }
    void hideEvent(QHideEvent *event) override
    {
        // Without this a hidden page would go on answering Escape for whatever is shown in its
        // place. The pointer is null if the window was destroyed first.
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = nullptr;
        PlaceholderPage::hideEvent(event);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type is tested before the cast: only a KeyPress may be read as a QKeyEvent, and the
        // filter sees every event of the window.
        if (watched == m_window && event->type() == QEvent::KeyPress
            && isEscape(static_cast<QKeyEvent *>(event))) {
            event->accept();
            leave();
            // Returning true ends the event here, so the window itself does not act on the same
            // key.
            return true;
        }
        return PlaceholderPage::eventFilter(watched, event);
    }

private:
    void leave()
    {
        // Queued: going back deletes this page.
        if (!m_nav)
            return;
        // The lambda carries its own copy of the pointer and uses nothing of the page, which may
        // be gone when the queued call runs. The navigator is the call's context, so the call is
        // dropped if the navigator is destroyed first.
        QMetaObject::invokeMethod(m_nav, [nav = m_nav] { if (nav) goBack(*nav); },
                                  Qt::QueuedConnection);
    }

    // The modifiers must be exactly none, so Shift+Escape does not leave the page.
    static bool isEscape(const QKeyEvent *event)
    {
        return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    }

    QPointer<RootNavigator> m_nav;
    QPointer<QWidget> m_window;
};

[[maybe_unused]] PageFactory wayBack(const char *title)
{
    return [title](const RouteMatch &, RootNavigator &nav) -> QWidget * {
        return new WayBackPage(L10n::tr(QString::fromUtf8(title)), nav);
    };
}

// A guest's page opened over the signed-in app (a link handed to the running program)
// gives the way back to where the person was; a guest's own start has nowhere to go.
template<typename Page>
QWidget *guestPage(Page *page, QBoxLayout *bar, RootNavigator &n)
{
    // Both lambdas below can run long after this function returns, so they hold guarded pointers
    // and check them before use. `bar` may be null, as it is for "/e/:code".
    QPointer<RootNavigator> nav(&n);
    QPointer<QWidget> self(page);
    // The way back applies only with a page underneath and this page on top: at root depth 1 the
    // condition is false, at depth 2 it is true while this page is the current one.
    auto *back = new GuestWayBack(
        page, bar, [nav, self] { return nav && self && nav->rootDepth() > 1 && nav->currentPage() == self; },
        [nav] {
            if (nav)
                nav->pop();
        });
    // The condition cannot hold yet, since the navigator receives the page only after the factory
    // returns. Refreshing on each root change lets the button follow the page's arrival and
    // anything that later covers it.
    QObject::connect(&n, &RootNavigator::rootChanged, back, &GuestWayBack::refresh);
    return page;
}

// Serves both "/b/:code" and "/attendee/:id"; the screen gets either value through the same
// argument.
QWidget *inviteScreen(const QString &code, RootNavigator &n)
{
    auto *page = new InviteScreen(code);
    return guestPage(page, page->topBar(), n);
}

QWidget *tvScreen(const RouteMatch &, RootNavigator &)
{
    return new TvScreen;
}

// Serves "/kiosk" and "/kiosk/:room". When kioskRoomFor finds no code for the text in the address,
// `room` stays empty and the kiosk is still built, without a room.
QWidget *kioskScreen(const RouteMatch &m, RootNavigator &)
{
    const auto code = kioskRoomFor(m.param(QStringLiteral("room")));
    std::optional<RoomType> room;
    if (code)
        room = Rooms::roomFromCode(*code);
    return new KioskScreen(room);
}

// `param` is the name under which the drawer expects its record, while the value comes from the
// path's ":id": with "bookingId", the address "/app/booking/42" gives {bookingId: "42"}. A null
// `param` gives an empty map. Both pointers are kept by the factory, so they must be literals.
PageFactory drawer(const char *type, const char *param = nullptr)
{
    return [type, param](const RouteMatch &m, RootNavigator &nav) -> QWidget * {
        QVariantMap params;
        if (param)
            params.insert(QString::fromLatin1(param), m.param(QStringLiteral("id")));
        // The opener is read when the route opens, not when the table is made, because the table
        // is built without any navigator.
        return new DrawerRouteScreen(QString::fromLatin1(type), params, nav, nav.shellContext().drawerOpener);
    };
}

// The sign-in screens need the session provider; a router driven by another session
// source (router tests) gets the placeholder instead.
template<typename Build>
PageFactory signInScreen(const char *title, Build build)
{
    // The session is examined each time the route opens. `title` serves only the placeholder, so
    // it is passed untranslated, marked with ORV_TR_NOOP, and translated when that page is built.
    return [title, build](const RouteMatch &m, RootNavigator &nav) -> QWidget * {
        if (auto *auth = qobject_cast<AuthProvider *>(nav.session()))
            return build(auth, nav);
        return placeholder(title)(m, nav);
    };
}

// The screen each route row (services/router/route_rows.cpp) opens, by its pattern.
QHash<QString, PageFactory> screens()
{
    // Keys must equal the patterns of the route rows character for character, as they are looked
    // up whole; their order here has no effect. Where an entry casts the session to AuthProvider
    // itself, as "/" and the support pages do, another kind of session reaches the screen as a
    // null pointer, unlike in signInScreen.
    return {
        {"/b/:code", [](const RouteMatch &m, RootNavigator &n) -> QWidget * { return inviteScreen(m.param(QStringLiteral("code")), n); }},
        {"/e/:code", [](const RouteMatch &m, RootNavigator &n) -> QWidget * { return guestPage(new EventInviteScreen(m.param(QStringLiteral("code"))), nullptr, n); }},
        {"/attendee/:id", [](const RouteMatch &m, RootNavigator &n) -> QWidget * { return inviteScreen(m.param(QStringLiteral("id")), n); }},
        {"/pending-approval", signInScreen(ORV_TR_NOOP("Awaiting approval"), [](AuthProvider *a, RootNavigator &) -> QWidget * { return new PendingApprovalScreen(a); })},
        {"/tv", tvScreen},
        {"/watch", [](const RouteMatch &, RootNavigator &n) -> QWidget * { return createWatchPage(kWatchBuild, n); }},
        {"/watch/entrar", signInScreen(ORV_TR_NOOP("Watch sign-in"), [](AuthProvider *a, RootNavigator &) -> QWidget * { return new WatchSignInScreen(a); })},
        {"/kiosk", kioskScreen},
        {"/kiosk/:room", kioskScreen},
        {"/", [](const RouteMatch &, RootNavigator &n) -> QWidget * { return new LandingScreen(&n, qobject_cast<AuthProvider *>(n.session())); }},
        {"/login", signInScreen(ORV_TR_NOOP("Sign in"), [](AuthProvider *a, RootNavigator &n) -> QWidget * { return new LoginScreen(a, &n); })},
        {"/intro-loop", [](const RouteMatch &, RootNavigator &) -> QWidget * { return new IntroLoopScreen; }},
        {"/intro", [](const RouteMatch &, RootNavigator &n) -> QWidget * { return new IntroScreen(&n); }},
        {"/request-access", [](const RouteMatch &, RootNavigator &n) -> QWidget * { return new RequestAccessScreen(&n); }},
        {"/change-password", signInScreen(ORV_TR_NOOP("Change password"), [](AuthProvider *a, RootNavigator &n) -> QWidget * { return new ChangePasswordScreen(a, &n); })},
        {"/app/dashboard", [](const RouteMatch &, RootNavigator &) -> QWidget * { return new DashboardScreen; }},
        {"/app/book", [](const RouteMatch &, RootNavigator &) -> QWidget * { return new BookScreen; }},
        {"/app/book/engagement", [](const RouteMatch &m, RootNavigator &nav) -> QWidget * { return new CalendarScreen(CalendarScreen::forRoute(m.query(QStringLiteral("draftId")), nav.session(), &nav)); }},
        {"/app/book/rooms", [](const RouteMatch &, RootNavigator &) -> QWidget * { return new RoomsScreen(false); }},
        {"/app/agenda", [](const RouteMatch &, RootNavigator &nav) -> QWidget * { return new AgendaScreen(nav.session()); }},
        {"/app/invitations", [](const RouteMatch &, RootNavigator &) -> QWidget * { return new InvitationsScreen; }},
        {"/app/users", [](const RouteMatch &, RootNavigator &nav) -> QWidget * { return new UsersScreen(nav.session()); }},
        {"/app/audit", [](const RouteMatch &, RootNavigator &) -> QWidget * { return new ActivityLogsScreen; }},
        {"/app/notifications", drawer("notifications")},
        {"/app/pending", [](const RouteMatch &m, RootNavigator &) -> QWidget * { return new ApprovalsScreen(m.query(QStringLiteral("bookingId")), m.query(QStringLiteral("roomBookingId"))); }},
        {"/app/my-area", [](const RouteMatch &, RootNavigator &nav) -> QWidget * { return new AreaQueueScreen({nav.session(), {}, {}}); }},
        {"/app/my-bookings", [](const RouteMatch &m, RootNavigator &) -> QWidget * { return new MyBookingsScreen(m.query(QStringLiteral("bookingId")), m.query(QStringLiteral("roomBookingId"))); }},
        {"/app/support", [](const RouteMatch &, RootNavigator &n) -> QWidget * { return new TicketsScreen(qobject_cast<AuthProvider *>(n.session()), n.shellContext().ticketChat); }},
        {"/app/support/create", [](const RouteMatch &, RootNavigator &n) -> QWidget * { return new CreateTicketScreen(qobject_cast<AuthProvider *>(n.session())); }},
        {"/app/support/:id", [](const RouteMatch &m, RootNavigator &n) -> QWidget * { return new TicketDetailScreen(m.param(QStringLiteral("id")), qobject_cast<AuthProvider *>(n.session()), n.shellContext().ticketChat); }},
        {"/app/booking/:id", drawer("bookingDetails", "bookingId")},
        {"/app/booking/:id/badges", [](const RouteMatch &m, RootNavigator &n) -> QWidget * { return new BadgesRoutePage(m.param(QStringLiteral("id")), &n); }},
    };
}

} // namespace

// Leaves `mayOpen` and `shell` at their defaults; only the routes and the two shell builders are
// filled in here.
RouterConfig appRouterConfig()
{
    const QHash<QString, PageFactory> screenOf = screens();
    RouterConfig config;
    for (const RouteRow &row : routeRows()) {
        // A pattern missing from the hash yields an empty factory instead of an error, which the
        // assertion below reports in debug builds.
        PageFactory build = screenOf.value(row.pattern);
        Q_ASSERT_X(build, "appRouterConfig", "a route row without a screen");
        config.routes.append({row.pattern, row.inShell, std::move(build)});
    }
    // Each row has found its screen by now, so a hash larger than the route list holds a pattern
    // that no row names: 3 screens against 2 rows, for example. A pattern repeated among the rows
    // upsets the count as well.
    Q_ASSERT_X(screenOf.size() == config.routes.size(), "appRouterConfig", "a screen without a route row");

    // The shell is built from the inside out: this puts the layout around the page area, and
    // shellWrapper then goes around that layout.
    config.shellLayout = [](QWidget *pageArea, RootNavigator &nav) -> QWidget * {
        return new AppLayout(pageArea, nav);
    };
    config.shellWrapper = [](QWidget *layout, RootNavigator &) -> QWidget * {
        return new PermissionsWrapper(layout);
    };
    return config;
}
