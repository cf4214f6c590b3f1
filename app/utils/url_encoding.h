#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Values that come from arguments, routes, replies or links are percent-encoded before
// they become part of an address, so a "&", "#", "/" or "?" inside a value can never
// change which resource or which query parameter the request names.
namespace UrlEncoding {

// One path segment or one query value: every byte of its UTF-8 form except the
// unreserved characters (letters, digits, "-", ".", "_", "~") is written as %XX.
QString component(const QString &value);

// "?key=value&key=value" with every key and value encoded; "" for an empty list.
QString query(const QList<QPair<QString, QString>> &items);

// An address assembled from encoded parts, read strictly so nothing in it is decoded
// or re-interpreted. An address a caller typed by hand that a strict reading rejects
// (a blank in a query, say) is read tolerantly instead, which escapes only what an
// address cannot hold.
QUrl toUrl(const QString &address);

} // namespace UrlEncoding
