/*
 * Matches locations against route patterns and collects the named segments as parameters. It also
 * maps a kiosk path parameter to a known room code.
 */
#include "services/router/route_match.h"

#include "models/room_booking.h"

#include <QStringList>
#include <QUrl>

std::optional<RouteMatch> matchRoute(const QString &pattern, const Location &location)
{
    const QStringList want = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList have = location.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return std::nullopt;
    RouteMatch match{pattern, location, {}};
    for (qsizetype i = 0; i < want.size(); ++i) {
        // The path is split before decoding, so an encoded slash stays inside its segment: "a%2Fb"
        // fills one parameter with "a/b". Fixed segments are compared undecoded and
        // case-sensitively.
        if (want[i].startsWith(QLatin1Char(':')))
            match.params.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        else if (want[i] != have[i])
            return std::nullopt;
    }
    return match;
}

std::optional<QString> kioskRoomFor(const QString &param)
{
    const QString upper = param.toUpper();
    for (const RoomType room : RoomBooking::rooms()) {
        if (upper == RoomBooking::code(room))
            return upper;
    }
    return std::nullopt;
}
