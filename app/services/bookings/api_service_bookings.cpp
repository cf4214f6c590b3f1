// ApiService calls of bookings: lists, one booking, availability, the questionnaire, and
// every change a requester or reviewer sends. Their transport (cookies, time-outs,
// failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

using ApiDetail::QueryItems;
using ApiDetail::seg;

// Filters are independent, and one left unset adds no parameter. An optional holding an empty
// string still counts as set and is appended.
QCoro::Task<QJsonObject> ApiService::getBookings(std::optional<QString> month,
                                                 std::optional<QString> status)
{
    QueryItems query;
    if (month)
        query.append({QStringLiteral("month"), *month});
    if (status)
        query.append({QStringLiteral("status"), *status});
    return get(QStringLiteral("/api/bookings") + UrlEncoding::query(query));
}

QCoro::Task<QJsonObject> ApiService::getConfirmedBookings(std::optional<QString> month)
{
    // "Confirmed" here means the status APPROVED; the month filter is passed on and follows the
    // same rule as in getBookings().
    return getBookings(std::move(month), QStringLiteral("APPROVED"));
}

QCoro::Task<QJsonObject> ApiService::getBookingById(const QString &id)
{
    // The path is built during the call, before the task is returned, so this function does not
    // need the caller's `id` afterwards. As in the other calls here, the id goes through seg()
    // before it joins the path.
    return get(QStringLiteral("/api/bookings/") + seg(id));
}

QCoro::Task<QJsonObject> ApiService::getBookingsAvailability()
{
    return get(QStringLiteral("/api/bookings/availability"));
}

QCoro::Task<QJsonObject> ApiService::getBookingsAvailabilityForAdmins()
{
    return get(QStringLiteral("/api/bookings/availability-admin"));
}

// The day is part of the path and the engagement type is an optional query parameter: 5 March 2025
// asks for /api/bookings/availability/2025-03-05. Pass a valid date, because QDate::toString()
// gives an empty string for an invalid one and the path would then lack its last segment.
QCoro::Task<QJsonObject> ApiService::checkAvailability(const QDate &date,
                                                       std::optional<QString> engagementType)
{
    QueryItems query;
    if (engagementType)
        query.append({QStringLiteral("engagementType"), *engagementType});
    return get(QStringLiteral("/api/bookings/availability/")
               + seg(date.toString(QStringLiteral("yyyy-MM-dd"))) + UrlEncoding::query(query));
}

QCoro::Task<QJsonObject> ApiService::getQuestionnaire(std::optional<QString> eventType)
{
    QueryItems query;
    if (eventType)
        query.append({QStringLiteral("eventType"), *eventType});
    return get(QStringLiteral("/api/bookings/questionnaire") + UrlEncoding::query(query));
}

// The caller chooses the request id and should pass the same one when it retries the same booking;
// BookingFlowService keeps its id in m_requestId across a failed send for this purpose.
QCoro::Task<QJsonObject> ApiService::createBooking(const QJsonObject &booking,
                                                   const QString &requestId)
{
    return send("POST", QStringLiteral("/api/bookings"), booking, Mode::HandBuilt, requestId);
}

// Sends `changes` as given and, unlike the other changes in these calls, takes no request id.
QCoro::Task<QJsonObject> ApiService::updateBooking(const QString &id, const QJsonObject &changes)
{
    return send("PATCH", QStringLiteral("/api/bookings/") + seg(id), changes, Mode::HandBuilt);
}

QCoro::Task<QJsonObject> ApiService::approveBooking(const QString &id, const QString &requestId)
{
    // One arg() call fills the single marker, so a percent sign brought in by the id is not read
    // as another marker. A second chained arg() would scan the inserted id as well.
    return post(QStringLiteral("/api/bookings/%1/approve").arg(seg(id)), {}, requestId);
}

QCoro::Task<QJsonObject> ApiService::requestReschedule(const QString &id,
                                                       std::optional<QString> message, const QString &requestId)
{
    QJsonObject body;
    // A set but empty message is still sent as an empty string; only an unset one leaves the key
    // out. requestEdit() does the same, while cancelBooking() drops empty text too.
    if (message)
        body.insert(QStringLiteral("message"), *message);
    return post(QStringLiteral("/api/bookings/%1/request-reschedule").arg(seg(id)), body, requestId);
}

QCoro::Task<QJsonObject> ApiService::requestEdit(const QString &id, std::optional<QString> message,
                                                 const QString &requestId)
{
    QJsonObject body;
    if (message)
        body.insert(QStringLiteral("message"), *message);
    return post(QStringLiteral("/api/bookings/%1/request-edit").arg(seg(id)), body, requestId);
}

QCoro::Task<QJsonObject> ApiService::cancelBooking(const QString &id,
                                                   std::optional<QString> cancellationReason,
                                                   const QString &requestId)
{
    QJsonObject body;
    // An unset reason and an empty one both give an empty body. Text of spaces alone is sent,
    // since isEmpty() does not trim.
    if (cancellationReason && !cancellationReason->isEmpty())
        body.insert(QStringLiteral("cancellationReason"), *cancellationReason);
    return post(QStringLiteral("/api/bookings/%1/cancel").arg(seg(id)), body, requestId);
}

// The three values are forwarded as the caller wrote them, with no parsing or format check here,
// and all three keys are sent even when a value is empty.
QCoro::Task<QJsonObject> ApiService::userRescheduleBooking(const QString &id, const QString &date,
                                                           const QString &startTime,
                                                           const QString &duration,
                                                           const QString &requestId)
{
    return post(QStringLiteral("/api/bookings/%1/user-reschedule").arg(seg(id)),
                {{QStringLiteral("date"), date},
                 {QStringLiteral("startTime"), startTime},
                 {QStringLiteral("duration"), duration}},
                requestId);
}

// Issues a delete on the booking's own sub-path, whereas cancelBooking() posts to /cancel with an
// optional reason.
QCoro::Task<QJsonObject> ApiService::excluirAgendamentoDefinitivo(const QString &id, const QString &requestId)
{
    return deleteResource(QStringLiteral("/api/bookings/%1/permanente").arg(seg(id)), requestId);
}

QCoro::Task<QByteArray> ApiService::getBookingCalendarFile(const QString &id)
{
    // The result is raw bytes, not a JSON object. The suffix is added after seg() has handled the
    // id, so id 42 gives /api/calendar/booking/42.ics.
    return getBytes(QStringLiteral("/api/calendar/booking/") + seg(id) + QStringLiteral(".ics"));
}
