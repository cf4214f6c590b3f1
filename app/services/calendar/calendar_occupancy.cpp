/*
 * Works out what each calendar day shows from one loaded list of bookings. The constructor sorts
 * the list, indexes it by day and then derives the Innovation Exchange blocks; the later queries
 * only read those three members. The month and year cells combine day bookings, taken halves and
 * the booking window, while the day's list merges blocks with bookings. The page helpers are plain
 * date arithmetic and share no state with the rest.
 */
#include "services/calendar/calendar_occupancy.h"

#include "l10n/l10n.h"
#include "models/json_read.h"
#include "services/booking/booking_rules.h"
#include "services/booking/time_window.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isIE(const Booking &b)
{
    return b.engagementType() == EngagementType::INNOVATION_EXCHANGE;
}

// The half-day periods come from the one table of hour presets, so the calendar, the
// booking form and the reschedule sheet name the same hours.
// The halves a block takes, as the occupancy rule counts them (the afternoon from
// 13:00); the picker's "Afternoon" preset is a window of its own.
QString periodHours(int index)
{
    // The index is not checked: 0 is the morning and 1 the afternoon, and nothing else may be
    // passed.
    static const char *const kHalves[] = {"09:00 - 13:00", "13:00 - 17:00"};
    return QString::fromLatin1(kHalves[index]);
}

QDate previousBusinessDay(QDate d)
{
    do
        d = d.addDays(-1);
    while (isWeekend(d));
    return d;
}

QDate nextBusinessDay(QDate d)
{
    do
        d = d.addDays(1);
    while (isWeekend(d));
    return d;
}

bool isPending(BookingStatus s)
{
    return s == BookingStatus::UNDER_REVIEW || s == BookingStatus::CREATED || s == BookingStatus::NEED_EDIT
        || s == BookingStatus::NEED_RESCHEDULE;
}

} // namespace

CalendarOccupancy::CalendarOccupancy(QList<Booking> bookings)
    : m_bookings(std::move(bookings))
{
    // Plain text order of the start time, as the service's own lists sort it.
    std::stable_sort(m_bookings.begin(), m_bookings.end(), [](const Booking &a, const Booking &b) {
        // Text order matches clock order only for zero-padded times: "9:00" would sort after
        // "10:00".
        const QDate da = bookingDay(a), db = bookingDay(b);
        if (da != db)
            return da < db;
        return a.startTime() < b.startTime();
    });
    // The index stores positions, so it has to be filled after the sort, and the list must not be
    // reordered afterwards.
    for (int i = 0; i < m_bookings.size(); ++i)
        m_byDay[bookingDay(m_bookings.at(i))].append(i);
    buildBlocks();
}

void CalendarOccupancy::buildBlocks()
{
    for (const Booking &b : std::as_const(m_bookings)) {
        if (!isIE(b) || b.status() != BookingStatus::APPROVED)
            continue;
        const QDate d = bookingDay(b);
        // An afternoon exchange takes its whole day for preparation and the next business morning
        // for tear-down: Friday 14:00 blocks all of Friday and Monday morning. One starting
        // earlier takes its whole day and the previous business afternoon: Monday 09:00 blocks
        // Friday afternoon and all of Monday. Flags are only ever set, so neighbouring exchanges
        // add up.
        if (hourOf(b.startTime()) > 12) {
            m_blocks[d].morning = true;
            m_blocks[d].afternoon = true;
            m_blocks[nextBusinessDay(d)].morning = true;
        } else {
            m_blocks[previousBusinessDay(d)].afternoon = true;
            m_blocks[d].morning = true;
            m_blocks[d].afternoon = true;
        }
    }
}

QList<Booking> CalendarOccupancy::bookingsForDay(const QDate &day, bool filterForAdminManager) const
{
    QList<Booking> out;
    for (int i : m_byDay.value(day)) {
        const Booking &b = m_bookings.at(i);
        if (b.status() == BookingStatus::CANCELLED)
            continue;
        // Reviewers' lists thus also lose created, rejected and sent-back bookings, which the
        // unfiltered list keeps.
        if (filterForAdminManager && b.status() != BookingStatus::UNDER_REVIEW
            && b.status() != BookingStatus::APPROVED)
            continue;
        out << b;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Booking &a, const Booking &b) { return a.startTime() < b.startTime(); });
    return out;
}

