#include "services/api_service.h"

#include "utils/url_encoding.h"

#include <QJsonArray>

QCoro::Task<QJsonObject> ApiService::createUser(const QString &name, const QString &nickname, const QString &role)
{
    return post(QStringLiteral("/api/auth/users"), {{QStringLiteral("name"), name},
                                                    {QStringLiteral("nickname"), nickname},
                                                    {QStringLiteral("role"), role}});
}

QCoro::Task<QJsonObject> ApiService::setUserRoles(const QString &id, const QStringList &roles)
{
    return post(QStringLiteral("/api/auth/users/%1/roles").arg(UrlEncoding::component(id)),
                {{QStringLiteral("roles"), QJsonArray::fromStringList(roles)}});
}

QCoro::Task<QJsonObject> ApiService::setUserAreas(const QString &id, const QStringList &areas)
{
    return post(QStringLiteral("/api/auth/users/%1/areas").arg(UrlEncoding::component(id)),
                {{QStringLiteral("areas"), QJsonArray::fromStringList(areas)}});
}
