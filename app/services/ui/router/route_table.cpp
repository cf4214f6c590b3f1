#include "services/ui/router/route_table.h"

#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "screens/booking/book_screen.h"
#include "screens/calendar/calendar_screen.h"
#include "screens/sign_in/change_password_screen.h"
#include "screens/sign_in/login_screen.h"
#include "screens/sign_in/pending_approval_screen.h"
#include "screens/sign_in/request_access_screen.h"
#include "services/ui/router/drawer_route_screen.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/shell_frame.h"
#include "widgets/shell/app_layout.h"
#include "widgets/shell/permissions_wrapper.h"
#include "widgets/common/placeholder_page.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One line per named value, "name: value", under the screen's title.
QString describe(const QList<QPair<QString, QString>> &values)
{
    QStringList lines;
    for (const auto &[name, value] : values)
        lines << name + QStringLiteral(": ") + value;
    return lines.join(QLatin1Char('\n'));
}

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
    return [title, params, queries](const RouteMatch &m, RootNavigator &) -> QWidget * {
        QList<QPair<QString, QString>> values;
        for (const QString &p : params)
            values.append({p, m.param(p)});
        for (const QString &q : queries) {
            if (const auto v = m.query(q))
                values.append({q, *v});
        }
        return placeholderPage(title, values);
    };
}

void addButton(QWidget *page, QPushButton *button)
{
    auto *column = qobject_cast<QVBoxLayout *>(page->layout());
    column->insertSpacing(column->count() - 1, 20);
    column->insertWidget(column->count() - 1, button, 0, Qt::AlignHCenter);
}

QWidget *introPlaceholder(const RouteMatch &, RootNavigator &nav)
{
    QWidget *page = placeholderPage(ORV_TR_NOOP("Welcome"), {});
    auto *signIn = new QPushButton(L10n::tr("Sign in"), page);
    signIn->setObjectName(QStringLiteral("introSignInButton"));
    signIn->setAccessibleName(signIn->text());
    signIn->setCursor(Qt::PointingHandCursor);
    QObject::connect(signIn, &QPushButton::clicked, &nav,
                     [&nav] { nav.go(QStringLiteral("/login")); });
    addButton(page, signIn);
    return page;
}

QWidget *kioskPlaceholder(const RouteMatch &m, RootNavigator &)
{
    const auto room = kioskRoomFor(m.param(QStringLiteral("room")));
    return placeholderPage(ORV_TR_NOOP("Kiosk"),
                           {{QStringLiteral("room"), room.value_or(QStringLiteral("none"))}});
}

PageFactory drawer(const char *type, const char *param = nullptr)
{
    return [type, param](const RouteMatch &m, RootNavigator &nav) -> QWidget * {
        QVariantMap params;
        if (param)
            params.insert(QString::fromLatin1(param), m.param(QStringLiteral("id")));
        return new DrawerRouteScreen(QString::fromLatin1(type), params, nav);
    };
}

// The sign-in screens need the session provider; a router driven by another session
// source (router tests) gets the placeholder instead.
template<typename Build>
PageFactory signInScreen(const char *title, Build build)
{
    return [title, build](const RouteMatch &m, RootNavigator &nav) -> QWidget * {
        if (auto *auth = qobject_cast<AuthProvider *>(nav.session()))
            return build(auth, nav);
        return placeholder(title)(m, nav);
    };
}

const QStringList kBookingQueries = {QStringLiteral("bookingId"), QStringLiteral("roomBookingId")};

} // namespace

