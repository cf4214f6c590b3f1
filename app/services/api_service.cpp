// The transport of the API client: cookies, time-outs, failures and the reading of
// replies. The endpoint calls are defined per feature, beside that feature's rules and
// decoders, in services/<feature>/api_service_<feature>.cpp.
#include "services/api_service.h"
#include "services/api_service_detail.h"

#include "config/api_config.h"
#include "l10n/l10n.h"
#include "services/token_storage.h"
#include "utils/service_text.h"
#include "utils/url_encoding.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QCryptographicHash>
#include <QUuid>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

std::function<void()> ApiService::sessionExpiredHandler;

using ApiDetail::present;

namespace {

struct LaterDeleter
{
    void operator()(QObject *o) const { o->deleteLater(); }
};
using ReplyHolder = std::unique_ptr<QNetworkReply, LaterDeleter>;

// ---- Reply text

// The reply's text: in the character set the reply names when Qt knows it, UTF-8
// otherwise, whatever the type says. The service writes UTF-8; reading an unlabelled or
// "text/plain" body as Latin-1 turned "café" into "cafÃ©" without a word. Bytes that
// are not valid in that set are a MalformedTextException naming it.
QString decodeBody(const QByteArray &contentType, const QByteArray &body)
{
    const QList<QByteArray> parts = contentType.split(';');
    std::optional<QByteArray> charset;
    for (qsizetype i = 1; i < parts.size() && !charset; ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        charset = value;
    }

    QByteArray name = charset.value_or(QByteArray());
    std::optional<QStringDecoder> decoder;
    if (!name.isEmpty())
        decoder.emplace(name.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder || !decoder->isValid()) {
        name = "UTF-8";
        decoder.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    }
    QString text = decoder->decode(body);
    if (decoder->hasError())
        throw MalformedTextException(QString::fromLatin1(name));
    return text;
}

// Any JSON value, not only objects and arrays: the text is read as the single member
// of an array, so "null", "42" or "\"text\"" decode as well.
bool parseJson(const QString &text, QJsonValue &out)
{
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray('[' + text.toUtf8() + ']'), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return false;
    out = doc.array().at(0);
    return true;
}

QString textForm(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    default: {
        const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
    }
    }
}

// Counts sessions of the one client: bumped when a session starts or ends (or another
// cookie is set), not when a reply refreshes the cookie of the same one.
quint64 &sessionGeneration()
{
    static quint64 generation = 0;
    return generation;
}

QString messageOf(const QJsonObject &body)
{
    const QJsonValue error = body.value(QLatin1String("error"));
    if (present(error)) {
        if (error.isString())
            return error.toString();
        if (error.isObject()) {
            const QJsonValue message = error.toObject().value(QLatin1String("message"));
            return present(message) ? textForm(message) : textForm(error);
        }
        return textForm(error);
    }
    const QJsonValue message = body.value(QLatin1String("message"));
    if (present(message))
        return textForm(message);
    return L10n::tr("Unknown error");
}

QJsonObject handleResponse(int status, const QByteArray &contentType, const QByteArray &body)
{
    if (status >= 200 && status <= 299) {
        const QString text = decodeBody(contentType, body);
        if (text.isEmpty())
            return {};
        QJsonValue value;
        if (!parseJson(text, value))
            throw ApiException(L10n::tr("Server returned an invalid response."));
        if (value.isObject())
            return value.toObject();
        return QJsonObject{{QStringLiteral("data"), value}};
    }

    if (status == 401) {
        const QString text = decodeBody(contentType, body);
        QJsonValue value;
        if (!text.isEmpty() && parseJson(text, value) && value.isObject()) {
            const QJsonValue error = value.toObject().value(QLatin1String("error"));
            if (present(error)) {
                // The two replies the sign-in screen shows instead of ending a session.
                const QString message = textForm(error);
                if (message.contains(QLatin1String("pending approval"))
                    || message.contains(QLatin1String("Account created")))
                    throw ApiException(ServiceText::cut(message, ServiceText::kMaxErrorMessage));
            }
        }
        if (const auto handler = ApiService::sessionExpiredHandler)
            handler();
        throw UnauthorizedException();
    }

    // Any other status. Text that cannot be read counts as a body that is not JSON.
    std::optional<QString> text;
    try {
        text = decodeBody(contentType, body);
    } catch (const MalformedTextException &) {
    }
    QJsonObject object;
    if (text && text->isEmpty()) {
        object = {{QStringLiteral("error"), L10n::tr("Request failed")}};
    } else {
        QJsonValue value;
        if (!text || !parseJson(*text, value))
            throw ApiException(L10n::trArgs("Server error (%s). Please try again.", {status}), status);
        object = value.isObject() ? value.toObject()
                                  : QJsonObject{{QStringLiteral("error"), L10n::tr("Request failed")}};
    }
    // A message of any length may come back; the user is shown a readable part of it.
    throw ApiException(ServiceText::cut(messageOf(object), ServiceText::kMaxErrorMessage), status);
}