QList<BlockEntry> CalendarOccupancy::blocksForDay(const QDate &day) const
{
    const auto it = m_blocks.constFind(day);
    if (it == m_blocks.cend())
        return {};
    // A half in which an exchange itself starts is left out below, because the booking already
    // stands for it. These flags also choose the label: a blocked morning with an exchange that
    // afternoon is preparation, and without one it is tear-down from the previous business day.
    bool morningIE = false, afternoonIE = false;
    for (int i : m_byDay.value(day)) {
        const Booking &b = m_bookings.at(i);
        if (!isIE(b) || b.status() != BookingStatus::APPROVED)
            continue;
        const int h = hourOf(b.startTime());
        morningIE = morningIE || h < 13;
        afternoonIE = afternoonIE || h > 12;
    }
    QList<BlockEntry> out;
    if (it->morning && !morningIE)
        out << BlockEntry{QStringLiteral(ORV_TR_NOOP("Morning")),
                          afternoonIE ? QStringLiteral(ORV_TR_NOOP("Prep for IE (same day afternoon)")) : QStringLiteral(ORV_TR_NOOP("Teardown from IE (previous day)")),
                          periodHours(0), u"0"_s};
    if (it->afternoon && !afternoonIE)
        out << BlockEntry{QStringLiteral(ORV_TR_NOOP("Afternoon")),
                          morningIE ? QStringLiteral(ORV_TR_NOOP("Teardown from IE (same day morning)")) : QStringLiteral(ORV_TR_NOOP("Prep for IE (next day)")),
                          periodHours(1), u"1"_s};
    return out;
}

CalendarOccupancy::Halves CalendarOccupancy::halvesTaken(const QDate &day) const
{
    // A copy, with both halves free when the day has no block, so merging the bookings in leaves
    // the stored blocks untouched.
    Halves h = m_blocks.value(day);
    for (int i : m_byDay.value(day)) {
        const Booking &b = m_bookings.at(i);
        if (b.status() != BookingStatus::APPROVED)
            continue;
        const PeriodosOcupados p = periodosDe(b);
        h.morning = h.morning || p.manha;
        h.afternoon = h.afternoon || p.tarde;
    }
    return h;
}

int CalendarOccupancy::freeSlots(const QDate &day, const QHash<QString, DayAvailability> &availability) const
{
    const auto it = availability.constFind(day.toString(Qt::ISODate));
    // An entry with no slots means zero free and does not fall back to the bookings.
    if (it != availability.cend())
        return int(it->availableTimeSlots().size());
    const Halves h = halvesTaken(day);
    return (h.morning ? 0 : 1) + (h.afternoon ? 0 : 1);
}

bool CalendarOccupancy::isDateBookable(const QDate &day, const QDate &today, bool reviewer)
{
    // Reviewers skip the earliest-date rule altogether, so even a past weekday passes here;
    // callers that care must compare with today themselves, as yearCell does. Weekends are refused
    // to both.
    if (!reviewer && day < BookingRules::firstBookableDate(today))
        return false;
    return !isWeekend(day);
}

MonthCellState CalendarOccupancy::monthCell(const QDate &day, const QDate &today, bool reviewer) const
{
    MonthCellState c;
    c.day = day;
    c.isToday = day == today;
    bool pending = false, approved = false;
    for (const Booking &b : bookingsForDay(day)) {
        pending = pending || isPending(b.status());
        approved = approved || b.status() == BookingStatus::APPROVED;
    }
    const Halves h = halvesTaken(day);
    c.full = h.morning && h.afternoon;
    // Also true on a full day, unlike the year cell's flag, so `full` has to be tested first.
    c.partial = h.morning || h.afternoon;
    const bool bookable = isDateBookable(day, today, reviewer);
    const bool past = day < today;
    using Tone = MonthCellState::Tone;
    if (!isWeekend(day)) {
        // The first match wins, so the order is the rule. A full day says so even when past. A
        // pending booking shows only while nothing is approved that day: an approved morning with
        // a pending afternoon reads "Partial". "Available" is reached only with no half taken and
        // nothing pending.
        if (c.full)
            c.label = ORV_TR_NOOP("Full"), c.tone = Tone::grey;
        else if (past)
            c.label = ORV_TR_NOOP("Past"), c.tone = Tone::grey;
        else if (pending && !approved)
            c.label = ORV_TR_NOOP("Pending"), c.tone = Tone::orange;
        else if (c.partial)
            c.label = ORV_TR_NOOP("Partial"), c.tone = Tone::orange;
        else if (bookable)
            c.label = ORV_TR_NOOP("Available"), c.tone = Tone::green;
        else
            c.label = ORV_TR_NOOP("Too soon"), c.tone = Tone::grey;
    }
    c.numberGrey = !bookable || c.full;
    // Reviewers can open any day, weekends and full days included; others only a bookable day with
    // a free half.
    c.enabled = (bookable && !c.full) || reviewer;
    return c;
}

