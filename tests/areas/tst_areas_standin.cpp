// The stand-in's area routes hold the rules a real service keeps: only a holder of an
// area signs it, saves carry only the checklist's own shape, the fields sent replace
// the stored ones, and the queue and records follow each signature.
#include "standin_service.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using standin::HttpRequest;
using standin::HttpResponse;
using standin::StandinService;

// Drives a StandinService in process, with hand-built HTTP requests, and checks the status codes
// and JSON replies for area sign-off, the queue, budgets and agenda publishing. init gives each
// test function and each table row a new service, so nothing saved in one carries over to the
// next. Within a test the calls share that service, so their order matters: a later read sees what
// earlier saves left. A test takes a session from signIn, passes it to call, and checks the reply
// itself or reads the state back through another request, such as record.
class TestAreasStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinService> service;

    // Hands the request straight to the service's handle, so no socket or port is involved. The
    // session travels as the auth_session cookie, which is how a test chooses who is asking.
    HttpResponse call(const QByteArray &method, const QByteArray &target, const QJsonObject &body,
                      const QString &session)
    {
        HttpRequest r;
        r.method = method;
        r.target = target;
        // An empty object means no body at all, not the text "{}". GET requests rely on this, and
        // so do the publish and share calls that pass {}.
        if (!body.isEmpty())
            r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        // Both headers go out on every request, even when there is no body or, as during sign-in,
        // no session yet; the cookie then has an empty value.
        r.headers = {{"Content-Type", "application/json"}, {"Cookie", "auth_session=" + session.toUtf8()}};
        return *service->handle(r);
    }
    // Looks the password up among the service's own demo accounts, so the tests name only logins.
    // The session is then taken from the JSON body of the login reply, not from a response header.
    QString signIn(const QString &login)
    {
        QString password;
        for (const auto &a : service->demoAccounts())
            if (a.login == login)
                password = a.password;
        // A login that is not among the demo accounts reaches this point with an empty password,
        // and the service decides what to answer.
        const HttpResponse r = call("POST", "/api/auth/login", {{"email", login}, {"password", password}}, {});
        // Missing keys read as empty objects and strings in Qt's JSON classes, so a refused login
        // gives an empty session here instead of a crash. onlyHoldersSign checks for that case.
        return QJsonDocument::fromJson(r.body).object()["sessionCookie"].toObject()["value"].toString();
    }
    // Fetches all area records of one booking and picks the one asked for. The session must belong
    // to someone who may read the booking, otherwise there is nothing to pick from.
    QJsonObject record(const QString &session, const QString &booking, const QString &area)
    {
        const HttpResponse r = call("GET", "/api/areas/" + booking.toUtf8(), {}, session);
        for (const QJsonValue &v : QJsonDocument::fromJson(r.body).object()["data"].toArray())
            if (v.toObject()["area"].toString() == area)
                return v.toObject();
        // An empty object stands for "not found". A later comparison of its status with PENDING or
        // READY then fails, because the missing key reads as an empty string.
        return {};
    }
    // Builds the body part that a save carries under "checklist". All three keys are present even
    // if only items are given: {{"rehearsed", true}} becomes itens with one flag, an empty campos
    // and an empty notas.
    static QJsonObject checklist(const QJsonObject &items, const QJsonObject &fieldValues = {}, const QString &scores = {})
    {
        return {{"itens", items}, {"campos", fieldValues}, {"notas", scores}};
    }

