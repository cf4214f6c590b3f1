/*
 * Each request is built as a struct and handed straight to the service object's handler, so these
 * helpers open no connection of their own. Signing in yields a session string, which later calls
 * take as their last argument to act as that account. The other helpers decode JSON replies, build
 * a booking request body and make a service whose seed holds extra bookings under review.
 */
#pragma once

// Calls straight into the stand-in service, as a signed-in demo account.
#include "standin_service.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace reviewtest {

// An unknown login gives an empty string, which signIn() then sends as the password.
inline QString passwordOf(const standin::StandinService &service, const QString &login)
{
    for (const auto &a : service.demoAccounts())
        if (a.login == login)
            return a.password;
    return {};
}

inline standin::HttpResponse call(standin::StandinService &service, const QByteArray &method,
                                  const QByteArray &target, const QJsonObject &body = {},
                                  const QString &session = {})
{
    standin::HttpRequest r;
    r.method = method;
    r.target = target;
    // With other methods `body` is dropped without notice.
    if (method == "POST" || method == "PATCH") {
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    if (!session.isEmpty())
        r.headers.append(qMakePair(QByteArray("Cookie"), "auth_session=" + session.toUtf8()));
    // No reply from the handler becomes a 404 with an empty object, so callers have a response to
    // inspect either way.
    const auto reply = service.handle(r);
    return reply ? *reply : standin::HttpResponse::json(404, QJsonObject{});
}

inline QString signIn(standin::StandinService &service, const QString &login)
{
    const auto r = call(service, "POST", "/api/auth/login",
                        {{QStringLiteral("email"), login}, {QStringLiteral("password"), passwordOf(service, login)}});
    // A missing key anywhere on this path ends as an empty string, and call() sends no Cookie
    // header for an empty session.
    return QJsonDocument::fromJson(r.body)
        .object()
        .value(QStringLiteral("sessionCookie"))
        .toObject()
        .value(QStringLiteral("value"))
        .toString();
}

// A complete request for a half-day visit on the first weekday from `fromToday` days on.
inline QJsonObject visitRequest(int fromToday, const QString &company)
{
    QDate day = QDate::currentDate().addDays(fromToday);
    // Days 6 and 7 are Saturday and Sunday, so offsets landing on a Saturday, the Sunday or the
    // Monday after it all give that same Monday.
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    const QString d = day.toString(Qt::ISODate);
    return {{"kind", "ENGAGEMENT"}, {"engagementType", "ORVELA_VISIT"}, {"duration", "FOUR_HOURS"},
            {"requesterName", "Ueli User"}, {"employeeId", "100234"}, {"vertical", "BFSI"},
            {"organizationName", company}, {"organizationType", "PROSPECT"}, {"targetAudience", QJsonArray{"EXECUTIVES"}},
            {"date", d}, {"eventDates", QJsonArray{d}}, {"startTime", "09:00"}, {"endTime", "13:00"},
            {"requiresAlignmentCall", false}, {"expectedAttendees", 1}, {"companyName", company}, {"accountName", company}};
}

inline QJsonObject object(const standin::HttpResponse &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// A reply without a `bookings` array also gives an empty list, so check the status where an error
// must not pass for one.
inline QJsonArray listOf(const standin::HttpResponse &r)
{
    return object(r).value(QStringLiteral("bookings")).toArray();
}

// The demo service with `count` more bookings waiting for review, enough for the new
// requests to scroll.
inline std::shared_ptr<standin::StandinService> serviceWithRequests(int count)
{
    QJsonObject seed = standin::StandinService::demoSeed();
    QJsonArray bookings = seed.value(QStringLiteral("bookings")).toArray();
    // With `count` 12 the ids run from b-queue-0 to b-queue-11 and the offsets from 10 to 21, so
    // the added bookings differ in id and day.
    for (int i = 0; i < count; ++i)
        bookings.append(QJsonObject{{"id", QStringLiteral("b-queue-%1").arg(i)},
                                    {"dayOffset", 10 + i},
                                    {"startTime", "10:00"},
                                    {"endTime", "12:00"},
                                    {"duration", "TWO_HOURS"},
                                    {"status", "UNDER_REVIEW"},
                                    {"reviewReason", "NEW"},
                                    {"engagementType", "INNOVATION_EXCHANGE"},
                                    {"createdById", "u-user"},
                                    {"requesterName", "Ueli User"},
                                    {"organizationName", QStringLiteral("Queue Client %1").arg(i)},
                                    {"organizationType", "EXISTING_CUSTOMER"},
                                    {"vertical", "RETAIL_CPG"},
                                    {"accountName", "Queue"},
                                    {"companyName", QStringLiteral("Queue Client %1").arg(i)},
                                    {"expectedAttendees", 2},
                                    {"attendees", QJsonArray{}}});
    // toArray() returned a copy, so the longer list must be put back under its key.
    seed.insert(QStringLiteral("bookings"), bookings);
    return std::make_shared<standin::StandinService>(seed);
}

} // namespace reviewtest
