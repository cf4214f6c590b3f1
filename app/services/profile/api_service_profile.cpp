// ApiService calls of the signed-in account: password, profile, account removal, push
// tokens and watch pairing. Their transport (cookies, time-outs, failures) is in
// services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

QCoro::Task<QJsonObject> ApiService::changePassword(const QJsonObject &data)
{
    return post(QStringLiteral("/api/auth/me/change-password"), data);
}

QCoro::Task<QJsonObject> ApiService::updateProfile(const QJsonObject &data)
{
    return send("PATCH", QStringLiteral("/api/auth/me/profile"), data, Mode::HandBuilt);
}

QCoro::Task<void> ApiService::deleteAccount()
{
    co_await deleteResource(QStringLiteral("/api/auth/me"));
}

QCoro::Task<QList<QJsonObject>> ApiService::listarTokensFCM()
{
    const QJsonObject reply = co_await get(QStringLiteral("/api/fcm/tokens"));
    QList<QJsonObject> tokens;
    const QJsonValue list = reply.value(QLatin1String("tokens"));
    if (list.isArray()) {
        for (const QJsonValue &item : list.toArray())
            if (item.isObject())
                tokens << item.toObject();
    }
    co_return tokens;
}

QCoro::Task<QJsonObject> ApiService::approveWatchPairing(const QString &code)
{
    return post(QStringLiteral("/api/watch/pairing/approve"), QJsonObject{{QStringLiteral("codigo"), code}});
}
