/*
 * Decodes a free start time, kept as the text received, with its longest duration as a whole
 * number.
 */
#include "models/available_time_slot.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

AvailableTimeSlot AvailableTimeSlot::fromJson(const QJsonObject &json)
{
    AvailableTimeSlot s;
    s.m_time = json::text(json, "time"_L1);
    s.m_maxDuration = json::integer(json, "maxDuration"_L1);
    return s;
}
