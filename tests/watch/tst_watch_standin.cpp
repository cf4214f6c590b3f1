// The stand-in's watch digest: built from the same bookings, room bookings, sign-offs
// and notifications the desktop screens read, per caller and role.
#include "bookings/review_standin.h"
#include "support/test_support.h"
#include "utils/venue_clock.h"

#include <QtTest>

using namespace reviewtest;

namespace {

// Scans the list in order and returns the first match. An absent id gives an empty object, so
// callers test isEmpty() for absence, and any field read from it comes back as an empty string,
// zero or false.
QJsonObject findId(const QJsonArray &list, const QString &id)
{
    for (const QJsonValue &v : list)
        if (v.toObject().value(QStringLiteral("id")).toString() == id)
            return v.toObject();
    return {};
}

// Signs in anew on each call that names a login, then returns the body only. The status is
// dropped, so a refused request shows up in the callers as missing keys; tests that care about the
// status use call() directly.
QJsonObject get(standin::StandinService &s, const QByteArray &path, const QString &login)
{
    const auto r = call(s, "GET", path, {}, login.isEmpty() ? QString() : signIn(s, login));
    return object(r);
}

} // namespace

// Every slot builds its own StandinService, so bookings, sessions and a clock set in one test
// never reach another and the slots can run in any order.
class TestWatchStandin : public QObject
{
    Q_OBJECT

private slots:
    // call() is given no session here, and each digest path must answer 401 rather than an empty
    // digest.
    void needsASession()
    {
        standin::StandinService s;
        for (const QByteArray path : {"/api/watch/agenda", "/api/watch/avisos", "/api/watch/resumo"})
            QCOMPARE(call(s, "GET", path).status, 401);
    }

    void ownAndOfficeItems()
    {
        standin::StandinService s;
        const QJsonObject digest = get(s, "/api/watch/agenda", QStringLiteral("ueli.user"));
        const QJsonArray mine = digest["mine"].toArray();
        const QJsonArray office = digest["office"].toArray();

        const QJsonObject room = findId(mine, QStringLiteral("rb-today-1"));
        QCOMPARE(room["kind"].toString(), QStringLiteral("room"));
        QCOMPARE(room["room"].toString(), QStringLiteral("Conference Room"));
        QCOMPARE(room["start"].toString(), QStringLiteral("09:00"));
        QCOMPARE(room["end"].toString(), QStringLiteral("10:30"));
        // The expected date is the venue's today, not the machine's: the two can differ near
        // midnight when the zones are apart.
        QCOMPARE(room["date"].toString(), VenueClock::today().toString(Qt::ISODate));
        // A missing item would read as false here too; the kind, room and times compared above are
        // what prove the item was found.
        QCOMPARE(room["pending"].toBool(), false);
        QCOMPARE(findId(mine, QStringLiteral("rb-today-2"))["pending"].toBool(), true);

        // An engagement: its end follows from its duration, its title from the client.
        const QJsonObject visit = findId(mine, QStringLiteral("b-review"));
        QCOMPARE(visit["kind"].toString(), QStringLiteral("visit"));
        QCOMPARE(visit["title"].toString(), QStringLiteral("Northwind Retail"));
        QCOMPARE(visit["end"].toString(), QStringLiteral("16:00"));

        // Other people's approved bookings are the office's; their pending ones are not
        // shown at all, and old or far ones stay out.
        QVERIFY(!findId(office, QStringLiteral("rb-watch-multi")).isEmpty());
        QVERIFY(findId(office, QStringLiteral("rb-watch")).isEmpty());
        QVERIFY(findId(mine, QStringLiteral("rb-rejected")).isEmpty());
        QVERIFY(findId(mine, QStringLiteral("b-created")).isEmpty()); // twelve days ahead
        // A caller who reviews nothing gets zero, while the reviewer in signOffsAndQueue() gets at
        // least one from the same field.
        QCOMPARE(digest["queue"].toInt(), 0);
        QVERIFY(digest["waiting"].toInt() >= 1);
    }

    void signOffsAndQueue()
    {
        standin::StandinService s;
        // The tech area of an engagement nobody signed yet waits for its holder.
        const QJsonObject tech = findId(get(s, "/api/watch/agenda", QStringLiteral("tiago.tech"))["mine"].toArray(),
                                        QStringLiteral("b-area-1"));
        QCOMPARE(tech["area"].toString(), QStringLiteral("TECH_DESIGN"));
        // Reviewers see the size of the room approval queue.
        QVERIFY(get(s, "/api/watch/agenda", QStringLiteral("marco.manager"))["queue"].toInt() >= 1);
    }

