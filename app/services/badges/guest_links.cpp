#include "services/badges/guest_links.h"

#include "utils/url_encoding.h"

#include <QUrl>

namespace GuestLinks {

namespace {

constexpr const char *kKinds[] = {"b", "e", "attendee"};

} // namespace

std::optional<QString> routeFor(const QString &link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text);
    if (!url.isValid())
        return std::nullopt;
    QString path;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"orvela")
        path = u'/' + url.host() + url.path(QUrl::FullyDecoded);
    else if (scheme == u"https" || scheme == u"http" || scheme.isEmpty())
        path = url.path(QUrl::FullyDecoded);
    else
        return std::nullopt;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // The intro loop is a review page that nothing in the app links to: it opens from
    // the app's own scheme or its bare path given at start, never from a web address.
    if (parts == QStringList{QStringLiteral("intro-loop")} && (scheme == u"orvela" || scheme.isEmpty()))
        return QStringLiteral("/intro-loop");
    if (parts.size() != 2)
        return std::nullopt;
    for (const char *kind : kKinds) {
        if (parts[0] == QLatin1String(kind) && !parts[1].trimmed().isEmpty())
            return u'/' + parts[0] + u'/' + UrlEncoding::component(parts[1]);
    }
    return std::nullopt;
}

std::optional<QString> routeFromArguments(const QStringList &arguments)
{
    // The first argument is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (auto route = routeFor(arguments[i]))
            return route;
    return std::nullopt;
}

} // namespace GuestLinks
