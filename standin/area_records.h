#pragma once

// What the area sign-off routes know about a booking's areas, for the other modules
// that report on them: the areas, who holds each, who signed, and who may look.

#include "service_state.h"

#include <QList>
#include <QStringList>

namespace standin::detail {

// The key of one area of a booking in ServiceState::areaRecords.
QString recordKey(const QString &bookingId, const QString &area);
QJsonObject *bookingById(ServiceState &s, const QString &id);
// Active, approved accounts that hold the area.
QList<const UserRecord *> holdersOf(const ServiceState &s, const QString &area);
// User ids of the area's signatures, in the order they were given.
QStringList signersOf(const ServiceState &s, const QString &key);
// "READY" once signed; else the stored status, "PENDING" without one.
QString statusOf(const ServiceState &s, const QString &key);
// Reviewers, area holders and the booking's creator.
bool maySee(const Caller &c, const QJsonObject &booking);

} // namespace standin::detail
