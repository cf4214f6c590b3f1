#pragma once

#include "models/json_read.h"

#include <QList>
#include <QtGlobal>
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

// The venue's rooms: everything the app knows of a room is one row of this catalogue
// (its wire name is the RoomType's), so a new fact about a room is one new column here.
struct RoomFacts
{
    RoomType room;
    const char *label;   // English source of the room's name, translated when shown
    int capacity;        // people
    const char *picture; // asset path
    quint32 colour;      // the room's colour on the room screens
    const char *icon;    // Material icon name
};

// What every room view shares of the catalogue. The room screens read their bookings as
// records (services/rooms/room_records.h); the booking lists elsewhere still carry maps.
class RoomBooking
{
public:
    RoomBooking() = delete;

    static const RoomFacts &facts(RoomType room);
    // All rooms in RoomType order.
    static QList<RoomType> rooms();
    static QString code(RoomType room); // "AGILE_SPACE"

    // A fresh list on every call, so a caller may reorder or trim its copy.
    static QList<RoomType> displayOrder();
    static QString roomLabel(RoomType room);
};
