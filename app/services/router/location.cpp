/*
 * Splits a location text into path and query and joins them again. Equality in the header compares
 * toString() results, so changing the output also changes which locations count as equal.
 */
#include "services/router/location.h"

#include <QUrl>

Location Location::parse(const QString &text)
{
    QString rest = text;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    // The fragment goes first, so a "?" behind the "#" starts no query.
    if (hash >= 0)
        rest.truncate(hash);
    Location loc;
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    loc.path = mark >= 0 ? rest.left(mark) : rest;
    if (loc.path.isEmpty())
        loc.path = QStringLiteral("/");
    if (mark >= 0)
        loc.query.setQuery(rest.mid(mark + 1));
    return loc;
}

QString Location::toString() const
{
    // An empty query loses its mark: "/a?" comes back as "/a".
    const QString q = query.toString(QUrl::FullyEncoded);
    return q.isEmpty() ? path : path + QLatin1Char('?') + q;
}

std::optional<QString> Location::queryValue(const QString &key) const
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QString encodeUrlValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
