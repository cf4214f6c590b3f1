/*
 * Builds an audit entry from its JSON object, field by field, including the nested user.
 */
#include "models/activity_log.h"

using namespace Qt::StringLiterals;

ActivityLog ActivityLog::fromJson(const QJsonObject &json)
{
    ActivityLog l;
    // The check calls here and below store nothing: the entry has no member for these keys.
    json::checkText(json, "id"_L1);
    l.m_action = json::enumOr(json, "action"_L1, ActivityAction::LOGIN);
    l.m_resource = json::fromJsonValue<ActivityResource>(json.value("resource"_L1));
    json::checkOptText(json, "resourceId"_L1);
    l.m_description = json::text(json, "description"_L1);
    l.m_metadata = json::optObject(json, "metadata"_L1);
    json::checkOptText(json, "userId"_L1);
    l.m_user = json::optNested<ActivityLogUser>(json, "user"_L1);
    l.m_ipAddress = json::optText(json, "ipAddress"_L1);
    json::checkOptText(json, "userAgent"_L1);
    l.m_createdAt = json::dateTime(json, "createdAt"_L1);
    return l;
}
