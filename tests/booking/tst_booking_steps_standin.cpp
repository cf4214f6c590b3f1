/*
 * Sends requests straight to an in-process StandinService and checks its replies for the booking
 * questionnaire and for new bookings. A row signs in where it needs to, hands the session on as a
 * cookie through call(), and compares the status, and in places the body, with what the row
 * expects. The builders at the top make bookings the service accepts; each refused booking differs
 * from such a body in one answer, so its 400 can be traced to that answer.
 */
#include "standin_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using standin::HttpRequest;
using standin::HttpResponse;
using standin::StandinService;

namespace {

// The fields around the answers have to pass the service's other checks, because the rows that
// expect 201 post them unchanged.
QJsonObject hackathon(const QJsonObject &answers)
{
    return {{"duration", "EIGHT_HOURS"}, {"engagementType", "HACKATHON"}, {"kind", "ENGAGEMENT"},
            {"requesterName", "Ueli"}, {"employeeId", "100234"}, {"vertical", "BFSI"}, {"organizationName", "Acme"},
            {"organizationType", "PROSPECT"}, {"targetAudience", QJsonArray{"EXECUTIVES"}}, {"date", "2030-03-04"},
            {"eventDates", QJsonArray{"2030-03-04"}}, {"startTime", "08:00"}, {"endTime", "19:00"},
            {"requiresAlignmentCall", true}, {"expectedAttendees", 1}, {"fitAssessmentId", "fit-1"},
            {"questionnaireAnswers", answers}};
}

QJsonObject goodAnswers()
{
    return {{"hackathon_theme", "Sort parcels by photo"},
            {"hackathon_format", "Prototype Sprint - Build a working prototype from a given concept"},
            {"hackathon_technologies", "Cloud infrastructure, IoT & edge computing"},
            {"hackathon_team_size", "Small (3-5 teams, 15-25 participants)"},
            {"hackathon_deliverables", "Working prototype / demo"}};
}

QJsonObject exchange(const QString &expectations)
{
    QJsonObject body = hackathon({{"budget_availability", "Yes"},
                                  {"key_expectations", expectations},
                                  {"digital_maturity", "Developing - Some digital initiatives in progress"}});
    // insert() replaces the type that hackathon() set, so the body keeps one engagementType and
    // all the other fields.
    body.insert("engagementType", "INNOVATION_EXCHANGE");
    return body;
}

// Works on its own copy, so the caller's object stays as it was. A key already there is replaced
// (hackathon_theme), a new one is added (q1 becomes a sixth answer beside the five good ones).
QJsonObject with(QJsonObject o, const char *key, const QJsonValue &v)
{
    o.insert(QLatin1String(key), v);
    return o;
}

} // namespace

