// ApiService calls of the lobby kiosk and wall TV. Their transport (cookies, time-outs,
// failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

QCoro::Task<QJsonObject> ApiService::getKioskAgenda()
{
    return get(QStringLiteral("/api/kiosk/agenda"));
}
