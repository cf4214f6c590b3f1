/*
 * Decodes an invitation from a JSON map and works out its status at a given or the current time.
 * Decoding throws at the first missing or mistyped required key, so no half-filled record gets
 * out.
 */
#include "models/invitation.h"

#include "l10n/l10n.h"
#include "models/json_read.h"

using namespace Qt::StringLiterals;

Invitation Invitation::fromJson(const QJsonObject &json)
{
    Invitation i;
    json::checkText(json, "id"_L1);
    i.m_token = json::text(json, "token"_L1);
    i.m_email = json::optText(json, "email"_L1);
    i.m_expiresAt = json::dateTime(json, "expiresAt"_L1);
    i.m_usedAt = json::optDateTime(json, "usedAt"_L1);
    i.m_isActive = json::flag(json, "isActive"_L1);
    json::checkText(json, "createdById"_L1);
    i.m_createdAt = json::dateTime(json, "createdAt"_L1);
    // A missing creator is accepted, but one that is present and malformed fails the whole
    // invitation.
    i.m_createdBy = json::optNested<InvitationCreator>(json, "createdBy"_L1);
    return i;
}

bool Invitation::isExpired() const
{
    return isExpiredAt(QDateTime::currentDateTime());
}

bool Invitation::isExpiredAt(const QDateTime &now) const
{
    // The comparison is strict: at exactly m_expiresAt the invitation has not expired yet.
    return now > m_expiresAt;
}

QString Invitation::status() const
{
    return statusAt(QDateTime::currentDateTime());
}

QString Invitation::statusAt(const QDateTime &now) const
{
    if (m_usedAt)
        return L10n::tr(QStringLiteral("Used"));
    if (isExpiredAt(now))
        return L10n::tr(QStringLiteral("Expired"));
    if (m_isActive)
        return L10n::tr(QStringLiteral("Active"));
    return L10n::tr(QStringLiteral("Inactive"));
}
