#pragma once

#include <optional>

// How the booking entry page lays out its choice cards for a given room.

// The number of columns (at least 1) that leaves no row with an empty cell, with
// columns at least 230 wide.
int colunasSemBuraco(int count, double width, double gap);

struct EntryLayout
{
    bool wide = false;
    double gap = 0;
    double padLeft = 0, padTop = 0, padRight = 0, padBottom = 0;
    double titleSize = 0;
    int columns = 1;
    bool compact = false;
    // The cards fill the height in one column and the page does not scroll.
    bool fitted = false;
    // Height of each row when the page scrolls.
    double rowHeight = 0;
    // Least height of the scrolling content (0: none).
    double minContentHeight = 0;
};

// `height` is none when the room is unbounded in height.
EntryLayout computeEntryLayout(double width, std::optional<double> height, int cards = 3);
