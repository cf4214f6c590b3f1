// The stand-in's request ids: a change that repeats the "Idempotency-Key" of an earlier
// one from the same user on the same route gets the first reply and does nothing again.
#include "bookings/review_standin.h"
#include "request_ids.h"
#include "standin_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

const QPair<QByteArray, QByteArray> kReplayed{QByteArray("Idempotent-Replayed"), QByteArray("true")};

standin::HttpResponse change(standin::StandinService &service, const QByteArray &method, const QByteArray &target,
                             const QJsonObject &body, const QString &session, const QByteArray &requestId)
{
    standin::HttpRequest r;
    r.method = method;
    r.target = target;
    if (method != "DELETE")
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    r.headers.append(qMakePair(QByteArray("Cookie"), "auth_session=" + session.toUtf8()));
    if (!requestId.isEmpty())
        r.headers.append(qMakePair(QByteArray(standin::RequestIdMemory::kHeader), requestId));
    const auto reply = service.handle(r);
    return reply ? *reply : standin::HttpResponse::json(404, QJsonObject{});
}

standin::HttpResponse post(standin::StandinService &service, const QByteArray &target, const QJsonObject &body,
                           const QString &session, const QByteArray &requestId)
{
    return change(service, "POST", target, body, session, requestId);
}

// How many records the route's list holds for this user.
qsizetype count(standin::StandinService &service, const QByteArray &list, const QString &key,
                const QString &session)
{
    const auto reply = reviewtest::call(service, "GET", list, {}, session);
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    if (doc.isArray())
        return doc.array().size();
    return doc.object().value(key).toArray().size();
}

QJsonObject ticket(const QString &title)
{
    return {{"title", title}, {"description", "The export button does nothing"}, {"category", "BUG"},
            {"priority", "LOW"}};
}

} // namespace

