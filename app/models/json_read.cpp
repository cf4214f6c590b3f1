#include "models/json_read.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace json {

namespace {

QString describe(const char *problem)
{
    return QString::fromLatin1(problem);
}

// Reads `count` decimal digits at `pos`; -1 when any of them is not a digit.
int digits(QStringView s, qsizetype pos, int count)
{
    if (pos + count > s.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The common shapes written by the service, parsed by hand because this runs for every
// date of every booking in a list: "yyyy-MM-dd", then optionally "THH:mm[:ss[.fff…]]"
// and a zone "Z" or "±HH[:mm]". No zone means local time.
QDateTime parseFast(QStringView s, bool &handled)
{
    handled = true;
    const int year = digits(s, 0, 4);
    if (year < 0 || s.size() < 10 || s[4] != u'-' || s[7] != u'-') {
        handled = false;
        return {};
    }
    const QDate date(year, digits(s, 5, 2), digits(s, 8, 2));
    if (!date.isValid())
        return {};
    if (s.size() == 10)
        return QDateTime(date, QTime(0, 0));

    const char16_t sep = s[10].unicode();
    if (sep != u'T' && sep != u't' && sep != u' ')
        return {};
    qsizetype pos = 11;
    const int hour = digits(s, pos, 2);
    if (hour < 0 || pos + 2 >= s.size() || s[pos + 2] != u':')
        return {};
    const int minute = digits(s, pos + 3, 2);
    if (minute < 0)
        return {};
    pos += 5;
    int second = 0;
    int msec = 0;
    if (pos < s.size() && s[pos] == u':') {
        second = digits(s, pos + 1, 2);
        if (second < 0)
            return {};
        pos += 3;
        if (pos < s.size() && (s[pos] == u'.' || s[pos] == u',')) {
            ++pos;
            int scale = 100;
            const qsizetype start = pos;
            while (pos < s.size() && s[pos].isDigit()) {
                msec += scale * (s[pos].unicode() - u'0');
                scale /= 10;
                ++pos;
            }
            if (pos == start)
                return {};
        }
    }
    const QTime time(hour, minute, second, msec);
    if (!time.isValid())
        return {};
    if (pos == s.size())
        return QDateTime(date, time);

    const char16_t z = s[pos].unicode();
    if ((z == u'Z' || z == u'z') && pos + 1 == s.size())
        return QDateTime(date, time, Qt::UTC);
    if (z != u'+' && z != u'-')
        return {};
    const int offHour = digits(s, pos + 1, 2);
    if (offHour < 0)
        return {};
    pos += 3;
    int offMinute = 0;
    if (pos < s.size()) {
        if (s[pos] == u':')
            ++pos;
        offMinute = digits(s, pos, 2);
        if (offMinute < 0 || pos + 2 != s.size())
            return {};
    }
    if (offHour > 23 || offMinute > 59)
        return {};
    const int offset = (offHour * 3600 + offMinute * 60) * (z == u'-' ? -1 : 1);
    return offset == 0 ? QDateTime(date, time, Qt::UTC)
                       : QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

const QJsonValue &requirePresent(const QJsonValue &v, QLatin1StringView key)
{
    if (isAbsent(v))
        fail(key, "required value is missing");
    return v;
}

qint64 toInteger(const QJsonValue &v, QLatin1StringView key)
{
    if (!v.isDouble())
        fail(key, "expected an integer");
    const double d = v.toDouble();
    if (std::trunc(d) != d)
        fail(key, "expected an integer, got a fraction");
    return v.toInteger(static_cast<qint64>(d));
}

int toInt(const QJsonValue &v, QLatin1StringView key)
{
    const qint64 n = toInteger(v, key);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(key, "integer out of range");
    return static_cast<int>(n);
}

QDateTime toDateTime(const QJsonValue &v, QLatin1StringView key)
{
    if (!v.isString())
        fail(key, "expected a date-time text");
    const QDateTime dt = parseDateTime(v.toString());
    if (!dt.isValid())
        fail(key, "not an ISO-8601 date-time");
    return dt;
}

} // namespace

void fail(QLatin1StringView key, const char *problem)
{
    throw DecodeError(QString(key), describe(problem));
}

QString text(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!requirePresent(v, key).isString())
        fail(key, "expected a text");
    return v.toString();
}

std::optional<QString> optText(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isString())
        fail(key, "expected a text");
    return v.toString();
}

QString textOr(const QJsonObject &o, QLatin1StringView key, const QString &fallback)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return fallback;
    if (!v.isString())
        fail(key, "expected a text");
    return v.toString();
}

