// ApiService calls of guest invitations and badges. Their transport (cookies, time-outs,
// failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

#include "services/badges/invitation_list.h"

QCoro::Task<QJsonObject> ApiService::getInvitations()
{
    // Asks for one page, at most 50 invitations from the start; no later page is requested.
    return get(QStringLiteral("/api/invitations?limit=50&offset=0"));
}

QCoro::Task<QJsonObject> ApiService::createInvitation(std::optional<QString> email,
                                                      const QString &requestId)
{
    QJsonObject body{{QStringLiteral("expiresInDays"), 7}};
    // Without an address the key is left out of the body altogether, not sent as null or as an
    // empty string.
    if (email)
        body.insert(QStringLiteral("email"), *email);
    return post(QStringLiteral("/api/invitations"), body, requestId);
}

// Waits for the reply of getInvitations and leaves its reading to invitationsFromReply. A failure
// thrown by the request passes through co_await to the caller.
QCoro::Task<QList<Invitation>> ApiService::listInvitations()
{
    auto request = getInvitations();
    const QJsonObject reply = co_await std::move(request);
    co_return invitationsFromReply(reply);
}
