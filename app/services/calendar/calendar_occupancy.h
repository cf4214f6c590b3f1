#pragma once

#include "models/booking.h"
#include "models/day_availability.h"
#include "services/booking/occupancy.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One preparation or tear-down half that an approved Innovation Exchange blocks on a
// day. `period` and `label` are English source texts; the view translates them.
struct BlockEntry
{
    QString period;    // "Morning" or "Afternoon"
    QString label;     // one of the four block texts
    QString time;      // "09:00 - 13:00" or "13:00 - 17:00"
    QString sortOrder; // "0" morning, "1" afternoon
    bool operator==(const BlockEntry &other) const = default;
};

// What one day of the month view shows.
struct MonthCellState
{
    enum class Tone { none, green, orange, grey };
    QDate day;
    const char *label = nullptr; // English source text; none on weekends
    Tone tone = Tone::none;
    bool numberGrey = false;
    bool enabled = false;
    bool isToday = false;
    bool full = false;
    bool partial = false;
};

// What one day of the year view shows.
struct YearCellState
{
    QDate day;
    bool enabled = false;
    bool partial = false; // only meaningful when enabled: orange bar, else green
    bool isToday = false;
};

// The calendar's rules over one loaded booking list: per-day bookings, the halves
// taken, the Innovation Exchange preparation and tear-down blocks, and the status of
// every day. Built once per load (the list is indexed by day then), so the grids ask
// it per cell without walking the whole list again.
class CalendarOccupancy
{
public:
    struct Halves
    {
        bool morning = false;
        bool afternoon = false;
        bool operator==(const Halves &other) const = default;
    };

    CalendarOccupancy() = default;
    // Sorts by date, then start time as plain text.
    explicit CalendarOccupancy(QList<Booking> bookings);

    const QList<Booking> &bookings() const { return m_bookings; }

    // Bookings of the day other than cancelled ones, by start time as text; with
    // `filterForAdminManager` only those under review or approved.
    QList<Booking> bookingsForDay(const QDate &day, bool filterForAdminManager = false) const;

    // Days that carry at least one block, with the blocked halves.
    const QHash<QDate, Halves> &innovationExchangeBlocks() const { return m_blocks; }
    QList<BlockEntry> blocksForDay(const QDate &day) const;

    // Halves taken by approved bookings and by blocks.
    Halves halvesTaken(const QDate &day) const;
    // Free halves: the service's day availability when known, else from the bookings.
    int freeSlots(const QDate &day, const QHash<QString, DayAvailability> &availability) const;

    static bool isDateBookable(const QDate &day, const QDate &today, bool reviewer);

    MonthCellState monthCell(const QDate &day, const QDate &today, bool reviewer) const;
    YearCellState yearCell(const QDate &day, const QDate &today, bool reviewer,
                           const QHash<QString, DayAvailability> &availability) const;

    // ARGB colours (the core has no GUI types).
    static quint32 toneColour(MonthCellState::Tone tone);

private:
    void buildBlocks();
    QList<Booking> m_bookings;
    QHash<QDate, QList<int>> m_byDay; // indexes into m_bookings, in list order
    QHash<QDate, Halves> m_blocks;
};

// Page arithmetic of the pagers: month page 12 is the current month, year page 10 the
// current year; neither has a last page.
namespace CalendarPages {
inline constexpr int kMonthHome = 12;
inline constexpr int kYearHome = 10;
inline constexpr int kMaxPage = 268435456;
inline constexpr int kLastCuedMonthPage = 24;
// The first day of the month a month page shows.
QDate monthOfPage(const QDate &today, int page);
int pageOfMonth(const QDate &today, const QDate &month);
int yearOfPage(const QDate &today, int page);
int pageOfYear(const QDate &today, int year);
// The 42 days of a Sunday-first grid of the month of `first`; days outside the month
// are invalid dates.
QList<QDate> monthGrid(const QDate &first);
// Year view layout: 3 columns (4 rows), or 2 (6 rows) below 500 pixels.
int yearColumns(int width);
} // namespace CalendarPages

// One entry of a day's events list: a preparation or tear-down block, or a booking.
struct DayEntry
{
    bool isBlock = false;
    BlockEntry block;
    std::optional<Booking> booking;
    QString sortOrder; // "0" morning, "1" afternoon
};

// The selected day's list: blocks and bookings in the order of the day. Requesters see
// every booking but cancelled ones; the other roles only those under review or approved.
QList<DayEntry> dayEntries(const CalendarOccupancy &occupancy, const QDate &day, bool requester);

// Colour of a booking status in the events list, and whether its dot glows.
quint32 statusColour(BookingStatus status); // ARGB
bool statusGlows(BookingStatus status);