private Q_SLOTS:
    // Qt Test runs init before every test function and every row of a table. Replacing the service
    // here means a signature, budget item or room booking made by one row cannot change the result
    // of the next.
    void init() { service = std::make_unique<StandinService>(); }

    // Each row is one save with the status it must get. The rows separate 403, for a caller who
    // can see the booking but does not hold the area, from 404, for a booking or area that is
    // unknown or hidden from the caller, and 400, for a malformed body.
    void onlyHoldersSign_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // One well-formed body serves all the rows about permission, so a refusal there comes from
        // who is asking or what is addressed, not from the content.
        const QJsonObject ready{{"status", "READY"}, {"checklist", checklist({{"rehearsed", true}})}};
        QTest::newRow("holder of business signs business") << "marco.manager" << QByteArray("/api/areas/b-area-2/BUSINESS") << ready << 200;
        QTest::newRow("holder of business may not sign marketing") << "marco.manager" << QByteArray("/api/areas/b-area-2/MARKETING") << ready << 403;
        // This booking is visible to the requester, as readingNeedsASession shows with a 200 for
        // the same login. Signing it is still refused, so seeing a booking gives no right to sign.
        QTest::newRow("a requester holds no area, on their own booking") << "ueli.user" << QByteArray("/api/areas/b-area-1/BUSINESS") << ready << 403;
        // Who may not see the booking learns no more than for an unknown one.
        QTest::newRow("a requester, someone else's booking") << "ueli.user" << QByteArray("/api/areas/b-area-2/BUSINESS") << ready << 404;
        // The answer is 404 and not 403, so the check on seeing the booking comes before the check
        // on holding the area.
        QTest::newRow("support holds no area") << "sofia.support" << QByteArray("/api/areas/b-area-2/TECH_DESIGN") << ready << 404;
        // An administrator is used here and in the next rows so that missing rights cannot be the
        // cause of the refusal.
        QTest::newRow("unknown area") << "ana.admin" << QByteArray("/api/areas/b-area-2/FINANCE") << ready << 404;
        QTest::newRow("unknown booking") << "ana.admin" << QByteArray("/api/areas/b-nope/BUSINESS") << ready << 404;
        // READY and PENDING are the two statuses these tests save. APPROVED is a plausible word
        // but is refused as a value, even without a checklist beside it.
        QTest::newRow("status outside the two") << "ana.admin" << QByteArray("/api/areas/b-area-2/BUSINESS")
                                                << QJsonObject{{"status", "APPROVED"}} << 400;
        // Items must be booleans; the text "yes" is not converted to true.
        QTest::newRow("items not flags") << "ana.admin" << QByteArray("/api/areas/b-area-2/BUSINESS")
                                         << QJsonObject{{"checklist", checklist({{"a", "yes"}})}} << 400;
        // Field values must be strings, so the number 3 is refused where the text "3" would have
        // the right type.
        QTest::newRow("fields not texts") << "ana.admin" << QByteArray("/api/areas/b-area-2/BUSINESS")
                                          << QJsonObject{{"checklist", checklist({}, {{"tavex", 3}})}} << 400;
        // The checklist is optional in a save. The login holds MARKETING, as
        // queueFollowsTheHoldersAreas shows, so the status alone is enough to sign.
        QTest::newRow("a status alone, as the watch sends it") << "mira.multi" << QByteArray("/api/areas/b-area-2/MARKETING")
                                                               << QJsonObject{{"status", "READY"}} << 200;
    }
    void onlyHoldersSign()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, target);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const QString session = signIn(login);
        // Stops the row here if the sign-in itself failed, so that a broken login is not mistaken
        // for a wrong answer to the save.
        QVERIFY(!session.isEmpty());
        // A mismatch ends the row at once. The check that follows covers only refused rows aimed
        // at BUSINESS on b-area-2, and reads the record as the administrator because the caller
        // may not be allowed to see it.
        QCOMPARE(call("PUT", target, body, session).status, status);
        // A refused save leaves the area unsigned.
        if (status != 200 && target.endsWith("BUSINESS") && target.contains("b-area-2"))
            QCOMPARE(record(signIn("ana.admin"), "b-area-2", "BUSINESS")["status"].toString(), QStringLiteral("PENDING"));
    }

    // Follows one area through a draft save, a signature by a second holder and the withdrawal of
    // that signature. Each step builds on what the previous one stored, so the steps cannot be
    // reordered.
    void signWithdrawAndFieldsReplace()
    {
        const QString mira = signIn("mira.multi");
        const QString tiago = signIn("tiago.tech");
        // This save carries a checklist but no status. It stores the content without signing,
        // which is why the area is still PENDING in the record read next.
        QCOMPARE(call("PUT", "/api/areas/b-area-1/TECH_DESIGN",
                      {{"checklist", checklist({{"rehearsed", true}}, {{"team_members", "4"}, {"build_owner", "Squad A"}}, "n1")}}, mira)
                     .status,
                 200);
        QJsonObject r = record(mira, "b-area-1", "TECH_DESIGN");
        QCOMPARE(r["status"].toString(), QStringLiteral("PENDING"));
        // The total counts the holders of the area, not the signatures, so it is already 3 while
        // nobody has signed.
        QCOMPARE(r["progresso"].toObject()["total"].toInt(), 3); // ana, mira, tiago
        // A field left out of the next save is cleared; items merge.
        QCOMPARE(call("PUT", "/api/areas/b-area-1/TECH_DESIGN",
                      {{"status", "READY"}, {"checklist", checklist({{"owner_assigned", true}}, {{"team_members", "5"}}, "n2")}}, tiago)
                     .status,
                 200);
        // The record is read again through the other holder's session, which shows that the area
        // has one shared record and not one per holder.
        r = record(mira, "b-area-1", "TECH_DESIGN");
        QCOMPARE(r["status"].toString(), QStringLiteral("READY"));
        // Comparing the whole object is what proves the clearing: build_owner was stored by the
        // first save and is missing from the second, so only team_members with its new value may
        // remain.
        QCOMPARE(r["checklist"].toObject()["campos"].toObject(), (QJsonObject{{"team_members", "5"}}));
        // rehearsed came with the first save only. The second sent just owner_assigned, so finding
        // rehearsed still true shows that items are merged, unlike the fields above.
        QCOMPARE(r["checklist"].toObject()["itens"].toObject()["rehearsed"], QJsonValue(true));
        // The name is that of the holder who sent READY, not of the one who filled in the
        // checklist first.
        QCOMPARE(r["confirmedBy"].toObject()["name"].toString(), QStringLiteral("Tiago Tech"));
        const QJsonArray signers = r["progresso"].toObject()["assinaram"].toArray();
        // One signature is enough to make the area READY, although three people hold it.
        QCOMPARE(signers.size(), 1);
        QCOMPARE(signers[0].toObject()["id"].toString(), QStringLiteral("u-tech"));
        // Those who signed and those still missing add up to the total: 1 + 2 = 3.
        QCOMPARE(r["progresso"].toObject()["faltam"].toArray().size(), 2);
        // Withdrawing the only signature reopens the area.
        QCOMPARE(call("PUT", "/api/areas/b-area-1/TECH_DESIGN", {{"status", "PENDING"}}, tiago).status, 200);
        QCOMPARE(record(mira, "b-area-1", "TECH_DESIGN")["status"].toString(), QStringLiteral("PENDING"));
    }

    // Checks the queue from the holder's side: which areas and bookings it lists, and how its
    // signed count moves when someone else signs.
    void queueFollowsTheHoldersAreas()
    {
        const QString mira = signIn("mira.multi");
        HttpResponse r = call("GET", "/api/areas", {}, mira);
        QCOMPARE(r.status, 200);
        QJsonObject q = QJsonDocument::fromJson(r.body).object();
        // Arrays compare element by element, so the order of the areas is part of what is checked.
        QCOMPARE(q["areas"].toArray(), (QJsonArray{"MARKETING", "TECH_DESIGN"}));
        QJsonObject area1;
        QStringList ids;
        // Collects all the ids for the absence checks below and keeps the one booking whose
        // details are examined.
        for (const QJsonValue &v : q["bookings"].toArray()) {
            ids << v.toObject()["id"].toString();
            if (v.toObject()["id"] == QJsonValue("b-area-1"))
                area1 = v.toObject();
        }
        QVERIFY(!ids.contains("b-cancelled"));
        QVERIFY(!ids.contains("b-not-approved"));
        // True because this booking still lacks a signature in the caller's areas; nothing has
        // been saved on the new service yet.
        QCOMPARE(area1["esperandoMim"], QJsonValue(true));
        // The booking lists three area approvals although the caller holds only two areas, so the
        // entry is not cut down to the caller's own.
        QCOMPARE(area1["areaApprovals"].toArray().size(), 3);
        // The demo data already contains signed work, so the test keeps the starting count and
        // later checks the change, not a fixed number.
        const int signedBefore = q["resumo"].toObject()["assinados"].toInt();
        QVERIFY(signedBefore >= 1); // the approved demo booking

        const QString ana = signIn("ana.admin");
        // The administrator signs both of the caller's areas. Signatures by another holder count
        // too, since it is the area that becomes signed and not the person.
        QCOMPARE(call("PUT", "/api/areas/b-area-1/MARKETING", {{"status", "READY"}}, ana).status, 200);
        QCOMPARE(call("PUT", "/api/areas/b-area-1/TECH_DESIGN", {{"status", "READY"}}, ana).status, 200);
        q = QJsonDocument::fromJson(call("GET", "/api/areas", {}, mira).body).object();
        // Two signatures raise the count by one, so it counts bookings and not signatures.
        QCOMPARE(q["resumo"].toObject()["assinados"].toInt(), signedBefore + 1);

        // Someone without an area gets an empty queue, not someone else's.
        q = QJsonDocument::fromJson(call("GET", "/api/areas", {}, signIn("ueli.user")).body).object();
        QVERIFY(q["areas"].toArray().isEmpty());
        QVERIFY(q["bookings"].toArray().isEmpty());
    }

    void readingNeedsASession()
    {
        // The cookie is present but names no session, and the answer is 401 before any booking is
        // involved.
        QCOMPARE(call("GET", "/api/areas", {}, QStringLiteral("nobody")).status, 401);
        // A requester reads the records of their own booking, not of others'.
        const QString ueli = signIn("ueli.user");
        // The same login gets 403 when it tries to sign this booking in onlyHoldersSign; reading
        // and signing are separate rights.
        QCOMPARE(call("GET", "/api/areas/b-area-1", {}, ueli).status, 200);
        QCOMPARE(call("GET", "/api/areas/b-area-2", {}, ueli).status, 404);
    }

    // Someone else's booking answers exactly as an unknown one on every route of the
    // areas, so a caller cannot learn which identifiers exist.
    void othersBookingsAnswerAsUnknownOnes_data()
    {
        // Each row is one route, with its method and body, that is called twice: once for a
        // booking that belongs to someone else and once for an id that does not exist. A new route
        // that takes a booking id needs a row here to be covered.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target"); // "%1" stands for the booking
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("area records") << QByteArray("GET") << QByteArray("/api/areas/%1") << QJsonObject();
        // A lone status is an accepted save elsewhere in these tests, so the refusal here must
        // come from the booking and not from the body.
        QTest::newRow("area save") << QByteArray("PUT") << QByteArray("/api/areas/%1/BUSINESS")
                                   << QJsonObject{{"status", "READY"}};
        QTest::newRow("journey") << QByteArray("GET") << QByteArray("/api/areas/%1/journey") << QJsonObject();
        QTest::newRow("feedback") << QByteArray("GET") << QByteArray("/api/area-feedback/%1") << QJsonObject();
        QTest::newRow("rating") << QByteArray("PUT") << QByteArray("/api/area-feedback/%1/BUSINESS")
                                << QJsonObject{{"rating", 4}};
        QTest::newRow("budget") << QByteArray("GET") << QByteArray("/api/budget/%1") << QJsonObject();
        QTest::newRow("budget item") << QByteArray("POST") << QByteArray("/api/budget/%1")
                                     << QJsonObject{{"requestedBy", "BUSINESS"}, {"description", "Drone"}, {"quantity", 1}};
        QTest::newRow("agenda") << QByteArray("GET") << QByteArray("/api/agenda/%1") << QJsonObject();
        QTest::newRow("publish") << QByteArray("POST") << QByteArray("/api/agenda/%1/publish") << QJsonObject();
        QTest::newRow("share") << QByteArray("POST") << QByteArray("/api/bookings/%1/share") << QJsonObject();
    }
    void othersBookingsAnswerAsUnknownOnes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QJsonObject, body);
        const QString ueli = signIn("ueli.user");
        // The target goes through QString because arg is what fills in the %1. Both requests use
        // the same session and body, so the booking id is the only difference between them.
        const HttpResponse others = call(method, QString::fromLatin1(target).arg("b-area-2").toUtf8(), body, ueli);
        const HttpResponse unknown = call(method, QString::fromLatin1(target).arg("b-nope").toUtf8(), body, ueli);
        // Fixes the expected answer first. Without this line, two replies that fail alike for
        // another reason, such as a lost session with 401, would pass the comparison.
        QCOMPARE(unknown.status, 404);
        QCOMPARE(others.status, unknown.status);
        // The bodies are compared byte for byte, so a message that repeated the requested id or
        // used different words for the two cases would fail.
        QCOMPARE(others.body, unknown.body);
    }

    // The area's record and the journey name the same person as the one who signed.
    void recordAndJourneyNameTheSameSigner()
    {
        // Two people sign the same area, so there are two names to choose from. The test does not
        // say which one wins, only that the record and the journey make the same choice.
        QCOMPARE(call("PUT", "/api/areas/b-area-2/BUSINESS", {{"status", "READY"}}, signIn("marco.manager")).status, 200);
        QCOMPARE(call("PUT", "/api/areas/b-area-2/BUSINESS", {{"status", "READY"}}, signIn("ana.admin")).status, 200);
        const QString ana = signIn("ana.admin");
        const QString confirmed = record(ana, "b-area-2", "BUSINESS")["confirmedBy"].toObject()["name"].toString();
        // If neither reply carried a name, two empty strings would match below. This check rules
        // that out.
        QVERIFY(!confirmed.isEmpty());
        QString journeyName;
        const HttpResponse journey = call("GET", "/api/areas/b-area-2/journey", {}, ana);
        // The journey keeps its own list with its own key for the signer, so the name is looked up
        // there separately and not taken from the area record.
        for (const QJsonValue &v : QJsonDocument::fromJson(journey.body).object()["porArea"].toArray())
            if (v.toObject()["area"] == QJsonValue("BUSINESS"))
                journeyName = v.toObject()["confirmadoPor"].toString();
        QCOMPARE(journeyName, confirmed);
    }

    // Both sides hold the same bounds, so quantity × price and the list's total never
    // leave 64 bits.
    void budgetAmountsAreBounded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // A valid item that each POST row changes in one value. With both bounds reached together,
        // quantity × price is 100000 × 100000000000 = 10^16, well below the 64-bit limit of about
        // 9.2 × 10^18.
        const QJsonObject item{{"requestedBy", "MARKETING"}, {"description", "Drone"}, {"quantity", 1}};
        // Works on a copy, so the rows do not affect each other. insert replaces quantity, which
        // the item already has, and adds unitCents, which it lacks. The value is a double because
        // the price bound does not fit a 32-bit int.
        auto with = [&](const char *key, double value) {
            QJsonObject o = item;
            o.insert(QLatin1String(key), value);
            return o;
        };
        // Each bound is tested as a pair: the largest accepted value and the next whole number,
        // which is refused.
        QTest::newRow("largest quantity") << QByteArray("POST") << QByteArray("/api/budget/b-approved")
                                          << with("quantity", 100000) << 200;
        QTest::newRow("quantity past the bound") << QByteArray("POST") << QByteArray("/api/budget/b-approved")
                                                 << with("quantity", 100001) << 400;
        QTest::newRow("largest estimate") << QByteArray("POST") << QByteArray("/api/budget/b-approved")
                                          << with("unitCents", 100000000000.0) << 200;
        QTest::newRow("estimate past the bound") << QByteArray("POST") << QByteArray("/api/budget/b-approved")
                                                 << with("unitCents", 100000000001.0) << 400;
        QTest::newRow("negative estimate") << QByteArray("POST") << QByteArray("/api/budget/b-approved")
                                           << with("unitCents", -5) << 400;
        // Quoting a price on an existing item is a separate route from adding one, so its upper
        // and lower limits get their own rows.
        QTest::newRow("price past the bound") << QByteArray("PATCH") << QByteArray("/api/budget/b-approved/bi-led/quote")
                                              << QJsonObject{{"unitCents", 100000000001.0}} << 400;
        QTest::newRow("negative price") << QByteArray("PATCH") << QByteArray("/api/budget/b-approved/bi-led/quote")
                                        << QJsonObject{{"unitCents", -1}} << 400;
    }
    void budgetAmountsAreBounded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const QString mira = signIn("mira.multi");
        const HttpResponse r = call(method, target, body, mira);
        QCOMPARE(r.status, status);
        // A refused request has no budget summary to look at.
        if (status != 200)
            return;
        // The largest item still gives a total the client shows as it is.
        const QJsonObject budget = QJsonDocument::fromJson(r.body).object();
        // Below 2^53, about 9.007 × 10^15, a double holds every whole number exactly, so a total
        // under this limit loses no cents when it is read from JSON.
        QVERIFY(budget["summary"].toObject()["totalCents"].toDouble() < 9.0e15);
    }

    // Publishing books the blocks' rooms in the same store the rooms screen reads, so a
    // later room booking there clashes with them; a room already taken is reported,
    // not taken; a removed block gives its room back.
    void publishBooksRealRoomsAndRefusesTakenOnes()
    {
        // Starts two weeks ahead and moves on to a Tuesday, since Qt counts Monday as 1. The day
        // is thus never past or on a weekend, which publishing would refuse for other reasons than
        // the clash tested here.
        QDate day = QDate::currentDate().addDays(14);
        while (day.dayOfWeek() != 2)
            day = day.addDays(1);
        const QByteArray date = day.toString(Qt::ISODate).toUtf8();
        const QString ueli = signIn("ueli.user");
        const QString mira = signIn("mira.multi");
        // Takes the conference room from 10:00 to 11:00 before any block exists, so that one of
        // the two blocks has something to clash with.
        QCOMPARE(call("POST", "/api/rooms",
                      {{"room", "CONFERENCE_ROOM"}, {"date", QString::fromUtf8(date)}, {"startTime", "10:00"},
                       {"endTime", "11:00"}, {"purpose", "Board call"}, {"attendees", 4}},
                      ueli)
                     .status,
                 201);
        // Adds a block to the agenda without booking its room. That is why the block in the taken
        // room is still accepted with 200; the clash shows only when the agenda is published.
        auto block = [&](const char *title, const char *start, const char *end, const char *room) {
            return call("POST", "/api/agenda/b-approved",
                        {{"date", QString::fromUtf8(date)}, {"startTime", start}, {"endTime", end}, {"title", title},
                         {"room", room}},
                        mira);
        };
        // 10:30 to 11:30 overlaps the earlier booking by half an hour. The next block has the same
        // times but a free room, so only the room makes the difference.
        QCOMPARE(block("Kick-off", "10:30", "11:30", "CONFERENCE_ROOM").status, 200);
        QCOMPARE(block("Tour", "10:30", "11:30", "AGILE_SPACE").status, 200);
        const HttpResponse published = call("POST", "/api/agenda/b-approved/publish", {}, mira);
        // Publishing succeeds as a whole even when a block is rejected; callers must read the
        // rejected list to learn about it.
        QCOMPARE(published.status, 200);
        const QJsonObject reply = QJsonDocument::fromJson(published.body).object();
        QCOMPARE(reply["published"].toInt(), 1);
        QCOMPARE(reply["rejected"].toArray().size(), 1);
        QCOMPARE(reply["rejected"].toArray()[0].toObject()["title"].toString(), QStringLiteral("Kick-off"));
        QJsonObject tour;
        for (const QJsonValue &v : reply["blocks"].toArray()) {
            // A rejected block stays in the agenda but must not carry a booking id, not even an
            // empty one.
            if (v.toObject()["title"] == QJsonValue("Kick-off"))
                QVERIFY(!v.toObject().contains("roomBookingId"));
            if (v.toObject()["title"] == QJsonValue("Tour"))
                tour = v.toObject();
        }
        QVERIFY(tour["roomBookingId"].isString());

        // The rooms screen's day shows the booking and refuses a clash with it.
        auto agileSlots = [&] {
            // Asks the service again on each call, so the same lambda shows the day before and
            // after the block is removed.
            const HttpResponse r = call("GET", "/api/rooms/availability/" + date, {}, ueli);
            for (const QJsonValue &v : QJsonDocument::fromJson(r.body).object()["availability"].toArray())
                if (v.toObject()["room"] == QJsonValue("AGILE_SPACE"))
                    return v.toObject()["bookedSlots"].toArray();
            // A room missing from the reply counts as having no slots. The check for exactly one
            // slot comes first, so this fallback cannot hide a missing room.
            return QJsonArray();
        };
        QCOMPARE(agileSlots().size(), 1);
        // The block's title becomes the purpose of the room booking.
        QCOMPARE(agileSlots()[0].toObject()["purpose"].toString(), QStringLiteral("Tour"));
        // 11:00 to 12:00 overlaps the published block, which ends at 11:30, so an ordinary room
        // booking is refused with 409.
        QCOMPARE(call("POST", "/api/rooms",
                      {{"room", "AGILE_SPACE"}, {"date", QString::fromUtf8(date)}, {"startTime", "11:00"},
                       {"endTime", "12:00"}, {"purpose", "Stand-up"}, {"attendees", 3}},
                      ueli)
                     .status,
                 409);
        // Publishing again books nothing twice.
        QCOMPARE(QJsonDocument::fromJson(call("POST", "/api/agenda/b-approved/publish", {}, mira).body)
                     .object()["published"]
                     .toInt(),
                 0);
        // Guards the other half of the rule: the count could be 0 while a second booking had still
        // been made.
        QCOMPARE(agileSlots().size(), 1);

        // Removal uses the block's own id, not its roomBookingId. The service has to find and free
        // the linked room booking itself.
        QCOMPARE(call("DELETE", "/api/agenda/b-approved/" + tour["id"].toString().toUtf8(), {}, mira).status, 200);
        QVERIFY(agileSlots().isEmpty());
    }

    // A published block books its room under the rules of every room booking: from any
    // minute, but never on a weekend or on a day gone by. Such blocks are reported, not
    // booked; the booked one is approved and tied to its engagement.
    void publishKeepsTheRoomRules()
    {
        // Moves a date off the weekend in the given direction. With step 1 a Saturday becomes
        // Monday; with step -1 a Sunday becomes Friday.
        auto weekday = [](QDate d, int step) {
            while (d.dayOfWeek() > 5)
                d = d.addDays(step);
            return d;
        };
        const QDate ahead = weekday(QDate::currentDate().addDays(14), 1);
        // The first Saturday after a future weekday is itself in the future, so the weekend is the
        // only reason to refuse it.
        QDate saturday = ahead;
        while (saturday.dayOfWeek() != 6)
            saturday = saturday.addDays(1);
        // Stepping backwards keeps the date in the past, and it is a weekday, so being over is the
        // only reason to refuse it.
        const QDate gone = weekday(QDate::currentDate().addDays(-7), -1);
        const QString mira = signIn("mira.multi");
        // All blocks use the same room but lie on different days, so none can be refused for
        // clashing with another.
        auto block = [&](const char *title, const QDate &day, const char *start, const char *end) {
            return call("POST", "/api/agenda/b-approved",
                        {{"date", day.toString(Qt::ISODate)}, {"startTime", start}, {"endTime", end}, {"title", title},
                         {"room", "THINKING_SPACE"}},
                        mira)
                .status;
        };
        // All three blocks are accepted into the agenda, including the two that cannot be booked;
        // the room rules apply at publishing.
        QCOMPARE(block("Off the half hour", ahead, "10:15", "10:50"), 200);
        QCOMPARE(block("Saturday", saturday, "10:00", "11:00"), 200);
        QCOMPARE(block("Last week", gone, "10:00", "11:00"), 200);
        const QJsonObject reply =
            QJsonDocument::fromJson(call("POST", "/api/agenda/b-approved/publish", {}, mira).body).object();
        QCOMPARE(reply["published"].toInt(), 1);
        QStringList rejected;
        for (const QJsonValue &v : reply["rejected"].toArray())
            rejected << v.toObject()["title"].toString();
        // Sorting makes the comparison independent of the order in which the service reports
        // rejected blocks.
        rejected.sort();
        QCOMPARE(rejected, (QStringList{"Last week", "Saturday"}));
        QString id;
        for (const QJsonValue &v : reply["blocks"].toArray())
            if (v.toObject()["title"] == QJsonValue("Off the half hour"))
                id = v.toObject()["roomBookingId"].toString();
        QVERIFY(!id.isEmpty());
        // Reads the booking back through the rooms route, which shows that the id in the reply
        // belongs to a real room booking.
        const QJsonObject rb =
            QJsonDocument::fromJson(call("GET", "/api/rooms/" + id.toUtf8(), {}, signIn("ana.admin")).body).object();
        // The booking is approved at once, without a separate approval step after publishing.
        QCOMPARE(rb["status"].toString(), QStringLiteral("APPROVED"));
        QCOMPARE(rb["startTime"].toString(), QStringLiteral("10:15"));
        QCOMPARE(rb["engagementId"].toString(), QStringLiteral("b-approved"));
        // The room is booked in the name of the person who published the agenda.
        QCOMPARE(rb["bookedById"].toString(), QStringLiteral("u-multi"));
    }
};

// Runs with a core application only, so no display is needed. The moc include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAreasStandin)
#include "tst_areas_standin.moc"
