#pragma once

// The field rules of the booking requests the app's booking flow sends: the shape of
// each writable value, and the fields a new booking of each kind must carry.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace standin::detail {

// A problem with a value that is present (any request that writes booking data).
std::optional<QString> checkBookingValues(const QJsonObject &body);

// What a new booking of the body's "kind" must carry. Only requests that name their
// kind are held to it; older clients that send no kind keep the looser rules.
std::optional<QString> checkNewBookingOfKind(const QJsonObject &body);

} // namespace standin::detail
