#pragma once

// What the room screens read from the service, read here once: the booked windows of
// a day's availability (the room cards and the day panel) and one room booking (its
// details drawer). Text fields of the wrong type read as empty, as the screens always
// showed them; only what would make the figures wrong fails a reply.

#include "services/create_check.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One booked window of a room's day.
struct BookedSlot
{
    QString startTime; // "H:mm" or "HH:mm"
    QString endTime;
    QString status;    // empty when the service sent none
    QString purpose;
    QString bookedByName;

    // Every slot is kept, whatever its times: one booking written oddly must not hide
    // the rest of the day. The times are kept as sent; the rules read them (Rooms::parseHour).
    static BookedSlot fromJson(const QJsonObject &json);
};

// The booked windows of every room on one day, by room code ("AGILE_SPACE").
using RoomDaySlots = QHash<QString, QList<BookedSlot>>;

// One room booking as its details drawer shows it.
struct RoomBookingRecord
{
    QString room;   // wire code, "" when absent
    QString status; // "PENDING" when absent or not a text
    bool statusSent = false; // whether the service sent a status text at all
    QString source;
    QString date;
    QString startTime;
    QString endTime;
    QString purpose;
    QString vertical;
    std::optional<int> capacity;  // a whole number from 0 up (Rooms::count), else none
    std::optional<int> attendees;
    std::optional<QString> reviewReason;
    QString editRequestMessage;
    QString rescheduleRequestMessage;
    // The schedule before a change: each present when its key is there at all.
    std::optional<QString> previousDate;
    std::optional<QString> previousStartTime;
    std::optional<QString> previousEndTime;
    QString bookedById;
    QString bookedByName; // "bookedBy"."name"
    QString bookedByUserId; // "bookedBy"."id"
    std::optional<QDateTime> createdAt; // as the service wrote it, zone kept

    static RoomBookingRecord fromJson(const QJsonObject &json);
};

namespace Rooms {

// The "availability" list of a reply, by room. Absent or null is no room; a list
// that is not one, a room that is no text or a slot that is no map throws DecodeError.
RoomDaySlots bookedSlotsOf(const QJsonObject &reply);

// The service calls of the room screens, returning their records.
QCoro::Task<RoomDaySlots> loadBookedSlots(QDate day);
QCoro::Task<RoomBookingRecord> loadRoomBooking(QString id);
// Sends a new room booking (the booking form's map) under the action's request id;
// answers the id the service gave it ("" when it named none).
QCoro::Task<QString> createRoomBooking(QJsonObject booking, QString requestId);

// After a send whose answer never came: whether the user's own room bookings hold the
// one sent (same room, day and times, made since `sentAt`), and its id when they do.
struct SentBookingLook
{
    CreateCheck::CheckFinding finding = CreateCheck::CheckFinding::unknown;
    QString id;
};
QCoro::Task<SentBookingLook> lookForSentBooking(QJsonObject booking, QDateTime sentAt);

} // namespace Rooms
