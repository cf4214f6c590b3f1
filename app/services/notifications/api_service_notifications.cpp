// ApiService calls of notifications: the bell's list, marking read and deleting. Their
// transport (cookies, time-outs, failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

using ApiDetail::QueryItems;
using ApiDetail::seg;

// An unset isRead leaves the filter out of the query, which differs from false: (false, 20, 40)
// appends isRead=false, limit=20 and offset=40, in that order, while (nullopt, 20, 40) starts at
// limit.
QCoro::Task<QJsonObject> ApiService::getNotifications(std::optional<bool> isRead, int limit,
                                                      int offset)
{
    QueryItems query;
    if (isRead)
        query.append({QStringLiteral("isRead"),
                      *isRead ? QStringLiteral("true") : QStringLiteral("false")});
    query.append({QStringLiteral("limit"), QString::number(limit)});
    query.append({QStringLiteral("offset"), QString::number(offset)});
    return get(QStringLiteral("/api/notifications") + UrlEncoding::query(query));
}

QCoro::Task<QJsonObject> ApiService::markAllNotificationsAsRead()
{
    return post(QStringLiteral("/api/notifications/mark-all-read"), {});
}

// A plain function that returns the task of send, so the path is built from id before the caller
// gets control back. A co_await here would make it a coroutine, and the id reference could then
// outlive its string.
QCoro::Task<QJsonObject> ApiService::markNotificationAsRead(const QString &id)
{
    return send("PATCH", QStringLiteral("/api/notifications/%1/read").arg(seg(id)), std::nullopt,
                Mode::HandBuilt);
}

QCoro::Task<QJsonObject> ApiService::deleteNotification(const QString &id)
{
    return deleteResource(QStringLiteral("/api/notifications/") + seg(id));
}
