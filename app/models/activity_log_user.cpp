/*
 * Reads the name and email of an audit entry's user.
 */
#include "models/activity_log_user.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

ActivityLogUser ActivityLogUser::fromJson(const QJsonObject &json)
{
    ActivityLogUser u;
    // Checked but not kept, as nothing here exposes an id.
    json::checkText(json, "id"_L1);
    u.m_name = json::text(json, "name"_L1);
    u.m_email = json::text(json, "email"_L1);
    return u;
}
