// ApiService calls of the fit assessment of the booking flow. Their transport (cookies,
// time-outs, failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

// Sends the answers alone, wrapped under one key, without the organisation name or request id that
// saveFitAssessment passes along.
QCoro::Task<QJsonObject> ApiService::previewFitAssessment(const QJsonObject &answers)
{
    return post(QStringLiteral("/api/fit/preview"), {{QStringLiteral("answers"), answers}});
}

QCoro::Task<QJsonObject> ApiService::saveFitAssessment(const QString &organizationName,
                                                       const QJsonObject &answers,
                                                       std::optional<QString> vertical,
                                                       const QString &requestId)
{
    QJsonObject body{{QStringLiteral("organizationName"), organizationName},
                     {QStringLiteral("answers"), answers}};
    // An absent vertical leaves its key out of the body altogether instead of sending a null or an
    // empty text.
    if (vertical)
        body.insert(QStringLiteral("vertical"), *vertical);
    // The request id travels as a separate argument of post, not as a field of the body.
    return post(QStringLiteral("/api/fit"), body, requestId);
}

QCoro::Task<QJsonObject> ApiService::getFitMetrics(int days)
{
    return get(QStringLiteral("/api/fit/metrics?days=%1").arg(days));
}