// Nothing (a password, the session cookie) goes to an address that would carry it in
// clear.
void refuseInsecureAddress()
{
    if (!ApiConfig::baseUrlAccepted())
        throw ApiException(L10n::tr(QString::fromLatin1(ApiConfig::kRefusedBaseUrl)));
}

// ---- Cookies

QList<QString> setCookieLines(const QNetworkReply *reply)
{
    // Qt folds repeated Set-Cookie headers into one value joined by newlines; a single
    // header value can hold no newline, so splitting there recovers each header.
    QList<QString> lines;
    for (const auto &header : reply->rawHeaderPairs()) {
        if (header.first.compare("set-cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &line : header.second.split('\n')) {
            QString value = QString::fromLatin1(line);
            qsizetype end = value.size();
            while (end > 0 && value.at(end - 1).isSpace())
                --end;
            value.truncate(end);
            lines << value;
        }
    }
    return lines;
}

QString cookieName(const QString &pair)
{
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    return (eq < 0 ? pair : pair.left(eq)).trimmed();
}

// One cookie a reply sets: its "name=value" pair, and whether the service expired it
// (Max-Age of zero or less, or an Expires in the past), which removes the held one.
struct FreshCookie
{
    QString pair;
    bool expired = false;
};

bool cookieExpired(const QString &piece)
{
    // Qt's parser knows every date form of the cookie rules and turns a Max-Age of zero
    // or less into the earliest date, so one expiry test covers both attributes.
    const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(piece.toLatin1());
    if (parsed.isEmpty() || parsed.first().isSessionCookie())
        return false;
    return parsed.first().expirationDate() <= QDateTime::currentDateTimeUtc();
}

// The cookies a reply sets, attributes read only for expiry. A comma starts a new cookie
// only when a "name=" follows it, so the comma of an expiry date stays inside.
QList<FreshCookie> cookiesFromSetCookie(const QList<QString> &lines)
{
    static const QRegularExpression splitPoint(QStringLiteral(",(?=\\s*[A-Za-z0-9_]+=)"));
    QList<FreshCookie> cookies;
    const QString joined = lines.join(QLatin1Char(','));
    for (const QString &piece : joined.split(splitPoint)) {
        const QString pair = piece.section(QLatin1Char(';'), 0, 0).trimmed();
        if (!pair.isEmpty())
            cookies.append({pair, cookieExpired(piece.trimmed())});
    }
    return cookies;
}

// The cookies a reply sets replace the held ones as a whole: a cookie the reply does not
// set is not sent again. A pair the service expired in that reply is left out, so a reply
// that only expires cookies ends with none held. Nothing left gives an empty text.
QString replacementCookie(const QList<FreshCookie> &fresh)
{
    QStringList pairs;
    for (const FreshCookie &cookie : fresh)
        if (!cookie.expired)
            pairs << cookie.pair;
    return pairs.join(QLatin1String("; "));
}

// ---- Uploads

struct MimeRow
{
    const char *extension;
    const char *type;
};

constexpr std::array kAttachmentTypes{
    MimeRow{"jpg", "image/jpeg"},
    MimeRow{"jpeg", "image/jpeg"},
    MimeRow{"png", "image/png"},
    MimeRow{"gif", "image/gif"},
    MimeRow{"webp", "image/webp"},
    MimeRow{"mp4", "video/mp4"},
    MimeRow{"webm", "video/webm"},
    MimeRow{"mov", "video/quicktime"},
    MimeRow{"m4a", "audio/mp4"},
    MimeRow{"mp3", "audio/mpeg"},
    MimeRow{"wav", "audio/wav"},
    MimeRow{"ogg", "audio/ogg"},
    MimeRow{"aac", "audio/aac"},
    MimeRow{"pdf", "application/pdf"},
    MimeRow{"doc", "application/msword"},
    MimeRow{"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    MimeRow{"xls", "application/vnd.ms-excel"},
    MimeRow{"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    MimeRow{"csv", "text/csv"},
    MimeRow{"txt", "text/plain"},
};

constexpr std::array kAvatarTypes{
    MimeRow{"jpg", "image/jpeg"},
    MimeRow{"jpeg", "image/jpeg"},
    MimeRow{"png", "image/png"},
    MimeRow{"gif", "image/gif"},
    MimeRow{"webp", "image/webp"},
};

template<std::size_t N>
QString lookupType(const std::array<MimeRow, N> &table, const QString &fileName,
                   const char *fallback)
{
    const QString lower = fileName.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? lower : lower.mid(dot + 1);
    for (const MimeRow &row : table)
        if (extension == QLatin1String(row.extension))
            return QString::fromLatin1(row.type);
    return QString::fromLatin1(fallback);
}

// A quote or line break in a file name would end the header it sits in.
QByteArray headerSafeFileName(const QString &fileName)
{
    QByteArray name = fileName.toUtf8();
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return name;
}

void setCommonAttributes(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
}

} // namespace

// ---- Service

ApiService &ApiService::instance()
{
    // Never destroyed: replies may still be finishing while the process exits.
    static ApiService *service = new ApiService;
    return *service;
}

ApiService::ApiService() = default;

QNetworkAccessManager *ApiService::client()
{
    // Made on the first request: a start with no stored session shows its first page
    // without ever touching the network stack.
    if (!m_client)
        m_client = HttpConfig::createClient(this);
    return m_client;
}

QCoro::Task<void> ApiService::initialize()
{
    if (m_loaded)
        co_return;
    const std::optional<QString> stored = co_await TokenStorage::instance().readSessionCookie();
    if (stored)
        m_cookie = stored;
    m_loaded = true;
}

QCoro::Task<void> ApiService::setSessionCookie(std::optional<QString> cookie)
{
    if (cookie != m_cookie)
        ++sessionGeneration();
    m_cookie = cookie;
    if (cookie)
        co_await TokenStorage::instance().saveSessionCookie(*cookie);
    else
        co_await TokenStorage::instance().deleteSessionCookie();
}

QNetworkRequest ApiService::jsonRequest(const QString &path) const
{
    refuseInsecureAddress();
    QNetworkRequest request(UrlEncoding::toUrl(ApiConfig::baseUrl() + path));
    setCommonAttributes(request);
    const auto headers = ApiConfig::defaultHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        request.setRawHeader(it.key(), it.value());
    if (m_cookie)
        request.setRawHeader("Cookie", m_cookie->toLatin1());
    return request;
}

QCoro::Task<void> ApiService::finishExchange(QNetworkReply *reply, std::chrono::milliseconds limit,
                                             bool untilHeaders)
{
    auto timedOut = std::make_shared<bool>(false);
    QTimer timer;
    timer.setSingleShot(true);
    // The abort goes through the event loop so the reply's "finished" (and with it the
    // rest of this coroutine) never runs inside the timer's own signal.
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, timedOut] {
        QMetaObject::invokeMethod(
            reply,
            [reply, timedOut] {
                if (!reply->isFinished()) {
                    *timedOut = true;
                    reply->abort();
                }
            },
            Qt::QueuedConnection);
    });
    if (untilHeaders)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, &QTimer::stop);
    timer.start(limit);

    co_await qCoro(reply).waitForFinished();
    timer.stop();

    if (*timedOut)
        throw RequestTimeoutException();
    const QNetworkReply::NetworkError error = reply->error();
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Errors from 201 on describe an HTTP status that the reply mapping handles; below
    // that (or with no status at all) the exchange itself failed.
    if (error != QNetworkReply::NoError
        && (error < QNetworkReply::ContentAccessDenied || !hasStatus)) {
        if (error == QNetworkReply::TimeoutError)
            throw RequestTimeoutException();
        throw ConnectionFailedException(error);
    }
}

