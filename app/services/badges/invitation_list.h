#pragma once

#include "l10n/l10n.h"
#include "models/invitation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// The invitation list's rules: reading the reply, the filters and the status colours.
// "now" is passed in so a rebuild can move an invitation to "Expired" without a load.

// The reply's "invitations" list, else its "data" list (a bare list arrives wrapped so),
// else nothing. Throws DecodeError when an element does not decode.
QList<Invitation> invitationsFromReply(const QJsonObject &reply);

namespace InvitationRules {

enum class Filter { all, active, used, expired };
inline constexpr const char *kFilterKeys[] = {"all", "active", "used", "expired"};
inline constexpr const char *kFilterLabels[] = {ORV_TR_NOOP("All"), ORV_TR_NOOP("Active"), ORV_TR_NOOP("Used"),
                                                ORV_TR_NOOP("Expired")};

bool passes(const Invitation &invitation, Filter filter, const QDateTime &now);
QList<Invitation> filtered(const QList<Invitation> &list, Filter filter, const QDateTime &now);
quint32 statusColor(const Invitation &invitation, const QDateTime &now);
// Copy is offered only while the invitation can still be used.
bool canCopy(const Invitation &invitation, const QDateTime &now);
// ApiConfig::baseUrl() + "/guest-booking/" + the token, encoded as one path segment.
QString link(const QString &baseUrl, const Invitation &invitation);

} // namespace InvitationRules
