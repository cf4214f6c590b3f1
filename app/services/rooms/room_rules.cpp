/*
 * Turns booked slots, form input and booking records into the figures, timeline rows, messages and
 * JSON that the room screens use. Times are worked on as minutes of the day: minuteOfDay reads a
 * slot's text and fromMinutes writes a minute back for the request. The clock is not read here;
 * rules that depend on it take `now` as an argument. The card's hours, usage and busy state count
 * approved slots alone, while the timeline keeps every slot it is given. bookingMap does not
 * repeat the checks of checkSubmit, so those must come first.
 */
#include "services/rooms/room_rules.h"

#include "l10n/l10n.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace Rooms {

namespace {

QList<BookedSlot> approvedOf(const QList<BookedSlot> &daySlots)
{
    QList<BookedSlot> out;
    for (const BookedSlot &s : daySlots)
        if (s.status == u"APPROVED")
            out << s;
    return out;
}

// Rounds up to the next half hour, ignoring seconds: 10:00 stays 600, 10:01 gives 630. Late in the
// evening the result can reach 1440, so callers must bound it themselves.
int nextHalfHour(const QDateTime &now)
{
    const int m = now.time().hour() * 60 + now.time().minute();
    return int(std::ceil(m / double(kCell))) * kCell;
}

int partOf(const QString &time, int index)
{
    const QStringList parts = time.split(u':');
    if (parts.size() <= index)
        return 0;
    bool ok = false;
    const int v = parts[index].toInt(&ok);
    return ok ? v : 0;
}

} // namespace

std::optional<RoomType> roomFromCode(const QString &code)
{
    const auto &names = json::WireNames<RoomType>::names;
    // The index of the matching name is cast to the enum, so the name table must list the rooms in
    // the order of the enum's values, counted from 0. The match is case-sensitive.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (code == names[i])
            return static_cast<RoomType>(i);
    return std::nullopt;
}

QString roomCode(RoomType room)
{
    return RoomBooking::code(room);
}

// The service's times are clamped into one day (00:00 to 24:00) before anything loops
// over them: an end of "99999:00" must not make the card count minutes for seconds.
int parseHour(const QString &time) { return std::clamp(partOf(time, 0), 0, 24); }
int parseMinutes(const QString &time) { return std::clamp(partOf(time, 1), 0, 59); }

// The outer limit is needed because the parts are clamped separately: "24:30" passes as 24 and 30,
// which make 1470, and is cut to 1440.
int minuteOfDay(const QString &time)
{
    return std::min(parseHour(time) * 60 + parseMinutes(time), 24 * 60);
}

std::optional<int> count(const QJsonValue &value, int maximum)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The range is checked before the cast below, since converting a double that does not fit an
    // int is undefined. 12.0 passes as 12; 2.5 and a NaN do not.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > maximum)
        return std::nullopt;
    return int(d);
}

