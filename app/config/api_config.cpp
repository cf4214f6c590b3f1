#include "config/api_config.h"

#include "config/app_config.h"

#include <QNetworkAccessManager>

namespace {
const QString kDefaultBaseUrl = QStringLiteral("https://scheduler.orvela.example");

QString &baseUrlSlot()
{
    static QString url = [] {
        QString u = AppConfig::value(QStringLiteral("api/base_url"), "ORVELA_API_BASE_URL",
                                     kDefaultBaseUrl)
                        .trimmed();
        while (u.endsWith(QLatin1Char('/')))
            u.chop(1);
        return u;
    }();
    return url;
}
} // namespace

QString ApiConfig::resolveBaseUrl()
{
    return baseUrlSlot();
}

QString ApiConfig::baseUrl()
{
    return resolveBaseUrl();
}

void ApiConfig::overrideBaseUrl(const QString &url)
{
    QString u = url;
    while (u.endsWith(QLatin1Char('/')))
        u.chop(1);
    baseUrlSlot() = u;
}

QHash<QByteArray, QByteArray> ApiConfig::defaultHeaders()
{
    return {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
}

QNetworkAccessManager *HttpConfig::createClient(QObject *parent)
{
    auto *nam = new QNetworkAccessManager(parent);
    nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return nam;
}
