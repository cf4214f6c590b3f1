#include "models/room_booking.h"

#include "l10n/l10n.h"

namespace {

constexpr const char *kRoomLabels[] = {
    ORV_TR_NOOP("Agile Space"),
    ORV_TR_NOOP("Briefing Room"),
    ORV_TR_NOOP("Conference Room"),
    ORV_TR_NOOP("Thinking Space"),
};

static_assert(std::size(kRoomLabels) == json::WireNames<RoomType>::names.size());

} // namespace

QList<RoomType> RoomBooking::displayOrder()
{
    return {RoomType::CONFERENCE_ROOM, RoomType::BRIEFING_ROOM, RoomType::THINKING_SPACE,
            RoomType::AGILE_SPACE};
}

QString RoomBooking::roomLabel(RoomType room)
{
    return L10n::tr(QString::fromLatin1(kRoomLabels[static_cast<std::size_t>(room)]));
}