QString fromMinutes(int minute)
{
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

int availableHoursApproved(const QList<BookedSlot> &daySlots)
{
    // Whole hours an approved slot reaches into, from its start hour up to (not
    // including) its end hour; minutes do not count, and neither does the time of day:
    // a card tells how much of the day's twelve hours the bookings hold, not how much
    // is still ahead.
    QSet<int> hours;
    // A set of hours makes overlapping bookings count once. A slot from 09:30 to 11:15 takes hours
    // 9 and 10 and leaves 10; one from 09:15 to 09:45 takes none.
    for (const BookedSlot &s : approvedOf(daySlots))
        for (int h = parseHour(s.startTime); h < parseHour(s.endTime); ++h)
            hours.insert(h);
    return kDayHours - int(hours.size());
}

// Returns a fraction of the 720-minute day, not a figure out of 100. Overlapping minutes count
// once, and 09:00 to 10:30 gives 90 / 720 = 0.125, which usageShown turns into 13. Minutes outside
// 08:00 to 20:00 count too, so the result can exceed 1.
double usagePercent(const QList<BookedSlot> &daySlots)
{
    QSet<int> minutes;
    for (const BookedSlot &s : approvedOf(daySlots))
        for (int m = minuteOfDay(s.startTime); m < minuteOfDay(s.endTime); ++m)
            minutes.insert(m);
    return minutes.size() / double(kDayMinutes);
}

bool isRoomBusyNow(const QList<BookedSlot> &daySlots, const QDate &day, const QDateTime &now)
{
    if (day != now.date())
        return false;
    const int m = now.time().hour() * 60 + now.time().minute();
    const auto approved = approvedOf(daySlots);
    return std::any_of(approved.begin(), approved.end(), [&](const BookedSlot &s) {
        // The end is exclusive, so back-to-back bookings do not overlap: a slot from 10:00 to
        // 11:00 is busy at 10:00 and over at 11:00.
        return minuteOfDay(s.startTime) <= m && m < minuteOfDay(s.endTime);
    });
}

int countStatus(const QList<BookedSlot> &daySlots, const QString &status)
{
    return int(std::count_if(daySlots.begin(), daySlots.end(), [&](const BookedSlot &s) { return s.status == status; }));
}

FreeBadge freeBadge(int freeHours)
{
    // Zero and negative hours both fall through to red, as availableHoursApproved can go below 0.
    const quint32 colour = freeHours >= 7 ? kGreen : freeHours >= 1 ? kOrange : kRed;
    return {freeHours == kDayHours ? QStringLiteral("Available") : QStringLiteral("%sh free"), colour};
}

quint32 usageColour(double usage)
{
    // Both limits are strict: exactly 0.75 is still orange and exactly 0.5 still green.
    return usage > 0.75 ? kRed : usage > 0.5 ? kOrange : kGreen;
}

int usageShown(double usage)
{
    return int(std::round(usage * 100));
}

int TimelineRow::height() const
{
    // A block of three cells is 99 pixels high. The lower bound also covers slots with no length
    // or an end before their start, whose cell count is 0 or less.
    return booked ? std::clamp(cells * 33, 34, 600) : 32;
}

QList<TimelineRow> buildTimeline(const QList<BookedSlot> &daySlots)
{
    QList<BookedSlot> sorted = daySlots;
    // Comparing texts gives time order as long as hours have two digits. The sort is stable, so
    // slots with the same start keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const BookedSlot &a, const BookedSlot &b) {
        return a.startTime < b.startTime;
    });
    QList<TimelineRow> rows;
    int cursor = kDayStart;
    for (const BookedSlot &s : std::as_const(sorted)) {
        const int start = minuteOfDay(s.startTime);
        const int end = minuteOfDay(s.endTime);
        // Fills the gap before the booking with free cells, stopping at the day's end even when
        // the slot starts later.
        for (; cursor < start && cursor < kDayEnd; cursor += kCell)
            rows << TimelineRow{false, cursor, 0, false, {}};
        // A started cell counts whole: 09:00 to 09:45 is 1.5 cells and becomes 2.
        const int cells = int(std::ceil((end - start) / double(kCell)));
        rows << TimelineRow{true, start, cells, s.status == u"APPROVED", s};
        // A short slot inside a longer earlier one must not move the cursor back, or free cells
        // would appear over time already booked.
        cursor = std::max(cursor, end);
        // Free cells start on the half-hour grid, so a booking that ends at 09:45 (585) moves the
        // cursor to 600.
        cursor = (cursor + kCell - 1) / kCell * kCell;
    }
    for (; cursor < kDayEnd; cursor += kCell)
        rows << TimelineRow{false, cursor, 0, false, {}};
    return rows;
}

FormTimes initialTimes(const QDate &day, const QDateTime &now)
{
    if (day != now.date())
        return {9 * 60, 10 * 60};
    // The upper bound leaves room for one cell before the day ends: from 19:31 on, the form still
    // opens with 19:30 to 20:00.
    const int start = std::clamp(nextHalfHour(now), kDayStart, kDayEnd - kCell);
    return {start, start + kCell};
}

PickerRange pickerRange(bool forStart, const QDate &day, const QDateTime &now, int start)
{
    // An end lies at least one cell after the start and may run past 20:00, up to kLatestEnd.
    if (!forStart)
        return {start + kCell, kLatestEnd};
    int lowest = kDayStart;
    // Late today the lowest start passes the highest: at 20:10 it is 1230 against 1200, and
    // PickerRange::empty() reports that nothing is left to pick.
    if (day == now.date())
        lowest = std::max(lowest, nextHalfHour(now));
    return {lowest, kDayEnd};
}

int endAfterStart(int start, int end)
{
    // A later end is kept; otherwise it moves one cell past the start. With an end of 630, a start
    // of 600 keeps it and a start of 660 gives 690.
    return start < end ? end : start + kCell;
}

QString purposeError(const QString &purpose)
{
    return purpose.trimmed().isEmpty() ? QStringLiteral("Required") : QString();
}

QString attendeesError(const QString &attendees)
{
    if (attendees.isEmpty())
        return QStringLiteral("Required");
    bool ok = false;
    const int n = attendees.toInt(&ok);
    return !ok || n < 1 ? QStringLiteral("Must be at least 1") : QString();
}

std::optional<Refusal> checkSubmit(RoomType room, const QDate &day, int start, int end, const QString &attendees,
                                   const QDateTime &now)
{
    if (start >= end)
        return Refusal{QStringLiteral("End time must be after start time"), {}};
    if (day < now.date())
        return Refusal{QStringLiteral("Cannot book a date in the past"), {}};
    // A start equal to the current minute already counts as past.
    if (day == now.date() && now.time().hour() * 60 + now.time().minute() >= start)
        return Refusal{QStringLiteral("Cannot book a time in the past"), {}};
    bool ok = false;
    int n = attendees.toInt(&ok);
    // Text that is no number counts as one person here, as in bookingMap; reporting it is the job
    // of attendeesError.
    if (!ok)
        n = 1;
    const int capacity = facts(room).capacity;
    if (n > capacity)
        return Refusal{QStringLiteral("Attendees exceeds room capacity of %s"), QString::number(capacity)};
    return std::nullopt;
}