// The stand-in's questionnaire: the questions per engagement type and the check that a
// new booking answers them as asked.
class TestBookingStepsStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinService> service;

    HttpResponse call(const QByteArray &method, const QByteArray &target, const QJsonObject &body, const QString &session)
    {
        HttpRequest r;
        r.method = method;
        r.target = target;
        // An empty object stands for "no body": the GET requests pass {} and send zero bytes
        // rather than "{}".
        r.body = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        // The cookie header goes out even for an empty session, which is how the row that is not
        // signed in reaches the service.
        r.headers = {{"Content-Type", "application/json"}, {"Cookie", "auth_session=" + session.toUtf8()}};
        return *service->handle(r);
    }
    // Looks the password up among the service's demo accounts, logs in, and reads the session from
    // the reply's JSON. A reply without sessionCookie gives an empty string here, so a failed
    // login shows up later as a wrong status in the caller.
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
    // Runs before every data row, not just once per test function, so no booking or session
    // carries over and each row has to sign in again.
    void init() { service = std::make_unique<StandinService>(); }

    void questionnairePerType_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        // The id expected on the first question; refused rows leave it empty because the test
        // returns before reading it.
        QTest::addColumn<QString>("first");
        QTest::newRow("hackathon") << QByteArray("/api/bookings/questionnaire?eventType=HACKATHON") << true << 200 << "hackathon_theme";
        QTest::newRow("exchange") << QByteArray("/api/bookings/questionnaire?eventType=INNOVATION_EXCHANGE") << true << 200
                                  << "budget_availability";
        QTest::newRow("no type") << QByteArray("/api/bookings/questionnaire") << true << 200 << "budget_availability";
        QTest::newRow("unknown type") << QByteArray("/api/bookings/questionnaire?eventType=PARTY") << true << 400 << "";
        // %2F is an encoded slash, so the value reads ../../x once decoded; it must be refused
        // like any other unknown type.
        QTest::newRow("encoded junk") << QByteArray("/api/bookings/questionnaire?eventType=..%2F..%2Fx") << true << 400 << "";
        // Same target as the first row, so only the absent session can account for the 401.
        QTest::newRow("not signed in") << QByteArray("/api/bookings/questionnaire?eventType=HACKATHON") << false << 401 << "";
    }
    void questionnairePerType()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, signedIn);
        const HttpResponse r = call("GET", target, {}, signedIn ? signIn("ueli.user") : QString());
        QTEST(r.status, "status");
        if (r.status != 200)
            return;
        const QJsonArray list = QJsonDocument::fromJson(r.body).object()["questionnaire"].toArray();
        QTEST(list.first()["id"].toString(), "first");
        for (const QJsonValue &q : list) {
            QVERIFY(q["id"].isString());
            QVERIFY(q["question"].isString());
            QVERIFY(q["type"].isString());
        }
    }

    void answersAreChecked_data()
    {
        QTest::addColumn<QJsonObject>("answers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("as asked") << goodAnswers() << 201 << "";
        QTest::newRow("optional left empty") << with(goodAnswers(), "hackathon_technologies", "") << 201 << "";
        // Two spaces count as no answer: a required question is not satisfied by blanks.
        QTest::newRow("required left blank") << with(goodAnswers(), "hackathon_theme", "  ") << 400
                                             << "Missing answer: hackathon_theme";
        QTest::newRow("option not offered") << with(goodAnswers(), "hackathon_format", "Freestyle") << 400
                                            << "Unknown option for hackathon_format";
        // The first of the two joined options is offered and the second is not; one bad part
        // refuses the whole answer.
        QTest::newRow("one of many not offered")
            << with(goodAnswers(), "hackathon_deliverables", "Working prototype / demo, A trophy") << 400
            << "Unknown option for hackathon_deliverables";
        QTest::newRow("question that does not exist") << with(goodAnswers(), "q1", "Vision") << 400 << "Unknown question: q1";
    }
    void answersAreChecked()
    {
        QFETCH(QJsonObject, answers);
        const HttpResponse r = call("POST", "/api/bookings", hackathon(answers), signIn("ueli.user"));
        QTEST(r.status, "status");
        QFETCH(QString, message);
        // Rows expecting 201 carry no message, so the error text is compared for refused bookings
        // only.
        if (!message.isEmpty())
            QCOMPARE(QJsonDocument::fromJson(r.body).object()["error"].toString(), message);
    }

    // An offered option may hold the separator itself; the joined answer is read back by
    // the options it names.
    void optionsHoldingTheSeparator_data()
    {
        QTest::addColumn<QString>("expectations");
        QTest::addColumn<int>("status");
        // Cut at each ", " this one option would fall into four pieces: "Experience emerging
        // technologies (AI", "Cloud", "IoT" and "etc.)". The last two rows send such pieces and
        // expect 400, since none of them is an option by itself.
        const QString emerging = QStringLiteral("Experience emerging technologies (AI, Cloud, IoT, etc.)");
        QTest::newRow("alone") << emerging << 201;
        QTest::newRow("first of two") << emerging + ", Understand our capabilities in my industry vertical" << 201;
        QTest::newRow("last of two") << "Explore innovative solutions and demos, " + emerging << 201;
        QTest::newRow("a piece of it") << QStringLiteral("Experience emerging technologies (AI") << 400;
        QTest::newRow("its pieces apart") << QStringLiteral("Cloud, IoT") << 400;
    }
    void optionsHoldingTheSeparator()
    {
        QFETCH(QString, expectations);
        const HttpResponse r = call("POST", "/api/bookings", exchange(expectations), signIn("ueli.user"));
        QFETCH(int, status);
        // Shows the reply body when the status differs, so the failure carries the service's own
        // words.
        QVERIFY2(r.status == status, r.body.constData());
    }
};

QTEST_GUILESS_MAIN(TestBookingStepsStandin)
#include "tst_booking_steps_standin.moc"
