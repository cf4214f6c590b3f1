/*
 * Reads invitations from a reply and derives their filter, colour and copy rules from whether they
 * are used, expired at the given time or active. Being used outranks being expired in both the
 * filters and the colours.
 */
#include "services/badges/invitation_list.h"

#include "models/json_read.h"
#include "utils/url_encoding.h"

#include <QJsonArray>

QList<Invitation> invitationsFromReply(const QJsonObject &reply)
{
    QJsonArray list;
    // The type decides, not the presence of the key: an "invitations" that is null or an object
    // falls back to "data".
    if (reply.value(QStringLiteral("invitations")).isArray())
        list = reply.value(QStringLiteral("invitations")).toArray();
    else if (reply.value(QStringLiteral("data")).isArray())
        list = reply.value(QStringLiteral("data")).toArray();
    // One invitation that does not decode is left out (and logged); the others show.
    return json::recordList<Invitation>(list, QLatin1StringView("invitations"));
}

namespace InvitationRules {

bool passes(const Invitation &i, Filter filter, const QDateTime &now)
{
    const bool used = i.usedAt().has_value();
    const bool expired = i.isExpiredAt(now);
    switch (filter) {
    case Filter::all: return true;
    // An inactive invitation that is neither used nor expired passes only the "all" filter.
    case Filter::active: return i.isActive() && !expired && !used;
    case Filter::used: return used;
    case Filter::expired: return expired && !used;
    }
    return false;
}

QList<Invitation> filtered(const QList<Invitation> &list, Filter filter, const QDateTime &now)
{
    QList<Invitation> out;
    for (const Invitation &i : list)
        if (passes(i, filter, now))
            out << i;
    return out;
}

quint32 statusColor(const Invitation &i, const QDateTime &now)
{
    // The order of these tests is the rule: an invitation both used and expired takes the used
    // colour.
    if (i.usedAt())
        return 0xFF2196F3;
    if (i.isExpiredAt(now))
        return 0xFFF44336;
    if (i.isActive())
        return 0xFF4CAF50;
    return 0xFF9E9E9E;
}

bool canCopy(const Invitation &i, const QDateTime &now)
{
    return !i.usedAt() && !i.isExpiredAt(now);
}

QString link(const QString &baseUrl, const Invitation &i)
{
    return baseUrl + QStringLiteral("/guest-booking/") + UrlEncoding::component(i.token());
}

} // namespace InvitationRules
