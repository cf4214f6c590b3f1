#pragma once

#include "models/decode_error.h"
#include "models/json_tape.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QList>
#include <QStringList>

#include <array>
#include <cmath>
#include <concepts>
#include <limits>
#include <utility>
#include <cstddef>
#include <optional>

// Readers shared by every record. An absent key and a null value are the same thing to
// all of them; a value of the wrong type throws DecodeError naming the key.
namespace json {

template <typename V>
inline bool isAbsent(const V &v)
{
    return v.isNull() || v.isUndefined();
}

[[noreturn]] void fail(QLatin1StringView key, const char *problem);

namespace detail {

template <typename V>
const V &requirePresent(const V &v, QLatin1StringView key)
{
    if (isAbsent(v))
        fail(key, "required value is missing");
    return v;
}

template <typename V>
qint64 toInteger(const V &v, QLatin1StringView key)
{
    if (!v.isDouble())
        fail(key, "expected an integer");
    const double d = v.toDouble();
    if (std::trunc(d) != d)
        fail(key, "expected an integer, got a fraction");
    // The bounds of qint64 as doubles: -2^63 is exact, 2^63 is already out. Casting a
    // double beyond them is undefined, and 1e300 once came out as -2^63.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0)
        return v.toInteger(static_cast<qint64>(d));
    // The largest integers (2^63 - 1 and a few below) read as the double 2^63 but are
    // held exactly.
    if (d == 9223372036854775808.0) {
        const qint64 exact = v.toInteger(0); // 0 when the value is held as a double
        if (exact > 0)
            return exact;
    }
    fail(key, "integer out of range");
}

template <typename V>
int toInt(const V &v, QLatin1StringView key)
{
    const qint64 n = toInteger(v, key);
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(key, "integer out of range");
    return static_cast<int>(n);
}

} // namespace detail

// The two kinds of map the readers below take: Qt's DOM, and the tape of a reply text.
template <typename O>
concept ObjectView = std::same_as<O, QJsonObject> || std::same_as<O, TapeObject>;
template <typename A>
concept ArrayView = std::same_as<A, QJsonArray> || std::same_as<A, TapeArray>;

template <typename O>
using ValueOf = decltype(std::declval<const O &>().value(QLatin1StringView()));
template <typename O>
using ArrayOf = decltype(std::declval<ValueOf<O>>().toArray());

// Texts
template <ObjectView O>
QString text(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!detail::requirePresent(v, key).isString())
        fail(key, "expected a text");
    return v.toString();
}

template <ObjectView O>
std::optional<QString> optText(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isString())
        fail(key, "expected a text");
    return v.toString();
}

template <ObjectView O>
QString textOr(const O &o, QLatin1StringView key, const QString &fallback)
{
    return optText(o, key).value_or(fallback);
}

// Keys that must hold a text (or may be absent) though the record keeps nothing of them.
template <ObjectView O>
void checkText(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!detail::requirePresent(v, key).isString())
        fail(key, "expected a text");
}

template <ObjectView O>
void checkOptText(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!isAbsent(v) && !v.isString())
        fail(key, "expected a text");
}

// A value written out as text whatever its JSON type: "7" for 7, "true" for true,
// compact JSON for lists and maps, the empty text for null.
QString textForm(const QJsonValue &v);
QString textForm(const TapeValue &v);

// Integers: a JSON number without a fractional part. Qt's parser keeps no difference
// between 4 and 4.0, so both are accepted; 4.5 is not.
template <ObjectView O>
qint64 integer64(const O &o, QLatin1StringView key)
{
    return detail::toInteger(detail::requirePresent(o.value(key), key), key);
}

template <ObjectView O>
int integer(const O &o, QLatin1StringView key)
{
    return detail::toInt(detail::requirePresent(o.value(key), key), key);
}

template <ObjectView O>
std::optional<int> optInteger(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    return detail::toInt(v, key);
}

template <ObjectView O>
int integerOr(const O &o, QLatin1StringView key, int fallback)
{
    return optInteger(o, key).value_or(fallback);
}

// Any number, cut to its integer part (17.9 gives 17); absent gives the fallback.
template <ObjectView O>
int truncatedOr(const O &o, QLatin1StringView key, int fallback)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return fallback;
    if (!v.isDouble())
        fail(key, "expected a number");
    const double d = std::trunc(v.toDouble());
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
        fail(key, "number out of range");
    return static_cast<int>(d);
}

// A number that must be there; only its type is checked.
template <ObjectView O>
void checkNumber(const O &o, QLatin1StringView key)
{
    if (!detail::requirePresent(o.value(key), key).isDouble())
        fail(key, "expected a number");
}

