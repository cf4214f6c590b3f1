#pragma once

#include <QString>
#include <QUrlQuery>

#include <optional>

// A place in the app: a path such as "/app/pending" and its query parameters.
struct Location
{
    QString path = QStringLiteral("/");
    QUrlQuery query;

    // Reads "/path?key=value#fragment"; the fragment is dropped and an empty path is "/".
    static Location parse(const QString &text);

    // The path followed by "?" and the encoded query when there is one.
    QString toString() const;

    // The decoded value of a query parameter, absent when the query lacks it.
    std::optional<QString> queryValue(const QString &key) const;

    friend bool operator==(const Location &a, const Location &b)
    {
        return a.toString() == b.toString();
    }
};

// The one way a value from input, a reply or a route enters a path or a query: every
// byte outside the unreserved set is percent-encoded, so a value can never add a
// segment or a parameter of its own.
QString encodeUrlValue(const QString &value);
