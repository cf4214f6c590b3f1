#pragma once

#include "models/json_read.h"

#include <QList>
#include <QString>

enum class RoomType { AGILE_SPACE, BRIEFING_ROOM, CONFERENCE_ROOM, THINKING_SPACE };

template <>
struct json::WireNames<RoomType>
{
    static constexpr QLatin1StringView type{"RoomType"};
    static constexpr std::array names{
        QLatin1StringView("AGILE_SPACE"), QLatin1StringView("BRIEFING_ROOM"),
        QLatin1StringView("CONFERENCE_ROOM"), QLatin1StringView("THINKING_SPACE")};
};

// Room bookings travel as plain maps; this only groups what every room view shares.
class RoomBooking
{
public:
    RoomBooking() = delete;

    // A fresh list on every call, so a caller may reorder or trim its copy.
    static QList<RoomType> displayOrder();
    static QString roomLabel(RoomType room);
};
