/*
 * Reads the GIF search settings through AppConfig on every call and blanks an address that cannot
 * be used.
 */
#include "config/gif_config.h"

#include "config/app_config.h"

#include <QUrl>

QString GifConfig::baseUrl()
{
    QString url = AppConfig::value(QStringLiteral("gif/base_url"), "ORVELA_GIF_BASE_URL", QString()).trimmed();
    while (url.endsWith(u'/'))
        url.chop(1);
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != u"https" && parsed.scheme() != u"http") || parsed.host().isEmpty())
        return {};
    return url;
}

QString GifConfig::apiKey()
{
    return AppConfig::value(QStringLiteral("gif/api_key"), "ORVELA_GIF_API_KEY", QString()).trimmed();
}
