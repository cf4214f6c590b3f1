#include "services/api_service.h"

#include "utils/url_encoding.h"

QCoro::Task<QByteArray> ApiService::getDashboardStatsText(const QString &period, const QString &kind)
{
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