    void alertsAreTheCallersOwn()
    {
        standin::StandinService s;
        const QJsonArray alerts = get(s, "/api/watch/avisos", QStringLiteral("mira.multi"))["avisos"].toArray();
        QCOMPARE(findId(alerts, QStringLiteral("n-watch-1"))["isRead"].toBool(), false);
        QCOMPARE(findId(alerts, QStringLiteral("n-watch-2"))["isRead"].toBool(), true);
        QVERIFY(findId(alerts, QStringLiteral("n-1")).isEmpty()); // ueli's
    }

    void summaryAtAFixedMinute()
    {
        standin::StandinService s;
        // The number of free rooms depends on the minute, so the clock is pinned. At 10:10 the
        // conference room is inside its 09:00-10:30 booking and the agile space inside
        // 08:00-12:00, which leaves the two counted below.
        s.setClock([] { return QDateTime(VenueClock::today(), QTime(10, 10)); });
        const QJsonObject summary = get(s, "/api/watch/resumo", QStringLiteral("ueli.user"));
        // At 10:10 the conference room and the agile space are taken.
        QCOMPARE(summary["livres"].toInt(), 2);
        QVERIFY(summary["reunioes"].toInt() >= 5);
        // isDouble() is how Qt tells that a JSON value is a number. A missing key fails it,
        // whereas toInt() would quietly turn it into 0. The key doubles as the failure message.
        for (const char *key : {"livres", "reunioes", "aguardam", "pessoas"})
            QVERIFY2(summary[QLatin1String(key)].isDouble(), key);
    }

    // The watch's quick actions on a room booking, as the service takes them: its fixed
    // cancel reasons (short words in any language) and a move to the minute a freed
    // room opens at, as a new booking may start there.
    void quickActionsTheServiceTakes_data()
    {
        // The rows wrap the action in QByteArray because a bare literal would be streamed as a
        // QString and not match this column's type.
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("cancel: Other") << QByteArray("cancel") << QJsonObject{{"cancellationReason", "Other"}} << 200;
        QTest::newRow("cancel: Outro") << QByteArray("cancel") << QJsonObject{{"cancellationReason", "Outro"}} << 200;
        // The empty date is a placeholder: the day is worked out in the test body, which fills it
        // in for every row that has the key.
        QTest::newRow("move to 09:40") << QByteArray("reschedule")
                                       << QJsonObject{{"date", ""}, {"startTime", "09:40"}, {"endTime", "10:40"}} << 200;
        QTest::newRow("move on the grid") << QByteArray("reschedule")
                                          << QJsonObject{{"date", ""}, {"startTime", "11:00"}, {"endTime", "12:00"}} << 200;
        // The test's clock stands at 09:30 on the day of the move, so this whole slot already lies
        // behind it.
        QTest::newRow("move to 07:40") << QByteArray("reschedule")
                                       << QJsonObject{{"date", ""}, {"startTime", "07:40"}, {"endTime", "08:40"}} << 400;
        // The end, 09:50, is still ahead of the 09:30 clock, but the start is twenty minutes
        // behind it, and that is enough for a refusal.
        QTest::newRow("move into the past") << QByteArray("reschedule")
                                            << QJsonObject{{"date", ""}, {"startTime", "09:10"}, {"endTime", "09:50"}} << 400;
    }
    // Books a room for 14:00-15:00 as an ordinary user, then applies the row's action to that
    // booking and compares the status. For a move it also tries a new booking at the same times.
    void quickActionsTheServiceTakes()
    {
        QFETCH(QByteArray, action);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        standin::StandinService s;
        const QDateTime now(testsupport::weekdayAhead(2).date(), QTime(9, 30), VenueClock::zone());
        // The clock returns the same instant in UTC, while the times in the requests are the
        // venue's wall clock.
        s.setClock([now] { return now.toUTC(); });
        const QString day = now.date().toString(Qt::ISODate);
        const QString user = signIn(s, QStringLiteral("ueli.user"));
        const auto made = call(s, "POST", "/api/rooms",
                               {{"room", "THINKING_SPACE"}, {"date", day}, {"startTime", "14:00"}, {"endTime", "15:00"},
                                {"purpose", "Sync"}, {"attendees", 2}},
                               user);
        // Without a created booking there would be no id for the path below, and the action would
        // fail for the wrong reason.
        QCOMPARE(made.status, 201);
        // Cancel bodies carry no date and are sent as they are.
        if (body.contains("date"))
            body.insert("date", day);
        const QByteArray id = object(made)["id"].toString().toUtf8();
        QCOMPARE(call(s, "POST", "/api/rooms/" + id + '/' + action, body, user).status, status);
        // The same start as a new booking from the watch is taken alike.
        if (action == "reschedule") {
            // A different room is used, because a move that succeeded now holds the first one at
            // these very hours.
            QJsonObject fresh{{"room", "BRIEFING_ROOM"}, {"date", day}, {"purpose", "Sync"}, {"attendees", 2}, {"source", "watch"}};
            fresh.insert("startTime", body["startTime"]);
            fresh.insert("endTime", body["endTime"]);
            // Compares two yes-or-no answers, not the codes: a new booking succeeds with 201, a
            // move with 200. For 09:40 both sides are true, for 07:40 both are false.
            QCOMPARE(call(s, "POST", "/api/rooms", fresh, user).status == 201, status == 200);
        }
    }

