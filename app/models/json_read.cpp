/*
 * Converts date-time texts to QDateTime and back, writes JSON values as text, and raises or logs
 * decoding errors. parseDateTime tries a hand-written parser first and turns to Qt only when that
 * parser reports the shape as not its own. Both textForm overloads share one template, so Qt's DOM
 * and the tape go through the same rules.
 */
#include "models/json_read.h"

#include <QJsonDocument>
#include <QLoggingCategory>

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
    // With handled true, an invalid result is final and the text is rejected; false sends the
    // caller on to Qt's parser.
    handled = true;
    const int year = digits(s, 0, 4);
    if (year < 0 || s.size() < 10 || s[4] != u'-' || s[7] != u'-') {
        handled = false;
        return {};
    }
    // A -1 from digits needs no check of its own here: QDate is invalid for it, as it is for
    // February 30.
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
    // The size check comes before s[pos + 2] is read. It also rejects an hour without minutes,
    // such as "T10".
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
            // The scale reaches 0 after three digits, so ".5" gives 500 ms and ".123456" gives
            // 123: further digits are consumed but add nothing.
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
    // Range checks are left to QTime, which is invalid for hour 24 or second 60.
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
    // Steps over the sign and the hours. "+02", "+0230" and "+02:30" are all accepted from here.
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
    // "-03:30" gives (3 * 3600 + 30 * 60) * -1 = -12600 seconds. A zero offset becomes UTC, the
    // same as "Z".
    const int offset = (offHour * 3600 + offMinute * 60) * (z == u'-' ? -1 : 1);
    return offset == 0 ? QDateTime(date, time, Qt::UTC)
                       : QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

} // namespace

void fail(QLatin1StringView key, const char *problem)
{
    throw DecodeError(QString(key), describe(problem));
}

namespace {

template <typename V>
QString textFormOf(const V &v)
{
    if (v.isString())
        return v.toString();
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Below this bound a double holds every whole number exactly, so 4.0 can be written as "4"
        // without loss.
        if (std::trunc(d) == d && std::abs(d) < 9.0e15)
            return QString::number(v.toInteger(static_cast<qint64>(d)));
        // Seventeen significant digits let a double be read back unchanged, at the price of longer
        // texts: 0.1 becomes "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(toQt(v.toArray())).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(toQt(v.toObject())).toJson(QJsonDocument::Compact));
    return {};
}

} // namespace

QString textForm(const QJsonValue &v)
{
    return textFormOf(v);
}

QString textForm(const TapeValue &v)
{
    return textFormOf(v);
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

void checkIntegerMap(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonObject map = object(o, key);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        try {
            // The "value" key never reaches the caller: the catch replaces it with the map's key
            // and the entry's key, as in "map.entry". The first bad entry ends the check.
            detail::toInteger(QJsonValue(it.value()), QLatin1StringView("value"));
        } catch (const DecodeError &e) {
            throw DecodeError(QString(key) + QLatin1Char('.') + it.key(), e.problem());
        }
    }
}

} // namespace json

namespace json {

Q_LOGGING_CATEGORY(lcRecordLists, "orvela.records")

void logSkippedRecord(const DecodeError &error)
{
    qCWarning(lcRecordLists).noquote() << "left out a record that does not decode:" << error.key() << "-"
                                       << error.problem();
}

} // namespace json
