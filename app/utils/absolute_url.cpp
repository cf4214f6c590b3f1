/*
 * Puts the API base before relative addresses, dropping one leading slash so "a.png" and "/a.png"
 * give the same result.
 */
#include "utils/absolute_url.h"

#include "config/api_config.h"

QString getAbsoluteUrl(const std::optional<QString> &url)
{
    if (!url || url->isEmpty())
        return {};
    if (url->startsWith(QLatin1String("http://")) || url->startsWith(QLatin1String("https://")))
        return *url;
    const QString rest = url->startsWith(QLatin1Char('/')) ? url->mid(1) : *url;
    return ApiConfig::baseUrl() + QLatin1Char('/') + rest;
}