QCoro::Task<void> ApiService::takeCookies(QNetworkReply *reply)
{
    const QList<QString> lines = setCookieLines(reply);
    if (lines.isEmpty())
        co_return;
    const QList<FreshCookie> cookies = cookiesFromSetCookie(lines);
    if (cookies.isEmpty())
        co_return;
    const QString merged = replacementCookie(cookies);
    // A session that starts or ends here is another session; a refreshed cookie of the
    // same one is not.
    if (merged.isEmpty() != (!m_cookie || m_cookie->isEmpty()))
        ++sessionGeneration();
    if (merged.isEmpty()) {
        m_cookie.reset();
        co_await TokenStorage::instance().deleteSessionCookie();
        co_return;
    }
    m_cookie = merged;
    co_await TokenStorage::instance().saveSessionCookie(merged);
}

QCoro::Task<QJsonObject> ApiService::send(QByteArray method, QString path,
                                          std::optional<QJsonObject> body, Mode mode,
                                          QString requestId)
{
    if (mode == Mode::Verb)
        co_await initialize();

    QNetworkRequest request = jsonRequest(path);
    const quint64 sentIn = sessionGeneration();
    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    // Made before the request goes out, so Qt's own resend of it carries the same id:
    // Qt sends a request again by itself when a kept-alive connection closes before the
    // answer, whatever its method, and a change done twice (a closing note posted twice,
    // a deletion that then reads "not found") must be answered as the first.
    if (changesThings(method))
        request.setRawHeader(kRequestIdHeader,
                             requestId.isEmpty() ? newRequestId().toLatin1() : requestIdFor(requestId, payload));
    QNetworkReply *raw = nullptr;
    if (body)
        raw = client()->sendCustomRequest(request, method, payload);
    else if (method == "GET")
        raw = client()->get(request);
    else if (method == "DELETE")
        raw = client()->deleteResource(request);
    else
        raw = client()->sendCustomRequest(request, method);
    const ReplyHolder reply(raw);

    co_await finishExchange(reply.get(), m_requestTimeout, false);
    // A reply to a request of an earlier session (sent before a sign-out or a change of
    // user) neither sets nor ends the current one, and what it carries belongs to the
    // user who asked: it ends as that session's end, never as data for the next user.
    if (sentIn != sessionGeneration())
        throw UnauthorizedException();
    if (mode == Mode::Verb)
        co_await takeCookies(reply.get());
    co_return handleResponse(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             reply->rawHeader("Content-Type"), reply->readAll());
}

