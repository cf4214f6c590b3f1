/*
 * Checks the fields of a request body against rules that each route supplies, and words the first
 * failure as a sentence for the user. checkFields walks the rules in the order given and hands
 * each value that is present to checkOne, which switches on the kind of rule; the first problem
 * ends the walk. refuseFields turns the same result into a 400 reply. The two booking helpers at
 * the end stand apart from the rules. Nothing here changes the body or keeps state.
 */
#include "request_checks.h"

#include "service_state.h"

#include "models/json_read.h"

#include <QDate>
#include <QJsonArray>
#include <QTime>

#include <cmath>

namespace standin::detail {

namespace {

// JSON has a single number type, so 3 and 3.0 both pass while 2.5 fails. `out` is written only on
// success.
bool wholeNumber(const QJsonValue &v, qint64 &out)
{
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Beyond 2^53 a double no longer holds every whole number, so nothing that large
    // is taken as a count.
    if (std::trunc(d) != d || std::fabs(d) > 9.0e15)
        return false;
    out = qint64(d);
    return true;
}

// Returns the problem as text, or nullopt when the value fits. Missing and null values must be
// dropped by the caller, since they would fail here as the wrong type.
std::optional<QString> checkOne(const QJsonValue &v, const FieldRule &rule)
{
    const QString key = QLatin1String(rule.key);
    switch (rule.kind) {
    case FieldRule::Text: {
        if (!v.isString())
            return QStringLiteral("%1 must be a text").arg(key);
        const qint64 max = rule.max > 0 ? rule.max : kDefaultTextMax;
        if (v.toString().size() > max)
            return QStringLiteral("%1 may have at most %2 characters").arg(key).arg(max);
        return std::nullopt;
    }
    case FieldRule::Integer: {
        qint64 n = 0;
        // Here 0 is a real bound, not a request for a default as it is for texts and lists: a rule
        // that sets neither `min` nor `max` accepts only 0.
        if (!wholeNumber(v, n) || n < rule.min || n > rule.max)
            return QStringLiteral("%1 must be a whole number from %2 to %3").arg(key).arg(rule.min).arg(rule.max);
        return std::nullopt;
    }
    case FieldRule::Flag:
        if (!v.isBool())
            return QStringLiteral("%1 must be true or false").arg(key);
        return std::nullopt;
    case FieldRule::DateTime:
        if (!v.isString() || !json::parseDateTime(v.toString()).isValid())
            return QStringLiteral("%1 must be an ISO-8601 date or date-time").arg(key);
        return std::nullopt;
    case FieldRule::Day:
        // The length is tested as well because the ISO reader also takes a date followed by a
        // time. "2025-02-30" has the right length but is no calendar date, so it fails too.
        if (!v.isString() || v.toString().size() != 10 || !QDate::fromString(v.toString(), Qt::ISODate).isValid())
            return QStringLiteral("%1 must be a date as yyyy-MM-dd").arg(key);
        return std::nullopt;
    case FieldRule::Time:
        if (!v.isString() || v.toString().size() != 5
            || !QTime::fromString(v.toString(), QStringLiteral("HH:mm")).isValid())
            return QStringLiteral("%1 must be a time as HH:mm").arg(key);
        return std::nullopt;
    case FieldRule::Map:
        if (!v.isObject())
            return QStringLiteral("%1 must be a map").arg(key);
        return std::nullopt;
    case FieldRule::TextList:
    case FieldRule::List:
    case FieldRule::MapList: {
        if (!v.isArray())
            return QStringLiteral("%1 must be a list").arg(key);
        const QJsonArray list = v.toArray();
        const qint64 max = rule.max > 0 ? rule.max : kDefaultListMax;
        if (list.size() > max)
            return QStringLiteral("%1 may hold at most %2 entries").arg(key).arg(max);
        for (const QJsonValue &element : list) {
            // `max` bounds the number of entries; each text in the list is held to
            // kDefaultTextMax.
            if (rule.kind == FieldRule::TextList
                && (!element.isString() || element.toString().size() > kDefaultTextMax))
                return QStringLiteral("Every entry of %1 must be a text").arg(key);
            if (rule.kind == FieldRule::MapList && !element.isObject())
                return QStringLiteral("Every entry of %1 must be a map").arg(key);
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> checkFields(const QJsonObject &body, std::initializer_list<FieldRule> rules)
{
    for (const FieldRule &rule : rules) {
        const QJsonValue v = body.value(QLatin1String(rule.key));
        if (v.isUndefined() || v.isNull())
            continue;
        if (auto problem = checkOne(v, rule))
            return problem;
    }
    return std::nullopt;
}

std::optional<HttpResponse> refuseFields(const QJsonObject &body, std::initializer_list<FieldRule> rules)
{
    if (auto problem = checkFields(body, rules))
        return errorReply(400, *problem);
    return std::nullopt;
}

bool isClosedBooking(const QJsonObject &booking)
{
    // A booking without a status reads as an empty text here and so counts as open.
    const QString status = booking.value(QStringLiteral("status")).toString();
    return status == u"CANCELLED" || status == u"NOT_APPROVED";
}

HttpResponse closedBookingReply()
{
    return errorReply(409, QStringLiteral("This booking was cancelled or not approved; it takes no more changes"));
}

} // namespace standin::detail
