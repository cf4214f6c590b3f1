/*
 * Builds booking replies as compact JSON whose content depends only on the requested count.
 * reply() calls booking() for each index from 0 upwards and wraps the records under "bookings",
 * the key a reader has to ask for. All the records fall in the month that starts at kMonth, so a
 * view showing that month has them all in range.
 */
#pragma once
// Shared by the calendar benchmarks: a month's worth of realistic booking replies.
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace benchcalendar {

inline const QDate kMonth(2025, 3, 1);

inline QJsonObject booking(int i)
{
    // APPROVED appears twice, so two bookings in five carry it. The tables have five and four
    // entries, so status and type pairs repeat only after 20 bookings.
    static const char *const statuses[] = {"APPROVED", "UNDER_REVIEW", "CREATED", "NEED_EDIT", "APPROVED"};
    static const char *const types[] = {"ORVELA_VISIT", "ORVELA_VISIT", "INNOVATION_EXCHANGE", "HACKATHON"};
    // The index wraps at 31 days: bookings 0 and 31 both fall on 1 March, and 1,000 bookings put
    // 32 or 33 on each day.
    const QDate day = kMonth.addDays(i % kMonth.daysInMonth());
    QJsonArray attendees;
    // The guest count matches the factor in i * 3 + n, which keeps short codes unique: booking 2
    // gets K6 to K8.
    for (int n = 0; n < 3; ++n)
        attendees.append(QJsonObject{{"id", QStringLiteral("a-%1-%2").arg(i).arg(n)},
                                     {"shortCode", QStringLiteral("K%1").arg(i * 3 + n)},
                                     {"name", QStringLiteral("Guest %1").arg(n)},
                                     {"email", QStringLiteral("guest%1.%2@client.example").arg(n).arg(i)},
                                     {"position", "Architect"}});
    return QJsonObject{{"id", QStringLiteral("clxbooking%1").arg(i, 6, 10, QLatin1Char('0'))},
                       {"date", QDateTime(day, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs)},
                       {"startTime", QStringLiteral("%1:00").arg(9 + i % 8, 2, 10, QLatin1Char('0'))},
                       {"duration", "TWO_HOURS"},
                       {"status", statuses[i % 5]},
                       {"engagementType", types[i % 4]},
                       {"kind", "ENGAGEMENT"},
                       {"companyName", QStringLiteral("Client %1 Holdings").arg(i)},
                       {"accountName", QStringLiteral("Client %1").arg(i)},
                       {"requesterName", "Ueli User"},
                       {"vertical", "BFSI"},
                       {"interestArea", "Generative AI in operations"},
                       {"expectedAttendees", 3},
                       {"attendees", attendees},
                       {"createdAt", "2025-01-02T09:15:12.345Z"},
                       {"updatedAt", "2025-01-03T10:00:00.000Z"}};
}

inline QByteArray reply(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(booking(i));
    return QJsonDocument(QJsonObject{{"bookings", list}}).toJson(QJsonDocument::Compact);
}

} // namespace benchcalendar
