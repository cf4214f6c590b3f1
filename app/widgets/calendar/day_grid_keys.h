#pragma once

#include "widgets/common/roving_focus.h"

#include <QDate>

#include <functional>

// Where the keys take the focus in a grid of days (a month, or the twelve months of a
// year). Weeks run Sunday to Saturday, as the grids do. Only calendar-day arithmetic:
// a day never passes through a time of day or a time zone.
namespace DayGridKeys {

// The day a move lands on before closed days are skipped: a day or a week either way,
// the start or end of the day's week (kept inside its month, as the grid's row is), a
// month or a year either way (the 31st becomes the month's last day, 29 February the
// 28th).
QDate target(const QDate &from, RovingFocus::Move move);

// The open day a move reaches: its target when `open` says so, else the next open day
// further on (a week at a time for Up and Down, a day at a time for Left and Right), at
// most a year past the target. Home and End look back towards `from` and stop there.
// A month or a year on stays in the month reached: its nearest open day after the
// target, else before it. Invalid when no open day is found: the key is refused, as a
// click on a closed day is.
QDate reach(const QDate &from, RovingFocus::Move move, const std::function<bool(const QDate &)> &open);

} // namespace DayGridKeys
