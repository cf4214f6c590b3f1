#pragma once

#include <QString>

// Times of day on the wire are "HH:mm" of the 24-hour clock; the calendar shows them in
// the 12-hour form.
class TimeFormatter
{
public:
    // "09:05" → "9:05 AM"; anything that is not two numbers around one ":" comes back as is.
    static QString formatToAMPM(const QString &time);
    static QString formatTimeRange(const QString &start, const QString &end);
    // Adds the hours of a visit duration name ("TWO_HOURS"); unknown names count as four
    // hours. The hour does not wrap at midnight ("22:00" + 4 h is "26:00").
    static QString calculateEndTime(const QString &start, const QString &duration);
    static QString formatBookingTimeSlot(const QString &start, const QString &duration);
};
