#pragma once

#include <exception>

#include "models/booking.h"

#include <QtGlobal>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The rules the booking lists, cards and steppers share: which statuses wait for a
// decision, where each item is listed, the three-step progress of bookings and of room
// bookings, and the review-reason badge.
namespace BookingReview {

inline constexpr quint32 kAccent = 0xFFF05E1B;
inline constexpr quint32 kRed = 0xFFEF4444;
inline constexpr quint32 kGreen = 0xFF10B981;
inline constexpr quint32 kAmber = 0xFFF59E0B;
inline constexpr quint32 kViolet = 0xFF8B5CF6;
inline constexpr quint32 kSlate = 0xFF6B7280;
inline constexpr quint32 kOrangeRoom = 0xFFF97316;

// CREATED, UNDER_REVIEW, NEED_EDIT and NEED_RESCHEDULE wait for a reviewer.
bool awaitsReview(BookingStatus status);
// UNDER_REVIEW, NEED_EDIT and NEED_RESCHEDULE: someone must act, so the step pulses.
bool shouldPulse(BookingStatus status);

// A three-step progress row: which step is current (1 to 3), its colour, and the
// English source of each label (already final when `translated` is false).
struct Steps
{
    int current = 1;
    quint32 colour = kSlate;
    QStringList labels;          // three English sources
    QList<bool> translated;      // whether each label passes through the lookup
    bool pulses = false;
    // The halo of a step that waits is drawn but does not move.
    bool still = false;
};
Steps bookingSteps(BookingStatus status);
// Room bookings: by their "status" text ("PENDING" when missing).
Steps roomSteps(const QString &status);

// The review-reason badge: text (already final) and colour.
struct Badge
{
    QString text;
    quint32 colour;
};
Badge reviewBadge(const QString &code);

// Room booking maps.
QString statusDaSala(const QJsonObject &roomBooking);
bool salaEsperaAcao(const QJsonObject &roomBooking);
// updatedAt, then createdAt, that reads as a date and time; else the epoch in local time.
QDateTime momentoDaSala(const QJsonObject &roomBooking);
// Whether My bookings lists a room booking under "New Requests" (pending, approved, or
// sent back for an edit or a new time); refused and cancelled ones go to the history.
bool userRoomInNewRequests(const QJsonObject &roomBooking);

// "CONFERENCE_ROOM" -> "CONFERENCE ROOM", then " — purpose" when there is one.
QString roomCardTitle(const QJsonObject &roomBooking);
// "MMM d" of the date (or the text as it came), " • ", start, "–", end.
QString roomCardWhen(const QJsonObject &roomBooking);
// "MMM d" of the booking's day, " • ", its start time.
QString bookingCardWhen(const Booking &booking);

// My bookings: open and decided bookings, each newest first by updatedAt.
struct MyLists
{
    QList<Booking> newRequests;
    QList<Booking> history;
};
MyLists categorizeMine(const QList<Booking> &bookings);

// Approvals: bookings waiting for review newest first, room bookings awaiting action
// in server order, and the decided items of both kinds mixed, newest first.
struct HistoryItem
{
    QDateTime moment;
    std::variant<Booking, QJsonObject> item;
};
struct ApprovalLists
{
    QList<Booking> newRequests;
    QList<QJsonObject> roomsAwaiting;
    QList<HistoryItem> history;
};
ApprovalLists categorizeForReview(const QList<Booking> &bookings, const QList<QJsonObject> &roomBookings);

// A failure of the exchange itself that is worth trying again: the connection broke or
// could not be made, or the exchange ran out of time. Told by the failure's type, never
// by its words (a service's refusal that mentions a socket is still a refusal).
bool isDroppedConnection(const std::exception_ptr &failure);

// Reply readers: the "bookings" list decoded as bookings (DecodeError when it is
// missing and `required`), or as room booking maps (missing: none).
QList<Booking> bookingsFromReply(const QJsonObject &reply, bool required);
QList<QJsonObject> roomBookingsFromReply(const QJsonObject &reply);

// The label the slot picker shows for an engagement type.
QString engagementLabel(const std::optional<EngagementType> &type);

} // namespace BookingReview
