/*
 * Searches a GIF web service and turns its JSON into a list of results. search() checks that a
 * base address is set, has requestUrl() build the address, waits for the reply and passes a
 * successful body to parse(). Transport failures and unsuccessful statuses become exceptions,
 * while an unreadable body just gives no results.
 */
#include "services/tickets/gif_search.h"

#include "l10n/l10n.h"

#include "config/gif_config.h"
#include "services/api_exceptions.h"
#include "utils/url_encoding.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace gifsearch {

bool available()
{
    return !GifConfig::baseUrl().isEmpty();
}

// The trimmed term picks the endpoint: " cat " asks "/search" with q=cat, and a blank term asks
// "/trending" without q.
QString requestUrl(const QString &base, const QString &apiKey, const QString &term)
{
    QList<QPair<QString, QString>> items;
    if (!apiKey.isEmpty())
        items.append({QStringLiteral("api_key"), apiKey});
    const QString trimmed = term.trimmed();
    if (!trimmed.isEmpty())
        items.append({QStringLiteral("q"), trimmed});
    items.append({QStringLiteral("limit"), QString::number(kLimit)});
    items.append({QStringLiteral("rating"), QStringLiteral("g")});
    items.append({QStringLiteral("lang"), QStringLiteral("en")});
    return base + (trimmed.isEmpty() ? QStringLiteral("/trending") : QStringLiteral("/search"))
        + UrlEncoding::query(items);
}

// Never throws: invalid JSON or a missing key reads as an empty value at each step, which ends in
// an empty list.
QList<GifResult> parse(const QByteArray &json)
{
    QList<GifResult> out;
    const QJsonArray data = QJsonDocument::fromJson(json).object().value(QStringLiteral("data")).toArray();
    auto urlOf = [](const QJsonObject &images, const char *name) {
        const QString url = images.value(QLatin1String(name)).toObject().value(QStringLiteral("url")).toString();
        return url.startsWith(u"https://") || url.startsWith(u"http://") ? url : QString();
    };
    for (const QJsonValue &v : data) {
        const QJsonObject o = v.toObject();
        const QJsonObject images = o.value(QStringLiteral("images")).toObject();
        GifResult g;
        g.id = o.value(QStringLiteral("id")).toString();
        g.title = o.value(QStringLiteral("title")).toString();
        g.originalUrl = urlOf(images, "original");
        g.downsizedUrl = urlOf(images, "downsized");
        g.previewUrl = urlOf(images, "fixed_width_small");
        // Without a small image the grid shows the downsized one, or else the original. Each
        // result returned therefore has a preview, though its other two addresses may be empty.
        if (g.previewUrl.isEmpty())
            g.previewUrl = !g.downsizedUrl.isEmpty() ? g.downsizedUrl : g.originalUrl;
        if (!g.previewUrl.isEmpty())
            out.append(g);
    }
    return out;
}

QCoro::Task<QList<GifResult>> search(QString term)
{
    // One client is created at the first search and reused by later ones.
    static QNetworkAccessManager *net = [] {
        auto *n = new QNetworkAccessManager;
        n->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return n;
    }();
    const QString base = GifConfig::baseUrl();
    if (base.isEmpty())
        throw ApiException(QStringLiteral("GIF search is not set up"));
    QNetworkRequest request(UrlEncoding::toUrl(requestUrl(base, GifConfig::apiKey(), term)));
    // Twenty seconds without any transfer abort the request, which shows up as one of the two
    // errors checked below.
    request.setTransferTimeout(20000);
    QNetworkReply *reply = net->get(request);
    co_await qCoro(reply).waitForFinished();
    // Deletion waits for the event loop, and nothing below suspends again, so the reply can still
    // be read to the end of this function.
    reply->deleteLater();
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        throw RequestTimeoutException();
    // Zero means that no HTTP reply came, so the network error is reported instead.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        throw ConnectionFailedException(int(reply->error()));
    if (status < 200 || status > 299)
        throw ApiException(L10n::trArgs(QStringLiteral("GIF search failed (%s)"), {status}));
    co_return parse(reply->readAll());
}

} // namespace gifsearch
