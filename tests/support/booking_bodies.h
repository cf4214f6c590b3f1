#pragma once

// Bodies of new bookings that the stand-in takes, for tests that need a booking to exist
// rather than to test the booking request itself.

#include "services/booking/booking_rules.h"
#include "services/booking/occupancy.h"
#include "utils/venue_clock.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QTime>

namespace testsupport {

// The first weekday at least `daysAhead` calendar days from today (and never inside the
// notice period), so a test's booking lands on a day the calendar offers. The seed's own
// bookings fill the next weeks; tests that must avoid them pass a larger distance.
inline QDate bookableDay(int daysAhead, const QDate &today = VenueClock::today())
{
    QDate day = today.addDays(daysAhead);
    const QDate first = BookingRules::firstBookableDate(today);
    if (day < first)
        day = first;
    while (isWeekend(day))
        day = day.addDays(1);
    return day;
}

// A two-hour visit with every field a new engagement needs.
inline QJsonObject visitBody(const QDate &day, const QString &company = QStringLiteral("Acme"),
                             const QString &startTime = QStringLiteral("09:00"))
{
    const QString date = day.toString(Qt::ISODate);
    const QTime start = QTime::fromString(startTime, QStringLiteral("HH:mm"));
    return {{"kind", "ENGAGEMENT"},
            {"engagementType", "ORVELA_VISIT"},
            {"duration", "TWO_HOURS"},
            {"date", date},
            {"eventDates", QJsonArray{date}},
            {"startTime", startTime},
            {"endTime", start.addSecs(2 * 3600).toString(QStringLiteral("HH:mm"))},
            {"requesterName", "Ueli User"},
            {"employeeId", "100234"},
            {"vertical", "BFSI"},
            {"organizationName", company},
            {"organizationType", "PROSPECT"},
            {"targetAudience", QJsonArray{"EXECUTIVES"}},
            {"expectedAttendees", 1},
            {"requiresAlignmentCall", false},
            {"companyName", company},
            {"accountName", company}};
}

} // namespace testsupport