class TestRequestIds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routes_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QJsonObject>("other"); // another valid body
        QTest::addColumn<QJsonObject>("refused"); // a body the route refuses
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("key");

        QTest::newRow("ticket") << QByteArray("/api/tickets") << ticket("Export is broken") << ticket("Import too")
                                << QJsonObject{{"title", ""}} << QByteArray("/api/tickets") << "data";
        const QJsonObject block{{"date", "2025-05-20"}, {"startTime", "10:00"}, {"endTime", "11:00"},
                                {"title", "Kick-off"}, {"room", QJsonValue::Null}};
        QJsonObject otherBlock = block;
        otherBlock["title"] = "Lunch";
        QTest::newRow("agenda block") << QByteArray("/api/agenda/b-approved") << block << otherBlock
                                      << QJsonObject{{"title", "x"}} << QByteArray("/api/agenda/b-approved")
                                      << "blocks";
        const QJsonObject item{{"requestedBy", "TECH_DESIGN"}, {"description", "Hologram projector"},
                               {"quantity", 2}, {"needsPartner", false}};
        QJsonObject otherItem = item;
        otherItem["description"] = "Smoke machine";
        QTest::newRow("budget item") << QByteArray("/api/budget/b-approved") << item << otherItem
                                     << QJsonObject{{"requestedBy", "TECH_DESIGN"}, {"description", ""}}
                                     << QByteArray("/api/budget/b-approved") << "items";
    }

    void routes()
    {
        QFETCH(QByteArray, target);
        QFETCH(QJsonObject, body);
        QFETCH(QJsonObject, other);
        QFETCH(QJsonObject, refused);
        QFETCH(QByteArray, list);
        QFETCH(QString, key);

        standin::StandinService service;
        const QString mira = reviewtest::signIn(service, "mira.multi");
        QVERIFY(!mira.isEmpty());
        const qsizetype before = count(service, list, key, mira);

        // A repeat gets the first reply again, marked, and creates nothing.
        const auto first = post(service, target, body, mira, "id-1");
        QVERIFY2(first.status >= 200 && first.status < 300, first.body.constData());
        const auto again = post(service, target, body, mira, "id-1");
        QCOMPARE(again.status, first.status);
        QCOMPARE(again.body, first.body);
        QVERIFY(again.headers.contains(kReplayed));
        QCOMPARE(count(service, list, key, mira), before + 1);

        // The same id with another body is not the same request: refused, nothing made.
        const auto mismatch = post(service, target, other, mira, "id-1");
        QCOMPARE(mismatch.status, 422);
        QCOMPARE(count(service, list, key, mira), before + 1);

        // Another id, or none, is another request.
        QCOMPARE(post(service, target, body, mira, "id-2").status, first.status);
        QCOMPARE(post(service, target, body, mira, {}).status, first.status);
        QCOMPARE(count(service, list, key, mira), before + 3);

        // After a refusal the id still names that request: a corrected body under it is
        // refused with 422 and makes nothing; under an id of its own it goes through once.
        QCOMPARE(post(service, target, refused, mira, "id-3").status, 400);
        QCOMPARE(post(service, target, other, mira, "id-3").status, 422);
        QCOMPARE(count(service, list, key, mira), before + 3);
        QCOMPARE(post(service, target, other, mira, "id-4").status, first.status);
        QCOMPARE(post(service, target, other, mira, "id-4").status, first.status);
        QCOMPARE(count(service, list, key, mira), before + 4);
        // The refused request itself may be tried again unchanged: it is run again.
        QCOMPARE(post(service, target, refused, mira, "id-3").status, 400);
    }

    // Every kind of change is answered once per id: a status change sent again posts
    // no second closing note, a deletion sent again is still a success.
    void otherChanges_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("status change with a note")
            << "sofia.support" << QByteArray("PATCH") << QByteArray("/api/tickets/t-1")
            << QJsonObject{{"status", "RESOLVED"}, {"resolutionNote", "Cache cleared."}};
        QTest::newRow("permanent delete") << "ana.admin" << QByteArray("DELETE")
                                          << QByteArray("/api/bookings/b-cancelled/permanente") << QJsonObject{};
    }
    void otherChanges()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QJsonObject, body);
        standin::StandinService service;
        const QString session = reviewtest::signIn(service, login);
        QVERIFY(!session.isEmpty());
        const auto first = change(service, method, target, body, session, "id-1");
        QVERIFY2(first.status >= 200 && first.status < 300, first.body.constData());
        const auto again = change(service, method, target, body, session, "id-1");
        QCOMPARE(again.status, first.status);
        QCOMPARE(again.body, first.body);
        QVERIFY(again.headers.contains(kReplayed));
        if (method == "PATCH") {
            int notes = 0;
            const auto ticket = reviewtest::call(service, "GET", target, {}, session);
            for (const QJsonValue &m : QJsonDocument::fromJson(ticket.body)["messages"].toArray())
                notes += m.toObject().value("content").toString() == u"Cache cleared.";
            QCOMPARE(notes, 1);
        }
    }

    // Each account's ids are kept apart and bounded apart: however many ids one caller
    // sends, another account's retry is still answered from memory.
    void noCallerPushesOutAnotherAccountsIds()
    {
        standin::RequestIdMemory memory([] { return qint64(0); });
        int ran = 0;
        const auto route = [&ran]() -> std::optional<standin::HttpResponse> {
            ++ran;
            return standin::HttpResponse::json(201, QJsonObject{{"n", ran}});
        };
        const auto request = [](const QByteArray &id) {
            standin::HttpRequest r;
            r.method = "PATCH";
            r.target = "/api/tickets/t-1";
            r.body = "{}";
            r.headers.append(qMakePair(QByteArray(standin::RequestIdMemory::kHeader), id));
            return r;
        };
        bool handled = false;
        memory.answer("u-victim", request("mine"), route, handled);
        for (qsizetype i = 0; i < standin::RequestIdMemory::kMaxKeptPerAccount + 10; ++i)
            memory.answer("u-flood", request(QByteArray::number(i)), route, handled);
        QCOMPARE(memory.sizeFor("u-flood"), standin::RequestIdMemory::kMaxKeptPerAccount);
        const int before = ran;
        const auto again = memory.answer("u-victim", request("mine"), route, handled);
        QCOMPARE(ran, before);
        QVERIFY(again.headers.contains(kReplayed));
        // The flooder's own oldest ids are the ones forgotten.
        memory.answer("u-flood", request("0"), route, handled);
        QCOMPARE(ran, before + 1);
    }

    // Ids belong to their user: another user's id that happens to match is theirs.
    void idsArePerUser()
    {
        standin::StandinService service;
        const QString mira = reviewtest::signIn(service, "mira.multi");
        const QString ueli = reviewtest::signIn(service, "ueli.user");
        QVERIFY(!mira.isEmpty() && !ueli.isEmpty());
        const auto a = post(service, "/api/tickets", ticket("Export is broken"), mira, "same");
        const auto b = post(service, "/api/tickets", ticket("Export is broken"), ueli, "same");
        QCOMPARE(a.status, 201);
        QCOMPARE(b.status, 201);
        QVERIFY(a.body != b.body);
        QVERIFY(!b.headers.contains(kReplayed));
    }

    // An account made whose reply was lost: the retry under the same id gets the same
    // one-time password and makes no second account (nor a 409 for the first). The
    // password is given again only while a retry can need it.
    void aRepeatedCreateGivesTheSameOneTimePasswordForAWhile()
    {
        standin::StandinService service;
        QDateTime now = QDateTime::currentDateTimeUtc();
        service.setClock([&now] { return now; });
        const QString ana = reviewtest::signIn(service, "ana.admin");
        const QJsonObject body{{"name", "Lia Lopes"}, {"nickname", "lia.lopes"}, {"role", "USER"}};
        const auto first = post(service, "/api/auth/users", body, ana, "create-1");
        QCOMPARE(first.status, 201);
        const QString password = QJsonDocument::fromJson(first.body)["temporaryPassword"].toString();
        QVERIFY(!password.isEmpty());
        now = now.addSecs(60);
        const auto again = post(service, "/api/auth/users", body, ana, "create-1");
        QCOMPARE(again.status, 201);
        QVERIFY(again.headers.contains(kReplayed));
        QCOMPARE(QJsonDocument::fromJson(again.body)["temporaryPassword"].toString(), password);
        // An approval answered twice approves once and says so twice.
        const QJsonObject roles{{"roles", QJsonArray{"USER"}}};
        QCOMPARE(post(service, "/api/auth/users/u-pending/approve", roles, ana, "approve-1").status, 200);
        QCOMPARE(post(service, "/api/auth/users/u-pending/approve", roles, ana, "approve-1").status, 200);

        // Long after, the id still does not make a second account, but the password
        // is no longer there to give.
        now = now.addSecs(60 * 60);
        const auto late = post(service, "/api/auth/users", body, ana, "create-1");
        QCOMPARE(late.status, 409);
        QVERIFY(!late.body.contains(password.toUtf8()));
        qsizetype made = 0;
        for (const auto &v : QJsonDocument::fromJson(reviewtest::call(service, "GET", "/api/auth/users", {}, ana).body)
                                 .array())
            made += v.toObject().value("email").toString() == u"lia.lopes";
        QCOMPARE(made, 1);
    }

    // The memory forgets a secret when its time is up even if nobody asks again, and
    // never keeps request bodies, which can carry passwords.
    void secretsLeaveTheMemory()
    {
        qint64 now = 0;
        standin::RequestIdMemory memory([&now] { return now; });
        standin::HttpRequest r;
        r.method = "POST";
        r.target = "/api/auth/users";
        r.body = R"({"password":"Body#secret1"})";
        r.headers.append(qMakePair(QByteArray(standin::RequestIdMemory::kHeader), QByteArray("k1")));
        bool handled = false;
        int ran = 0;
        const auto route = [&]() -> std::optional<standin::HttpResponse> {
            ++ran;
            return standin::HttpResponse::json(201, QJsonObject{{"temporaryPassword", "Reply#secret1"}});
        };
        memory.answer("u-1", r, route, handled, 1000);
        QCOMPARE(memory.keptBodies().size(), 1);
        QVERIFY(memory.keptBodies().first().contains("Reply#secret1"));
        now = 1000;
        standin::HttpRequest other = r;
        other.target = "/api/tickets";
        memory.answer("u-1", other, [] { return std::optional(standin::HttpResponse::json(201, QJsonObject{})); },
                      handled);
        for (const QByteArray &kept : memory.keptBodies()) {
            QVERIFY(!kept.contains("Reply#secret1"));
            QVERIFY(!kept.contains("Body#secret1"));
        }
        QCOMPARE(memory.answer("u-1", r, route, handled, 1000).status, 409);
        QCOMPARE(ran, 1);
    }

    void overlongIdIsRefused()
    {
        standin::StandinService service;
        const QString mira = reviewtest::signIn(service, "mira.multi");
        const QByteArray id(standin::RequestIdMemory::kMaxIdLength + 1, 'k');
        QCOMPARE(post(service, "/api/tickets", ticket("Export is broken"), mira, id).status, 400);
    }
};

QTEST_GUILESS_MAIN(TestRequestIds)
#include "tst_request_ids.moc"
