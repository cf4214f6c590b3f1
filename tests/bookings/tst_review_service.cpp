// The stand-in's review routes: who may decide, ask for changes, reschedule, cancel or
// delete, which reasons it takes, and what each list shows to whom.
#include "bookings/review_standin.h"

#include <QtTest>

using reviewtest::call;
using reviewtest::listOf;
using reviewtest::object;
using reviewtest::signIn;

namespace {
// Sorting makes the comparison independent of the order in which the service lists its items.
// Duplicates are kept, so an item listed twice still fails the test.
QStringList ids(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &v : list)
        out << v.toObject().value(QStringLiteral("id")).toString();
    out.sort();
    return out;
}
} // namespace

class TestReviewService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bookingActions_data()
    {
        QTest::addColumn<QString>("login");
        // The byte array columns need the explicit QByteArray(...) in each row, because Qt Test
        // stores a bare string literal as a QString and a row must match its column types.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // The status read back after the call. For a refused call it is the seeded status, which
        // proves that the refusal changed nothing; an empty text means the booking must be gone.
        QTest::addColumn<QString>("newStatus");
        const QString reason = QStringLiteral("The venue is closed for works that week.");
        // approve
        QTest::newRow("manager approves") << "marco.manager" << QByteArray("POST") << QByteArray("/api/bookings/b-review/approve") << QJsonObject{} << 200 << "APPROVED";
        QTest::newRow("user cannot approve own") << "ueli.user" << QByteArray("POST") << QByteArray("/api/bookings/b-review/approve") << QJsonObject{} << 403 << "UNDER_REVIEW";
        // 404 rather than 403: to this login the booking looks as if it did not exist, while its
        // requester in the row above is told that approving is forbidden.
        QTest::newRow("support cannot approve") << "sofia.support" << QByteArray("POST") << QByteArray("/api/bookings/b-review/approve") << QJsonObject{} << 404 << "UNDER_REVIEW";
        // An admin may approve, so the 409 comes from the booking's state and not from the role.
        QTest::newRow("approve a cancelled one") << "ana.admin" << QByteArray("POST") << QByteArray("/api/bookings/b-cancelled/approve") << QJsonObject{} << 409 << "CANCELLED";
        // ask for changes
        QTest::newRow("ask to fix") << "ana.admin" << QByteArray("POST") << QByteArray("/api/bookings/b-created/request-edit") << QJsonObject{{"message", "Add the agenda"}} << 200 << "NEED_EDIT";
        // The empty body shows that the message is optional; the row with the number 5 shows that
        // one which is sent must be text.
        QTest::newRow("ask for a new date, no message") << "marco.manager" << QByteArray("POST") << QByteArray("/api/bookings/b-approved/request-reschedule") << QJsonObject{} << 200 << "NEED_RESCHEDULE";
        QTest::newRow("requester cannot ask") << "ueli.user" << QByteArray("POST") << QByteArray("/api/bookings/b-created/request-edit") << QJsonObject{} << 403 << "CREATED";
        QTest::newRow("message not a text") << "ana.admin" << QByteArray("POST") << QByteArray("/api/bookings/b-created/request-edit") << QJsonObject{{"message", 5}} << 400 << "CREATED";
        // cancel
        QTest::newRow("requester without reason") << "ueli.user" << QByteArray("POST") << QByteArray("/api/bookings/b-review/cancel") << QJsonObject{} << 200 << "CANCELLED";
        // A requester may leave the reason out, but one that is sent is still checked: these eight
        // characters are too few.
        QTest::newRow("requester short reason") << "ueli.user" << QByteArray("POST") << QByteArray("/api/bookings/b-review/cancel") << QJsonObject{{"cancellationReason", "too soon"}} << 400 << "UNDER_REVIEW";
        QTest::newRow("manager needs a reason") << "marco.manager" << QByteArray("POST") << QByteArray("/api/bookings/b-review/cancel") << QJsonObject{} << 400 << "UNDER_REVIEW";
        // Spaces alone do not count as a reason, however many there are.
        QTest::newRow("manager blank reason") << "marco.manager" << QByteArray("POST") << QByteArray("/api/bookings/b-review/cancel") << QJsonObject{{"cancellationReason", "            "}} << 400 << "UNDER_REVIEW";
        QTest::newRow("manager with reason") << "marco.manager" << QByteArray("POST") << QByteArray("/api/bookings/b-review/cancel") << QJsonObject{{"cancellationReason", reason}} << 200 << "CANCELLED";
        // This row and the next pin the limit from both sides: 1000 characters pass and 1001 are
        // refused.
        QTest::newRow("reason over 1000") << "marco.manager" << QByteArray("POST") << QByteArray("/api/bookings/b-review/cancel") << QJsonObject{{"cancellationReason", QString(1001, u'x')}} << 400 << "UNDER_REVIEW";
        QTest::newRow("reason of exactly 1000") << "marco.manager" << QByteArray("POST") << QByteArray("/api/bookings/b-review/cancel") << QJsonObject{{"cancellationReason", QString(1000, u'x')}} << 200 << "CANCELLED";
        // The empty body that lets ueli.user cancel is refused here, so a login with the manager's
        // role owes a reason even for a booking of its own.
        QTest::newRow("creator acting as manager needs a reason") << "mira.multi" << QByteArray("POST") << QByteArray("/api/bookings/b-need-edit/cancel") << QJsonObject{} << 400 << "NEED_EDIT";
        // The reason is one that the route accepts elsewhere, which leaves the cancelled state as
        // the cause of the 409.
        QTest::newRow("cancel twice") << "ana.admin" << QByteArray("POST") << QByteArray("/api/bookings/b-cancelled/cancel") << QJsonObject{{"cancellationReason", reason}} << 409 << "CANCELLED";
        QTest::newRow("someone else's booking") << "ueli.user" << QByteArray("POST") << QByteArray("/api/bookings/b-approved/cancel") << QJsonObject{} << 404 << "APPROVED";
        // reschedule
        QTest::newRow("creator reschedules") << "ueli.user" << QByteArray("POST") << QByteArray("/api/bookings/b-need-reschedule/user-reschedule") << QJsonObject{{"date", "2099-05-04"}, {"startTime", "09:05"}, {"duration", "TWO_HOURS"}} << 200 << "UNDER_REVIEW";
        // Differs from the accepted row above only in the duration, so the 400 can come from
        // nothing else.
        QTest::newRow("bad duration") << "ueli.user" << QByteArray("POST") << QByteArray("/api/bookings/b-need-reschedule/user-reschedule") << QJsonObject{{"date", "2099-05-04"}, {"startTime", "09:05"}, {"duration", "AGES"}} << 400 << "NEED_RESCHEDULE";
        // The days 2001 and 2099 lie far on either side of today, so the result does not hang on
        // when the test runs.
        QTest::newRow("past day") << "ueli.user" << QByteArray("POST") << QByteArray("/api/bookings/b-need-reschedule/user-reschedule") << QJsonObject{{"date", "2001-05-04"}, {"startTime", "09:05"}, {"duration", "TWO_HOURS"}} << 400 << "NEED_RESCHEDULE";
        // delete
        QTest::newRow("manager cannot delete") << "marco.manager" << QByteArray("DELETE") << QByteArray("/api/bookings/b-cancelled/permanente") << QJsonObject{} << 403 << "CANCELLED";
        // The empty status makes bookingActions expect a 404 when it reads the booking again.
        QTest::newRow("admin deletes") << "ana.admin" << QByteArray("DELETE") << QByteArray("/api/bookings/b-cancelled/permanente") << QJsonObject{} << 200 << "";
    }
    void bookingActions()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, newStatus);
        standin::StandinService service;
        const QString session = signIn(service, login);
        // A failed sign-in stops the row here; otherwise a refusal for lack of a session could be
        // taken for the route's own answer.
        QVERIFY(!session.isEmpty());
        const auto reply = call(service, method, path, body, session);
        QCOMPARE(reply.status, status);
        // The leading slash yields an empty first part: "/api/bookings/b-review/approve" splits
        // into "", "api", "bookings", "b-review" and "approve", so the id is at index 3.
        const QByteArray id = path.split('/').value(3);
        // Read back as the admin, because the acting login may itself get a 404 for this booking.
        const auto after = call(service, "GET", "/api/bookings/" + id, {}, signIn(service, "ana.admin"));
        if (newStatus.isEmpty())
            QCOMPARE(after.status, 404);
        else
            QCOMPARE(object(after).value("status").toString(), newStatus);
    }

    void rescheduleKeepsThePreviousDay()
    {
        standin::StandinService service;
        const QString user = signIn(service, "ueli.user");
        // Read before the move, since the old day and start are compared with what the service
        // keeps as the previous ones.
        const QJsonObject before = object(call(service, "GET", "/api/bookings/b-need-reschedule", {}, user));
        const QJsonObject after = object(call(service, "POST", "/api/bookings/b-need-reschedule/user-reschedule",
                                              {{"date", "2099-05-04"}, {"startTime", "09:05"}, {"duration", "FOUR_HOURS"}},
                                              user));
        // Compares the JSON values themselves, so the previous day must keep the exact text of the
        // old date and not just name the same day.
        QCOMPARE(after.value("previousDate"), before.value("date"));
        QCOMPARE(after.value("previousStartTime"), before.value("startTime"));
        // Only the first ten characters, the calendar day, are compared, as the date may carry a
        // time after them.
        QCOMPARE(after.value("date").toString().left(10), QStringLiteral("2099-05-04"));
        QCOMPARE(after.value("startTime").toString(), QStringLiteral("09:05"));
        QCOMPARE(after.value("reviewReason").toString(), QStringLiteral("RESCHEDULED"));
    }

    void roomActions_data()
    {
        // There is no method column as in bookingActions_data, because every row here is a POST.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("newStatus");
        QTest::newRow("manager approves") << "marco.manager" << QByteArray("/api/rooms/rb-pending/approve") << QJsonObject{} << 200 << "APPROVED";
        QTest::newRow("owner cannot approve") << "ueli.user" << QByteArray("/api/rooms/rb-pending/approve") << QJsonObject{} << 403 << "PENDING";
        QTest::newRow("approve approved") << "ana.admin" << QByteArray("/api/rooms/rb-approved/approve") << QJsonObject{} << 409 << "APPROVED";
        QTest::newRow("ask for new time") << "ana.admin" << QByteArray("/api/rooms/rb-approved/request-reschedule") << QJsonObject{{"message", "Room closed"}} << 200 << "NEED_RESCHEDULE";
        QTest::newRow("owner cancels without reason") << "ueli.user" << QByteArray("/api/rooms/rb-pending/cancel") << QJsonObject{} << 200 << "CANCELLED";
        QTest::newRow("manager needs a reason") << "marco.manager" << QByteArray("/api/rooms/rb-pending/cancel") << QJsonObject{} << 400 << "PENDING";
        // Room reasons stop at 500 characters, half the limit for bookings; this row and the next
        // test 501 and 500.
        QTest::newRow("room reason over 500") << "marco.manager" << QByteArray("/api/rooms/rb-pending/cancel") << QJsonObject{{"cancellationReason", QString(501, u'r')}} << 400 << "PENDING";
        QTest::newRow("room reason of 500") << "marco.manager" << QByteArray("/api/rooms/rb-pending/cancel") << QJsonObject{{"cancellationReason", QString(500, u'r')}} << 200 << "CANCELLED";
        QTest::newRow("stranger") << "sofia.support" << QByteArray("/api/rooms/rb-pending/cancel") << QJsonObject{} << 404 << "PENDING";
    }
    void roomActions()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, newStatus);
        standin::StandinService service;
        QCOMPARE(call(service, "POST", path, body, signIn(service, login)).status, status);
        const QByteArray id = path.split('/').value(3);
        const auto after = object(call(service, "GET", "/api/rooms/" + id, {}, signIn(service, "ana.admin")));
        // A reply without a status text counts as PENDING, so rows that expect another status need
        // the field to be there.
        QCOMPARE(after.value("status").toString(QStringLiteral("PENDING")), newStatus);
    }

    // Reviewers see every item unless they ask for their own; others only their own.
    void lists_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("path");
        // Must be written in sorted order, because ids() sorts what the service returns before the
        // two are compared.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("user rooms") << "ueli.user" << QByteArray("/api/rooms?mine=true")
                                    << QStringList{"rb-approved", "rb-need-reschedule", "rb-pending", "rb-rejected", "rb-today-1", "rb-today-2", "rb-today-3", "rb-today-4", "rb-today-5"};
        // The same nine ids as with mine=true: leaving the filter out does not widen a requester's
        // list.
        QTest::newRow("user asks for all rooms") << "ueli.user" << QByteArray("/api/rooms")
                                                 << QStringList{"rb-approved", "rb-need-reschedule", "rb-pending", "rb-rejected", "rb-today-1", "rb-today-2", "rb-today-3", "rb-today-4", "rb-today-5"};
        QTest::newRow("manager's own rooms") << "mira.multi" << QByteArray("/api/rooms?mine=true")
                                             << QStringList{"rb-cancelled", "rb-need-edit", "rb-watch-multi"};
    }
    void lists()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, path);
        QFETCH(QStringList, expected);
        standin::StandinService service;
        QCOMPARE(ids(listOf(call(service, "GET", path, {}, signIn(service, login)))), expected);
    }

    // A requester's list and a reviewer's "mine" are exactly the bookings each made.
    void ownBookings_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("path");
        // The createdById that the service stores for the login in the same row; the two must name
        // the same person.
        QTest::addColumn<QString>("userId");
        QTest::newRow("requester") << "ueli.user" << QByteArray("/api/bookings") << "u-user";
        QTest::newRow("reviewer's own") << "mira.multi" << QByteArray("/api/bookings?mine=true") << "u-multi";
    }
    void ownBookings()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, path);
        QFETCH(QString, userId);
        standin::StandinService service;
        QStringList expected;
        // The expected ids are picked from the admin's full list instead of being written out, so
        // new bookings in the seed need no change here.
        for (const QJsonValue &b : listOf(call(service, "GET", "/api/bookings", {}, signIn(service, "ana.admin"))))
            if (b["createdById"].toString() == userId)
                expected << b["id"].toString();
        expected.sort();
        // Keeps the test from passing on two empty or nearly empty lists.
        QVERIFY(expected.size() >= 3);
        QCOMPARE(ids(listOf(call(service, "GET", path, {}, signIn(service, login)))), expected);
    }

    // Every room booking of the demo data, whichever feature's seed brought it.
    void reviewerSeesEveryRoomBooking()
    {
        standin::StandinService service;
        QStringList seeded;
        // The seed itself supplies the expected ids, so a room booking added to it is covered
        // without touching this test.
        for (const QJsonValue &rb : standin::StandinService::demoSeed().value("roomBookings").toArray())
            seeded << rb["id"].toString();
        seeded.sort();
        // Guards against a seed that lost its room bookings, where an empty list would match an
        // empty reply.
        QVERIFY(seeded.size() >= 12);
        QCOMPARE(ids(listOf(call(service, "GET", "/api/rooms", {}, signIn(service, "marco.manager")))), seeded);
    }

    // Nobody decides on their own request: neither route lets a reviewer approve what
    // they booked themselves, while another reviewer may.
    void nobodyApprovesTheirOwn_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QString>("before");
        QTest::newRow("booking") << QByteArray("/api/bookings/b-review/approve") << QByteArray("/api/bookings/b-review") << "UNDER_REVIEW";
        QTest::newRow("room booking") << QByteArray("/api/rooms/rb-pending/approve") << QByteArray("/api/rooms/rb-pending") << "PENDING";
    }
    void nobodyApprovesTheirOwn()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, read);
        QFETCH(QString, before);
        // The manager made both requests.
        QJsonObject seed = standin::StandinService::demoSeed();
        // Both lists are changed for either row, which is harmless as each row approves only one
        // of the two items.
        for (const char *list : {"bookings", "roomBookings"}) {
            QJsonArray items = seed.value(QLatin1String(list)).toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                QJsonObject o = items[i].toObject();
                // The maker is stored under a different key in each list: createdById for
                // bookings, bookedById for room bookings.
                if (o["id"] == "b-review")
                    o.insert("createdById", "u-manager");
                if (o["id"] == "rb-pending")
                    o.insert("bookedById", "u-manager");
                // toObject() and toArray() return copies, so the object must go back into the
                // array, and the array into the seed below, or the change would be lost.
                items[i] = o;
            }
            seed.insert(QLatin1String(list), items);
        }
        standin::StandinService service(seed);
        const QString manager = signIn(service, "marco.manager");
        const auto refused = call(service, "POST", path, {}, manager);
        QCOMPARE(refused.status, 403);
        // A manager may approve these items when someone else made them, so the text is checked to
        // show that the 403 comes from the rule on own bookings.
        QCOMPARE(object(refused).value("error").toString(), QStringLiteral("You cannot review your own booking"));
        const QString admin = signIn(service, "ana.admin");
        QCOMPARE(object(call(service, "GET", read, {}, admin)).value("status").toString(before), before);
        // The admin's approval comes last, as it changes the status; it shows that the item could
        // be approved all along.
        QCOMPARE(call(service, "POST", path, {}, admin).status, 200);
    }

    // A moved booking keeps its length and its shape: the end moves with the start, the
    // last day and the event days by the same number of calendar days.
    void rescheduleKeepsTheLength()
    {
        QJsonObject seed = standin::StandinService::demoSeed();
        QJsonArray bookings = seed.value("bookings").toArray();
        for (qsizetype i = 0; i < bookings.size(); ++i) {
            QJsonObject o = bookings[i].toObject();
            if (o["id"] == "b-created") {
                // The first day is fixed with the event days, so the move shifts them by a
                // known number of days whatever day the test runs on.
                o.insert("date", "2099-03-30");
                o.insert("startTime", "09:00");
                o.insert("endTime", "12:00");
                // 1 April is left out on purpose: the gap must survive the move, which a plain run
                // of days would not show.
                o.insert("eventDates", QJsonArray{"2099-03-30", "2099-03-31", "2099-04-02"});
                o.insert("endDate", "2099-04-02");
                bookings[i] = o;
            }
        }
        seed.insert("bookings", bookings);
        standin::StandinService service(seed);
        const QString user = signIn(service, "ueli.user");
        const QJsonObject before = object(call(service, "GET", "/api/bookings/b-created", {}, user));
        const QDate from = QDate::fromString(before.value("date").toString().left(10), Qt::ISODate);
        const QDate to(2099, 5, 4);
        // From 30 March to 4 May is 35 days, so the last day moves from 2 April to 7 May and the
        // event days become 4, 5 and 7 May.
        const qint64 shift = from.daysTo(to);
        const auto moved = call(service, "POST", "/api/bookings/b-created/user-reschedule",
                                {{"date", "2099-05-04"}, {"startTime", "14:00"}, {"duration", "THREE_HOURS"}}, user);
        // Prints the reply's body on failure, which tells more than the status alone.
        QVERIFY2(moved.status == 200, moved.body.constData());
        const QJsonObject after = object(moved);
        QCOMPARE(after.value("startTime").toString(), QStringLiteral("14:00"));
        // The three hours from 09:00 to 12:00, counted from the new start at 14:00.
        QCOMPARE(after.value("endTime").toString(), QStringLiteral("17:00"));
        QCOMPARE(after.value("endDate").toString(), QDate(2099, 4, 2).addDays(shift).toString(Qt::ISODate));
        QStringList days;
        for (const QJsonValue &d : after.value("eventDates").toArray())
            days << d.toString();
        // The extra parentheses are needed: QCOMPARE is a macro, and the commas inside the braces
        // would otherwise split the list into several arguments.
        QCOMPARE(days, (QStringList{QDate(2099, 3, 30).addDays(shift).toString(Qt::ISODate),
                                    QDate(2099, 3, 31).addDays(shift).toString(Qt::ISODate),
                                    QDate(2099, 4, 2).addDays(shift).toString(Qt::ISODate)}));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestReviewService)
#include "tst_review_service.moc"
