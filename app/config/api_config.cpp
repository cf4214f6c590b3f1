/*
 * Settles the service's base address, judges whether an address may be used, and builds the HTTP
 * client. The address is read through AppConfig on first use and kept in one static string that
 * overrideBaseUrl replaces. The check stands apart from the reading, so baseUrl also returns an
 * address that isAcceptedBaseUrl refuses.
 */
#include "config/api_config.h"

#include "config/app_config.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QUrl>

namespace {
const QString kDefaultBaseUrl = QStringLiteral("https://scheduler.orvela.example");

QString &baseUrlSlot()
{
    static QString url = [] {
        QString u = AppConfig::value(QStringLiteral("api/base_url"), "ORVELA_API_BASE_URL",
                                     kDefaultBaseUrl)
                        .trimmed();
        // Drops every trailing slash, not just one: "host//" ends as "host".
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

bool ApiConfig::isAcceptedBaseUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = parsed.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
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
