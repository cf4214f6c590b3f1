/*
 * Turns the service's JSON replies into the records the watch shows. The WatchReads coroutines
 * fetch one reply through ApiService and pass it to the matching listOf, fromJson or ofReply,
 * which touch neither the network nor shared state. Badly typed fields mostly fall back to a
 * default, while a wrongly shaped "avisos" throws.
 */
#include "services/watch/watch_records.h"

#include "models/decode_error.h"
#include "services/api_service.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The floor comparison lets 3 and 3.0 through as 3, while 1.5, a text such as "3", null or a
// missing key gives 0.
int wholeOr0(const QJsonValue &v)
{
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
        return 0;
    return int(v.toDouble());
}

std::optional<QDateTime> isoTime(const QJsonValue &v)
{
    // Anything but a text reads as "" here, which neither format parses, so the result is none.
    const QString text = v.toString();
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace

WatchNotice WatchNotice::fromJson(const QJsonObject &json)
{
    WatchNotice n;
    n.title = json.value("title"_L1).toString();
    n.isRead = json.value("isRead"_L1) == QJsonValue(true);
    n.createdAt = isoTime(json.value("createdAt"_L1));
    return n;
}

QList<WatchNotice> WatchNotice::listOf(const QJsonObject &reply)
{
    const QJsonValue v = reply.value("avisos"_L1);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw DecodeError(u"avisos"_s, u"expected a list"_s);
    QList<WatchNotice> out;
    for (const QJsonValue &entry : v.toArray())
        out << fromJson(entry.toObject());
    return out;
}

WatchSummary WatchSummary::fromJson(const QJsonObject &json)
{
    WatchSummary s;
    s.freeRooms = wholeOr0(json.value("livres"_L1));
    s.meetings = wholeOr0(json.value("reunioes"_L1));
    s.waiting = wholeOr0(json.value("aguardam"_L1));
    s.people = wholeOr0(json.value("pessoas"_L1));
    return s;
}

WatchProfile WatchProfile::fromJson(const QJsonObject &json)
{
    WatchProfile p;
    const QJsonValue roles = json.value("roles"_L1);
    // A missing or non-list "roles" converts to an empty array, so the loop is skipped. A number
    // such as 3 is kept as "3".
    for (const QJsonValue &r : roles.toArray())
        p.roles << (r.isString() ? r.toString() : r.toVariant().toString());
    const QJsonValue role = json.value("role"_L1);
    if (role.isString())
        p.role = role.toString();
    return p;
}

std::optional<WatchProfile> WatchProfile::ofReply(const QJsonObject &reply)
{
    const QJsonValue user = reply.value("user"_L1);
    // Only a missing key selects the reply itself: a "user" that is null is not undefined, falls
    // past both checks and gives none.
    if (user.isUndefined())
        return fromJson(reply);
    if (user.isObject())
        return fromJson(user.toObject());
    return std::nullopt;
}

namespace WatchReads {

QCoro::Task<QList<WatchNotice>> notices()
{
    const QJsonObject reply = co_await ApiService::instance().getWatchNotices();
    co_return WatchNotice::listOf(reply);
}

QCoro::Task<WatchSummary> summary()
{
    const QJsonObject reply = co_await ApiService::instance().getWatchSummary();
    co_return WatchSummary::fromJson(reply);
}

QCoro::Task<std::optional<WatchProfile>> profile()
{
    const QJsonObject reply = co_await ApiService::instance().get(u"/api/auth/me"_s);
    co_return WatchProfile::ofReply(reply);
}

} // namespace WatchReads
