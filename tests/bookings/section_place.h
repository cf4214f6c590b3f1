#pragma once

// A booking section's list put at a place a reader would have it: scrolled halfway down,
// with a card that shows whole chosen for the keyboard.
#include "widgets/bookings/booking_section.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace reviewtest {

struct SectionPlace
{
    QScrollBar *bar = nullptr; // the list's bar; null when the list does not scroll far
    int place = -1;            // where the bar was put
    QWidget *card = nullptr;   // the first card in view from top to bottom
};

inline SectionPlace scrollHalfway(BookingSection *section)
{
    SectionPlace at;
    auto *list = section->findChild<QScrollArea *>(QStringLiteral("sectionScroll"));
    if (!list)
        return at;
    QScrollBar *bar = list->verticalScrollBar();
    if (!QTest::qWaitFor([bar] { return bar->maximum() > 200; }))
        return at;
    at.bar = bar;
    bar->setValue(bar->maximum() / 2);
    at.place = bar->value();
    for (QWidget *c : section->cards())
        if (c->visibleRegion().boundingRect().height() == c->height()) {
            at.card = c;
            break;
        }
    return at;
}

} // namespace reviewtest
