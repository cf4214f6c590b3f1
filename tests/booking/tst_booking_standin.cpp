#include "standin_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using standin::HttpRequest;
using standin::HttpResponse;
using standin::StandinService;

namespace {

QJsonObject eventMap()
{
    return {{"duration", "EIGHT_HOURS"}, {"engagementType", "ORVELA_VISIT"}, {"kind", "EVENT"},
            {"requesterName", "Ueli"}, {"employeeId", "100234"}, {"vertical", "OTHERS"},
            {"organizationName", "All Hands"}, {"organizationType", "OTHER"}, {"organizationTypeOther", "Orvela event"},
            {"eventName", "All Hands"}, {"targetAudience", QJsonArray{"EXECUTIVES"}}, {"date", "2030-03-04"},
            {"eventDates", QJsonArray{"2030-03-04", "2030-03-06"}}, {"startTime", "08:00"}, {"endTime", "19:00"},
            {"requiresAlignmentCall", false}, {"expectedAttendees", 1}, {"companyName", "All Hands"},
            {"accountName", "All Hands"}};
}

QJsonObject engagementMap(const QString &type)
{
    QJsonObject m = eventMap();
    m.remove("eventName");
    m["kind"] = "ENGAGEMENT";
    m["engagementType"] = type;
    m["vertical"] = "BFSI";
    m["organizationType"] = "PROSPECT";
    m.remove("organizationTypeOther");
    m["organizationName"] = "Acme";
    m["fitAssessmentId"] = "fit-1";
    m["duration"] = type == "ORVELA_VISIT" ? "TWO_HOURS" : "EIGHT_HOURS";
    m["requiresAlignmentCall"] = type != "ORVELA_VISIT";
    // Answers to the seeded questionnaire of each type.
    if (type == "INNOVATION_EXCHANGE")
        m["questionnaireAnswers"] = QJsonObject{{"budget_availability", "Yes"},
                                                {"key_expectations", "Discuss specific project opportunities"},
                                                {"digital_maturity", "Initial - Beginning digital transformation journey"}};
    if (type == "HACKATHON")
        m["questionnaireAnswers"] = QJsonObject{{"hackathon_theme", "Vision"},
                                                {"hackathon_format", "Prototype Sprint - Build a working prototype from a given concept"},
                                                {"hackathon_team_size", "Small (3-5 teams, 15-25 participants)"},
                                                {"hackathon_deliverables", "Working prototype / demo"}};
    return m;
}

} // namespace