QCoro::Task<QJsonObject> ApiService::upload(QString path, QByteArray bytes, QString fileName,
                                            QString contentType, std::chrono::milliseconds limit)
{
    co_await initialize();

    refuseInsecureAddress();
    QNetworkRequest request(UrlEncoding::toUrl(ApiConfig::baseUrl() + path));
    setCommonAttributes(request);
    request.setRawHeader("Accept", "application/json");
    if (m_cookie)
        request.setRawHeader("Cookie", m_cookie->toLatin1());
    const quint64 sentIn = sessionGeneration();

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      "form-data; name=\"file\"; filename=\"" + headerSafeFileName(fileName) + '"');
    part.setRawHeader("Content-Type", contentType.toLatin1());
    part.setBody(bytes);
    multiPart->append(part);

    const ReplyHolder reply(client()->post(request, multiPart));
    multiPart->setParent(reply.get());

    co_await finishExchange(reply.get(), limit, true);
    if (sentIn != sessionGeneration())
        throw UnauthorizedException();
    co_return handleResponse(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             reply->rawHeader("Content-Type"), reply->readAll());
}

QCoro::Task<QJsonObject> ApiService::get(const QString &path)
{
    return send("GET", path, std::nullopt, Mode::Verb);
}

QCoro::Task<QJsonObject> ApiService::post(const QString &path, const QJsonObject &body)
{
    return send("POST", path, body, Mode::Verb);
}

QCoro::Task<QJsonObject> ApiService::post(const QString &path, const QJsonObject &body,
                                          const QString &requestId)
{
    return send("POST", path, body, Mode::Verb, requestId);
}

