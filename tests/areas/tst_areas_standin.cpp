// The stand-in's area routes hold the rules a real service keeps: only a holder of an
// area signs it, saves carry only the checklist's own shape, the fields sent replace
// the stored ones, and the queue and records follow each signature.
#include "standin_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using standin::HttpRequest;
using standin::HttpResponse;
using standin::StandinService;

class TestAreasStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinService> service;

    HttpResponse call(const QByteArray &method, const QByteArray &target, const QJsonObject &body,
                      const QString &session)
    {
        HttpRequest r;
        r.method = method;
        r.target = target;
        if (!body.isEmpty())
            r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        r.headers = {{"Content-Type", "application/json"}, {"Cookie", "auth_session=" + session.toUtf8()}};
        return *service->handle(r);
    }
    QString signIn(const QString &login)
    {
        QString password;
        for (const auto &a : service->demoAccounts())
            if (a.login == login)
                password = a.password;
        const HttpResponse r = call("POST", "/api/auth/login", {{"email", login}, {"password", password}}, {});
        return QJsonDocument::fromJson(r.body).object()["sessionCookie"].toObject()["value"].toString();
    }
    QJsonObject record(const QString &session, const QString &booking, const QString &area)
    {
        const HttpResponse r = call("GET", "/api/areas/" + booking.toUtf8(), {}, session);
        for (const QJsonValue &v : QJsonDocument::fromJson(r.body).object()["data"].toArray())
            if (v.toObject()["area"].toString() == area)
                return v.toObject();
        return {};
    }
    static QJsonObject checklist(const QJsonObject &itens, const QJsonObject &campos = {}, const QString &notas = {})
    {
        return {{"itens", itens}, {"campos", campos}, {"notas", notas}};
    }

