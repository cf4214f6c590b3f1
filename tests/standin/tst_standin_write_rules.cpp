// What the stand-in refuses to store: values the clients' readers would reject, bookings
// on days the calendar does not offer, oversized requests, and work on closed bookings.
// Every refusal leaves the stored data as it was, and every list still reads.
#include "standin_service.h"

#include "support/booking_bodies.h"

#include "models/booking.h"
#include "models/invitation.h"
#include "models/ticket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using standin::HttpRequest;
using standin::HttpResponse;
using standin::StandinService;
using testsupport::bookableDay;
using testsupport::visitBody;

namespace {

// Works on its own copy and replaces the key if it is there, so calls can be nested and the shared
// valid bodies below stay unchanged from row to row.
QJsonObject with(QJsonObject body, const QString &key, const QJsonValue &value)
{
    body.insert(key, value);
    return body;
}

// A weekday years ahead, far from the seed's bookings and from any notice period.
QDate farDay()
{
    return bookableDay(3 * 365);
}

// A body the room route accepts, as rightTypesAreTaken() shows, so a row that changes one field is
// refused for that field.
QJsonObject roomBody()
{
    return {{"room", "AGILE_SPACE"}, {"date", farDay().toString(Qt::ISODate)}, {"startTime", "10:00"},
            {"endTime", "11:00"}, {"purpose", "Sync"}, {"attendees", 3}};
}

} // namespace

// Sends requests to the service in process, without a server or a socket, and judges each by its
// status and by what the reading routes return afterwards. init() gives each test and each data
// row a new service, so nothing stored by one row can affect the next.
class TestStandinWriteRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinService> service;

    // Makes one request as the given demo account, logging it in first if needed. An empty login
    // sends no cookie. GET requests carry no body, so what is passed for them is ignored.
    HttpResponse call(const QByteArray &method, const QByteArray &target, const QJsonObject &body, const QString &login)
    {
        HttpRequest r;
        r.method = method;
        r.target = target;
        if (method != "GET") {
            r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        }
        if (!login.isEmpty())
            r.headers.append(qMakePair(QByteArray("Cookie"), "auth_session=" + session(login).toUtf8()));
        const auto reply = service->handle(r);
        // An empty reply means that no route matched. Turning it into a 404 makes a mistyped
        // target fail as a wrong status instead of dereferencing nothing.
        return reply ? *reply : HttpResponse::json(404, QJsonObject{{"error", "no route"}});
    }

    // Tokens by login. They belong to the service that issued them, so init() clears them before
    // it builds a new one.
    QHash<QString, QString> sessions;
    // Logs in once for each account and service, and reuses the token after that.
    QString session(const QString &login)
    {
        if (sessions.contains(login))
            return sessions.value(login);
        // Stays empty for a login that is not among the demo accounts, and the login request is
        // then sent with an empty password.
        QString password;
        for (const auto &a : service->demoAccounts())
            if (a.login == login)
                password = a.password;
        HttpRequest r;
        r.method = "POST";
        r.target = "/api/auth/login";
        r.body = QJsonDocument(QJsonObject{{"email", login}, {"password", password}}).toJson();
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        const QString token = QJsonDocument::fromJson(service->handle(r)->body)
                                  .object()["sessionCookie"].toObject()["value"].toString();
        // The token is kept even when it is empty, so a failed login is not tried again within the
        // same test.
        sessions.insert(login, token);
        return token;
    }

    // Everything the write routes of the table can change, as the readers fetch it.
    QByteArray snapshot()
    {
        // Each answer is preceded by its target, so when two snapshots differ the text shows which
        // list changed. Rows that write to another booking, area or account need its reading route
        // added here, or their changes would go unseen.
        QByteArray all;
        // The element type is written out because a range-based for cannot deduce it from nested
        // braces.
        for (const auto &[target, login] : std::initializer_list<std::pair<QByteArray, QString>>{
                 {"/api/bookings", "ana.admin"},
                 {"/api/rooms", "ana.admin"},
                 {"/api/tickets", "ana.admin"},
                 {"/api/invitations", "ana.admin"},
                 {"/api/budget/b-approved", "ana.admin"},
                 {"/api/agenda/b-approved", "ana.admin"},
                 {"/api/areas/b-area-1", "ana.admin"},
                 {"/api/auth/me", "ueli.user"}})
            all += target + ' ' + call("GET", target, {}, login).body + '\n';
        return all;
    }

    // The clients' readers take every list the service now holds.
    void everyListDecodes()
    {
        // Tickets come as a bare array and invitations under a key of their own, so the two are
        // unpacked differently. A failed check in this helper marks the test as failed but returns
        // only from the helper, and the calling test goes on.
        const QByteArray bookings = call("GET", "/api/bookings", {}, "ana.admin").body;
        try {
            QVERIFY(json::decodeList<Booking>(bookings, QLatin1StringView("bookings")).has_value());
            for (const QJsonValue &t : QJsonDocument::fromJson(call("GET", "/api/tickets", {}, "ana.admin").body).array())
                Ticket::fromJson(t.toObject());
            const QJsonObject invitations = QJsonDocument::fromJson(call("GET", "/api/invitations", {}, "ana.admin").body).object();
            for (const QJsonValue &i : invitations["invitations"].toArray())
                Invitation::fromJson(i.toObject());
        } catch (const DecodeError &e) {
            // Caught here so that the failure carries the decoder's own message instead of ending
            // as an unexpected exception.
            QFAIL(qPrintable(QStringLiteral("a list no longer decodes: ") + QString::fromUtf8(e.what())));
        }
    }

