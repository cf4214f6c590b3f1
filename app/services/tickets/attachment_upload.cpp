/*
 * Posts one file from disk as a multipart form and turns the reply into a JSON object or an
 * exception. The upload waits for ApiService to initialize, then builds the request by hand with
 * the session cookie. Ownership is chained so that the file lives as long as the reply that sends
 * it: the multipart owns the file, and the reply owns the multipart. Once the reply ends, the
 * checks run from timeout to missing status, expired session, other failures and finally the body.
 */
#include "services/tickets/attachment_upload.h"

#include "config/api_config.h"
#include "l10n/l10n.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "utils/download_file.h"
#include "utils/url_encoding.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

namespace {
// Created on first use and kept for the life of the process.
QNetworkAccessManager &client()
{
    static auto *manager = new QNetworkAccessManager;
    return *manager;
}

// A quote would end the quoted file name and a line break would end the header line, so these are
// percent-encoded: a"b.png becomes a%22b.png.
QByteArray headerSafe(const QString &fileName)
{
    QByteArray name = fileName.toUtf8();
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return name;
}

// Takes the first non-empty string under "message", then "error". A body that is not a JSON object
// reads as an empty one and gets the general text with the status.
QString serviceMessage(const QByteArray &body, int status)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    for (const char *key : {"message", "error"})
        if (o.value(QLatin1String(key)).isString() && !o.value(QLatin1String(key)).toString().isEmpty())
            return o.value(QLatin1String(key)).toString();
    return L10n::trArgs(QStringLiteral("Request failed with status %s"), {status});
}
} // namespace

QCoro::Task<QJsonObject> uploadAttachmentFile(QString path, QString fileName)
{
    // Comes first, as the base address and the session cookie are read below.
    co_await ApiService::instance().initialize();
    if (!ApiConfig::baseUrlAccepted())
        throw ApiException(L10n::tr(QString::fromLatin1(ApiConfig::kRefusedBaseUrl)));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot read %1: %2").arg(fileName, file->errorString()).toStdString());

    QNetworkRequest request(UrlEncoding::toUrl(ApiConfig::baseUrl() + QStringLiteral("/api/upload/attachment")));
    // The manager's own cookie handling is off; the session cookie is added by hand below.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect is not followed: its 3xx status comes back and ends as an ApiException.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    if (const auto cookie = ApiService::instance().sessionCookie())
        request.setRawHeader("Cookie", cookie->toLatin1());

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"file\"; filename=\"" + headerSafe(fileName) + '"');
    part.setRawHeader("Content-Type", ApiService::attachmentContentType(fileName).toLatin1());
    // Read as the request goes out.
    part.setBodyDevice(file.get());
    // The multipart takes over the file, which must stay open until the body has been sent.
    file.release()->setParent(multiPart);
    multiPart->append(part);

    // Deleted through the event loop, since the coroutine may resume from inside one of the
    // reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(client().post(request, multiPart),
                                                                     [](QNetworkReply *r) { r->deleteLater(); });
    multiPart->setParent(reply.get());
    // The limit covers the wait for the reply's status, as the other uploads do.
    auto timedOut = std::make_shared<bool>(false);
    QTimer limit;
    limit.setSingleShot(true);
    // The abort ends the wait below, and the flag tells this timeout from other failures.
    QObject::connect(&limit, &QTimer::timeout, reply.get(), [r = reply.get(), timedOut] {
        *timedOut = true;
        r->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &limit, &QTimer::stop);
    limit.start(int(ApiService::kAttachmentTimeout.count()));
    // Once the headers have stopped the limit, this hour is what still bounds the wait.
    co_await qCoro(reply.get()).waitForFinished(std::chrono::hours(1));
    if (*timedOut)
        throw RequestTimeoutException();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No HTTP status means that no reply arrived.
    if (status == 0)
        throw ConnectionFailedException(int(reply->error()));
    const QByteArray body = reply->readAll();
    // The handler hears of the expired session before the caller gets the exception.
    if (status == 401) {
        if (ApiService::sessionExpiredHandler)
            ApiService::sessionExpiredHandler();
        throw UnauthorizedException();
    }
    if (status < 200 || status >= 300)
        throw ApiException(serviceMessage(body, status));
    // Success without a body is valid and gives an empty object, whereas a body that is not a JSON
    // object is an error.
    if (body.trimmed().isEmpty())
        co_return QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        throw ApiException(L10n::tr(QStringLiteral("Server returned an invalid response.")));
    co_return doc.object();
}
