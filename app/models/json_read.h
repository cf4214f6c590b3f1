#pragma once

#include "models/decode_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QList>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>

// Readers shared by every record. An absent key and a null value are the same thing to
// all of them; a value of the wrong type throws DecodeError naming the key.
namespace json {

inline bool isAbsent(const QJsonValue &v)
{
    return v.isNull() || v.isUndefined();
}

[[noreturn]] void fail(QLatin1StringView key, const char *problem);

// Texts
QString text(const QJsonObject &o, QLatin1StringView key);
std::optional<QString> optText(const QJsonObject &o, QLatin1StringView key);
QString textOr(const QJsonObject &o, QLatin1StringView key, const QString &fallback);
// Keys that must hold a text (or may be absent) though the record keeps nothing of them.
void checkText(const QJsonObject &o, QLatin1StringView key);
void checkOptText(const QJsonObject &o, QLatin1StringView key);

// A value written out as text whatever its JSON type: "7" for 7, "true" for true,
// compact JSON for lists and maps, the empty text for null.
QString textForm(const QJsonValue &v);

// Integers: a JSON number without a fractional part. Qt's parser keeps no difference
// between 4 and 4.0, so both are accepted; 4.5 is not.
qint64 integer64(const QJsonObject &o, QLatin1StringView key);
int integer(const QJsonObject &o, QLatin1StringView key);
std::optional<int> optInteger(const QJsonObject &o, QLatin1StringView key);
int integerOr(const QJsonObject &o, QLatin1StringView key, int fallback);
// Any number, cut to its integer part (17.9 gives 17); absent gives the fallback.
int truncatedOr(const QJsonObject &o, QLatin1StringView key, int fallback);
// A number that must be there; only its type is checked.
void checkNumber(const QJsonObject &o, QLatin1StringView key);

// Flags
bool flag(const QJsonObject &o, QLatin1StringView key);
std::optional<bool> optFlag(const QJsonObject &o, QLatin1StringView key);
bool flagOr(const QJsonObject &o, QLatin1StringView key, bool fallback);

// Date-times: ISO-8601 texts. A text that does not parse fails like a wrong type.
QDateTime dateTime(const QJsonObject &o, QLatin1StringView key);
std::optional<QDateTime> optDateTime(const QJsonObject &o, QLatin1StringView key);
// Invalid QDateTime when the text is no ISO-8601 date or date-time.
QDateTime parseDateTime(QStringView s);
// "2026-03-01T10:00:00.000Z": always with milliseconds, in the value's own zone.
QString writeDateTime(const QDateTime &dt);
// "2026-03-01": the date part of writeDateTime.
QString writeDate(const QDateTime &dt);
inline QJsonValue writeOptDateTime(const std::optional<QDateTime> &dt)
{
    return dt ? QJsonValue(writeDateTime(*dt)) : QJsonValue(QJsonValue::Null);
}

// Maps and lists
QJsonObject object(const QJsonObject &o, QLatin1StringView key);
std::optional<QJsonObject> optObject(const QJsonObject &o, QLatin1StringView key);
QJsonArray array(const QJsonObject &o, QLatin1StringView key);
std::optional<QJsonArray> optArray(const QJsonObject &o, QLatin1StringView key);
// Each element must be a text.
QStringList textList(const QJsonArray &a, QLatin1StringView key);
// Each element in its text form.
QStringList textFormList(const QJsonArray &a);
// A map whose every value is an integer.
void checkIntegerMap(const QJsonObject &o, QLatin1StringView key);

// Each element must be a map, decoded by T::fromJson; a failure names its position.
template <typename T>
QList<T> objectList(const QJsonArray &a, QLatin1StringView key)
{
    QList<T> out;
    out.reserve(a.size());
    for (qsizetype i = 0, n = a.size(); i < n; ++i) {
        const QJsonValue v = a.at(i);
        if (!v.isObject())
            throw DecodeError(QStringLiteral("%1[%2]").arg(key).arg(i), QStringLiteral("expected a map"));
        try {
            out.append(T::fromJson(v.toObject()));
        } catch (const DecodeError &e) {
            throw e.within(QStringLiteral("%1[%2]").arg(key).arg(i));
        }
    }
    return out;
}

template <typename T>
QList<T> objectList(const QJsonObject &o, QLatin1StringView key)
{
    return objectList<T>(array(o, key), key);
}

template <typename T>
std::optional<QList<T>> optObjectList(const QJsonObject &o, QLatin1StringView key)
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
template <typename T>
T nested(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonObject inner = object(o, key);
    try {
        return T::fromJson(inner);
    } catch (const DecodeError &e) {
        throw e.within(QString(key));
    }
}

template <typename T>
std::optional<T> optNested(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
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
template <typename E>
std::optional<E> fromJsonValue(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    return fromWire<E>(QStringView(v.toString()));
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
template <typename E>
E enumOr(const QJsonObject &o, QLatin1StringView key, E fallback)
{
    return fromJsonValue<E>(o.value(key)).value_or(fallback);
}

// Absent stays absent; anything present that matches nothing becomes `unmatched`.
template <typename E>
std::optional<E> optEnum(const QJsonObject &o, QLatin1StringView key, E unmatched)
{
    const QJsonValue v = o.value(key);
    if (isAbsent(v))
        return std::nullopt;
    return fromJsonValue<E>(v).value_or(unmatched);
}

template <typename E>
QJsonValue writeEnum(E value)
{
    return QJsonValue(QString(toWire(value)));
}

} // namespace json
