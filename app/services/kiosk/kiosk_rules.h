#pragma once

#include "models/room_booking.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// What the lobby kiosk shows, free of widgets: today's room bookings, the grid of
// half-hour starts, the durations offered, when a start is free, whether a room is in
// use and how full its day is. Every rule takes "now" as an argument so that the
// screen, the tests and the soak run can all drive it from their own clock.
namespace Kiosk {

inline constexpr int kDayStart = 480;  // 08:00
inline constexpr int kDayEnd = 1200;   // 20:00: a booking may end here, not later
inline constexpr int kDayMinutes = kDayEnd - kDayStart;
inline constexpr int kStartCount = 24;
inline constexpr std::array<int, 4> kDurations{30, 60, 90, 120};
inline constexpr int kDefaultDuration = 30;

inline constexpr quint32 kGreen = 0xFF10B981;
inline constexpr quint32 kOrange = 0xFFF05E1B;
inline constexpr quint32 kRed = 0xFFF44336;

// The 24 starts 08:00, 08:30, ... 19:30, in minutes of the day.
QList<int> startTimes();

// "HH:mm" to minutes: each part a whole number or 0, the minutes part optional.
int minutesOf(const QString &time);
// Minutes to "HH:mm" (1200 gives "20:00").
QString timeText(int minutes);
// Minutes since midnight of a local time.
int minuteOfDay(const QDateTime &now);

// The entries of the reply's "roomBookings" whose "date" text is `today` exactly, in
// the reply's order.
QList<QJsonObject> todaysList(const QJsonObject &agendaReply, const QString &today);
// The local date as requests carry it ("yyyy-MM-dd", never through UTC).
QString dateText(const QDate &day);

bool freeSlot(const QList<QJsonObject> &today, RoomType room, int start, int duration, int nowMinute);
bool busyNow(const QList<QJsonObject> &today, RoomType room, int nowMinute);
double dayOccupancy(const QList<QJsonObject> &today, RoomType room);
int freeStartCount(const QList<QJsonObject> &today, RoomType room, int nowMinute);
// The room's entries sorted by their start text; each shown as "start–end".
QList<QJsonObject> dayList(const QList<QJsonObject> &today, RoomType room);
QString spanText(const QJsonObject &entry);
// Fill colour of the occupancy bar.
quint32 occupancyColour(double occupancy);
// The occupancy as the card shows it: a whole percentage.
int occupancyPercent(double occupancy);

// "30 min", "1h", "1.5h", "2h", translated.
QString durationLabel(int minutes);

struct RoomFacts
{
    int capacity;
    QString photo; // resource path of the room's photo
};
RoomFacts facts(RoomType room);

// The walk-in booking: the open room, today's date, the chosen start, its end after
// the duration, the purpose (or "Walk-in") with the visitor's name, one attendee.
QJsonObject walkInBooking(RoomType room, const QDate &today, const QString &start, int duration,
                          const QString &purpose, const QString &name);

// Whether today's list holds the walk-in `booking` (same room, day, start and end):
// how a kiosk whose answer was lost learns that the service saved it.
bool holdsBooking(const QList<QJsonObject> &today, const QJsonObject &booking);

} // namespace Kiosk
