#pragma once

#include "l10n/l10n.h"

#include <QString>

// Times of day on the wire are "HH:mm" of the 24-hour clock; the calendar shows them in
// the 12-hour form.
class TimeFormatter
{
public:
    // "09:05" → "9:05 AM"; "24:00" is the midnight that ends a day ("12:00 AM"), and an
    // hour of the next day (an end time past midnight, up to "47:59") shows its clock
    // time. Anything else — not two numbers around one ":", minutes above 59, a negative
    // hour or one beyond the next day — comes back as is: no clock shows it.
    static QString formatToAMPM(const QString &time);
    // Start and end in the 12-hour form; an end past midnight (an hour from 24 on, or a
    // time of day before the start) is marked as falling on the next day.
    static QString formatTimeRange(const QString &start, const QString &end);
    // Adds the hours of a visit duration name ("TWO_HOURS"); unknown names count as four
    // hours. The hour does not wrap at midnight ("22:00" + 4 h is "26:00"). A start that
    // is not a time of day ("99999:00", "12:75") comes back unchanged.
    static QString calculateEndTime(const QString &start, const QString &duration);
    static QString formatBookingTimeSlot(const QString &start, const QString &duration);

    // The mark after an end time that falls on the next day.
    static constexpr const char *kNextDay = ORV_TR_NOOP("(next day)");
};
