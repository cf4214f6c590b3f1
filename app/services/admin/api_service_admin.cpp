// ApiService calls of user administration and the audit log. Their transport (cookies,
// time-outs, failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"
#include "utils/url_encoding.h"

#include <QJsonArray>

using ApiDetail::QueryItems;
using ApiDetail::seg;

QCoro::Task<QJsonObject> ApiService::getUsers()
{
    // Not a coroutine itself: it hands back the task of send(), which takes the path by value, so
    // the text outlives this temporary.
    return get(QStringLiteral("/api/auth/users"));
}

QCoro::Task<QJsonObject> ApiService::getPendingUsers()
{
    return get(QStringLiteral("/api/auth/users/pending"));
}

QCoro::Task<QJsonObject> ApiService::approveUser(const QString &id, const QStringList &roles)
{
    // No request id is passed, so send() makes a new one for each call. Qt's own resend repeats
    // that id, but a second call counts as a new request.
    return post(QStringLiteral("/api/auth/users/%1/approve").arg(seg(id)),
                {{QStringLiteral("roles"), QJsonArray::fromStringList(roles)}});
}

QCoro::Task<QJsonObject> ApiService::rejectAccessRequest(const QString &id,
                                                         std::optional<QString> reason)
{
    QJsonObject body;
    const QString trimmed = reason.value_or(QString()).trimmed();
    // A missing reason and a blank one are treated alike: both send the empty object {}, with no
    // "reason" key.
    if (!trimmed.isEmpty())
        body.insert(QStringLiteral("reason"), trimmed);
    return post(QStringLiteral("/api/auth/users/%1/reject").arg(seg(id)), body);
}

QCoro::Task<QJsonObject> ApiService::deleteUser(const QString &id)
{
    return deleteResource(QStringLiteral("/api/auth/users/") + seg(id));
}

QCoro::Task<QJsonObject> ApiService::resetUserPassword(const QString &id, const QString &password)
{
    // HandBuilt makes send() skip initialize() and takeCookies(). The stored session must
    // therefore be loaded already, or the request goes out without its cookie, and cookies set by
    // this reply are not taken over.
    return send("PATCH", QStringLiteral("/api/auth/users/%1/password").arg(seg(id)),
                QJsonObject{{QStringLiteral("password"), password}}, Mode::HandBuilt);
}

QCoro::Task<QJsonObject> ApiService::getActivityLogs(std::optional<QString> action,
                                                     std::optional<QString> resource,
                                                     std::optional<QString> search, int offset)
{
    QueryItems query;
    // Only an absent filter is left out; an empty text that is present is still added to the
    // query.
    if (action)
        query.append({QStringLiteral("action"), *action});
    if (resource)
        query.append({QStringLiteral("resource"), *resource});
    if (search)
        query.append({QStringLiteral("search"), *search});
    // Must stay equal to AdminRules::kPageSize. The offset counts records, not pages, so the third
    // page starts at 40.
    query.append({QStringLiteral("limit"), QStringLiteral("20")});
    query.append({QStringLiteral("offset"), QString::number(offset)});
    return get(QStringLiteral("/api/audit") + UrlEncoding::query(query));
}

// Carries a single role, the kind of value mainRoleOf gives; CreatedAccount::fromJson reads the
// answer.
QCoro::Task<QJsonObject> ApiService::createUser(const QString &name, const QString &nickname, const QString &role)
{
    return post(QStringLiteral("/api/auth/users"), {{QStringLiteral("name"), name},
                                                    {QStringLiteral("nickname"), nickname},
                                                    {QStringLiteral("role"), role}});
}

QCoro::Task<QJsonObject> ApiService::setUserRoles(const QString &id, const QStringList &roles)
{
    return post(QStringLiteral("/api/auth/users/%1/roles").arg(seg(id)),
                {{QStringLiteral("roles"), QJsonArray::fromStringList(roles)}});
}

QCoro::Task<QJsonObject> ApiService::setUserAreas(const QString &id, const QStringList &areas)
{
    // An empty list is sent as "areas": [], not left out, so the request can state that there are
    // no areas.
    return post(QStringLiteral("/api/auth/users/%1/areas").arg(seg(id)),
                {{QStringLiteral("areas"), QJsonArray::fromStringList(areas)}});
}