void checkText(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!requirePresent(v, key).isString())
        fail(key, "expected a text");
}

void checkOptText(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!isAbsent(v) && !v.isString())
        fail(key, "expected a text");
}

QString textForm(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(v.toInteger(static_cast<qint64>(d)));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

qint64 integer64(const QJsonObject &o, QLatin1StringView key)
{
    return toInteger(requirePresent(o.value(key), key), key);
}

int integer(const QJsonObject &o, QLatin1StringView key)
{
    return toInt(requirePresent(o.value(key), key), key);
}

std::optional<int> optInteger(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    return toInt(v, key);
}

int integerOr(const QJsonObject &o, QLatin1StringView key, int fallback)
{
    const QJsonValue v = o.value(key);
    return isAbsent(v) ? fallback : toInt(v, key);
}

int truncatedOr(const QJsonObject &o, QLatin1StringView key, int fallback)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return fallback;
    if (!v.isDouble())
        fail(key, "expected a number");
    const double d = std::trunc(v.toDouble());
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
        fail(key, "number out of range");
    return static_cast<int>(d);
}

void checkNumber(const QJsonObject &o, QLatin1StringView key)
{
    if (!requirePresent(o.value(key), key).isDouble())
        fail(key, "expected a number");
}

bool flag(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!requirePresent(v, key).isBool())
        fail(key, "expected a flag");
    return v.toBool();
}

std::optional<bool> optFlag(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isBool())
        fail(key, "expected a flag");
    return v.toBool();
}

bool flagOr(const QJsonObject &o, QLatin1StringView key, bool fallback)
{
    return optFlag(o, key).value_or(fallback);
}

QDateTime dateTime(const QJsonObject &o, QLatin1StringView key)
{
    return toDateTime(requirePresent(o.value(key), key), key);
}

std::optional<QDateTime> optDateTime(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    return toDateTime(v, key);
}

QDateTime parseDateTime(QStringView s)
{
    bool handled = false;
    QDateTime dt = parseFast(s, handled);
    if (handled)
        return dt;
    // Rarer ISO-8601 shapes (a year with a sign, say) are left to Qt.
    return QDateTime::fromString(s.toString(), Qt::ISODateWithMs);
}

QString writeDateTime(const QDateTime &dt)
{
    return dt.toString(Qt::ISODateWithMs);
}

QString writeDate(const QDateTime &dt)
{
    return dt.date().toString(Qt::ISODate);
}

QJsonObject object(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!requirePresent(v, key).isObject())
        fail(key, "expected a map");
    return v.toObject();
}

std::optional<QJsonObject> optObject(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isObject())
        fail(key, "expected a map");
    return v.toObject();
}

QJsonArray array(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (!requirePresent(v, key).isArray())
        fail(key, "expected a list");
    return v.toArray();
}

std::optional<QJsonArray> optArray(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isArray())
        fail(key, "expected a list");
    return v.toArray();
}

QStringList textList(const QJsonArray &a, QLatin1StringView key)
{
    QStringList out;
    out.reserve(a.size());
    for (qsizetype i = 0, n = a.size(); i < n; ++i) {
        const QJsonValue v = a.at(i);
        if (!v.isString())
            throw DecodeError(QStringLiteral("%1[%2]").arg(key).arg(i), QStringLiteral("expected a text"));
        out.append(v.toString());
    }
    return out;
}

QStringList textFormList(const QJsonArray &a)
{
    QStringList out;
    out.reserve(a.size());
    for (qsizetype i = 0, n = a.size(); i < n; ++i)
        out.append(textForm(a.at(i)));
    return out;
}

void checkIntegerMap(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonObject map = object(o, key);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        try {
            toInteger(it.value(), QLatin1StringView("value"));
        } catch (const DecodeError &e) {
            throw DecodeError(QString(key) + QLatin1Char('.') + it.key(), e.problem());
        }
    }
}

} // namespace json
