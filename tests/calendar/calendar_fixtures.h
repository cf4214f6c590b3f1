/*
 * Builds bookings for calendar tests by filling in a JSON object and passing it through
 * Booking::fromJson, so a test gets its booking by the same parsing as any other JSON. Callers
 * give the id, day, start and status; the rest has defaults.
 */
#pragma once

#include "models/booking.h"

#include <QDate>
#include <QJsonObject>

namespace calendarfixtures {

// A booking as the service writes it: its date at midnight UTC.
inline Booking booking(const QString &id, const QDate &day, const QString &start, const QString &status,
                       const QString &type = QStringLiteral("ORVELA_VISIT"),
                       const QString &duration = QStringLiteral("TWO_HOURS"), const QJsonObject &extra = {})
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("date"), QDateTime(day, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs)},
                  {QStringLiteral("startTime"), start},
                  {QStringLiteral("duration"), duration},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("engagementType"), type},
                  {QStringLiteral("companyName"), QStringLiteral("Company ") + id},
                  {QStringLiteral("createdAt"), QStringLiteral("2025-01-01T09:00:00.000Z")},
                  {QStringLiteral("updatedAt"), QStringLiteral("2025-01-01T09:00:00.000Z")}};
    // Applied last, and insert() replaces a key that is already there, so extra can override any
    // default as well as add fields.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return Booking::fromJson(o);
}

} // namespace calendarfixtures