private Q_SLOTS:
    void init()
    {
        sessions.clear();
        service = std::make_unique<StandinService>();
    }

    // Each row takes a body that is otherwise right and spoils one value, so the 400 can be put
    // down to that value.
    void wrongTypesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QJsonObject>("body");

        // A day years ahead keeps the calendar rules out of these rows.
        const QJsonObject visit = visitBody(farDay());
        // Adds a row that posts the visit with one field replaced. It captures by reference, which
        // is fine as it is called only while this function runs.
        const auto booking = [&](const char *name, const char *key, const QJsonValue &v) {
            QTest::newRow(name) << QByteArray("POST") << QByteArray("/api/bookings") << QStringLiteral("ueli.user")
                                << with(visit, QLatin1String(key), v);
        };
        booking("new booking: contactEmail a number", "contactEmail", 123);
        booking("new booking: endDate garbage", "endDate", "garbage");
        booking("new booking: totalDays a text", "totalDays", "x");
        booking("new booking: prepStartDate garbage", "prepStartDate", "nope");
        booking("new booking: attachments of numbers", "attachments", QJsonArray{1});
        booking("new booking: lastInnovationDay garbage", "lastInnovationDay", "soon");
        booking("new booking: attachHeadApproval a text", "attachHeadApproval", "yes");
        booking("new booking: bufferBefore a fraction", "bufferBefore", 1.5);
        // The first day is good and the second is not, so checking just the first element of the
        // list would let this through.
        booking("new booking: an event day a number", "eventDates", QJsonArray{farDay().toString(Qt::ISODate), 5});
        booking("new booking: areaBrief a text", "areaBrief", "brief");
        booking("new booking: attendee a text", "attendees", QJsonArray{"Jo"});
        // Here the type is right and the size is wrong: 10 * 1024 * 1024 is 10485760 characters,
        // far beyond the 5000 that bookingDaysFollowTheCalendar_data() shows to be accepted.
        booking("new booking: 10 MB note", "additionalNotes", QString(10 * 1024 * 1024, u'x'));

        // The edits carry the status of a resubmission, as the accepted edits in
        // movesFollowTheCalendar() do, so the spoiled field is what sets them apart.
        const QJsonObject resubmit{{"status", "UNDER_REVIEW"}};
        const auto edit = [&](const char *name, const char *key, const QJsonValue &v) {
            QTest::newRow(name) << QByteArray("PATCH") << QByteArray("/api/bookings/b-need-reschedule")
                                << QStringLiteral("ueli.user") << with(resubmit, QLatin1String(key), v);
        };
        edit("booking edit: contactEmail a number", "contactEmail", 123);
        edit("booking edit: endDate garbage", "endDate", "garbage");
        edit("booking edit: totalDays a fraction", "totalDays", 1.5);
        edit("booking edit: attachments of numbers", "attachments", QJsonArray{1});
        edit("booking edit: companyName a map", "companyName", QJsonObject{{"a", 1}});

        // For the remaining routes, where method, target and account vary as well. It captures
        // nothing, since the whole body is passed in.
        const auto row = [](const char *name, const char *method, const char *target, const char *login,
                            const QJsonObject &body) {
            QTest::newRow(name) << QByteArray(method) << QByteArray(target) << QString::fromLatin1(login) << body;
        };
        row("room: purpose a number", "POST", "/api/rooms", "ueli.user", with(roomBody(), "purpose", 5));
        row("room: vertical a number", "POST", "/api/rooms", "ueli.user", with(roomBody(), "vertical", 7));
        row("room: attendees a text", "POST", "/api/rooms", "ueli.user", with(roomBody(), "attendees", "3"));
        // An edit sends just the field it changes, and that field is held to its type as in a new
        // room booking.
        row("room edit: purpose a list", "PATCH", "/api/rooms/rb-today-2", "ueli.user", {{"purpose", QJsonArray{"x"}}});
        const QJsonObject ticket{{"title", "Printer"}, {"description", "It jams"}, {"category", "OTHER"}, {"priority", "LOW"}};
        row("ticket: title a number", "POST", "/api/tickets", "ueli.user", with(ticket, "title", 5));
        row("ticket: attachment a number", "POST", "/api/tickets", "ueli.user", with(ticket, "attachments", QJsonArray{1}));
        row("invitation: email a number", "POST", "/api/invitations", "ana.admin", {{"email", 5}, {"expiresInDays", 7}});
        // A number written as text is refused, not converted: "7" is not taken for 7.
        row("invitation: days a text", "POST", "/api/invitations", "ana.admin", {{"expiresInDays", "7"}});
        const QJsonObject item{{"requestedBy", "MARKETING"}, {"description", "Coffee"}, {"quantity", 2}};
        row("budget item: needsPartner a text", "POST", "/api/budget/b-approved", "ana.admin", with(item, "needsPartner", "yes"));
        row("budget item: partnerName a number", "POST", "/api/budget/b-approved", "ana.admin", with(item, "partnerName", 5));
        row("budget item: estimate a text", "POST", "/api/budget/b-approved", "ana.admin", with(item, "unitCents", "100"));
        // The amount is right in both quote rows, so the field next to it has to be the cause.
        row("budget quote: currency a number", "PATCH", "/api/budget/b-approved/bi-travel/quote", "ana.admin",
            {{"unitCents", 100}, {"currency", 986}});
        row("budget quote: partner a number", "PATCH", "/api/budget/b-approved/bi-travel/quote", "ana.admin",
            {{"unitCents", 100}, {"partnerName", 5}});
        const QJsonObject block{{"date", farDay().toString(Qt::ISODate)}, {"startTime", "09:00"}, {"endTime", "10:00"},
                                {"title", "Welcome"}};
        row("agenda block: title a number", "POST", "/api/agenda/b-approved", "ana.admin", with(block, "title", 5));
        // The number 900 is not read as nine o'clock; times are texts such as "09:00".
        row("agenda block: start a number", "POST", "/api/agenda/b-approved", "ana.admin", with(block, "startTime", 900));
        row("agenda block: end garbage", "POST", "/api/agenda/b-approved", "ana.admin", with(block, "endTime", "late"));
        row("area sign-off: checklist a text", "PUT", "/api/areas/b-area-1/MARKETING", "ana.admin",
            {{"status", "READY"}, {"checklist", "done"}});
        row("profile: avatar a number", "PATCH", "/api/auth/me/profile", "ueli.user", {{"avatarUrl", 5}});
        row("profile: name a number", "PATCH", "/api/auth/me/profile", "ueli.user", {{"name", 5}});
    }
    // A refusal has to show in four ways: the status, a readable error, unchanged data, and lists
    // that still decode.
    void wrongTypesAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QString, login);
        QFETCH(QJsonObject, body);
        // Taken before the request, because the comparison below is byte for byte. It relies on
        // the reading routes giving the same answer twice when nothing was stored.
        const QByteArray before = snapshot();
        const HttpResponse r = call(method, target, body, login);
        QCOMPARE(r.status, 400);
        // A missing error, or one that is not a text, reads as an empty string and fails here too.
        QVERIFY(!QJsonDocument::fromJson(r.body).object()["error"].toString().isEmpty());
        QCOMPARE(snapshot(), before);
        everyListDecodes();
    }

    // The same routes take the same bodies with the values right, so the refusals above
    // are the wrong values' doing.
    void rightTypesAreTaken()
    {
        // Sets contactEmail and totalDays, both given wrong types in the rows above, to proper
        // values.
        QCOMPARE(call("POST", "/api/bookings",
                      with(with(visitBody(farDay()), "contactEmail", "jo@acme.io"), "totalDays", 1), "ueli.user")
                     .status,
                 201);
        QCOMPARE(call("POST", "/api/rooms", with(roomBody(), "vertical", "BFSI"), "ueli.user").status, 201);
        // Adding a budget item or an agenda block answers 200, whereas a new booking or room
        // answers 201.
        QCOMPARE(call("POST", "/api/budget/b-approved",
                      {{"requestedBy", "MARKETING"}, {"description", "Coffee"}, {"quantity", 2}, {"needsPartner", true},
                       {"partnerName", "Beans"}},
                      "ana.admin")
                     .status,
                 200);
        QCOMPARE(call("POST", "/api/agenda/b-approved",
                      {{"date", farDay().toString(Qt::ISODate)}, {"startTime", "09:00"}, {"endTime", "10:00"},
                       {"title", "Welcome"}},
                      "ana.admin")
                     .status,
                 200);
        everyListDecodes();
    }

    // The demo's bookings keep to weekdays like every other booking; only today's stay on
    // today whatever day it is, so the day's agenda is never empty.
    void demoBookingsKeepToWeekdays()
    {
        // Read in UTC, so which day is exempt does not depend on the time zone of the machine
        // running the test.
        const QDate today = QDateTime::currentDateTimeUtc().date();
        const QJsonArray all = QJsonDocument::fromJson(call("GET", "/api/bookings", {}, "ana.admin").body)
                                   .object()["bookings"].toArray();
        // Without this an empty list would pass, since the loop would have nothing to check.
        QVERIFY(all.size() > 20);
        for (const QJsonValue &v : all) {
            // Keeps the date part of a timestamp, so "2031-06-10T00:00:00.000Z" becomes
            // "2031-06-10".
            const QDate day = QDate::fromString(v["date"].toString().left(10), Qt::ISODate);
            QVERIFY(day.isValid());
            if (day != today)
                QVERIFY2(!isWeekend(day), qPrintable(v["id"].toString() + " on " + day.toString(Qt::ISODate)));
        }
        everyListDecodes();
    }

    // New bookings go only to days the calendar offers, seen from a fixed Monday with a
    // fully booked day of its own.
    void bookingDaysFollowTheCalendar_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // 2 June 2031 is a Monday, so an offset gives the weekday: 2 is Wednesday the 4th, 5 is
        // Saturday the 7th and 8 is Tuesday the 10th, the day the test fills. The test body sets
        // its clock to this same date, and the two have to be changed together.
        const QDate monday(2031, 6, 2);
        const auto visitOn = [](const QDate &d) { return visitBody(d); };
        // The notice covers today and tomorrow for an ordinary user: offsets 0 and 1 are refused
        // below, and 2 is the first to pass.
        QTest::newRow("first day after the notice") << "ueli.user" << visitOn(monday.addDays(2)) << 201;
        // Three days back is Friday 30 May, a weekday, so it is refused for being past and not for
        // being a weekend.
        QTest::newRow("past day") << "ueli.user" << visitOn(monday.addDays(-3)) << 400;
        QTest::newRow("past day, reviewer") << "marco.manager" << visitOn(monday.addDays(-1)) << 400;
        QTest::newRow("saturday") << "ueli.user" << visitOn(monday.addDays(5)) << 400;
        QTest::newRow("sunday, reviewer") << "marco.manager" << visitOn(monday.addDays(6)) << 400;
        QTest::newRow("inside the notice") << "ueli.user" << visitOn(monday.addDays(1)) << 400;
        QTest::newRow("today") << "ueli.user" << visitOn(monday) << 400;
        // A reviewer is let off the notice but nothing else here: the past, weekend and full-day
        // rows refuse reviewers as well.
        QTest::newRow("inside the notice, reviewer") << "marco.manager" << visitOn(monday.addDays(1)) << 201;
        QTest::newRow("full day") << "ueli.user" << visitOn(monday.addDays(8)) << 400;
        QTest::newRow("full day, reviewer") << "marco.manager" << visitOn(monday.addDays(8)) << 400;
        // The event's own date stays on Thursday the 5th, which is free, so the second entry in
        // eventDates decides each of the three rows.
        QJsonObject event = visitOn(monday.addDays(3));
        event["eventDates"] = QJsonArray{monday.addDays(3).toString(Qt::ISODate), monday.addDays(5).toString(Qt::ISODate)};
        QTest::newRow("event running into a saturday") << "ueli.user" << event << 400;
        event["eventDates"] = QJsonArray{monday.addDays(3).toString(Qt::ISODate), monday.addDays(8).toString(Qt::ISODate)};
        QTest::newRow("event with a full day") << "ueli.user" << event << 400;
        // Thursday the 5th and Monday the 9th are not adjacent, so an event's days may have a gap
        // between them.
        event["eventDates"] = QJsonArray{monday.addDays(3).toString(Qt::ISODate), monday.addDays(7).toString(Qt::ISODate)};
        QTest::newRow("event on two free weekdays") << "ueli.user" << event << 201;

        // Sizes and required fields.
        QJsonObject three = visitOn(monday.addDays(3));
        // Three people in the list. The count in expectedAttendees is left as visitBody() set it,
        // and the row that expects one sends it like that.
        three["attendees"] = QJsonArray{QJsonObject{{"name", "A"}, {"email", "a@x.io"}},
                                        QJsonObject{{"name", "B"}, {"email", "b@x.io"}},
                                        QJsonObject{{"name", "C"}, {"email", "c@x.io"}}};
        QTest::newRow("three attendees expected three") << "ueli.user" << with(three, "expectedAttendees", 3) << 201;
        QTest::newRow("three attendees expected one") << "ueli.user" << three << 400;
        QJsonArray many;
        // Runs from 0 to 50, which makes 51 people, one more than the 50 the row declares.
        for (int i = 0; i < 51; ++i)
            many.append(QJsonObject{{"name", QStringLiteral("P%1").arg(i)}, {"email", "p@x.io"}});
        QTest::newRow("51 attendees") << "ueli.user" << with(with(three, "attendees", many), "expectedAttendees", 50) << 400;
        // The count agrees with the list here, so the length of the note alone decides: 5000
        // characters pass and 5001 do not.
        const QJsonObject noted = with(three, "expectedAttendees", 3);
        QTest::newRow("note at the limit") << "ueli.user" << with(noted, "additionalNotes", QString(5000, u'n')) << 201;
        QTest::newRow("note over the limit") << "ueli.user" << with(noted, "additionalNotes", QString(5001, u'n'))
                                             << 400;
        // The kind may be left out as long as the other fields are there; the two rows after this
        // one drop those and are refused.
        QJsonObject kindless = visitOn(monday.addDays(3));
        kindless.remove("kind");
        QTest::newRow("no kind, every field") << "ueli.user" << kindless << 201;
        QTest::newRow("no kind, nothing but a day")
            << "ueli.user"
            << QJsonObject{{"date", monday.addDays(3).toString(Qt::ISODate)}, {"startTime", "09:00"}} << 400;
        kindless.remove("organizationName");
        QTest::newRow("no kind, no organization") << "ueli.user" << kindless << 400;
    }
    void bookingDaysFollowTheCalendar()
    {
        QFETCH(QString, login);
        QFETCH(QJsonObject, body);
        const QDate monday(2031, 6, 2);
        // A whole-day engagement, approved, takes both halves of the Tuesday a week on.
        QJsonObject seed = StandinService::demoSeed();
        // toArray() returns a copy, so the longer list has to be put back into the seed before the
        // service is built from it.
        QJsonArray bookings = seed["bookings"].toArray();
        bookings.append(QJsonObject{{"id", "b-full"}, {"status", "APPROVED"}, {"kind", "ENGAGEMENT"},
                                    {"engagementType", "HACKATHON"}, {"duration", "EIGHT_HOURS"},
                                    {"date", monday.addDays(8).toString(Qt::ISODate) + "T00:00:00.000Z"},
                                    {"startTime", "09:00"}, {"createdById", "u-admin"}});
        seed["bookings"] = bookings;
        // Replaces the service from init() before the first call(), so no token of the old service
        // is in the cache yet.
        service = std::make_unique<StandinService>(seed);
        // Fixed at noon UTC, so the offsets in the rows mean the same on whatever day the test
        // runs.
        service->setClock([monday] { return QDateTime(monday, QTime(12, 0), Qt::UTC); });
        // Counted as a difference, because the seed brings bookings of its own.
        const qsizetype before = QJsonDocument::fromJson(call("GET", "/api/bookings", {}, "ana.admin").body)
                                     .object()["bookings"].toArray().size();
        const HttpResponse r = call("POST", "/api/bookings", body, login);
        // Compares with the row's status column. The count below then shows that the status tells
        // the truth: one booking more after a 201, and none after a refusal.
        QTEST(r.status, "status");
        const qsizetype after = QJsonDocument::fromJson(call("GET", "/api/bookings", {}, "ana.admin").body)
                                    .object()["bookings"].toArray().size();
        QCOMPARE(after, before + (r.status == 201 ? 1 : 0));
        if (r.status == 400)
            QVERIFY(!QJsonDocument::fromJson(r.body).object()["error"].toString().isEmpty());
    }

    // A booking that moves is held to the same days; one that keeps its days keeps them.
    void movesFollowTheCalendar()
    {
        const QDate monday(2031, 6, 2);
        service->setClock([monday] { return QDateTime(monday, QTime(12, 0), Qt::UTC); });
        // Thursday 5 June, three days ahead and so clear of the notice.
        const HttpResponse made = call("POST", "/api/bookings", visitBody(monday.addDays(3)), "ueli.user");
        QCOMPARE(made.status, 201);
        const QByteArray id = QJsonDocument::fromJson(made.body).object()["id"].toString().toUtf8();
        // Two days on, the booking sits inside the notice period; an edit that keeps the
        // day still goes through.
        service->setClock([monday] { return QDateTime(monday.addDays(2), QTime(12, 0), Qt::UTC); });
        // The clock now stands at Wednesday 4 June, one day before the visit. A new booking by
        // this user for the next day would be refused, so the 200 shows that an edit without a
        // date is not measured against the notice again.
        QCOMPARE(call("PATCH", "/api/bookings/" + id, {{"companyName", "Acme Two"}, {"status", "UNDER_REVIEW"}},
                      "ueli.user").status,
                 200);
        // An edit's list of attendees is held to its count as a new booking's is.
        const QJsonArray two{QJsonObject{{"name", "A"}, {"email", "a@x.io"}}, QJsonObject{{"name", "B"}, {"email", "b@x.io"}}};
        // Two people against a count of one is refused; the same list with a count of two then
        // goes through, so the mismatch was the cause.
        QCOMPARE(call("PATCH", "/api/bookings/" + id,
                      {{"attendees", two}, {"expectedAttendees", 1}, {"status", "UNDER_REVIEW"}}, "ueli.user").status,
                 400);
        QCOMPARE(call("PATCH", "/api/bookings/" + id,
                      {{"attendees", two}, {"expectedAttendees", 2}, {"status", "UNDER_REVIEW"}}, "ueli.user").status,
                 200);
        // Saturday 14 June, ten days after the clock's date, so the notice plays no part and the
        // weekend is the reason for both refusals.
        const QString saturday = monday.addDays(12).toString(Qt::ISODate);
        QCOMPARE(call("PATCH", "/api/bookings/" + id,
                      {{"date", saturday}, {"eventDates", QJsonArray{saturday}}, {"status", "UNDER_REVIEW"}},
                      "ueli.user").status,
                 400);
        // The reschedule route is a second way to move a booking, so it is tried with the same
        // Saturday as the edit.
        QCOMPARE(call("POST", "/api/bookings/" + id + "/user-reschedule",
                      {{"date", saturday}, {"startTime", "09:00"}, {"duration", "TWO_HOURS"}}, "ueli.user").status,
                 400);
        // Tuesday 17 June. Apart from the date the body is the one just refused, which shows that
        // the route works for this booking.
        const QString tuesday = monday.addDays(15).toString(Qt::ISODate);
        QCOMPARE(call("POST", "/api/bookings/" + id + "/user-reschedule",
                      {{"date", tuesday}, {"startTime", "09:00"}, {"duration", "TWO_HOURS"}}, "ueli.user").status,
                 200);
    }

    // Cancelled and refused bookings take no sign-offs, budget items or agenda blocks.
    void closedBookingsTakeNoWork_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject item{{"requestedBy", "MARKETING"}, {"description", "Coffee"}, {"quantity", 2}};
        const QJsonObject block{{"date", farDay().toString(Qt::ISODate)}, {"startTime", "09:00"}, {"endTime", "10:00"},
                                {"title", "Welcome"}};
        // Both closed states get the same four rows, eight in all.
        for (const char *id : {"b-cancelled", "b-not-approved"}) {
            // As a QByteArray the id can be joined to the literals with +, which two plain C
            // strings do not allow.
            const QByteArray b(id);
            QTest::addRow("%s: sign-off", id) << QByteArray("PUT") << "/api/areas/" + b + "/MARKETING"
                                              << QJsonObject{{"status", "READY"}};
            QTest::addRow("%s: budget item", id) << QByteArray("POST") << "/api/budget/" + b << item;
            QTest::addRow("%s: agenda block", id) << QByteArray("POST") << "/api/agenda/" + b << block;
            QTest::addRow("%s: suggested agenda", id) << QByteArray("POST") << "/api/agenda/" + b + "/suggest"
                                                      << QJsonObject{};
        }
    }
    void closedBookingsTakeNoWork()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QJsonObject, body);
        // Finds the reading route for a write target by cutting off its last part: "/suggest" is 8
        // characters and "/MARKETING" is 10, so "/api/areas/b-cancelled/MARKETING" is read back
        // from "/api/areas/b-cancelled". A new row with another ending needs its own case here.
        const QByteArray read = target.endsWith("/suggest") ? target.chopped(8)
                              : target.endsWith("/MARKETING") ? target.chopped(10) : target;
        const QByteArray before = call("GET", read, {}, "ana.admin").body;
        // The refusal is a 409 and not a 400, as the state of the booking stands in the way and
        // not the body.
        QCOMPARE(call(method, target, body, "ana.admin").status, 409);
        // Compares the bytes of just the list the request aimed at, not the full snapshot.
        QCOMPARE(call("GET", read, {}, "ana.admin").body, before);
    }
};

QTEST_GUILESS_MAIN(TestStandinWriteRules)
#include "tst_standin_write_rules.moc"