// Flags
template <ObjectView O>
bool flag(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!detail::requirePresent(v, key).isBool())
        fail(key, "expected a flag");
    return v.toBool();
}

template <ObjectView O>
std::optional<bool> optFlag(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isBool())
        fail(key, "expected a flag");
    return v.toBool();
}

template <ObjectView O>
bool flagOr(const O &o, QLatin1StringView key, bool fallback)
{
    return optFlag(o, key).value_or(fallback);
}

// Date-times: ISO-8601 texts. A text that does not parse fails like a wrong type.
// Invalid QDateTime when the text is no ISO-8601 date or date-time.
QDateTime parseDateTime(QStringView s);

namespace detail {

template <typename V>
QDateTime toDateTime(const V &v, QLatin1StringView key)
{
    if (!v.isString())
        fail(key, "expected a date-time text");
    const QDateTime dt = parseDateTime(v.toString());
    if (!dt.isValid())
        fail(key, "not an ISO-8601 date-time");
    return dt;
}

} // namespace detail

template <ObjectView O>
QDateTime dateTime(const O &o, QLatin1StringView key)
{
    return detail::toDateTime(detail::requirePresent(o.value(key), key), key);
}

template <ObjectView O>
std::optional<QDateTime> optDateTime(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    return detail::toDateTime(v, key);
}

// "2026-03-01T10:00:00.000Z": always with milliseconds, in the value's own zone.
QString writeDateTime(const QDateTime &dt);
// "2026-03-01": the date part of writeDateTime.
QString writeDate(const QDateTime &dt);
inline QJsonValue writeOptDateTime(const std::optional<QDateTime> &dt)
{
    return dt ? QJsonValue(writeDateTime(*dt)) : QJsonValue(QJsonValue::Null);
}

// Maps and lists
template <ObjectView O>
O object(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!detail::requirePresent(v, key).isObject())
        fail(key, "expected a map");
    return v.toObject();
}

template <ObjectView O>
std::optional<O> optObject(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isObject())
        fail(key, "expected a map");
    return v.toObject();
}

template <ObjectView O>
ArrayOf<O> array(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (!detail::requirePresent(v, key).isArray())
        fail(key, "expected a list");
    return v.toArray();
}

template <ObjectView O>
std::optional<ArrayOf<O>> optArray(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    if (!v.isArray())
        fail(key, "expected a list");
    return v.toArray();
}

// Each element must be a text.
template <ArrayView A>
QStringList textList(const A &a, QLatin1StringView key)
{
    QStringList out;
    out.reserve(a.size());
    qsizetype i = 0;
    for (const auto &element : a) {
        const auto v = asValue(element);
        if (!v.isString())
            throw DecodeError(QStringLiteral("%1[%2]").arg(key).arg(i), QStringLiteral("expected a text"));
        out.append(v.toString());
        ++i;
    }
    return out;
}

// Each element in its text form.
template <ArrayView A>
QStringList textFormList(const A &a)
{
    QStringList out;
    out.reserve(a.size());
    for (const auto &element : a)
        out.append(textForm(asValue(element)));
    return out;
}

// A map whose every value is an integer.
void checkIntegerMap(const QJsonObject &o, QLatin1StringView key);

// Each element must be a map, decoded by T::fromJson; a failure names its position.
template <typename T, ArrayView A>
QList<T> objectList(const A &a, QLatin1StringView key)
{
    QList<T> out;
    out.reserve(a.size());
    qsizetype i = 0;
    for (const auto &element : a) {
        const auto v = asValue(element);
        if (!v.isObject())
            throw DecodeError(QStringLiteral("%1[%2]").arg(key).arg(i), QStringLiteral("expected a map"));
        try {
            out.append(T::fromJson(v.toObject()));
        } catch (const DecodeError &e) {
            throw e.within(QStringLiteral("%1[%2]").arg(key).arg(i));
        }
        ++i;
    }
    return out;
}

template <typename T, ObjectView O>
QList<T> objectList(const O &o, QLatin1StringView key)
{
    return objectList<T>(array(o, key), key);
}

// --- Lists of records in a reply ------------------------------------------------------
// One record that does not decode must not hide the others, so these leave it out and
// log where it sat and what its decoder said; the record's content stays out of the log.
// The list itself (missing, or no list) fails as objectList does.

// Writes the warning for one record left out.
void logSkippedRecord(const DecodeError &error);

template <typename T, ArrayView A>
QList<T> recordList(const A &a, QLatin1StringView key)
{
    QList<T> out;
    out.reserve(a.size());
    qsizetype i = 0;
    for (const auto &element : a) {
        const QString where = QStringLiteral("%1[%2]").arg(key).arg(i++);
        const auto v = asValue(element);
        if (!v.isObject()) {
            logSkippedRecord(DecodeError(where, QStringLiteral("expected a map")));
            continue;
        }
        try {
            out.append(T::fromJson(v.toObject()));
        } catch (const DecodeError &e) {
            logSkippedRecord(e.within(where));
        }
    }
    return out;
}

