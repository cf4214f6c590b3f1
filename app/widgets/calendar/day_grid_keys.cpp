/*
 * Turns a keyboard move into a date. target() does the plain calendar step, and reach() starts
 * from that result and searches for a day the caller's `open` test accepts. The search differs by
 * kind of move: inside the week, inside the month reached, or onward for up to a year. Nothing is
 * stored between calls.
 */
#include "widgets/calendar/day_grid_keys.h"

namespace DayGridKeys {

using Move = RovingFocus::Move;

namespace {

// Days back to the Sunday that starts the day's week.
int daysIntoWeek(const QDate &day)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder makes Sunday 0 and Saturday 6.
    return day.dayOfWeek() % 7;
}

} // namespace

QDate target(const QDate &from, Move move)
{
    if (!from.isValid())
        return {};
    switch (move) {
    case Move::previous:
        return from.addDays(-1);
    case Move::next:
        return from.addDays(1);
    case Move::up:
        return from.addDays(-7);
    case Move::down:
        return from.addDays(7);
    case Move::rowStart: {
        const QDate start = from.addDays(-daysIntoWeek(from));
        // From Wednesday 2 April 2025 the week's Sunday is 30 March, so the result becomes 1
        // April.
        return start.month() == from.month() ? start : QDate(from.year(), from.month(), 1);
    }
    case Move::rowEnd: {
        const QDate end = from.addDays(6 - daysIntoWeek(from));
        // From Tuesday 29 April 2025 the week's Saturday is 3 May, so the result becomes 30 April.
        return end.month() == from.month() ? end : QDate(from.year(), from.month(), from.daysInMonth());
    }
    case Move::pageUp:
        return from.addMonths(-1);
    case Move::pageDown:
        return from.addMonths(1);
    case Move::farUp:
        return from.addYears(-1);
    case Move::farDown:
        return from.addYears(1);
    }
    return {};
}

QDate reach(const QDate &from, Move move, const std::function<bool(const QDate &)> &open)
{
    const QDate first = target(from, move);
    if (!first.isValid() || !open)
        return {};
    if (move == Move::rowStart || move == Move::rowEnd) {
        // Searches from the end of the row inwards and stops before `from`. When `from` is already
        // that end the loop does not run, and the move is refused.
        const int step = move == Move::rowStart ? 1 : -1;
        for (QDate d = first; d.isValid() && d != from; d = d.addDays(step))
            if (open(d))
                return d;
        return {};
    }
    if (move == Move::pageUp || move == Move::pageDown || move == Move::farUp || move == Move::farDown) {
        // The month moved to is what was asked for: its same day, else its nearest open
        // day after it, else before it; never a day of another month.
        for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
            if (open(d))
                return d;
        // From 31 March a page down aims at 30 April; if that is closed, the forward search ends
        // at 1 May and this one tries 29 April, then 28.
        for (QDate d = first.addDays(-1); d.month() == first.month(); d = d.addDays(-1))
            if (open(d))
                return d;
        return {};
    }
    const bool back = move == Move::previous || move == Move::up;
    // Up and Down step by whole weeks, so the weekday is kept however many closed days are passed
    // over.
    const int unit = (move == Move::up || move == Move::down) ? 7 : 1;
    const int step = back ? -unit : unit;
    const QDate limit = back ? first.addYears(-1) : first.addYears(1);
    for (QDate d = first; d.isValid() && (back ? d >= limit : d <= limit); d = d.addDays(step))
        if (open(d))
            return d;
    return {};
}

} // namespace DayGridKeys
