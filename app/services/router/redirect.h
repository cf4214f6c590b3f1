#pragma once

#include "services/router/location.h"
#include "services/router/session_source.h"

#include <QString>

#include <functional>
#include <optional>

// Chained redirects are followed up to this many times; one more means a loop.
inline constexpr int kRedirectLimit = 5;

struct RedirectInput
{
    bool isLoading = false;
    std::optional<SessionUser> user;
    // The desktop program is no watch build; the watch rules stay testable all the same.
    bool watchBuild = false;
};

// The home of an active role (its wire name); a role the table lacks gets the home of
// "USER", as does nobody.
QString roleHome(const QString &role);

// Where the watch pages send a user, if anywhere.
std::optional<QString> destinoNoRelogio(bool signedIn, bool watchBuild, const QString &path);

// The app-wide redirect for a path (query excluded): the new location, or none to stay.
std::optional<QString> redirectFor(const RedirectInput &input, const QString &path);

// The redirects that belong to single routes ("/app", "/app/schedule", "/app/rooms"),
// applied after the app-wide one lets a location stay.
std::optional<QString> routeRedirectFor(const RedirectInput &input, const Location &location);

struct Resolution
{
    Location location;
    int redirects = 0;
    // The chain went past the limit; `location` is where it stopped.
    bool tooManyRedirects = false;
};

using RedirectStep = std::function<std::optional<QString>(const Location &)>;

// Follows `step` from `start` until it lets a location stay or the limit is passed.
Resolution resolveRedirects(const Location &start, const RedirectStep &step,
                            int limit = kRedirectLimit);

// Whether a signed-in user in `role` (its wire name) may open `path`.
using RoleAccess = std::function<bool(const QString &role, const QString &path)>;

// The app-wide redirect and then the route's own, chained; a page the signed-in
// user's role may not open (by `mayOpen`, when given) sends them to their role's home.
Resolution resolveLocation(const RedirectInput &input, const Location &start, const RoleAccess &mayOpen = {});
