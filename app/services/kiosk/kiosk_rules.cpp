/*
 * Turns the agenda reply into today's entries and answers the kiosk's questions about a room from
 * them. todaysList comes first; the other rules take its result and read each entry's times as
 * minutes of the day. Bookings are half-open spans, start included and end excluded, so one may
 * begin the minute another ends. walkInBooking builds the request for a new booking, and
 * holdsBooking looks for that same booking in a later list.
 */
#include "services/kiosk/kiosk_rules.h"

#include "l10n/l10n.h"
#include "services/rooms/room_rules.h"
#include "utils/machine_date.h"
#include "utils/venue_clock.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Kiosk {

namespace {

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// A missing start or end counts as midnight: it then blocks nothing and covers nothing.
int startOf(const QJsonObject &entry)
{
    return minutesOf(entry.contains(QLatin1String("startTime")) ? text(entry, "startTime") : QStringLiteral("00:00"));
}

int endOf(const QJsonObject &entry)
{
    return minutesOf(entry.contains(QLatin1String("endTime")) ? text(entry, "endTime") : QStringLiteral("00:00"));
}

bool isRoom(const QJsonObject &entry, RoomType room)
{
    return text(entry, "room") == Rooms::roomCode(room);
}

} // namespace

QList<int> startTimes()
{
    QList<int> out;
    out.reserve(kStartCount);
    for (int i = 0; i < kStartCount; ++i)
        out << kDayStart + 30 * i;
    return out;
}

int minutesOf(const QString &time)
{
    return Rooms::minuteOfDay(time);
}

QString timeText(int minutes)
{
    return Rooms::fromMinutes(minutes);
}

int minuteOfDay(const QDateTime &now)
{
    return VenueClock::minuteOfDay(now);
}

QString dateText(const QDate &day)
{
    return MachineDate::date().format(day);
}

QList<QJsonObject> todaysList(const QJsonObject &agendaReply, const QString &today)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : agendaReply.value(QLatin1String("roomBookings")).toArray()) {
        const QJsonObject entry = v.toObject();
        if (text(entry, "date") == today)
            out << entry;
    }
    return out;
}

bool freeSlot(const QList<QJsonObject> &today, RoomType room, int start, int duration, int nowMinute)
{
    // 19:30 for 30 minutes ends at 1200 and passes; for 60 minutes it ends at 1260 and is refused.
    // A start equal to the current minute is still allowed.
    if (start + duration > kDayEnd || start < nowMinute)
        return false;
    for (const QJsonObject &entry : today)
        if (isRoom(entry, room) && start < endOf(entry) && startOf(entry) < start + duration)
            return false;
    return true;
}

bool busyNow(const QList<QJsonObject> &today, RoomType room, int nowMinute)
{
    return std::any_of(today.cbegin(), today.cend(), [&](const QJsonObject &entry) {
        return isRoom(entry, room) && startOf(entry) <= nowMinute && nowMinute < endOf(entry);
    });
}

double dayOccupancy(const QList<QJsonObject> &today, RoomType room)
{
    QList<std::pair<int, int>> spans;
    for (const QJsonObject &entry : today) {
        if (!isRoom(entry, room))
            continue;
        // Only time inside the kiosk's day counts: 07:00–09:00 becomes 480 to 540. An entry wholly
        // outside the day, or one ending before it starts, leaves b >= e and is dropped.
        const int b = std::clamp(startOf(entry), kDayStart, kDayEnd);
        const int e = std::clamp(endOf(entry), kDayStart, kDayEnd);
        if (b < e)
            spans.append({b, e});
    }
    if (spans.isEmpty())
        return 0.0;
    // Merging needs the spans in order of start, so that each one can only extend the current run
    // or begin a new one.
    std::sort(spans.begin(), spans.end());
    int total = 0;
    auto run = spans.constFirst();
    for (qsizetype i = 1; i < spans.size(); ++i) {
        // Overlapping or touching spans join one run, so shared time is counted once: 09:00–10:00
        // and 09:30–11:00 give 120 minutes, not 150, and 120 / 720 is about 0.17.
        if (spans[i].first > run.second) {
            total += run.second - run.first;
            run = spans[i];
        } else {
            run.second = std::max(run.second, spans[i].second);
        }
    }
    // The loop adds a run only when a later one begins, so the last is added here.
    total += run.second - run.first;
    return std::clamp(total / double(kDayMinutes), 0.0, 1.0);
}

