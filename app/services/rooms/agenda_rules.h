#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <algorithm>

// How the agenda orders and updates its month of approved bookings. Written over any
// item with id(), date() (a QDateTime), startTime() and an approved flag, so the rules
// run without the full booking record.
namespace Agenda {

inline bool sameMonth(const QDate &a, const QDate &b)
{
    return a.year() == b.year() && a.month() == b.month();
}

// By day, then by the start text.
template <class T>
void sortForLoad(QList<T> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const T &a, const T &b) {
        const QDate da = a.date().date(), db = b.date().date();
        return da != db ? da < db : a.startTime() < b.startTime();
    });
}

// Applies a changed booking to the shown month. An approved booking of the month
// replaces its old copy in place, or is appended and the list resorted by day. Any
// other change removes the booking: a booking no longer approved, and one whose new
// date has left the month, must not stay on its old day.
template <class T>
void applyUpdate(QList<T> &items, const T &changed, bool approved, const QDate &shownMonth)
{
    const bool inMonth = sameMonth(changed.date().date(), shownMonth);
    if (!approved || !inMonth) {
        items.removeIf([&](const T &b) { return b.id() == changed.id(); });
        return;
    }
    auto it = std::find_if(items.begin(), items.end(), [&](const T &b) { return b.id() == changed.id(); });
    if (it != items.end()) {
        *it = changed;
        return;
    }
    items.append(changed);
    std::stable_sort(items.begin(), items.end(),
                     [](const T &a, const T &b) { return a.date().date() < b.date().date(); });
}

template <class T>
void applyDelete(QList<T> &items, const QString &id)
{
    items.removeIf([&](const T &b) { return b.id() == id; });
}

// The days shown, in order: in the current month today first (even without bookings),
// then every other day ascending; in any other month the days ascend.
template <class T>
QList<QDate> dayOrder(const QList<T> &items, const QDate &shownMonth, const QDate &today)
{
    QList<QDate> days;
    for (const T &b : items)
        if (!days.contains(b.date().date()))
            days << b.date().date();
    std::sort(days.begin(), days.end());
    if (sameMonth(shownMonth, today)) {
        days.removeAll(today);
        days.prepend(today);
    }
    return days;
}

} // namespace Agenda
