#pragma once

#include <QString>

#include <optional>

// Addresses the service sends relative to itself (avatars) made absolute against
// ApiConfig::baseUrl(); absolute http(s) addresses pass unchanged, none gives "".
QString getAbsoluteUrl(const std::optional<QString> &url);