QString ApiService::newRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray ApiService::requestIdFor(const QString &actionId, const QByteArray &body)
{
    // The body's digest is part of the id, so the action's retry of the same request
    // reuses it and a corrected body never comes under an id the service tied to
    // another body (which such services refuse with 422 or answer with the old refusal).
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(16);
    return actionId.toLatin1() + '.' + digest;
}

bool ApiService::changesThings(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

QCoro::Task<QJsonObject> ApiService::put(const QString &path, const QJsonObject &body, const QString &requestId)
{
    return send("PUT", path, body, Mode::Verb, requestId);
}

QCoro::Task<QJsonObject> ApiService::patch(const QString &path, const QJsonObject &body, const QString &requestId)
{
    return send("PATCH", path, body, Mode::Verb, requestId);
}

QCoro::Task<QJsonObject> ApiService::deleteResource(const QString &path, const QString &requestId)
{
    return send("DELETE", path, std::nullopt, Mode::Verb, requestId);
}

QCoro::Task<QJsonObject> ApiService::uploadAttachment(const QByteArray &bytes,
                                                      const QString &fileName)
{
    return upload(QStringLiteral("/api/upload/attachment"), bytes, fileName,
                  attachmentContentType(fileName), m_attachmentTimeout);
}

QCoro::Task<QJsonObject> ApiService::uploadAvatar(const QByteArray &bytes, const QString &fileName)
{
    return upload(QStringLiteral("/api/upload/avatar"), bytes, fileName,
                  avatarContentType(fileName), m_avatarTimeout);
}

QString ApiService::attachmentContentType(const QString &fileName)
{
    return lookupType(kAttachmentTypes, fileName, "application/octet-stream");
}

QString ApiService::avatarContentType(const QString &fileName)
{
    return lookupType(kAvatarTypes, fileName, "image/jpeg");
}

void ApiService::setTimeoutsForTesting(std::chrono::milliseconds request,
                                       std::chrono::milliseconds attachment,
                                       std::chrono::milliseconds avatar)
{
    m_requestTimeout = request;
    m_attachmentTimeout = attachment;
    m_avatarTimeout = avatar;
}

void ApiService::resetForTesting()
{
    m_cookie.reset();
    ++sessionGeneration();
    m_loaded = false;
    m_requestTimeout = kRequestTimeout;
    m_attachmentTimeout = kAttachmentTimeout;
    m_avatarTimeout = kAvatarTimeout;
}


// ---- Reply text for decoders that read it directly

namespace {

// Whether a successful reply's text is UTF-8 as it stands (what decodeBody would read
// it as), so it can go to a text decoder without a round trip through QString.
bool isUtf8Json(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mime = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed().toLower();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value == "utf-8" || value == "utf8";
    }
    return mime == "application/json";
}

} // namespace

QCoro::Task<QByteArray> ApiService::getBytes(QString path)
{
    co_await initialize();
    const quint64 sentIn = sessionGeneration();
    const ReplyHolder reply(client()->get(jsonRequest(path)));
    co_await finishExchange(reply.get(), m_requestTimeout, false);
    if (sentIn != sessionGeneration())
        throw UnauthorizedException();
    co_await takeCookies(reply.get());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body = reply->readAll();
    if (status >= 200 && status <= 299)
        co_return body;
    // Error statuses raise here, as the verbs raise them.
    handleResponse(status, reply->rawHeader("Content-Type"), body);
    throw ApiException(L10n::tr("Server returned an invalid response."));
}

QCoro::Task<QByteArray> ApiService::getText(QString path)
{
    co_await initialize();
    const quint64 sentIn = sessionGeneration();
    const ReplyHolder reply(client()->get(jsonRequest(path)));
    co_await finishExchange(reply.get(), m_requestTimeout, false);
    if (sentIn != sessionGeneration())
        throw UnauthorizedException();
    co_await takeCookies(reply.get());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray contentType = reply->rawHeader("Content-Type");
    QByteArray body = reply->readAll();
    if (status >= 200 && status <= 299 && isUtf8Json(contentType)) {
        // Malformed UTF-8 fails here as the verbs fail on it.
        if (!QUtf8StringView(body).isValidUtf8())
            throw MalformedTextException(QStringLiteral("UTF-8"));
        co_return body;
    }
    // Error statuses raise here; another charset comes back re-written as UTF-8.
    const QJsonObject object = handleResponse(status, contentType, body);
    co_return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
