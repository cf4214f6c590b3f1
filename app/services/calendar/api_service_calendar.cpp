// ApiService calls of the availability calendar: records decoded straight from the reply
// text, so no screen walks the JSON of a booking list. Their transport (cookies,
// time-outs, failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

#include "l10n/l10n.h"
#include "models/booking.h"
#include "models/day_availability.h"

QCoro::Task<QList<Booking>> ApiService::getAvailabilityBookings(bool forReviewers)
{
    // Named first: a temporary made by a conditional inside a co_await is destroyed twice
    // by this compiler.
    const QString path = forReviewers ? QStringLiteral("/api/bookings/availability-admin")
                                      : QStringLiteral("/api/bookings/availability");
    const QByteArray text = co_await getText(path);
    std::optional<QList<Booking>> list = Booking::recordsFromJsonText(text, QLatin1StringView("bookings"));
    if (!list)
        throw ApiException(L10n::tr("Server returned an invalid response."));
    co_return QList<Booking>(std::move(*list));
}

QCoro::Task<DayAvailability> ApiService::getDayAvailability(const QDate &date,
                                                            std::optional<QString> engagementType)
{
    const QJsonObject reply = co_await checkAvailability(date, std::move(engagementType));
    co_return DayAvailability::fromJson(reply);
}

QCoro::Task<Booking> ApiService::getBookingRecord(const QString &id)
{
    const QJsonObject reply = co_await getBookingById(id);
    co_return Booking::fromJson(reply);
}
