// The watch companion's requests.
#include "services/api_service.h"

#include "utils/url_encoding.h"

// Like the other requests here, this is not a coroutine itself: it hands on the task that get
// returns, and errors reach whoever awaits that task.
QCoro::Task<QJsonObject> ApiService::getWatchAgenda()
{
    return get(QStringLiteral("/api/watch/agenda"));
}

// The day becomes a path segment, so it is encoded before it is appended. Its format is not
// checked here.
QCoro::Task<QJsonObject> ApiService::getWatchRooms(const QString &day)
{
    return get(QStringLiteral("/api/rooms/availability/") + UrlEncoding::component(day));
}

QCoro::Task<QJsonObject> ApiService::getWatchNotices()
{
    return get(QStringLiteral("/api/watch/avisos"));
}

QCoro::Task<QJsonObject> ApiService::getWatchSummary()
{
    return get(QStringLiteral("/api/watch/resumo"));
}

QCoro::Task<QJsonObject> ApiService::getWatchQueue()
{
    return get(QStringLiteral("/api/watch/fila"));
}

namespace {

// Builds the path of an action on one room booking: id "42" with "cancel" gives
// "/api/rooms/42/cancel". Only the id is encoded, so the action must be plain Latin-1 text that
// fits a path as it is.
QString roomPath(const QString &id, const char *action)
{
    return QStringLiteral("/api/rooms/") + UrlEncoding::component(id) + u'/' + QLatin1String(action);
}

} // namespace

// The path names both booking and action, so the body is an empty object. The request id is passed
// on unchanged, as in the other calls that take one.
QCoro::Task<QJsonObject> ApiService::watchPresence(const QString &roomBookingId, const QString &requestId)
{
    return post(roomPath(roomBookingId, "presenca"), QJsonObject(), requestId);
}

// Date, start and end always go out together, even if one is empty; nothing checks that the start
// lies before the end.
QCoro::Task<QJsonObject> ApiService::watchReschedule(const QString &roomBookingId, const QString &date,
                                                   const QString &startTime, const QString &endTime,
                                                   const QString &requestId)
{
    return post(roomPath(roomBookingId, "reschedule"),
                QJsonObject{{QStringLiteral("date"), date},
                            {QStringLiteral("startTime"), startTime},
                            {QStringLiteral("endTime"), endTime}},
                requestId);
}

// The reason is sent under "cancellationReason" even when it is empty.
QCoro::Task<QJsonObject> ApiService::watchCancel(const QString &roomBookingId, const QString &reason,
                                                 const QString &requestId)
{
    return post(roomPath(roomBookingId, "cancel"), QJsonObject{{QStringLiteral("cancellationReason"), reason}},
                requestId);
}

// Same form as watchPresence, with a different last path segment.
QCoro::Task<QJsonObject> ApiService::watchApprove(const QString &roomBookingId, const QString &requestId)
{
    return post(roomPath(roomBookingId, "approve"), QJsonObject(), requestId);
}

QCoro::Task<QJsonObject> ApiService::watchReserve(const QJsonObject &booking, const QString &requestId)
{
    // The source is added to a copy, so the caller's object stays as it was. insert overwrites an
    // existing "source", which means a reservation made here is always marked "watch".
    QJsonObject body = booking;
    body.insert(QStringLiteral("source"), QStringLiteral("watch"));
    return post(QStringLiteral("/api/rooms"), body, requestId);
}

// Booking and area are encoded one by one so that the slash between them stays a separator. The
// status is fixed to "READY"; this call can't set another.
QCoro::Task<QJsonObject> ApiService::watchSignOff(const QString &bookingId, const QString &area,
                                                  const QString &requestId)
{
    return put(QStringLiteral("/api/areas/") + UrlEncoding::component(bookingId) + u'/' + UrlEncoding::component(area),
               QJsonObject{{QStringLiteral("status"), QStringLiteral("READY")}}, requestId);
}

// The role goes in the body, not the path, so it needs no URL encoding.
QCoro::Task<QJsonObject> ApiService::watchSwapRole(const QString &role, const QString &requestId)
{
    return post(QStringLiteral("/api/auth/switch-role"), QJsonObject{{QStringLiteral("role"), role}}, requestId);
}

// The session to end is named by the path alone; no body is passed.
QCoro::Task<QJsonObject> ApiService::endWatchSession(const QString &watchId, const QString &requestId)
{
    return deleteResource(QStringLiteral("/api/watch/sessions/") + UrlEncoding::component(watchId), requestId);
}

// Unlike the other posts here, this one passes no request id, so post's default applies.
QCoro::Task<QJsonObject> ApiService::askWatchCode()
{
    return post(QStringLiteral("/api/watch/pairing"), QJsonObject());
}

QCoro::Task<QJsonObject> ApiService::askPairing(const QString &code, const QString &secret)
{
    return get(QStringLiteral("/api/watch/pairing")
               + UrlEncoding::query({{QStringLiteral("codigo"), code}, {QStringLiteral("segredo"), secret}}));
}