RouterConfig appRouterConfig()
{
    RouterConfig config;
    // "/app", "/app/schedule" and "/app/rooms" have no page: their redirects live with
    // the app-wide one.
    config.routes = {
        {"/b/:code", false, placeholder(ORV_TR_NOOP("Guest badge"), {"code"})},
        {"/e/:code", false, placeholder(ORV_TR_NOOP("Event invitation"), {"code"})},
        {"/attendee/:id", false, placeholder(ORV_TR_NOOP("Guest badge"), {"id"})},
        {"/pending-approval", false, signInScreen(ORV_TR_NOOP("Awaiting approval"), [](AuthProvider *a, RootNavigator &) -> QWidget * { return new PendingApprovalScreen(a); })},
        {"/tv", false, placeholder(ORV_TR_NOOP("Wall TV"))},
        {"/watch", false, placeholder(ORV_TR_NOOP("Watch preview"))},
        {"/watch/entrar", false, placeholder(ORV_TR_NOOP("Watch sign-in"))},
        {"/kiosk", false, kioskPlaceholder},
        {"/kiosk/:room", false, kioskPlaceholder},
        {"/", false, placeholder(ORV_TR_NOOP("Landing"))},
        {"/login", false, signInScreen(ORV_TR_NOOP("Sign in"), [](AuthProvider *a, RootNavigator &n) -> QWidget * { return new LoginScreen(a, &n); })},
        {"/intro-loop", false, placeholder(ORV_TR_NOOP("Intro loop"))},
        {"/intro", false, introPlaceholder},
        {"/request-access", false, [](const RouteMatch &, RootNavigator &n) -> QWidget * { return new RequestAccessScreen(&n); }},
        {"/change-password", false, signInScreen(ORV_TR_NOOP("Change password"), [](AuthProvider *a, RootNavigator &n) -> QWidget * { return new ChangePasswordScreen(a, &n); })},

        {"/app/dashboard", true, placeholder(ORV_TR_NOOP("Dashboard"))},
        {"/app/book", true, [](const RouteMatch &, RootNavigator &) -> QWidget * { return new BookScreen; }},
        {"/app/book/engagement", true, [](const RouteMatch &m, RootNavigator &nav) -> QWidget * { return new CalendarScreen(CalendarScreen::forRoute(m.query(QStringLiteral("draftId")), nav.session(), &nav)); }},
        {"/app/book/rooms", true, placeholder(ORV_TR_NOOP("Rooms"))},
        {"/app/agenda", true, placeholder(ORV_TR_NOOP("Agenda"))},
        {"/app/invitations", true, placeholder(ORV_TR_NOOP("Invitations"))},
        {"/app/users", true, placeholder(ORV_TR_NOOP("Users"))},
        {"/app/audit", true, placeholder(ORV_TR_NOOP("Activity log"))},
        {"/app/notifications", true, drawer("notifications")},
        {"/app/pending", true, placeholder(ORV_TR_NOOP("Approvals"), {}, kBookingQueries)},
        {"/app/my-area", true, placeholder(ORV_TR_NOOP("My area"))},
        {"/app/my-bookings", true, placeholder(ORV_TR_NOOP("My bookings"), {}, kBookingQueries)},
        {"/app/support", true, placeholder(ORV_TR_NOOP("Support"))},
        {"/app/support/create", true, placeholder(ORV_TR_NOOP("New ticket"))},
        {"/app/support/:id", true, placeholder(ORV_TR_NOOP("Ticket"), {"id"})},
        {"/app/booking/:id", true, drawer("bookingDetails", "bookingId")},
    };
    config.shellLayout = [](QWidget *pageArea, RootNavigator &nav) -> QWidget * {
        return new AppLayout(pageArea, nav);
    };
    config.shellWrapper = [](QWidget *layout, RootNavigator &) -> QWidget * {
        return new PermissionsWrapper(layout);
    };
    return config;
}

QWidget *notFoundPage(const Location &location, RootNavigator &nav)
{
    auto *page = new PlaceholderPage(L10n::tr("Page not found"),
                                     L10n::trArgs("Nothing lives at %s.", {location.path}));
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto *back = new QPushButton(L10n::tr("Go to start"), page);
    back->setObjectName(QStringLiteral("notFoundStartButton"));
    back->setAccessibleName(back->text());
    QObject::connect(back, &QPushButton::clicked, &nav, [&nav] { nav.go(QStringLiteral("/")); });
    addButton(page, back);
    return page;
}

QWidget *tooManyRedirectsPage(const Location &location, RootNavigator &)
{
    auto *page = new PlaceholderPage(
        L10n::tr("Too many redirects"),
        L10n::trArgs("The address %s keeps sending you elsewhere.", {location.path}));
    page->setObjectName(QStringLiteral("redirectLoopPage"));
    return page;
}
