#include "services/api_service.h"
#include "services/badges/invitation_list.h"

#include "config/api_config.h"
#include "l10n/l10n.h"
#include "models/booking.h"
#include "models/day_availability.h"
#include "services/areas/feedback_rules.h"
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

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

std::function<void()> ApiService::sessionExpiredHandler;

namespace {

using QueryItems = QList<QPair<QString, QString>>;

QString seg(const QString &value)
{
    return UrlEncoding::component(value);
}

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

bool present(const QJsonValue &v)
{
    return !v.isUndefined() && !v.isNull();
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
            throw ApiException(L10n::trArgs("Server error (%s). Please try again.", {status}));
        object = value.isObject() ? value.toObject()
                                  : QJsonObject{{QStringLiteral("error"), L10n::tr("Request failed")}};
    }
    // A message of any length may come back; the user is shown a readable part of it.
    throw ApiException(ServiceText::cut(messageOf(object), ServiceText::kMaxErrorMessage));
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

// A reply that sets one cookie must not drop the others, the session pair above all:
// pairs are merged by name, same names replaced in place, new ones appended, expired
// ones removed. Nothing left gives an empty text.
QString mergeCookies(const std::optional<QString> &held, const QList<FreshCookie> &fresh)
{
    QStringList pairs;
    if (held) {
        for (const QString &p : held->split(QLatin1Char(';'))) {
            const QString pair = p.trimmed();
            if (!pair.isEmpty())
                pairs << pair;
        }
    }
    for (const FreshCookie &cookie : fresh) {
        const QString name = cookieName(cookie.pair);
        const auto same = [&name](const QString &existing) { return cookieName(existing) == name; };
        if (cookie.expired) {
            pairs.removeIf(same);
            continue;
        }
        const auto at = std::find_if(pairs.begin(), pairs.end(), same);
        if (at != pairs.end())
            *at = cookie.pair;
        else
            pairs << cookie.pair;
    }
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

ApiService::ApiService() : m_client(HttpConfig::createClient(this)) {}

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
    const QString merged = mergeCookies(m_cookie, cookies);
    if (merged.isEmpty()) {
        m_cookie.reset();
        co_await TokenStorage::instance().deleteSessionCookie();
        co_return;
    }
    m_cookie = merged;
    co_await TokenStorage::instance().saveSessionCookie(merged);
}

QCoro::Task<QJsonObject> ApiService::send(QByteArray method, QString path,
                                          std::optional<QJsonObject> body, Mode mode)
{
    if (mode == Mode::Verb)
        co_await initialize();

    const QNetworkRequest request = jsonRequest(path);
    QNetworkReply *raw = nullptr;
    if (body)
        raw = m_client->sendCustomRequest(request, method,
                                          QJsonDocument(*body).toJson(QJsonDocument::Compact));
    else if (method == "GET")
        raw = m_client->get(request);
    else if (method == "DELETE")
        raw = m_client->deleteResource(request);
    else
        raw = m_client->sendCustomRequest(request, method);
    const ReplyHolder reply(raw);

    co_await finishExchange(reply.get(), m_requestTimeout, false);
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

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setRawHeader("Content-Disposition",
                      "form-data; name=\"file\"; filename=\"" + headerSafeFileName(fileName) + '"');
    part.setRawHeader("Content-Type", contentType.toLatin1());
    part.setBody(bytes);
    multiPart->append(part);

    const ReplyHolder reply(m_client->post(request, multiPart));
    multiPart->setParent(reply.get());

    co_await finishExchange(reply.get(), limit, true);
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

QCoro::Task<QJsonObject> ApiService::put(const QString &path, const QJsonObject &body)
{
    return send("PUT", path, body, Mode::Verb);
}

QCoro::Task<QJsonObject> ApiService::patch(const QString &path, const QJsonObject &body)
{
    return send("PATCH", path, body, Mode::Verb);
}

QCoro::Task<QJsonObject> ApiService::deleteResource(const QString &path)
{
    return send("DELETE", path, std::nullopt, Mode::Verb);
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
    m_loaded = false;
    m_requestTimeout = kRequestTimeout;
    m_attachmentTimeout = kAttachmentTimeout;
    m_avatarTimeout = kAvatarTimeout;
}

// ---- Endpoint methods

QCoro::Task<QJsonObject> ApiService::getNotifications(std::optional<bool> isRead, int limit,
                                                      int offset)
{
    QueryItems query;
    if (isRead)
        query.append({QStringLiteral("isRead"),
                      *isRead ? QStringLiteral("true") : QStringLiteral("false")});
    query.append({QStringLiteral("limit"), QString::number(limit)});
    query.append({QStringLiteral("offset"), QString::number(offset)});
    return get(QStringLiteral("/api/notifications") + UrlEncoding::query(query));
}

QCoro::Task<QJsonObject> ApiService::markAllNotificationsAsRead()
{
    return post(QStringLiteral("/api/notifications/mark-all-read"), {});
}

QCoro::Task<QJsonObject> ApiService::markNotificationAsRead(const QString &id)
{
    return send("PATCH", QStringLiteral("/api/notifications/%1/read").arg(seg(id)), std::nullopt,
                Mode::HandBuilt);
}

QCoro::Task<QJsonObject> ApiService::deleteNotification(const QString &id)
{
    return deleteResource(QStringLiteral("/api/notifications/") + seg(id));
}

QCoro::Task<QJsonObject> ApiService::changePassword(const QJsonObject &data)
{
    return post(QStringLiteral("/api/auth/me/change-password"), data);
}

QCoro::Task<QJsonObject> ApiService::updateProfile(const QJsonObject &data)
{
    return send("PATCH", QStringLiteral("/api/auth/me/profile"), data, Mode::HandBuilt);
}

QCoro::Task<void> ApiService::deleteAccount()
{
    co_await deleteResource(QStringLiteral("/api/auth/me"));
}

QCoro::Task<QList<QJsonObject>> ApiService::listarTokensFCM()
{
    const QJsonObject reply = co_await get(QStringLiteral("/api/fcm/tokens"));
    QList<QJsonObject> tokens;
    const QJsonValue list = reply.value(QLatin1String("tokens"));
    if (list.isArray()) {
        for (const QJsonValue &item : list.toArray())
            if (item.isObject())
                tokens << item.toObject();
    }
    co_return tokens;
}

QCoro::Task<QJsonObject> ApiService::aprovarPareamentoDeRelogio(const QString &codigo)
{
    return post(QStringLiteral("/api/watch/pairing/approve"), QJsonObject{{QStringLiteral("codigo"), codigo}});
}

QCoro::Task<QJsonObject> ApiService::getUsers()
{
    return get(QStringLiteral("/api/auth/users"));
}

QCoro::Task<QJsonObject> ApiService::getPendingUsers()
{
    return get(QStringLiteral("/api/auth/users/pending"));
}

QCoro::Task<QJsonObject> ApiService::approveUser(const QString &id, const QStringList &roles)
{
    return post(QStringLiteral("/api/auth/users/%1/approve").arg(seg(id)),
                {{QStringLiteral("roles"), QJsonArray::fromStringList(roles)}});
}

QCoro::Task<QJsonObject> ApiService::rejectAccessRequest(const QString &id,
                                                         std::optional<QString> reason)
{
    QJsonObject body;
    const QString trimmed = reason.value_or(QString()).trimmed();
    if (!trimmed.isEmpty())
        body.insert(QStringLiteral("reason"), trimmed);
    return post(QStringLiteral("/api/auth/users/%1/reject").arg(seg(id)), body);
}

QCoro::Task<QJsonObject> ApiService::deleteUser(const QString &id)
{
    return deleteResource(QStringLiteral("/api/auth/users/") + seg(id));
}

QCoro::Task<QJsonObject> ApiService::resetUserPassword(const QString &id, const QString &password)
{
    return send("PATCH", QStringLiteral("/api/auth/users/%1/password").arg(seg(id)),
                QJsonObject{{QStringLiteral("password"), password}}, Mode::HandBuilt);
}

QCoro::Task<QJsonObject> ApiService::getBookings(std::optional<QString> month,
                                                 std::optional<QString> status)
{
    QueryItems query;
    if (month)
        query.append({QStringLiteral("month"), *month});
    if (status)
        query.append({QStringLiteral("status"), *status});
    return get(QStringLiteral("/api/bookings") + UrlEncoding::query(query));
}

QCoro::Task<QJsonObject> ApiService::getConfirmedBookings(std::optional<QString> month)
{
    return getBookings(std::move(month), QStringLiteral("APPROVED"));
}

QCoro::Task<QJsonObject> ApiService::getBookingById(const QString &id)
{
    return get(QStringLiteral("/api/bookings/") + seg(id));
}

QCoro::Task<QJsonObject> ApiService::getBookingsAvailability()
{
    return get(QStringLiteral("/api/bookings/availability"));
}

QCoro::Task<QJsonObject> ApiService::getBookingsAvailabilityForAdmins()
{
    return get(QStringLiteral("/api/bookings/availability-admin"));
}

QCoro::Task<QJsonObject> ApiService::checkAvailability(const QDate &date,
                                                       std::optional<QString> engagementType)
{
    QueryItems query;
    if (engagementType)
        query.append({QStringLiteral("engagementType"), *engagementType});
    return get(QStringLiteral("/api/bookings/availability/")
               + seg(date.toString(QStringLiteral("yyyy-MM-dd"))) + UrlEncoding::query(query));
}

QCoro::Task<QJsonObject> ApiService::getQuestionnaire(std::optional<QString> eventType)
{
    QueryItems query;
    if (eventType)
        query.append({QStringLiteral("eventType"), *eventType});
    return get(QStringLiteral("/api/bookings/questionnaire") + UrlEncoding::query(query));
}

QCoro::Task<QJsonObject> ApiService::createBooking(const QJsonObject &booking)
{
    return send("POST", QStringLiteral("/api/bookings"), booking, Mode::HandBuilt);
}

QCoro::Task<QJsonObject> ApiService::updateBooking(const QString &id, const QJsonObject &changes)
{
    return send("PATCH", QStringLiteral("/api/bookings/") + seg(id), changes, Mode::HandBuilt);
}

QCoro::Task<QJsonObject> ApiService::approveBooking(const QString &id)
{
    return post(QStringLiteral("/api/bookings/%1/approve").arg(seg(id)), {});
}

QCoro::Task<QJsonObject> ApiService::requestReschedule(const QString &id,
                                                       std::optional<QString> message)
{
    QJsonObject body;
    if (message)
        body.insert(QStringLiteral("message"), *message);
    return post(QStringLiteral("/api/bookings/%1/request-reschedule").arg(seg(id)), body);
}

QCoro::Task<QJsonObject> ApiService::requestEdit(const QString &id, std::optional<QString> message)
{
    QJsonObject body;
    if (message)
        body.insert(QStringLiteral("message"), *message);
    return post(QStringLiteral("/api/bookings/%1/request-edit").arg(seg(id)), body);
}

QCoro::Task<QJsonObject> ApiService::cancelBooking(const QString &id,
                                                   std::optional<QString> cancellationReason)
{
    QJsonObject body;
    if (cancellationReason && !cancellationReason->isEmpty())
        body.insert(QStringLiteral("cancellationReason"), *cancellationReason);
    return post(QStringLiteral("/api/bookings/%1/cancel").arg(seg(id)), body);
}

QCoro::Task<QJsonObject> ApiService::userRescheduleBooking(const QString &id, const QString &date,
                                                           const QString &startTime,
                                                           const QString &duration)
{
    return post(QStringLiteral("/api/bookings/%1/user-reschedule").arg(seg(id)),
                {{QStringLiteral("date"), date},
                 {QStringLiteral("startTime"), startTime},
                 {QStringLiteral("duration"), duration}});
}

QCoro::Task<QJsonObject> ApiService::excluirAgendamentoDefinitivo(const QString &id)
{
    return deleteResource(QStringLiteral("/api/bookings/%1/permanente").arg(seg(id)));
}

// ---- Availability calendar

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

QCoro::Task<QByteArray> ApiService::getText(QString path)
{
    co_await initialize();
    const ReplyHolder reply(m_client->get(jsonRequest(path)));
    co_await finishExchange(reply.get(), m_requestTimeout, false);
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

QCoro::Task<QList<Booking>> ApiService::getAvailabilityBookings(bool forReviewers)
{
    const QByteArray text = co_await getText(forReviewers ? QStringLiteral("/api/bookings/availability-admin")
                                                          : QStringLiteral("/api/bookings/availability"));
    std::optional<QList<Booking>> list = Booking::listFromJsonText(text, QLatin1StringView("bookings"));
    if (!list)
        throw ApiException(L10n::tr("Server returned an invalid response."));
    co_return QList<Booking>(std::move(*list));
}

QCoro::Task<DayAvailability> ApiService::getDayAvailability(const QDate &date,
                                                            std::optional<QString> engagementType)
{
    const QJsonObject reply = co_await checkAvailability(date, std::move(engagementType));
    co_return DayAvailability::fromJson(reply);
}

QCoro::Task<Booking> ApiService::getBookingRecord(const QString &id)
{
    const QJsonObject reply = co_await getBookingById(id);
    co_return Booking::fromJson(reply);
}

QCoro::Task<QJsonObject> ApiService::previewFitAssessment(const QJsonObject &answers)
{
    return post(QStringLiteral("/api/fit/preview"), {{QStringLiteral("answers"), answers}});
}

QCoro::Task<QJsonObject> ApiService::saveFitAssessment(const QString &organizationName,
                                                       const QJsonObject &answers,
                                                       std::optional<QString> vertical)
{
    QJsonObject body{{QStringLiteral("organizationName"), organizationName},
                     {QStringLiteral("answers"), answers}};
    if (vertical)
        body.insert(QStringLiteral("vertical"), *vertical);
    return post(QStringLiteral("/api/fit"), body);
}

QCoro::Task<QJsonObject> ApiService::getFitMetrics(int days)
{
    return get(QStringLiteral("/api/fit/metrics?days=%1").arg(days));
}

QCoro::Task<QJsonObject> ApiService::getMyAreaQueue()
{
    return get(QStringLiteral("/api/areas"));
}

QCoro::Task<QJsonArray> ApiService::getAreaApprovals(const QString &bookingId)
{
    const QJsonObject reply = co_await get(QStringLiteral("/api/areas/") + seg(bookingId));
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (!present(data))
        co_return QJsonArray();
    if (!data.isArray())
        throw ApiException(L10n::tr("Server returned an invalid response."));
    co_return data.toArray();
}

QCoro::Task<QJsonObject> ApiService::updateAreaApproval(const QString &bookingId,
                                                        const QString &area,
                                                        std::optional<QString> status,
                                                        const QJsonObject &itens,
                                                        const QJsonObject &campos,
                                                        const QString &notas)
{
    QJsonObject body;
    if (status)
        body.insert(QStringLiteral("status"), *status);
    body.insert(QStringLiteral("checklist"), QJsonObject{{QStringLiteral("itens"), itens},
                                                         {QStringLiteral("campos"), campos},
                                                         {QStringLiteral("notas"), notas}});
    return put(QStringLiteral("/api/areas/%1/%2").arg(seg(bookingId), seg(area)), body);
}

QCoro::Task<QJsonObject> ApiService::getAreaJourney(const QString &bookingId)
{
    return get(QStringLiteral("/api/areas/%1/journey").arg(seg(bookingId)));
}

QCoro::Task<QJsonObject> ApiService::getAreaFeedback(const QString &bookingId)
{
    return get(QStringLiteral("/api/area-feedback/") + seg(bookingId));
}

QCoro::Task<QJsonObject> ApiService::rateArea(const QString &bookingId, const QString &area,
                                              int rating, std::optional<QString> comment)
{
    const QJsonObject body = FeedbackRules::corpoDaAvaliacao(rating, comment.value_or(QString()));
    return put(QStringLiteral("/api/area-feedback/%1/%2").arg(seg(bookingId), seg(area)), body);
}

QCoro::Task<QJsonObject> ApiService::getAreaMetrics(int days)
{
    return get(QStringLiteral("/api/area-feedback/metrics/summary?days=%1").arg(days));
}

QCoro::Task<QJsonObject> ApiService::getAgenda(const QString &bookingId)
{
    return get(QStringLiteral("/api/agenda/") + seg(bookingId));
}

QCoro::Task<QJsonObject> ApiService::addAgendaBlock(const QString &bookingId, const QString &date,
                                                    const QString &startTime,
                                                    const QString &endTime, const QString &title,
                                                    const QString &room)
{
    return post(QStringLiteral("/api/agenda/") + seg(bookingId),
                {{QStringLiteral("date"), date},
                 {QStringLiteral("startTime"), startTime},
                 {QStringLiteral("endTime"), endTime},
                 {QStringLiteral("title"), title},
                 {QStringLiteral("room"), room}});
}

QCoro::Task<QJsonObject> ApiService::updateAgendaBlock(const QString &bookingId,
                                                       const QString &blockId,
                                                       const QJsonObject &data)
{
    return patch(QStringLiteral("/api/agenda/%1/%2").arg(seg(bookingId), seg(blockId)), data);
}

QCoro::Task<QJsonObject> ApiService::deleteAgendaBlock(const QString &bookingId,
                                                       const QString &blockId)
{
    return deleteResource(QStringLiteral("/api/agenda/%1/%2").arg(seg(bookingId), seg(blockId)));
}

QCoro::Task<QJsonObject> ApiService::suggestAgenda(const QString &bookingId, bool replace)
{
    return post(QStringLiteral("/api/agenda/%1/suggest").arg(seg(bookingId)),
                {{QStringLiteral("replace"), replace}});
}

QCoro::Task<QJsonObject> ApiService::publishAgenda(const QString &bookingId)
{
    return post(QStringLiteral("/api/agenda/%1/publish").arg(seg(bookingId)), {});
}

QCoro::Task<QJsonObject> ApiService::getBudget(const QString &bookingId)
{
    return get(QStringLiteral("/api/budget/") + seg(bookingId));
}

QCoro::Task<QJsonObject> ApiService::addBudgetItem(const QString &bookingId,
                                                   const QString &requestedBy,
                                                   const QString &description, int quantity,
                                                   bool needsPartner,
                                                   std::optional<QString> partnerName,
                                                   std::optional<qint64> unitCents)
{
    QJsonObject body{{QStringLiteral("requestedBy"), requestedBy},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("needsPartner"), needsPartner}};
    if (partnerName && !partnerName->isEmpty())
        body.insert(QStringLiteral("partnerName"), *partnerName);
    if (unitCents)
        body.insert(QStringLiteral("unitCents"), *unitCents);
    return post(QStringLiteral("/api/budget/") + seg(bookingId), body);
}

QCoro::Task<QJsonObject> ApiService::deleteBudgetItem(const QString &bookingId,
                                                      const QString &itemId)
{
    return deleteResource(QStringLiteral("/api/budget/%1/%2").arg(seg(bookingId), seg(itemId)));
}

QCoro::Task<QJsonObject> ApiService::quoteBudgetItem(const QString &bookingId,
                                                     const QString &itemId, qint64 unitCents,
                                                     const QString &currency,
                                                     const QString &partnerName)
{
    return patch(QStringLiteral("/api/budget/%1/%2/quote").arg(seg(bookingId), seg(itemId)),
                 {{QStringLiteral("unitCents"), unitCents},
                  {QStringLiteral("currency"), currency},
                  {QStringLiteral("partnerName"), partnerName}});
}

QCoro::Task<QJsonObject> ApiService::decideBudgetItem(const QString &bookingId,
                                                      const QString &itemId, bool approved)
{
    return patch(QStringLiteral("/api/budget/%1/%2/decide").arg(seg(bookingId), seg(itemId)),
                 {{QStringLiteral("status"),
                   approved ? QStringLiteral("APPROVED") : QStringLiteral("REJECTED")}});
}

QCoro::Task<QJsonObject> ApiService::submitBudget(const QString &bookingId,
                                                  const QString &tavexAccount)
{
    return post(QStringLiteral("/api/budget/%1/submit").arg(seg(bookingId)),
                {{QStringLiteral("tavexAccount"), tavexAccount}});
}

QCoro::Task<QJsonObject> ApiService::reopenBudget(const QString &bookingId)
{
    return post(QStringLiteral("/api/budget/%1/reopen").arg(seg(bookingId)), {});
}

QCoro::Task<QJsonObject> ApiService::getDashboardStats(std::optional<QString> period,
                                                       std::optional<QString> kind)
{
    return get(QStringLiteral("/api/dashboard/stats")
               + UrlEncoding::query({{QStringLiteral("period"), period.value_or(QStringLiteral("all"))},
                                     {QStringLiteral("kind"), kind.value_or(QStringLiteral("all"))}}));
}

QCoro::Task<QJsonObject> ApiService::getActivityLogs(std::optional<QString> action,
                                                     std::optional<QString> resource,
                                                     std::optional<QString> search, int offset)
{
    QueryItems query;
    if (action)
        query.append({QStringLiteral("action"), *action});
    if (resource)
        query.append({QStringLiteral("resource"), *resource});
    if (search)
        query.append({QStringLiteral("search"), *search});
    query.append({QStringLiteral("limit"), QStringLiteral("20")});
    query.append({QStringLiteral("offset"), QString::number(offset)});
    return get(QStringLiteral("/api/audit") + UrlEncoding::query(query));
}

QCoro::Task<QJsonObject> ApiService::getTicketMetrics(int days)
{
    return get(QStringLiteral("/api/tickets/metrics?days=%1").arg(days));
}

QCoro::Task<QJsonObject> ApiService::getInvitations()
{
    return get(QStringLiteral("/api/invitations?limit=50&offset=0"));
}

QCoro::Task<QJsonObject> ApiService::createInvitation(std::optional<QString> email)
{
    QJsonObject body{{QStringLiteral("expiresInDays"), 7}};
    if (email)
        body.insert(QStringLiteral("email"), *email);
    return post(QStringLiteral("/api/invitations"), body);
}

// ---- Guest invitations and badges

QCoro::Task<QList<Invitation>> ApiService::listInvitations()
{
    auto request = getInvitations();
    const QJsonObject reply = co_await std::move(request);
    co_return invitationsFromReply(reply);
}

QCoro::Task<QJsonObject> ApiService::revokeInvitation(const QString &token)
{
    return deleteResource(QStringLiteral("/api/invitations/") + UrlEncoding::component(token));
}

QCoro::Task<QJsonObject> ApiService::getKioskAgenda()
{
    return get(QStringLiteral("/api/kiosk/agenda"));
}
