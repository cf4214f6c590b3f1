/*
 * Resolves an attachment address to an absolute URL and returns it only if it has the configured
 * service's scheme, host and port; plain http is accepted for loopback hosts alone.
 */
#include "services/bookings/attachment_rules.h"

#include "config/api_config.h"
#include "utils/absolute_url.h"
#include "utils/url_encoding.h"

#include <QHostAddress>

namespace Attachments {

namespace {

bool loopback(const QString &host)
{
    // Matched by name because QHostAddress parses only literal IP addresses and does no lookup.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

int portOf(const QUrl &url)
{
    // Fills in the default port, so https without a port equals https with 443.
    return url.port(url.scheme() == u"https" ? 443 : 80);
}

} // namespace

std::optional<QUrl> serviceAddress(const QString &address)
{
    if (address.trimmed().isEmpty())
        return std::nullopt;
    // An address with a scheme of its own is never read as a path under the service.
    const QString written = QUrl(address.trimmed()).scheme().toLower();
    // A relative path has no scheme and passes on to be resolved.
    if (!written.isEmpty() && written != u"http" && written != u"https")
        return std::nullopt;
    const QUrl service(ApiConfig::baseUrl());
    const QUrl url = UrlEncoding::toUrl(getAbsoluteUrl(address));
    // Addresses carrying a user name or password are refused, even on the service's host.
    if (!url.isValid() || !service.isValid() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && !(scheme == u"http" && loopback(url.host())))
        return std::nullopt;
    if (scheme != service.scheme().toLower() || url.host().compare(service.host(), Qt::CaseInsensitive) != 0
        || portOf(url) != portOf(service))
        return std::nullopt;
    return url;
}

} // namespace Attachments
