#pragma once

#include "models/room_booking.h"
#include "services/rooms/room_records.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Rules of the room screens, free of widgets: the room facts, the bookable day, the
// reading of "HH:mm" texts, the card figures, the day timeline, the booking form's
// checks and the actions of the room booking details.
namespace Rooms {

inline constexpr int kDayStart = 480;  // 08:00
inline constexpr int kDayEnd = 1200;   // 20:00, exclusive
inline constexpr int kDayMinutes = kDayEnd - kDayStart;
inline constexpr int kDayHours = kDayMinutes / 60;
inline constexpr int kCell = 30;
inline constexpr int kLatestEnd = 1260; // 21:00, the end picker's limit

inline constexpr quint32 kGreen = 0xFF4CAF50;
inline constexpr quint32 kOrange = 0xFFFF9800;
inline constexpr quint32 kRed = 0xFFF44336;

// The room catalogue (models/room_booking.h), as the room screens read it.
using ::RoomFacts;
inline const RoomFacts &facts(RoomType room) { return RoomBooking::facts(room); }
std::optional<RoomType> roomFromCode(const QString &code);
QString roomCode(RoomType room);

// A part that is missing or not a number counts as 0; hours are kept within 0..24 and
// minutes within 0..59, so a minute of the day never lies past 24:00. A booked slot
// with odd times ("24:30", "09:60", no end, an end before its start) is read this way
// too: the figures and the timeline stay within the day, whatever the service sent.
int parseHour(const QString &time);
int parseMinutes(const QString &time);
int minuteOfDay(const QString &time);
// A count from the service (attendees, capacity): a whole number from 0 to `maximum`,
// else nothing (1e300 or -3 is no count of people).
inline constexpr int kMaxCount = 100000;
std::optional<int> count(const QJsonValue &value, int maximum = kMaxCount);
// "HH:mm", both parts with two digits.
QString fromMinutes(int minuteOfDay);

// Figures of a room card for the daySlots of one day.
// The free hours of a card: twelve less the whole hours h with start hour <= h < end
// hour of some approved slot (minutes ignored, hours outside 08:00 to 20:00 counted
// too, so it can go below 0). The same on any day at any time.
int availableHoursApproved(const QList<BookedSlot> &daySlots);
double usagePercent(const QList<BookedSlot> &daySlots);
bool isRoomBusyNow(const QList<BookedSlot> &daySlots, const QDate &day, const QDateTime &now);
int countStatus(const QList<BookedSlot> &daySlots, const QString &status);
// The free-hours badge: "Available", "%sh free" (English sources) and its colour.
struct FreeBadge
{
    QString text;
    quint32 colour;
};
FreeBadge freeBadge(int freeHours);
quint32 usageColour(double usage);
// "%s% used" figure: halves away from zero.
int usageShown(double usage);

// One row of the day timeline: a free half-hour cell or a booked block.
struct TimelineRow
{
    bool booked = false;
    int minute = 0;       // free cell: its start
    int cells = 0;        // booked block
    bool approved = false;
    BookedSlot slot;
    int height() const;   // logical pixels, without the 1-pixel gap
};
QList<TimelineRow> buildTimeline(const QList<BookedSlot> &daySlots);

// The booking form.
struct FormTimes
{
    int start;
    int end;
};
FormTimes initialTimes(const QDate &day, const QDateTime &now);
// Lowest and highest minute the time picker offers.
struct PickerRange
{
    int lowest;
    int highest;
    bool empty() const { return lowest >= highest; }
};
PickerRange pickerRange(bool forStart, const QDate &day, const QDateTime &now, int start);
// After a picked start, the end it leaves.
int endAfterStart(int start, int end);
// The first failing check of a submit (English source and its argument), or none.
struct Refusal
{
    QString message;
    QString argument;
};
std::optional<Refusal> checkSubmit(RoomType room, const QDate &day, int start, int end, const QString &attendees,
                                   const QDateTime &now);
// Field checks: "Required" / "Must be at least 1", or empty when valid.
QString purposeError(const QString &purpose);
QString attendeesError(const QString &attendees);
QJsonObject bookingMap(RoomType room, const QDate &day, int start, int end, const QString &purpose,
                       const QString &attendees, const QString &vertical);
const QStringList &verticalCodes();

// The room booking details.
enum class Action { Edit, EditInformation, Reschedule, PickNewTime, Cancel, AskFix, AskNewTime, Approve };
QList<Action> availableActions(bool owner, bool manager, const QString &status);
bool isOwner(const RoomBookingRecord &roomBooking, const QString &userId);
// The viewer who may cancel without a reason: a USER whose id is bookedById.
bool isBookingUser(const RoomBookingRecord &roomBooking, const QString &userId, const QString &role);
QString statusLabel(const QString &status); // English source, or the value itself
QString roomText(const RoomBookingRecord &roomBooking); // "CONFERENCE ROOM"
QString shareText(const RoomBookingRecord &roomBooking);
// The edit dialog's body: purpose when typed, attendees when a whole number above 0.
QJsonObject editBody(const QString &purpose, const QString &attendees);

} // namespace Rooms