    // The approval list holds only what the caller may approve: never their own.
    void approvalQueueLeavesOutOwnBookings()
    {
        standin::StandinService s;
        const QDateTime now(testsupport::weekdayAhead(2).date(), QTime(9, 30), VenueClock::zone());
        s.setClock([now] { return now.toUTC(); });
        const QString manager = signIn(s, QStringLiteral("marco.manager"));
        const auto own = call(s, "POST", "/api/rooms",
                              {{"room", "AGILE_SPACE"}, {"date", now.date().toString(Qt::ISODate)}, {"startTime", "15:00"},
                               {"endTime", "16:00"}, {"purpose", "Mine"}, {"attendees", 2}},
                              manager);
        QCOMPARE(own.status, 201);
        const QJsonArray queue = object(call(s, "GET", "/api/watch/fila", {}, manager))["fila"].toArray();
        QVERIFY(findId(queue, object(own)["id"].toString()).isEmpty());
        // The count in the digest must equal the length of the list for the same caller, so a
        // booking left out of one has to be left out of the other.
        QCOMPARE(object(call(s, "GET", "/api/watch/agenda", {}, manager))["queue"].toInt(), queue.size());
        // Another reviewer sees it.
        QVERIFY(!findId(object(call(s, "GET", "/api/watch/fila", {}, signIn(s, QStringLiteral("ana.admin"))))["fila"].toArray(),
                        object(own)["id"].toString())
                     .isEmpty());
    }

    void availabilityCarriesOpenWindows()
    {
        standin::StandinService s;
        const QByteArray path = "/api/rooms/availability/" + VenueClock::today().toString(Qt::ISODate).toUtf8();
        const QJsonArray rooms = get(s, path, QStringLiteral("ueli.user"))["availability"].toArray();
        // Stays empty if the room is not listed; the size check below then ends the test before
        // any element is read.
        QJsonArray agile;
        for (const QJsonValue &r : rooms)
            if (r.toObject()["room"].toString() == u"AGILE_SPACE")
                agile = r.toObject()["openSlots"].toArray();
        // Booked 08:00-12:00, 12:30-13:00 and 13:00-18:00 in the seed.
        QCOMPARE(agile.size(), 2);
        QCOMPARE(agile[0].toObject()["startTime"].toString(), QStringLiteral("12:00"));
        QCOMPARE(agile[0].toObject()["endTime"].toString(), QStringLiteral("12:30"));
        // The bookings that meet at 13:00 leave no window between them, so the second one opens
        // only at 18:00 and runs to 20:00.
        QCOMPARE(agile[1].toObject()["startTime"].toString(), QStringLiteral("18:00"));
        QCOMPARE(agile[1].toObject()["endTime"].toString(), QStringLiteral("20:00"));
    }
};

// The tests only call the service in-process and create no widgets, so a plain core application is
// enough and no display is needed.
QTEST_GUILESS_MAIN(TestWatchStandin)
#include "tst_watch_standin.moc"
