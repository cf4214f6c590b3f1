/*
 * Decodes one day's reply, checking several sections but keeping two: the time slots, where an
 * absent list becomes an empty one, and allPeriods, where an absent list stays unset.
 */
#include "models/day_availability.h"

#include "models/booking.h"
#include "models/json_read.h"

using namespace Qt::StringLiterals;

DayAvailability DayAvailability::fromJson(const QJsonObject &json)
{
    DayAvailability d;
    json::checkText(json, "date"_L1);
    json::flag(json, "isFull"_L1);
    d.m_availableTimeSlots =
        json::optObjectList<AvailableTimeSlot>(json, "availableTimeSlots"_L1).value_or(QList<AvailableTimeSlot>());
    json::optObjectList<AvailablePeriod>(json, "availablePeriods"_L1);
    d.m_allPeriods = json::optObjectList<AvailablePeriod>(json, "allPeriods"_L1);
    json::objectList<Booking>(json, "existingBookings"_L1);
    return d;
}
