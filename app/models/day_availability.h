#pragma once

#include "models/available_period.h"
#include "models/available_time_slot.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// The reply of the day-availability request.
class DayAvailability
{
public:
    // Every booking of the day is decoded in full, so one malformed booking fails the day.
    static DayAvailability fromJson(const QJsonObject &json);

    const QList<AvailableTimeSlot> &availableTimeSlots() const { return m_availableTimeSlots; }
    const std::optional<QList<AvailablePeriod>> &allPeriods() const { return m_allPeriods; }

    bool operator==(const DayAvailability &other) const = default;

private:
    QList<AvailableTimeSlot> m_availableTimeSlots;
    std::optional<QList<AvailablePeriod>> m_allPeriods;
};
