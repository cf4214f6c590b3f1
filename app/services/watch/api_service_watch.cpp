// The watch companion's requests.
#include "services/api_service.h"

#include "utils/url_encoding.h"

QCoro::Task<QJsonObject> ApiService::getWatchAgenda()
{
    return get(QStringLiteral("/api/watch/agenda"));
}

QCoro::Task<QJsonObject> ApiService::getWatchRooms(const QString &day)
{
    return get(QStringLiteral("/api/rooms/availability/") + UrlEncoding::component(day));
}

QCoro::Task<QJsonObject> ApiService::getWatchAvisos()
{
    return get(QStringLiteral("/api/watch/avisos"));
}

QCoro::Task<QJsonObject> ApiService::getWatchResumo()
{
    return get(QStringLiteral("/api/watch/resumo"));
}