// The stand-in holds the booking flow's requests to the rules a real service keeps.
class TestBookingStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinService> service;

    HttpResponse call(const QByteArray &method, const QByteArray &target, const QJsonObject &body, const QString &session)
    {
        HttpRequest r;
        r.method = method;
        r.target = target;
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

private Q_SLOTS:
    void init() { service = std::make_unique<StandinService>(); }

    void createByKind_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("status");
        const auto without = [](QJsonObject m, const char *key) {
            m.remove(QLatin1String(key));
            return m;
        };
        const auto with = [](QJsonObject m, const char *key, const QJsonValue &v) {
            m.insert(QLatin1String(key), v);
            return m;
        };
        QTest::newRow("event") << eventMap() << "ueli.user" << 201;
        QTest::newRow("visit") << engagementMap("ORVELA_VISIT") << "ueli.user" << 201;
        QTest::newRow("exchange") << engagementMap("INNOVATION_EXCHANGE") << "ueli.user" << 201;
        QTest::newRow("hackathon by a manager") << engagementMap("HACKATHON") << "marco.manager" << 201;
        // The booking flow lists 50 people at most; a longer list is refused, not cut.
        QTest::newRow("51 attendees")
            << with(engagementMap("HACKATHON"), "attendees", [] {
                   QJsonArray a;
                   for (int i = 0; i < 51; ++i)
                       a.append(QJsonObject{{"name", QStringLiteral("P%1").arg(i)}, {"email", "p@x.io"}});
                   return a;
               }()) << "ueli.user" << 400;
        QTest::newRow("support may not book") << eventMap() << "sofia.support" << 403;
        QTest::newRow("kiosk may not book") << eventMap() << "kiosk.lobby" << 403;
        QTest::newRow("event without its name") << without(eventMap(), "eventName") << "ueli.user" << 400;
        QTest::newRow("engagement without an audience") << without(engagementMap("ORVELA_VISIT"), "targetAudience") << "ueli.user" << 400;
        QTest::newRow("engagement without a vertical") << without(engagementMap("ORVELA_VISIT"), "vertical") << "ueli.user" << 400;
        QTest::newRow("hackathon without answers") << without(engagementMap("HACKATHON"), "questionnaireAnswers") << "ueli.user" << 400;
        QTest::newRow("no end time") << without(eventMap(), "endTime") << "ueli.user" << 400;
        QTest::newRow("end before start") << with(eventMap(), "endTime", "07:00") << "ueli.user" << 400;
        QTest::newRow("unknown kind") << with(eventMap(), "kind", "PARTY") << "ueli.user" << 400;
        QTest::newRow("unknown format") << with(eventMap(), "engagementType", "SPRINT") << "ueli.user" << 400;
        QTest::newRow("unknown duration") << with(eventMap(), "duration", "TEN_HOURS") << "ueli.user" << 400;
        QTest::newRow("unknown audience") << with(eventMap(), "targetAudience", QJsonArray{"FANS"}) << "ueli.user" << 400;
        QTest::newRow("51 expected") << with(eventMap(), "expectedAttendees", 51) << "ueli.user" << 400;
        QTest::newRow("0 expected") << with(eventMap(), "expectedAttendees", 0) << "ueli.user" << 400;
        QTest::newRow("answers not texts") << with(engagementMap("HACKATHON"), "questionnaireAnswers", QJsonObject{{"q1", 3}})
                                           << "ueli.user" << 400;
        QTest::newRow("date not the first day") << with(eventMap(), "date", "2030-03-06") << "ueli.user" << 400;
        QTest::newRow("bad event date") << with(eventMap(), "eventDates", QJsonArray{"2030-03-04", "soon"}) << "ueli.user" << 400;
        QTest::newRow("alignment flag not a flag") << with(eventMap(), "requiresAlignmentCall", "no") << "ueli.user" << 400;
    }
    void createByKind()
    {
        QFETCH(QJsonObject, body);
        QFETCH(QString, login);
        const HttpResponse r = call("POST", "/api/bookings", body, signIn(login));
        QTEST(r.status, "status");
        if (r.status != 201)
            return;
        const QJsonObject b = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(b["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(b["kind"], body["kind"]);
        QCOMPARE(b["fitAssessmentId"].toString(), body["fitAssessmentId"].toString());
        QCOMPARE(b["attendees"].toArray().size(), body["attendees"].toArray().size());
    }

    void requesterResubmitsTheirOwnBooking()
    {
        const QString user = signIn("ueli.user");
        QJsonObject edit = engagementMap("INNOVATION_EXCHANGE");
        for (const char *key : {"duration", "engagementType", "kind", "fitAssessmentId", "requiresAlignmentCall"})
            edit.remove(QLatin1String(key));
        edit["status"] = "UNDER_REVIEW";
        const HttpResponse r = call("PATCH", "/api/bookings/b-need-reschedule", edit, user);
        QCOMPARE(r.status, 200);
        const QJsonObject b = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(b["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(b["reviewReason"].toString(), QStringLiteral("DATA_EDITED"));
        QCOMPARE(b["organizationName"].toString(), QStringLiteral("Acme"));

        // The status alone, another status, or someone else's booking stay refused.
        QCOMPARE(call("PATCH", "/api/bookings/b-need-reschedule", {{"status", "UNDER_REVIEW"}}, user).status, 403);
        QCOMPARE(call("PATCH", "/api/bookings/b-need-reschedule", {{"organizationName", "X"}, {"status", "APPROVED"}}, user).status, 403);
        QCOMPARE(call("PATCH", "/api/bookings/b-need-edit", edit, user).status, 404);
        // An edit is checked field by field like a creation.
        QCOMPARE(call("PATCH", "/api/bookings/b-need-reschedule", {{"vertical", "MARS"}, {"status", "UNDER_REVIEW"}}, user).status, 400);
    }
};

QTEST_GUILESS_MAIN(TestBookingStandin)
#include "tst_booking_standin.moc"