QJsonObject bookingMap(RoomType room, const QDate &day, int start, int end, const QString &purpose,
                       const QString &attendees, const QString &vertical)
{
    bool ok = false;
    int n = attendees.toInt(&ok);
    QJsonObject m{{QStringLiteral("room"), roomCode(room)},
                  {QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd"))},
                  {QStringLiteral("startTime"), fromMinutes(start)},
                  {QStringLiteral("endTime"), fromMinutes(end)},
                  {QStringLiteral("purpose"), purpose.trimmed()},
                  {QStringLiteral("attendees"), ok ? n : 1}};
    // The key is left out rather than sent empty when no vertical was chosen.
    if (!vertical.isEmpty())
        m.insert(QStringLiteral("vertical"), vertical);
    return m;
}

const QStringList &verticalCodes()
{
    static const QStringList codes = {
        QStringLiteral("BFSI"),          QStringLiteral("RETAIL_CPG"), QStringLiteral("LIFE_SCIENCES_HEALTHCARE"),
        QStringLiteral("MANUFACTURING"), QStringLiteral("HI_TECH"),    QStringLiteral("CMT"),
        QStringLiteral("ERU"),           QStringLiteral("TRAVEL_HOSPITALITY"), QStringLiteral("PUBLIC_SERVICES"),
        QStringLiteral("BUSINESS_SERVICES"), QStringLiteral("OTHERS")};
    return codes;
}

// Builds the list in two passes, owner rules first and manager rules second. The conditions are
// split so that someone who is both never gets Cancel twice: a pending or approved booking is
// handled by the manager pass, a sent-back one by the owner pass. Other statuses, such as
// REJECTED, give an empty list.
QList<Action> availableActions(bool owner, bool manager, const QString &rawStatus)
{
    const QString status = rawStatus.isEmpty() ? QStringLiteral("PENDING") : rawStatus;
    const bool sentBack = status == u"NEED_EDIT" || status == u"NEED_RESCHEDULE";
    QList<Action> out;
    if (owner && status == u"NEED_EDIT")
        out << Action::EditInformation << Action::Cancel;
    else if (owner && status == u"NEED_RESCHEDULE")
        out << Action::PickNewTime << Action::Cancel;
    else if (owner && !manager && (status == u"PENDING" || status == u"APPROVED"))
        out << Action::Edit << Action::Reschedule << Action::Cancel;
    if (manager && status == u"PENDING") {
        out << Action::AskFix << Action::AskNewTime << Action::Cancel;
        // Nobody reviews their own booking: the service refuses it, so it is not offered.
        if (!owner)
            out << Action::Approve;
    }
    else if (manager && status == u"APPROVED")
        out << Action::AskFix << Action::AskNewTime << Action::Cancel;
    else if (manager && !owner && sentBack)
        out << Action::Cancel;
    return out;
}

bool isOwner(const RoomBookingRecord &rb, const QString &userId)
{
    // bookedById is consulted only when the record has no bookedByUserId. The check for an empty
    // `userId` below matters because a record with neither id would otherwise belong to a viewer
    // without one.
    const QString owner = rb.bookedByUserId.isEmpty() ? rb.bookedById : rb.bookedByUserId;
    return !userId.isEmpty() && owner == userId;
}

bool isBookingUser(const RoomBookingRecord &rb, const QString &userId, const QString &role)
{
    return role == u"USER" && !userId.isEmpty() && rb.bookedById == userId;
}

QString statusLabel(const QString &status)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("APPROVED"), QStringLiteral("Approved")},
        {QStringLiteral("REJECTED"), QStringLiteral("Rejected")},
        {QStringLiteral("CANCELLED"), QStringLiteral("Cancelled")},
        {QStringLiteral("PENDING"), QStringLiteral("Pending")},
        {QString(), QStringLiteral("Pending")},
        {QStringLiteral("NEED_EDIT"), QStringLiteral("Edit Requested")},
        {QStringLiteral("NEED_RESCHEDULE"), QStringLiteral("Reschedule Requested")}};
    // An empty status reads as pending, in line with availableActions, and an unknown one is shown
    // as it came.
    return labels.value(status, status);
}

QString roomText(const RoomBookingRecord &rb)
{
    // replace() changes the string in place, so it works on a copy and the record keeps its code.
    return QString(rb.room).replace(u'_', u' ');
}

QString shareText(const RoomBookingRecord &rb)
{
    QString t = QStringLiteral("Room Booking: ") + roomText(rb) + u'\n' + QStringLiteral("Date: ") + rb.date + u'\n'
        + QStringLiteral("Time: ") + rb.startTime + QStringLiteral(" - ") + rb.endTime + u'\n';
    if (!rb.purpose.isEmpty())
        t += QStringLiteral("Purpose: ") + rb.purpose + u'\n';
    return t;
}

QJsonObject editBody(const QString &purpose, const QString &attendees)
{
    QJsonObject body;
    if (!purpose.isEmpty())
        body.insert(QStringLiteral("purpose"), purpose);
    bool ok = false;
    const int n = attendees.toInt(&ok);
    // Attendees such as "0" or "abc" are dropped without an error, so the body can end up empty.
    if (ok && n > 0)
        body.insert(QStringLiteral("attendees"), n);
    return body;
}

} // namespace Rooms