private Q_SLOTS:
    void init() { service = std::make_unique<StandinService>(); }

    void onlyHoldersSign_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QJsonObject ready{{"status", "READY"}, {"checklist", checklist({{"rehearsed", true}})}};
        QTest::newRow("holder of business signs business") << "marco.manager" << QByteArray("/api/areas/b-area-2/BUSINESS") << ready << 200;
        QTest::newRow("holder of business may not sign marketing") << "marco.manager" << QByteArray("/api/areas/b-area-2/MARKETING") << ready << 403;
        QTest::newRow("a requester holds no area") << "ueli.user" << QByteArray("/api/areas/b-area-2/BUSINESS") << ready << 403;
        QTest::newRow("support holds no area") << "sofia.support" << QByteArray("/api/areas/b-area-2/TECH_DESIGN") << ready << 403;
        QTest::newRow("unknown area") << "ana.admin" << QByteArray("/api/areas/b-area-2/FINANCE") << ready << 404;
        QTest::newRow("unknown booking") << "ana.admin" << QByteArray("/api/areas/b-nope/BUSINESS") << ready << 404;
        QTest::newRow("status outside the two") << "ana.admin" << QByteArray("/api/areas/b-area-2/BUSINESS")
                                                << QJsonObject{{"status", "APPROVED"}} << 400;
        QTest::newRow("items not flags") << "ana.admin" << QByteArray("/api/areas/b-area-2/BUSINESS")
                                         << QJsonObject{{"checklist", checklist({{"a", "yes"}})}} << 400;
        QTest::newRow("fields not texts") << "ana.admin" << QByteArray("/api/areas/b-area-2/BUSINESS")
                                          << QJsonObject{{"checklist", checklist({}, {{"tavex", 3}})}} << 400;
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
        QVERIFY(!session.isEmpty());
        QCOMPARE(call("PUT", target, body, session).status, status);
        // A refused save leaves the area unsigned.
        if (status != 200 && target.endsWith("BUSINESS") && target.contains("b-area-2"))
            QCOMPARE(record(signIn("ana.admin"), "b-area-2", "BUSINESS")["status"].toString(), QStringLiteral("PENDING"));
    }

    void signWithdrawAndFieldsReplace()
    {
        const QString mira = signIn("mira.multi");
        const QString tiago = signIn("tiago.tech");
        QCOMPARE(call("PUT", "/api/areas/b-area-1/TECH_DESIGN",
                      {{"checklist", checklist({{"rehearsed", true}}, {{"team_members", "4"}, {"build_owner", "Squad A"}}, "n1")}}, mira)
                     .status,
                 200);
        QJsonObject r = record(mira, "b-area-1", "TECH_DESIGN");
        QCOMPARE(r["status"].toString(), QStringLiteral("PENDING"));
        QCOMPARE(r["progresso"].toObject()["total"].toInt(), 3); // ana, mira, tiago
        // A field left out of the next save is cleared; items merge.
        QCOMPARE(call("PUT", "/api/areas/b-area-1/TECH_DESIGN",
                      {{"status", "READY"}, {"checklist", checklist({{"owner_assigned", true}}, {{"team_members", "5"}}, "n2")}}, tiago)
                     .status,
                 200);
        r = record(mira, "b-area-1", "TECH_DESIGN");
        QCOMPARE(r["status"].toString(), QStringLiteral("READY"));
        QCOMPARE(r["checklist"].toObject()["campos"].toObject(), (QJsonObject{{"team_members", "5"}}));
        QCOMPARE(r["checklist"].toObject()["itens"].toObject()["rehearsed"], QJsonValue(true));
        QCOMPARE(r["confirmedBy"].toObject()["name"].toString(), QStringLiteral("Tiago Tech"));
        const QJsonArray signers = r["progresso"].toObject()["assinaram"].toArray();
        QCOMPARE(signers.size(), 1);
        QCOMPARE(signers[0].toObject()["id"].toString(), QStringLiteral("u-tech"));
        QCOMPARE(r["progresso"].toObject()["faltam"].toArray().size(), 2);
        // Withdrawing the only signature reopens the area.
        QCOMPARE(call("PUT", "/api/areas/b-area-1/TECH_DESIGN", {{"status", "PENDING"}}, tiago).status, 200);
        QCOMPARE(record(mira, "b-area-1", "TECH_DESIGN")["status"].toString(), QStringLiteral("PENDING"));
    }

    void queueFollowsTheHoldersAreas()
    {
        const QString mira = signIn("mira.multi");
        HttpResponse r = call("GET", "/api/areas", {}, mira);
        QCOMPARE(r.status, 200);
        QJsonObject q = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(q["areas"].toArray(), (QJsonArray{"MARKETING", "TECH_DESIGN"}));
        QJsonObject area1;
        QStringList ids;
        for (const QJsonValue &v : q["bookings"].toArray()) {
            ids << v.toObject()["id"].toString();
            if (v.toObject()["id"] == QJsonValue("b-area-1"))
                area1 = v.toObject();
        }
        QVERIFY(!ids.contains("b-cancelled"));
        QVERIFY(!ids.contains("b-not-approved"));
        QCOMPARE(area1["esperandoMim"], QJsonValue(true));
        QCOMPARE(area1["areaApprovals"].toArray().size(), 3);
        const int signedBefore = q["resumo"].toObject()["assinados"].toInt();
        QVERIFY(signedBefore >= 1); // the approved demo booking

        const QString ana = signIn("ana.admin");
        QCOMPARE(call("PUT", "/api/areas/b-area-1/MARKETING", {{"status", "READY"}}, ana).status, 200);
        QCOMPARE(call("PUT", "/api/areas/b-area-1/TECH_DESIGN", {{"status", "READY"}}, ana).status, 200);
        q = QJsonDocument::fromJson(call("GET", "/api/areas", {}, mira).body).object();
        QCOMPARE(q["resumo"].toObject()["assinados"].toInt(), signedBefore + 1);

        // Someone without an area gets an empty queue, not someone else's.
        q = QJsonDocument::fromJson(call("GET", "/api/areas", {}, signIn("ueli.user")).body).object();
        QVERIFY(q["areas"].toArray().isEmpty());
        QVERIFY(q["bookings"].toArray().isEmpty());
    }

    void readingNeedsASession()
    {
        QCOMPARE(call("GET", "/api/areas", {}, QStringLiteral("nobody")).status, 401);
        // A requester reads the records of their own booking, not of others'.
        const QString ueli = signIn("ueli.user");
        QCOMPARE(call("GET", "/api/areas/b-area-1", {}, ueli).status, 200);
        QCOMPARE(call("GET", "/api/areas/b-area-2", {}, ueli).status, 403);
    }
};

QTEST_GUILESS_MAIN(TestAreasStandin)
#include "tst_areas_standin.moc"
