/*
 * Turns the room's size and the card count into the measures of the entry page. The column count
 * is settled first, since the compact and fitted flags, the column width and the row height all
 * derive from it.
 */
#include "services/booking/book_layout.h"

#include <algorithm>

namespace {
constexpr double kMinColumn = 230;
constexpr double kMinFittedCard = 120;
constexpr double kMinRow = 220;
} // namespace

int colunasSemBuraco(int count, double width, double gap)
{
    int n = count;
    while (n >= 2 && (width - (n - 1) * gap) / n < kMinColumn)
        --n;
    if (n < 2)
        n = 1;
    // Three cards in 552 with a gap of 20 first drop to two columns of 266, then to one, because
    // two would leave a cell empty.
    while (n > 1 && count % n != 0)
        --n;
    return n;
}

EntryLayout computeEntryLayout(double width, std::optional<double> height, int cards)
{
    EntryLayout l;
    l.wide = width >= 600;
    l.gap = l.wide ? 20 : 10;
    if (l.wide) {
        l.padLeft = l.padTop = l.padRight = l.padBottom = 24;
    } else {
        l.padLeft = 16;
        l.padTop = 18;
        l.padRight = 16;
        l.padBottom = 20;
    }
    l.titleSize = l.wide ? 26 : 19;
    const double headerAllowance = l.wide ? 84 : 96;
    const double h = height ? *height - l.padTop - l.padBottom - headerAllowance - 18 : 0;
    l.columns = colunasSemBuraco(cards, width - l.padLeft - l.padRight, l.gap);
    if (height && *height > width && width >= 950)
        l.columns = 1;
    l.compact = l.columns == 1;
    l.fitted = l.columns == 1 && h >= cards * kMinFittedCard + (cards - 1) * l.gap;
    l.minContentHeight = h > 0 ? h : 0;
    const double columnWidth = (width - l.padLeft - l.padRight - l.gap * (l.columns - 1)) / l.columns;
    // Without a usable height the row follows the column width, so a 300 wide column gives 390.
    l.rowHeight = std::max(kMinRow, h > 0 ? h : 1.3 * columnWidth);
    return l;
}
