// The stand-in's kiosk agenda and public media: who may read the agenda, what it lists,
// and the byte ranges a video player asks for.
#include "bookings/review_standin.h"
#include "support/test_support.h"
#include "utils/venue_clock.h"

#include <QtTest>

using reviewtest::call;
using reviewtest::object;
using reviewtest::signIn;

class TestKioskService : public QObject
{
    Q_OBJECT
    std::unique_ptr<standin::StandinService> service;

private Q_SLOTS:
    // Runs before every data row too, so bookings made by one row cannot collide with the next:
    // the walk-in rows for 11:00 to 13:30 and 12:00 to 14:00 would otherwise share a room and day.
    void init() { service = std::make_unique<standin::StandinService>(); }

    // Separates the two refusals: a signed-in account without the right role gets 403, a request
    // with no session gets 401.
    void agendaReaders_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("status");
        QTest::newRow("kiosk") << "kiosk.lobby" << 200;
        QTest::newRow("manager") << "marco.manager" << 200;
        QTest::newRow("user") << "ueli.user" << 403;
        QTest::newRow("support") << "sofia.support" << 403;
        QTest::newRow("nobody") << "" << 401;
    }
    void agendaReaders()
    {
        QFETCH(QString, login);
        QFETCH(int, status);
        const QString token = login.isEmpty() ? QString() : signIn(*service, login);
        QCOMPARE(call(*service, "GET", "/api/kiosk/agenda", {}, token).status, status);
        // Posts as the account that may read the agenda, so the 405 can only come from the method
        // and not from the role.
        QCOMPARE(call(*service, "POST", "/api/kiosk/agenda", {}, signIn(*service, "kiosk.lobby")).status, 405);
    }

    void agendaListsTodayOnwards()
    {
        const auto reply = call(*service, "GET", "/api/kiosk/agenda", {}, signIn(*service, "kiosk.lobby"));
        const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
        const QDate venueToday = VenueClock::today();
        const QString today = venueToday.toString(Qt::ISODate);
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so this steps back to the week's
        // Monday: Wednesday gives 1 - 3 = -2 days, Sunday 1 - 7 = -6, Monday 0.
        const QDate monday = venueToday.addDays(1 - venueToday.dayOfWeek());
        // Without this an empty agenda would pass, as the loop below would have nothing to check.
        QVERIFY(!body["engagements"].toArray().isEmpty());
        for (const QJsonValue &v : body["engagements"].toArray()) {
            const QJsonObject e = v.toObject();
            // Ten characters is a plain year-month-day; a value with a time part would be longer.
            QCOMPARE(e["date"].toString().size(), 10);
            QVERIFY(QDate::fromString(e["date"].toString(), Qt::ISODate) >= monday);
            QVERIFY(e["title"].isString());
        }
        int roomsToday = 0;
        for (const QJsonValue &v : body["roomBookings"].toArray()) {
            const QJsonObject r = v.toObject();
            // Today's bookings only, as their room and times: nothing of who or why.
            QCOMPARE(r["date"].toString(), today);
            const QStringList keys = r.keys();
            // Compares the whole key set, so an added field fails just as a missing one does. A
            // new field in the reply has to be allowed here on purpose.
            QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()), (QSet<QString>{"room", "date", "startTime", "endTime"}));
            ++roomsToday;
        }
        // Proves that the key check above ran on at least one booking.
        QVERIFY(roomsToday > 0);
    }

    // A request nobody has reviewed yet carries the requester's own company text: the
    // lobby sees it only once it is approved.
    void agendaListsOnlyApprovedEngagements()
    {
        const QString user = signIn(*service, "ueli.user");
        // The request is only created, never approved, and must exist (201) for its absence from
        // the agenda to mean anything.
        const auto created = call(*service, "POST", "/api/bookings", reviewtest::visitRequest(40, "Unreviewed Co"), user);
        QCOMPARE(created.status, 201);
        // Each entry as its day, start and title, which tells a request apart from the
        // lobby's own demo entries of the same name.
        QStringList listed;
        const auto agenda = call(*service, "GET", "/api/kiosk/agenda", {}, signIn(*service, "kiosk.lobby"));
        for (const QJsonValue &v : object(agenda)["engagements"].toArray())
            listed << v.toObject()["date"].toString() + u' ' + v.toObject()["startTime"].toString() + u' '
                    + v.toObject()["title"].toString();
        QVERIFY(!listed.join(u'\n').contains("Unreviewed Co"));
        // Every other request of the week: listed exactly when approved.
        const QDate today = VenueClock::today();
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        int approved = 0;
        // The manager's list carries the status that the agenda leaves out, so it serves as the
        // reference for what should be listed.
        for (const QJsonValue &v : reviewtest::listOf(call(*service, "GET", "/api/bookings", {}, signIn(*service, "marco.manager")))) {
            const QJsonObject b = v.toObject();
            // Requests from before this Monday are skipped, since the agenda starts there and even
            // approved ones need not appear. left(10) keeps just the day if the date carries a
            // time.
            if (QDate::fromString(b["date"].toString().left(10), Qt::ISODate) < monday)
                continue;
            QString title = b["title"].toString();
            // Takes the first non-empty of title, company, organization and event name, in that
            // order. A key that is absent reads as an empty string, so the loop simply moves on;
            // once a title is found the later keys leave it alone.
            for (const char *key : {"companyName", "organizationName", "eventName"})
                if (title.isEmpty())
                    title = b[key].toString();
            // Must be put together exactly like the entries in listed: day, space, start, space,
            // title. A difference in format would fail the approved ones and let the unapproved
            // ones pass unnoticed.
            const QString entry = b["date"].toString().left(10) + u' ' + b["startTime"].toString() + u' ' + title;
            if (b["status"].toString() == "APPROVED") {
                QVERIFY2(listed.contains(entry), qPrintable(entry));
                ++approved;
            } else {
                QVERIFY2(!listed.contains(entry), qPrintable(entry + " " + b["status"].toString()));
            }
        }
        // At least one approved request must have been compared, or the test would only have shown
        // that things are left out.
        QVERIFY(approved > 0);
    }

    // What the lobby's shared account may book: a walk-in today, of the lengths its
    // screen offers, in the half-hour grid.
    void walkInLimits_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<bool>("viaWatch");
        QTest::addColumn<int>("status");
        QTest::newRow("half an hour") << "10:30" << "11:00" << 0 << false << 201;
        QTest::newRow("two hours") << "12:00" << "14:00" << 0 << false << 201;
        QTest::newRow("eight and a half hours") << "11:00" << "19:30" << 0 << false << 400;
        // 11:00 to 13:30 is 150 minutes, one half-hour step over the two hours accepted above, so
        // this row pins the upper limit.
        QTest::newRow("two and a half hours") << "11:00" << "13:30" << 0 << false << 400;
        // 10:40 to 11:10 is still 30 minutes, an accepted length; the start off the half-hour grid
        // is the only reason left for the 400.
        QTest::newRow("off the grid") << "10:40" << "11:10" << 0 << false << 400;
        // An hour on the grid, fine in length and start, so the 403 comes from the source field
        // alone.
        QTest::newRow("through the watch's form") << "19:00" << "20:00" << 0 << true << 403;
        // Same times as the first row, which is accepted; only the day differs. Bad times answer
        // 400, while things this account may not do answer 403.
        QTest::newRow("tomorrow") << "10:30" << "11:00" << 1 << false << 403;
    }
    void walkInLimits()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, dayOffset);
        QFETCH(bool, viaWatch);
        QFETCH(int, status);
        const QDateTime now = testsupport::weekdayAhead(2);
        // The service is given the instant in UTC, while the booking's day is taken from the
        // unconverted value. Pinning it keeps the results independent of when the test is run.
        service->setClock([now] { return now.toUTC(); });
        QJsonObject body{{"room", "AGILE_SPACE"},
                         {"date", now.date().addDays(dayOffset).toString(Qt::ISODate)},
                         {"startTime", start},
                         {"endTime", end},
                         {"purpose", "Walk-in · Ana"},
                         {"attendees", 1}};
        // The field is left out entirely for the other rows, as in an ordinary walk-in.
        if (viaWatch)
            body.insert("source", "watch");
        QCOMPARE(call(*service, "POST", "/api/rooms", body, signIn(*service, "kiosk.lobby")).status, status);
    }

    // One waiting walk-in per room and start: a walk-in booked in the morning for the
    // evening leaves the room's other starts to the next visitors, as the kiosk offers
    // them; the same start twice is refused.
    void waitingWalkInsPerRoomAndStart_data()
    {
        QTest::addColumn<QString>("firstRoom");
        QTest::addColumn<QString>("firstStart");
        QTest::addColumn<QString>("firstEnd");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("status");
        QTest::newRow("evening, then the next half hour") << "AGILE_SPACE" << "19:00" << "19:30" << "AGILE_SPACE"
                                                          << "10:30" << "11:00" << 201;
        QTest::newRow("evening, then the afternoon") << "AGILE_SPACE" << "19:00" << "19:30" << "AGILE_SPACE" << "14:00"
                                                     << "16:00" << 201;
        // The second request ends at 15:00 instead of 14:30 but begins at the same 14:00 in the
        // same room, so a different length does not get round the 409.
        QTest::newRow("the same start twice") << "AGILE_SPACE" << "14:00" << "14:30" << "AGILE_SPACE" << "14:00"
                                              << "15:00" << 409;
        QTest::newRow("the same start in another room") << "AGILE_SPACE" << "14:00" << "14:30" << "BRIEFING_ROOM"
                                                        << "14:00" << "14:30" << 201;
    }
    void waitingWalkInsPerRoomAndStart()
    {
        QFETCH(QString, firstRoom);
        QFETCH(QString, firstStart);
        QFETCH(QString, firstEnd);
        QFETCH(QString, room);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, status);
        const QDateTime now = testsupport::weekdayAhead(2);
        service->setClock([now] { return now.toUTC(); });
        const QString kiosk = signIn(*service, "kiosk.lobby");
        // Both requests go out with one token, so they come from the same account and differ only
        // in room and times.
        const auto walkIn = [&](const QString &r, const QString &from, const QString &to) {
            return call(*service, "POST", "/api/rooms",
                        {{"room", r}, {"date", now.date().toString(Qt::ISODate)}, {"startTime", from},
                         {"endTime", to}, {"purpose", "Walk-in · Ana"}, {"attendees", 1}},
                        kiosk)
                .status;
        };
        // The first walk-in has to be accepted, otherwise the second status would say nothing
        // about how the two affect each other.
        QCOMPARE(walkIn(firstRoom, firstStart, firstEnd), 201);
        QCOMPARE(walkIn(room, start, end), status);
    }

    void kioskSeesTodayWithoutNames()
    {
        const QDateTime now = testsupport::weekdayAhead(2);
        service->setClock([now] { return now.toUTC(); });
        const QString user = signIn(*service, "ueli.user");
        const QString today = now.date().toString(Qt::ISODate);
        QCOMPARE(call(*service, "POST", "/api/rooms",
                      {{"room", "AGILE_SPACE"}, {"date", today}, {"startTime", "11:00"}, {"endTime", "12:00"},
                       {"purpose", "Salary talks"}, {"attendees", 2}},
                      user)
                     .status,
                 201);
        const QString kiosk = signIn(*service, "kiosk.lobby");
        const auto todays = call(*service, "GET", "/api/rooms/availability/" + today.toUtf8(), {}, kiosk);
        QCOMPARE(todays.status, 200);
        QVERIFY(!todays.body.contains("Salary talks"));
        QVERIFY(!todays.body.contains("bookedByName"));
        // The start time must be there, which shows that the booking is in the reply with its
        // purpose and name left out, rather than hidden altogether.
        QVERIFY(todays.body.contains("11:00"));
        const QByteArray tomorrow = now.date().addDays(1).toString(Qt::ISODate).toUtf8();
        // Tomorrow is refused outright with 403, not answered with an empty list.
        QCOMPARE(call(*service, "GET", "/api/rooms/availability/" + tomorrow, {}, kiosk).status, 403);
        // Everyone else still reads who booked and why.
        QVERIFY(call(*service, "GET", "/api/rooms/availability/" + today.toUtf8(), {}, user).body.contains("Salary talks"));
    }

    // The lobby's account reads what its screens show: the watch's digests (the week's
    // room purposes, who booked) are refused to it, and still answered to the others.
    void kioskReadsNoWatchDigest_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("agenda") << QByteArray("/api/watch/agenda");
        QTest::newRow("summary") << QByteArray("/api/watch/resumo");
        QTest::newRow("alerts") << QByteArray("/api/watch/avisos");
        QTest::newRow("queue") << QByteArray("/api/watch/fila");
    }
    void kioskReadsNoWatchDigest()
    {
        QFETCH(QByteArray, target);
        const QDateTime now = testsupport::weekdayAhead(2);
        service->setClock([now] { return now.toUTC(); });
        // Puts a recognisable purpose into the week first, so that the search of the refused reply
        // has something it could find.
        QCOMPARE(call(*service, "POST", "/api/rooms",
                      {{"room", "AGILE_SPACE"}, {"date", now.date().toString(Qt::ISODate)}, {"startTime", "11:00"},
                       {"endTime", "12:00"}, {"purpose", "Salary talks"}, {"attendees", 2}},
                      signIn(*service, "marco.manager"))
                     .status,
                 201);
        const auto kiosk = call(*service, "GET", target, {}, signIn(*service, "kiosk.lobby"));
        QCOMPARE(kiosk.status, 403);
        QVERIFY(!kiosk.body.contains("Salary talks"));
        // The same target answers the manager, so the 403 above is about the role and not about a
        // wrong path.
        QCOMPARE(call(*service, "GET", target, {}, signIn(*service, "marco.manager")).status, 200);
    }

    void kioskProfileIsLocked_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("rename") << QByteArray("PATCH") << QByteArray("/api/auth/me/profile") << QJsonObject{{"name", "Free rooms"}};
        QTest::newRow("new password") << QByteArray("POST") << QByteArray("/api/auth/me/change-password")
                                      << QJsonObject{{"currentPassword", "x"}, {"newPassword", "Another#Pass123"}};
        QTest::newRow("delete") << QByteArray("DELETE") << QByteArray("/api/auth/me") << QJsonObject{};
        // Its screens open no tickets and show no picture of it.
        QTest::newRow("new picture") << QByteArray("POST") << QByteArray("/api/upload/avatar") << QJsonObject{};
        QTest::newRow("attachment") << QByteArray("POST") << QByteArray("/api/upload/attachment") << QJsonObject{};
        QTest::newRow("new ticket") << QByteArray("POST") << QByteArray("/api/tickets")
                                    << QJsonObject{{"title", "Screen"}, {"description", "Dark"}, {"category", "BUG"},
                                                   {"priority", "LOW"}};
    }
    void kioskProfileIsLocked()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QJsonObject, body);
        QCOMPARE(call(*service, method, target, body, signIn(*service, "kiosk.lobby")).status, 403);
        // Signs in again and reads the account back: after the refused DELETE it must still exist
        // with its role unchanged.
        QCOMPARE(object(call(*service, "GET", "/api/auth/me", {}, signIn(*service, "kiosk.lobby")))["user"]
                     .toObject()["role"]
                     .toString(),
                 QStringLiteral("KIOSK"));
    }

    // The film is ten bytes whose digits equal their offsets, so the bodies can be read as
    // positions. "bytes=4-" runs to the last offset, 9; "bytes=-3" counts from the end, 10 - 3 =
    // 7, giving 7 to 9. Offset 20 lies beyond the ten bytes, so it gets 416 with the bare length.
    void filmRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::newRow("whole") << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
        QTest::newRow("from 4") << QByteArray("bytes=4-") << 206 << QByteArray("456789") << QByteArray("bytes 4-9/10");
        QTest::newRow("2 to 5") << QByteArray("bytes=2-5") << 206 << QByteArray("2345") << QByteArray("bytes 2-5/10");
        QTest::newRow("last 3") << QByteArray("bytes=-3") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("past the end") << QByteArray("bytes=20-") << 416 << QByteArray() << QByteArray("bytes */10");
    }
    void filmRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        service->setPublicUpload("orvela-launch.mp4", "video/mp4", "0123456789");
        standin::HttpRequest r;
        r.method = "GET";
        r.target = "/uploads/orvela-launch.mp4";
        // An empty value stands for no Range header at all, which must give the whole film with
        // 200.
        if (!range.isEmpty())
            r.headers.append({"Range", range});
        const auto reply = service->handle(r);
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
        QCOMPARE(reply->body, body);
        // Stays empty when the reply has no Content-Range, which is what the whole-film row
        // expects.
        QByteArray shown;
        for (const auto &[name, value] : reply->headers)
            if (name == "Content-Range")
                shown = value;
        QCOMPARE(shown, contentRange);
    }

    // HEAD announces the length a GET would carry; a copy whose tag still matches is
    // told so without the bytes, and a new film gets a new tag.
    void filmHeadAndRevalidation()
    {
        service->setPublicUpload("orvela-launch.mp4", "video/mp4", "0123456789");
        const auto ask = [&](const QByteArray &method, const QByteArray &ifNoneMatch) {
            standin::HttpRequest r;
            r.method = method;
            r.target = "/uploads/orvela-launch.mp4";
            if (!ifNoneMatch.isEmpty())
                r.headers.append({"If-None-Match", ifNoneMatch});
            return *service->handle(r);
        };
        // Header names are case-insensitive in HTTP, so the lookup ignores case. It returns the
        // first match, or an empty array if there is none.
        const auto header = [](const standin::HttpResponse &reply, const QByteArray &name) {
            for (const auto &[n, v] : reply.headers)
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    return v;
            return QByteArray();
        };
        const auto head = ask("HEAD", {});
        QCOMPARE(head.status, 200);
        QCOMPARE(header(head, "Content-Length"), QByteArray("10"));
        QVERIFY(head.body.isEmpty());
        const QByteArray tag = header(ask("GET", {}), "ETag");
        QVERIFY(!tag.isEmpty());
        // Sends back the tag just received; the unchanged film answers 304 with an empty body.
        QCOMPARE(ask("GET", tag).status, 304);
        QVERIFY(ask("GET", tag).body.isEmpty());
        // The new film is also ten bytes long, so a tag built from name and length alone would
        // still match and wrongly give 304.
        service->setPublicUpload("orvela-launch.mp4", "video/mp4", "abcdefghij");
        const auto fresh = ask("GET", tag);
        QCOMPARE(fresh.status, 200);
        QCOMPARE(fresh.body, QByteArray("abcdefghij"));
    }

    void missingOrHiddenFiles_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        // Nothing is published in this test, and init() has made a fresh service, so the film's
        // path leads to a real 404 reply.
        QTest::newRow("missing film") << QByteArray("/uploads/orvela-launch.mp4") << 404;
        QTest::newRow("climbing out") << QByteArray("/uploads/../api/auth/me") << -1;
    }
    void missingOrHiddenFiles()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        standin::HttpRequest r;
        r.method = "GET";
        r.target = target;
        const auto reply = service->handle(r);
        // handle() may return no reply at all, and -1 stands for that. The path with ".." must end
        // there, which is a different outcome from the 404 of a film that was not found.
        QCOMPARE(reply ? reply->status : -1, status);
    }
};

// Runs with a core application only, so this test needs no display; widgets cannot be created
// here.
QTEST_GUILESS_MAIN(TestKioskService)
#include "tst_kiosk_service.moc"
