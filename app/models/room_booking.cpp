/*
 * Answers questions about rooms from one constant table, using a RoomType's numeric value as the
 * row index. Compile-time checks tie the table to the enum: as many rows as wire names, and each
 * row at its own enum value. That is why facts() can index directly instead of searching. No range
 * check is made at run time, so callers must pass a declared enumerator.
 */
#include "models/room_booking.h"

#include "l10n/l10n.h"

namespace {

// In RoomType order. The stand-in's seed describes the same rooms (a test holds the two
// to the same names and capacities).
constexpr RoomFacts kCatalogue[] = {
    {RoomType::AGILE_SPACE, ORV_TR_NOOP("Agile Space"), 10, "assets/images/rooms/agile-space.jpeg", 0xFF10B981,
     "groups"},
    {RoomType::BRIEFING_ROOM, ORV_TR_NOOP("Briefing Room"), 15, "assets/images/rooms/briefing-room.jpeg",
     0xFFEC4899, "co_present"},
    {RoomType::CONFERENCE_ROOM, ORV_TR_NOOP("Conference Room"), 20, "assets/images/rooms/conference-room.jpeg",
     0xFF3B82F6, "meeting_room"},
    {RoomType::THINKING_SPACE, ORV_TR_NOOP("Thinking Space"), 30, "assets/images/rooms/thinking-space.jpeg",
     0xFF8B5CF6, "psychology"},
};

static_assert(std::size(kCatalogue) == json::WireNames<RoomType>::names.size());

// Compares every row's room with its position. With BRIEFING_ROOM (value 1) in row 0, 1 != 0
// returns false and the build stops.
constexpr bool inRoomTypeOrder()
{
    for (std::size_t i = 0; i < std::size(kCatalogue); ++i)
        if (static_cast<std::size_t>(kCatalogue[i].room) != i)
            return false;
    return true;
}
static_assert(inRoomTypeOrder());

} // namespace

QList<RoomType> RoomBooking::displayOrder()
{
    return {RoomType::CONFERENCE_ROOM, RoomType::BRIEFING_ROOM, RoomType::THINKING_SPACE,
            RoomType::AGILE_SPACE};
}

QString RoomBooking::roomLabel(RoomType room)
{
    return L10n::tr(QString::fromLatin1(facts(room).label));
}

const RoomFacts &RoomBooking::facts(RoomType room)
{
    return kCatalogue[static_cast<std::size_t>(room)];
}

QList<RoomType> RoomBooking::rooms()
{
    QList<RoomType> out;
    for (const RoomFacts &f : kCatalogue)
        out << f.room;
    return out;
}

QString RoomBooking::code(RoomType room)
{
    return json::WireNames<RoomType>::names[static_cast<std::size_t>(room)].toString();
}
