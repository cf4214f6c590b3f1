/*
 * Runs the guest pages' requests as coroutines. The attendee calls go through send, which uses a
 * private network client and yields a status with a body, or throws when time runs out or no HTTP
 * answer came; the callers then judge the status. The event call uses the API client instead and
 * turns its failures into an outcome value. The test time limit is shared state that send reads as
 * it starts its timer.
 */
#include "services/badges/guest_requests.h"

#include "config/api_config.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/badges/event_invite_rules.h"
#include "utils/url_encoding.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace GuestRequests {

namespace {

// Zero means no override; a positive value replaces the caller's limit, whatever that is.
std::chrono::milliseconds g_testLimit{0};

std::chrono::milliseconds limitOr(std::chrono::milliseconds limit)
{
    return g_testLimit.count() > 0 ? g_testLimit : limit;
}

QNetworkAccessManager &client()
{
    // A client of its own: the API client's cookie handling never touches these requests.
    static QNetworkAccessManager *manager = [] {
        // Created on first use, without a parent and not deleted here, so the returned reference
        // stays valid. Qt ties the manager to the thread that creates it, so requests must be
        // started from that thread.
        auto *m = new QNetworkAccessManager;
        m->setCookieJar(nullptr);
        // A redirect is not followed: a 302 comes back as status 302, which the attendee calls
        // treat as a failure.
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return m;
    }();
    return *manager;
}

QString attendeePath(const QString &code)
{
    return QStringLiteral("/api/bookings/attendee/") + UrlEncoding::component(code);
}

QJsonObject objectOf(const Reply &reply)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    // An empty body is a parse error, and a top-level array is refused although it is valid JSON.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ApiException(QStringLiteral("Server returned an invalid response."));
    return doc.object();
}

QString messageOf(const Reply &reply)
{
    // Parse errors are ignored: a 502 with an HTML body gives an empty object, so the text becomes
    // "Request failed with status 502". When both keys hold strings, "error" wins.
    const QJsonObject o = QJsonDocument::fromJson(reply.body).object();
    for (const char *key : {"error", "message"})
        if (o.value(QLatin1String(key)).isString())
            return o.value(QLatin1String(key)).toString();
    return QStringLiteral("Request failed with status %1").arg(reply.status);
}

} // namespace

void setTimeoutForTesting(std::chrono::milliseconds limit)
{
    g_testLimit = limit;
}

QCoro::Task<Reply> send(QByteArray method, QString path, std::chrono::milliseconds limit)
{
    QNetworkRequest request(UrlEncoding::toUrl(ApiConfig::baseUrl() + path));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QPointer<QNetworkReply> reply = method == "POST" ? client().post(request, QByteArray())
                                                     : client().sendCustomRequest(request, method);
    // Shared with the timer's handler, since aborting also finishes the reply: the flag is what
    // tells a time-out from another network error after the wait.
    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    // The reply is the context object, so the connection goes away with it.
    QObject::connect(&timer, &QTimer::timeout, reply.data(), [reply, timedOut] {
        *timedOut = true;
        if (reply)
            reply->abort();
    });
    timer.start(limitOr(limit));
    auto finished = qCoro(reply.data()).waitForFinished();
    co_await std::move(finished);
    timer.stop();
    // From here the reply is released on every way out, the throws included. Deletion is deferred
    // to the event loop, so the body can still be read below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply.data(), [](QNetworkReply *r) {
        if (r)
            r->deleteLater();
    });
    // Must come before the status check: a reply aborted after its headers arrived may already
    // have a status, and its partial body would pass as an answer.
    if (*timedOut)
        throw RequestTimeoutException();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived, such as a refused connection. A 404 or 500 has
    // one and is returned as an ordinary reply.
    if (!status.isValid())
        throw ConnectionFailedException(int(reply->error()));
    co_return Reply{status.toInt(), reply->readAll()};
}

QCoro::Task<QJsonObject> loadAttendee(QString code)
{
    auto request = send("GET", attendeePath(code), kGuestTimeout);
    const Reply reply = co_await std::move(request);
    if (reply.status != 200)
        throw ApiException(messageOf(reply));
    co_return objectOf(reply);
}

QCoro::Task<void> acceptImageRights(QString code)
{
    auto request = send("POST", attendeePath(code) + QStringLiteral("/image-rights"), kGuestTimeout);
    const Reply reply = co_await std::move(request);
    if (reply.status != 200)
        throw ApiException(messageOf(reply));
}

QCoro::Task<EventReply> loadEvent(QString code)
{
    // Unlike the attendee's page, the event page goes through the API client: its
    // headers, its cookie when one is held, its time-out and its reading of replies.
    QString failure;
    // The handlers only note the text, so both kinds of failure go through the same test
    // afterwards.
    try {
        auto request = ApiService::instance().get(QStringLiteral("/api/public/event/") + UrlEncoding::component(code));
        QJsonObject event = co_await std::move(request);
        co_return EventReply{EventOutcome::shown, std::move(event)};
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Only the failure's words tell that the event is gone; a bare 404 reads "Request
    // failed" and counts as a failure to load.
    co_return EventReply{EventInviteRules::isNotFound(failure) ? EventOutcome::notFound : EventOutcome::failed, {}};
}

} // namespace GuestRequests
