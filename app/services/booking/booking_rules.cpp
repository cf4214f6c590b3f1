/*
 * Steps through calendar dates until enough business days have passed.
 */
#include "services/booking/booking_rules.h"
#include "utils/venue_clock.h"

QDate BookingRules::firstBookableDate()
{
    return firstBookableDate(VenueClock::today());
}

QDate BookingRules::firstBookableDate(const QDate &today)
{
    return addBusinessDays(today);
}

// From a Friday, Saturday and Sunday are skipped, Monday counts one and Tuesday two, so Tuesday is
// returned.
QDate BookingRules::addBusinessDays(const QDate &start)
{
    QDate day = start;
    int counted = 0;
    while (counted < kNoticeBusinessDays) {
        day = day.addDays(1);
        if (isBusinessDay(day))
            ++counted;
    }
    return day;
}

QDateTime BookingRules::addBusinessDays(const QDateTime &start)
{
    return addBusinessDays(start.date()).startOfDay();
}