template <typename T, ObjectView O>
QList<T> recordList(const O &o, QLatin1StringView key)
{
    return recordList<T>(array(o, key), key);
}

template <typename T, ObjectView O>
std::optional<QList<T>> optObjectList(const O &o, QLatin1StringView key)
{
    const auto a = optArray(o, key);
    if (!a)
        return std::nullopt;
    return objectList<T>(*a, key);
}

template <typename T>
QJsonArray writeList(const QList<T> &items)
{
    QJsonArray out;
    for (const T &item : items)
        out.append(item.toJson());
    return out;
}

// A nested map decoded by T::fromJson, with failures named from the outer key.
template <typename T, ObjectView O>
T nested(const O &o, QLatin1StringView key)
{
    const O inner = object(o, key);
    try {
        return T::fromJson(inner);
    } catch (const DecodeError &e) {
        throw e.within(QString(key));
    }
}

template <typename T, ObjectView O>
std::optional<T> optNested(const O &o, QLatin1StringView key)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    return nested<T>(o, key);
}

// --- Enumerations -------------------------------------------------------------------
// Each enumeration specialises WireNames with its type name and the wire name of every
// value, in declaration order:
//   template <> struct json::WireNames<Kind> {
//       static constexpr QLatin1StringView type{"Kind"};
//       static constexpr std::array names{QLatin1StringView("A"), QLatin1StringView("B")};
//   };
template <typename E>
struct WireNames;

template <typename E>
constexpr QLatin1StringView toWire(E value)
{
    return WireNames<E>::names[static_cast<std::size_t>(value)];
}

// Exact, case-sensitive match of the wire name.
template <typename E>
std::optional<E> fromWire(QStringView s)
{
    const auto &names = WireNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (s == names[i])
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// A value that is not a text matches nothing.
template <typename E, typename V>
std::optional<E> enumFromValue(const V &v)
{
    if (!v.isString())
        return std::nullopt;
    return fromWire<E>(QStringView(v.toString()));
}

template <typename E>
std::optional<E> fromJsonValue(const QJsonValue &v)
{
    return enumFromValue<E>(v);
}

template <typename E>
std::optional<E> fromJsonValue(const TapeValue &v)
{
    return enumFromValue<E>(v);
}

// "UserRole.ADMIN"
template <typename E>
QString enumTextForm(E value)
{
    return QString(WireNames<E>::type) + QLatin1Char('.') + QString(toWire(value));
}

template <typename E>
QList<E> allValues()
{
    QList<E> out;
    for (std::size_t i = 0; i < WireNames<E>::names.size(); ++i)
        out.append(static_cast<E>(i));
    return out;
}

// Absent, unmatched or not a text: the fallback.
template <typename E, ObjectView O>
E enumOr(const O &o, QLatin1StringView key, E fallback)
{
    return fromJsonValue<E>(o.value(key)).value_or(fallback);
}

// Absent stays absent; anything present that matches nothing becomes `unmatched`.
template <typename E, ObjectView O>
std::optional<E> optEnum(const O &o, QLatin1StringView key, E unmatched)
{
    const auto v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    return fromJsonValue<E>(v).value_or(unmatched);
}

template <typename E>
QJsonValue writeEnum(E value)
{
    return QJsonValue(QString(toWire(value)));
}

// --- Lists straight from a reply's text ------------------------------------------------
// The list under `key` of a JSON map, each element decoded by T::fromJson. Plain JSON goes
// through the tape; whatever the tape declines goes through QJsonDocument, so both ways
// give the same records and the same DecodeError. Nothing when the text is no JSON map.
template <typename T>
std::optional<QList<T>> decodeList(QByteArrayView text, QLatin1StringView key)
{
    if (const std::optional<Tape> tape = Tape::parse(text)) {
        const TapeValue root = tape->root();
        if (!root.isObject())
            return std::nullopt;
        return objectList<T>(root.toObject(), key);
    }
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return objectList<T>(doc.object(), key);
}

// As decodeList, with recordList's leniency: a record that does not decode is left out
// and logged.
template <typename T>
std::optional<QList<T>> decodeRecords(QByteArrayView text, QLatin1StringView key)
{
    if (const std::optional<Tape> tape = Tape::parse(text)) {
        const TapeValue root = tape->root();
        if (!root.isObject())
            return std::nullopt;
        return recordList<T>(root.toObject(), key);
    }
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return recordList<T>(doc.object(), key);
}

} // namespace json
