#pragma once

// What the files of the API client share: the transport in services/api_service.cpp and
// each feature's calls in services/<feature>/api_service_<feature>.cpp. Not for use
// outside the client.

#include "utils/url_encoding.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace ApiDetail {

// Query parameters in the order they are sent (UrlEncoding::query).
using QueryItems = QList<QPair<QString, QString>>;

// An identifier from a reply, a route or input as one path segment.
inline QString seg(const QString &value)
{
    return UrlEncoding::component(value);
}

// A key that is there with a value other than null.
inline bool present(const QJsonValue &v)
{
    return !v.isUndefined() && !v.isNull();
}

} // namespace ApiDetail
