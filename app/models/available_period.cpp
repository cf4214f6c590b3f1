/*
 * Decodes one half day of availability and tells the morning from the afternoon.
 */
#include "models/available_period.h"

#include "models/blocked_period.h"
#include "models/json_read.h"

using namespace Qt::StringLiterals;

AvailablePeriod AvailablePeriod::fromJson(const QJsonObject &json)
{
    AvailablePeriod p;
    p.m_period = json::text(json, "period"_L1);
    p.m_label = json::text(json, "label"_L1);
    p.m_startTime = json::text(json, "startTime"_L1);
    p.m_available = json::flag(json, "available"_L1);
    // Empty when the reply names nothing that blocks the period.
    p.m_blockedBy = json::optText(json, "blockedBy"_L1);
    // Validated so a malformed reply is caught here rather than half-shown.
    json::optObjectList<BlockedPeriod>(json, "willBlock"_L1);
    return p;
}

bool AvailablePeriod::isMorning() const
{
    // An exact, case-sensitive match: "MORNING" is true, while "morning" or an empty text counts
    // as the afternoon.
    return m_period == "MORNING"_L1;
}
