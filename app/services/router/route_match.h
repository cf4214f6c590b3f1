#pragma once

#include "services/router/location.h"

#include <QHash>
#include <QString>

#include <optional>

// A location matched against a route pattern such as "/app/support/:id".
struct RouteMatch
{
    QString pattern;
    Location location;
    QHash<QString, QString> params;

    // A path parameter, decoded; "" when the pattern has no such parameter.
    QString param(const QString &name) const { return params.value(name); }
    std::optional<QString> query(const QString &name) const { return location.queryValue(name); }
};

// Matches the location's path segment by segment: a ":name" segment takes any one
// non-empty segment, every other segment must be equal. Empty segments (a doubled or
// trailing "/") are ignored.
std::optional<RouteMatch> matchRoute(const QString &pattern, const Location &location);

// The room of "/kiosk/:room": the room type whose name equals the parameter in upper
// case, or none when no room has that name.
std::optional<QString> kioskRoomFor(const QString &param);
