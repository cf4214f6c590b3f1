/*
 * Decodes a blocked half day, keeping date and period as the texts received.
 */
#include "models/blocked_period.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

BlockedPeriod BlockedPeriod::fromJson(const QJsonObject &json)
{
    BlockedPeriod p;
    p.m_date = json::text(json, "date"_L1);
    p.m_period = json::text(json, "period"_L1);
    return p;
}
