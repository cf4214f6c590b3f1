/*
 * Decides where a requested location really leads, given the session. resolveLocation builds one
 * step from the app-wide rules, the single routes' own rules and the optional role check, and
 * resolveRedirects repeats that step on each new location until none of them objects. In
 * redirectFor the first matching rule wins, so the order of its checks is part of the behaviour.
 * Each target must in the end be a place its own rules let stay, or the chain runs into the limit.
 */
#include "services/router/redirect.h"

#include "config/kiosk_config.h"

#include <array>
#include <utility>

namespace {

struct RoleHome
{
    const char *role;
    const char *home;
};

constexpr std::array<RoleHome, 5> kRoleHomes = {{
    {"ADMIN", "/app/dashboard"},
    {"MANAGER", "/app/dashboard"},
    {"SUPPORT", "/app/support"},
    {"USER", "/app/book"},
    {"KIOSK", "/tv"},
}};

// The only pages a signed-out user may open besides the public guest pages.
constexpr std::array<const char *, 4> kSignedOutPages = {
    "/login", "/request-access", "/intro", "/watch/entrar"};

bool isPublicGuestPage(const QString &path)
{
    // These prefixes are matched before any session rule, so the pages stay open to everybody,
    // including users held back for approval or a new password.
    return path.startsWith(QLatin1String("/b/")) || path.startsWith(QLatin1String("/attendee/"))
        || path.startsWith(QLatin1String("/e/")) || path == QLatin1String("/intro-loop");
}

bool isSignedOutPage(const QString &path)
{
    for (const char *page : kSignedOutPages) {
        if (path == QLatin1String(page))
            return true;
    }
    return false;
}

} // namespace

QString roleHome(const QString &role)
{
    // A lobby device may land the kiosk account on the kiosk instead of the wall TV.
    if (role == QLatin1String("KIOSK"))
        return KioskConfig::startPage();
    for (const RoleHome &entry : kRoleHomes) {
        if (role == QLatin1String(entry.role))
            return QString::fromLatin1(entry.home);
    }
    return QStringLiteral("/app/book");
}

std::optional<QString> destinoNoRelogio(bool signedIn, bool watchBuild, const QString &path)
{
    // A signed-in user leaves the watch sign-in page in any build; the rules below apply to the
    // watch build alone.
    if (signedIn && path == QLatin1String("/watch/entrar"))
        return QStringLiteral("/watch");
    if (watchBuild) {
        if (signedIn && path.startsWith(QLatin1String("/app")))
            return QStringLiteral("/watch");
        if (!signedIn && path != QLatin1String("/watch/entrar"))
            return QStringLiteral("/watch/entrar");
    }
    return std::nullopt;
}

std::optional<QString> redirectFor(const RedirectInput &input, const QString &path)
{
    // While the session check runs, an absent user does not yet mean signed out, so this rule
    // sends nobody to "/intro" too early.
    if (isPublicGuestPage(path) || input.isLoading)
        return std::nullopt;

    const bool signedIn = input.user.has_value();
    const QString home = roleHome(signedIn ? input.user->role : QString());
    const QString pending = QStringLiteral("/pending-approval");
    const QString changePassword = QStringLiteral("/change-password");

    // Approval comes before all other signed-in rules: an account without it sees the pending page
    // whatever its role or password state. Returning none on that page itself is what ends the
    // chain.
    if (signedIn && input.user->accessStatus != QLatin1String("APPROVED")) {
        if (path == pending)
            return std::nullopt;
        return pending;
    }
    if (signedIn && path == pending)
        return home;
    if (auto watch = destinoNoRelogio(signedIn, input.watchBuild, path))
        return watch;
    // A kiosk account is confined to the TV and kiosk pages. As this branch returns in every case,
    // the password rules below do not reach it.
    if (signedIn && input.user->role == QLatin1String("KIOSK")) {
        if (path == QLatin1String("/tv") || path.startsWith(QLatin1String("/kiosk")))
            return std::nullopt;
        return KioskConfig::startPage();
    }
    // This check and the next mirror each other: the page holds the user until the flag is
    // cleared, then sends them home.
    if (signedIn && input.user->mustChangePassword && path != changePassword)
        return changePassword;
    if (signedIn && !input.user->mustChangePassword && path == changePassword)
        return home;
    if (path == QLatin1String("/"))
        return signedIn ? home : QStringLiteral("/intro");
    if (signedIn && (path == QLatin1String("/intro") || path == QLatin1String("/login")))
        return home;
    // Everything not listed leads to "/intro", so a new page is closed to signed-out users until
    // it is added to kSignedOutPages.
    if (!signedIn && !isSignedOutPage(path))
        return QStringLiteral("/intro");
    return std::nullopt;
}

std::optional<QString> routeRedirectFor(const RedirectInput &input, const Location &location)
{
    const QString &path = location.path;
    if (path == QLatin1String("/app")) {
        if (!input.user)
            return QStringLiteral("/login");
        return roleHome(input.user->role);
    }
    if (path == QLatin1String("/app/schedule")) {
        // Only `draftId` is carried over; other query parameters are dropped.
        QString target = QStringLiteral("/app/book/engagement");
        // Encoded, so that a draft id holding "&" or "#" cannot add parameters.
        if (const auto draftId = location.queryValue(QStringLiteral("draftId")))
            target += QStringLiteral("?draftId=") + encodeUrlValue(*draftId);
        return target;
    }
    if (path == QLatin1String("/app/rooms"))
        return QStringLiteral("/app/book/rooms");
    return std::nullopt;
}

Resolution resolveRedirects(const Location &start, const RedirectStep &step, int limit)
{
    Resolution result{start, 0, false};
    while (const auto next = step(result.location)) {
        // Tested before following, so with a limit of 5 the fifth redirect is still taken and a
        // sixth sets the flag, leaving `location` at the fifth target.
        if (result.redirects == limit) {
            result.tooManyRedirects = true;
            break;
        }
        ++result.redirects;
        result.location = Location::parse(*next);
    }
    return result;
}

Resolution resolveLocation(const RedirectInput &input, const Location &start, const RoleAccess &mayOpen)
{
    // The app's router gives no `mayOpen`: an approved user who needs no new password
    // opens any page, whatever the role's menu offers, as the service refuses what the
    // role may not do and the page shows that refusal as its error.
    return resolveRedirects(start, [&input, &mayOpen](const Location &loc) -> std::optional<QString> {
        // An approved USER opening "/app" passes this rule, gets "/app/book" from the route's own
        // rule, and stays there on the next round: one redirect in all.
        if (auto global = redirectFor(input, loc.path))
            return global;
        if (auto own = routeRedirectFor(input, loc))
            return own;
        // The role's home must itself be allowed by `mayOpen`; otherwise this line returns the
        // same home each round until the limit stops it.
        if (mayOpen && !input.isLoading && input.user && !mayOpen(input.user->role, loc.path))
            return roleHome(input.user->role);
        return std::nullopt;
    });
}
