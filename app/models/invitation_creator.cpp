/*
 * Decodes an invitation's creator, keeping the name; id and email must be texts but are dropped.
 */
#include "models/invitation_creator.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

InvitationCreator InvitationCreator::fromJson(const QJsonObject &json)
{
    InvitationCreator c;
    json::checkText(json, "id"_L1);
    c.m_name = json::text(json, "name"_L1);
    json::checkText(json, "email"_L1);
    return c;
}