int freeStartCount(const QList<QJsonObject> &today, RoomType room, int nowMinute)
{
    const QList<int> starts = startTimes();
    // Counts starts with room for the default 30 minutes; a longer booking may not fit at each of
    // them.
    return int(std::count_if(starts.cbegin(), starts.cend(), [&](int s) {
        return freeSlot(today, room, s, kDefaultDuration, nowMinute);
    }));
}

QList<QJsonObject> dayList(const QList<QJsonObject> &today, RoomType room)
{
    QList<QJsonObject> out;
    for (const QJsonObject &entry : today)
        if (isRoom(entry, room))
            out << entry;
    // Text order equals time order while hours have two digits. The stable sort keeps entries with
    // equal starts in the reply's order.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return text(a, "startTime") < text(b, "startTime");
    });
    return out;
}

QString spanText(const QJsonObject &entry)
{
    return text(entry, "startTime") + QStringLiteral("\u2013") + text(entry, "endTime");
}

quint32 occupancyColour(double occupancy)
{
    // Both limits are exclusive: exactly 0.75 is still orange and exactly 0.4 still green.
    if (occupancy > 0.75)
        return kRed;
    if (occupancy > 0.4)
        return kOrange;
    return kGreen;
}

int occupancyPercent(double occupancy)
{
    return int(std::round(occupancy * 100.0));
}

QString durationLabel(int minutes)
{
    if (minutes < 60)
        return L10n::trArgs(QStringLiteral("%s min"), {minutes});
    const double hours = minutes / 60.0;
    // Whole hours are written without a decimal: 120 gives "2" and 90 gives "1.5".
    const QString figure = minutes % 60 == 0 ? QString::number(minutes / 60) : QString::number(hours, 'f', 1);
    return L10n::trArgs(QStringLiteral("%sh"), {figure});
}

RoomFacts facts(RoomType room)
{
    const auto &f = Rooms::facts(room);
    return {f.capacity, QStringLiteral(":/") + QString::fromLatin1(f.picture)};
}

QJsonObject walkInBooking(RoomType room, const QDate &today, const QString &start, int duration,
                          const QString &purpose, const QString &name)
{
    const QString who = name.trimmed();
    const QString why = purpose.trimmed();
    // The start is sent as given and the end is worked out from it: "09:30" for 90 minutes is 570
    // + 90 = 660, "11:00". A purpose of spaces alone counts as empty after trimming and becomes
    // "Walk-in".
    return {{QStringLiteral("room"), Rooms::roomCode(room)},
            {QStringLiteral("date"), dateText(today)},
            {QStringLiteral("startTime"), start},
            {QStringLiteral("endTime"), timeText(minutesOf(start) + duration)},
            {QStringLiteral("purpose"), why.isEmpty() ? QStringLiteral("Walk-in \u00B7 ") + who
                                                      : why + QStringLiteral(" \u00B7 ") + who},
            {QStringLiteral("attendees"), 1}};
}

bool holdsBooking(const QList<QJsonObject> &today, const QJsonObject &booking)
{
    for (const QJsonObject &e : today)
        if (e.value(QStringLiteral("room")) == booking.value(QStringLiteral("room"))
            && e.value(QStringLiteral("date")) == booking.value(QStringLiteral("date"))
            && e.value(QStringLiteral("startTime")) == booking.value(QStringLiteral("startTime"))
            && e.value(QStringLiteral("endTime")) == booking.value(QStringLiteral("endTime")))
            return true;
    return false;
}

} // namespace Kiosk
