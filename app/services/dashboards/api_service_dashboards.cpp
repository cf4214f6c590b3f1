// ApiService calls of the figures the dashboards show. Their transport (cookies,
// time-outs, failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

QCoro::Task<QJsonObject> ApiService::getDashboardStats(std::optional<QString> period,
                                                       std::optional<QString> kind)
{
    // A filter left unset is sent as "all" instead of being dropped, so the query carries both
    // parameters on each call.
    return get(QStringLiteral("/api/dashboard/stats")
               + UrlEncoding::query({{QStringLiteral("period"), period.value_or(QStringLiteral("all"))},
                                     {QStringLiteral("kind"), kind.value_or(QStringLiteral("all"))}}));
}

QCoro::Task<QJsonObject> ApiService::getTicketMetrics(int days)
{
    // The int goes into the query without UrlEncoding, since its digits and a possible minus sign
    // need no escaping.
    return get(QStringLiteral("/api/tickets/metrics?days=%1").arg(days));
}

QCoro::Task<QByteArray> ApiService::getDashboardStatsText(const QString &period, const QString &kind)
{
    // Asks the same endpoint as getDashboardStats but returns the reply's bytes. PanelAnswer::read
    // needs them to tell 4.0 from 4 and to keep the order of the keys, both of which a QJsonObject
    // loses.
    return getText(QStringLiteral("/api/dashboard/stats")
                   + UrlEncoding::query({{QStringLiteral("period"), period}, {QStringLiteral("kind"), kind}}));
}

QCoro::Task<QByteArray> ApiService::getFitMetricsText(int days)
{
    return getText(QStringLiteral("/api/fit/metrics?days=%1").arg(days));
}

QCoro::Task<QByteArray> ApiService::getTicketMetricsText(int days)
{
    return getText(QStringLiteral("/api/tickets/metrics?days=%1").arg(days));
}

QCoro::Task<QByteArray> ApiService::getAreaMetricsText(int days)
{
    return getText(QStringLiteral("/api/area-feedback/metrics/summary?days=%1").arg(days));
}