YearCellState CalendarOccupancy::yearCell(const QDate &day, const QDate &today, bool reviewer,
                                          const QHash<QString, DayAvailability> &availability) const
{
    YearCellState c;
    c.day = day;
    c.isToday = day == today;
    c.enabled = isDateBookable(day, today, reviewer) && day >= today && freeSlots(day, availability) > 0;
    // Start hours alone count here, durations do not.
    bool morning = false, afternoon = false;
    for (const Booking &b : bookingsForDay(day)) {
        if (b.status() != BookingStatus::APPROVED)
            continue;
        const int h = hourOf(b.startTime());
        morning = morning || h < 13;
        afternoon = afternoon || h > 12;
    }
    // Exactly one half has an approved start. A booking from 09:00 to 17:00 counts as morning
    // only, and blocks from exchanges on other days do not count.
    c.partial = morning != afternoon;
    return c;
}

quint32 CalendarOccupancy::toneColour(MonthCellState::Tone tone)
{
    switch (tone) {
    case MonthCellState::Tone::green:
        return 0xFF10B981u;
    case MonthCellState::Tone::orange:
        return 0xFFF05E1Bu;
    case MonthCellState::Tone::grey:
    case MonthCellState::Tone::none:
        break;
    }
    return 0xFF9CA3AFu;
}

namespace CalendarPages {

QDate monthOfPage(const QDate &today, int page)
{
    // Starting from the first of the month keeps addMonths from clamping a day such as the 31st.
    // With today in March 2025, page 14 is 1 May 2025.
    return QDate(today.year(), today.month(), 1).addMonths(page - kMonthHome);
}

int pageOfMonth(const QDate &today, const QDate &month)
{
    // The inverse of monthOfPage: from March 2025, January 2026 is 12 - 2 + 12 = page 22.
    return (month.year() - today.year()) * 12 + (month.month() - today.month()) + kMonthHome;
}

int yearOfPage(const QDate &today, int page)
{
    return today.year() + page - kYearHome;
}

int pageOfYear(const QDate &today, int year)
{
    return year - today.year() + kYearHome;
}

QList<QDate> monthGrid(const QDate &first)
{
    const QDate start(first.year(), first.month(), 1);
    // Qt numbers Monday 1 to Sunday 7, so the remainder makes Sunday 0. March 2025 starts on a
    // Saturday: lead 6, cells 6 to 36. The largest case, 6 + 31 = 37, still fits in 42.
    const int lead = start.dayOfWeek() % 7; // Sunday first
    QList<QDate> cells(42);
    for (int i = 0; i < start.daysInMonth(); ++i)
        cells[lead + i] = start.addDays(i);
    return cells;
}

int yearColumns(int width)
{
    return width < 500 ? 2 : 3;
}

} // namespace CalendarPages

QList<DayEntry> dayEntries(const CalendarOccupancy &occupancy, const QDate &day, bool requester)
{
    QList<DayEntry> out;
    // Blocks go in first, so the stable sort keeps them ahead of the bookings of the same half.
    for (const BlockEntry &b : occupancy.blocksForDay(day))
        out << DayEntry{true, b, std::nullopt, b.sortOrder.isEmpty() ? u"0"_s : b.sortOrder};
    // bookingsForDay keeps start-time order, and the sort below is stable, so two
    // bookings of one half stay in that order.
    for (const Booking &b : occupancy.bookingsForDay(day, !requester)) {
        bool ok = false;
        const int h = b.startTime().section(u':', 0, 0).trimmed().toInt(&ok);
        // A start time whose hour does not read is listed with the morning.
        out << DayEntry{false, {}, b, (!ok || h < 13) ? u"0"_s : u"1"_s};
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DayEntry &a, const DayEntry &b) { return a.sortOrder < b.sortOrder; });
    return out;
}

quint32 statusColour(BookingStatus status)
{
    // Cancelled shares the grey of created through the final return.
    switch (status) {
    case BookingStatus::CREATED:
        return 0xFF6B7280u;
    case BookingStatus::UNDER_REVIEW:
        return 0xFFF05E1Bu;
    case BookingStatus::NEED_EDIT:
        return 0xFFF59E0Bu;
    case BookingStatus::NEED_RESCHEDULE:
        return 0xFF8B5CF6u;
    case BookingStatus::APPROVED:
        return 0xFF10B981u;
    case BookingStatus::NOT_APPROVED:
        return 0xFFEF4444u;
    case BookingStatus::CANCELLED:
        break;
    }
    return 0xFF6B7280u;
}

bool statusGlows(BookingStatus status)
{
    // Narrower than isPending: a booking that is merely created does not glow.
    return status == BookingStatus::UNDER_REVIEW || status == BookingStatus::NEED_EDIT
        || status == BookingStatus::NEED_RESCHEDULE;
}
