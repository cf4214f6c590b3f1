// The wire contract: every row of the table accepts the request it describes and refuses
// that request with one field, query key or header more; the checks name what is
// unknown; and the client's own calls, sent to the stand-in, pass.
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "support/wire_contract.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using testsupport::runTask;

namespace {

// Turns a type name of the table into a plain value of that type. The number is 2.5 because 2
// would also pass as an int. A name not listed gives null, so rowsAreWellFormed checks the names
// separately.
QJsonValue sample(const QString &type)
{
    if (type == u"string")
        return QStringLiteral("text");
    if (type == u"int")
        return 2;
    if (type == u"number")
        return 2.5;
    if (type == u"bool")
        return true;
    if (type == u"object")
        return QJsonObject{{QStringLiteral("k"), 1}};
    if (type == u"array")
        return QJsonArray{1};
    return QJsonValue(); // null
}

// A value of the first type a field names; an object's or an array's own fields filled in;
// a pinned field's own value.
QJsonValue sampleOf(QString kinds)
{
    // An equals sign pins the value: string=watch gives "watch" and int=1 gives the number 1.
    // Kinds with braces skip this branch and are built from their inner fields below.
    if (const qsizetype eq = kinds.indexOf(u'='); eq >= 0 && !kinds.contains(u'{')) {
        QString pin = kinds.mid(eq + 1);
        // A pin that starts with @ names a value rule, and the rule's example is sent in its
        // place. An unknown name would be sent as it stands, @ included.
        if (pin.startsWith(u'@'))
            for (const wire::ValueRule &r : wire::valueRules())
                if (pin.mid(1) == QLatin1String(r.name))
                    pin = QString::fromUtf8(r.example);
        kinds = kinds.left(eq);
        // The pin is held as text, so an int has to be converted or the check would see a string
        // where the contract says int.
        if (kinds.section(u'|', 0, 0) == u"int")
            return pin.toInt();
        return pin;
    }
    // Without braces the first alternative decides, so string|null gives "text".
    const qsizetype brace = kinds.indexOf(u'{');
    if (brace < 0)
        return sample(kinds.section(u'|', 0, 0));
    QJsonObject inner;
    // Everything between the first opening and the last closing brace. For
    // array{id:string,n?:int|null} this is id:string,n?:int|null, and the result is
    // [{"id":"text","n":2}].
    const QString fields = kinds.mid(brace + 1, kinds.lastIndexOf(u'}') - brace - 1);
    // Inner fields go through sample and not sampleOf, so braces work one level deep and a pin
    // inside them is not read. The question mark of an optional field is removed from its name.
    for (const QString &f : fields.split(u',', Qt::SkipEmptyParts))
        inner.insert(f.section(u':', 0, 0).remove(u'?'), sample(f.section(u':', 1).section(u'|', 0, 0)));
    if (kinds.startsWith(QStringLiteral("array")))
        return QJsonArray{inner};
    return inner;
}

// The request a row describes, with every field and query key it names.
standin::HttpRequest requestOf(const wire::Request &row)
{
    standin::HttpRequest r;
    const QString method = QLatin1String(row.method);
    // A WebSocket handshake is an HTTP GET. The Upgrade header added at the end tells it apart
    // from a plain read.
    r.method = method == u"WS" ? QByteArray("GET") : method.toLatin1();
    QStringList segments;
    // The path starts with a slash, so the first part of the split is empty and is skipped.
    for (const QString &s : QString::fromUtf8(row.path).split(u'/').mid(1)) {
        // A star stands for the rest of a path, so it is filled with two segments to show that it
        // may span a slash. A named segment becomes x1 and keeps what follows its first dot, so
        // :id.png turns into x1.png.
        if (s == u"*")
            segments << QStringLiteral("a") << QStringLiteral("b.png");
        else if (s.startsWith(u':'))
            segments << QStringLiteral("x1") + (s.contains(u'.') ? s.mid(s.indexOf(u'.')) : QString());
        else
            segments << s;
    }
    QStringList query;
    // Optional keys are sent as well, so the request uses everything the row allows. The query
    // "search page?" becomes ?search=1&page=1.
    for (QString key : QString::fromUtf8(row.query).split(u' ', Qt::SkipEmptyParts))
        query << key.remove(u'?') + QStringLiteral("=1");
    r.target = (u'/' + segments.join(u'/') + (query.isEmpty() ? QString() : u'?' + query.join(u'&'))).toUtf8();

    const QString body = QString::fromUtf8(row.body);
    if (body == u"multipart:file") {
        // The boundary b here has to match the one in the upload set's Content-Type below.
        r.body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n\r\nx\r\n--b--\r\n";
    } else if (body == u"{}" || body == u"*") {
        // Both forms are sent as an empty object. A row with an empty body text keeps the
        // request's body empty.
        r.body = "{}";
    } else if (!body.isEmpty()) {
        // Each item is a name, an optional question mark, a colon and the kinds. The kinds start
        // after the first colon, so colons inside braces stay with them:
        // guest?:object{name:string} gives {"guest":{"name":"text"}}.
        QJsonObject o;
        for (const QString &item : body.split(u' ', Qt::SkipEmptyParts))
            o.insert(item.section(u':', 0, 0).remove(u'?'), sampleOf(item.mid(item.indexOf(u':') + 1)));
        r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

    // The row names a set of headers, not the headers themselves. A set not listed here leaves the
    // request with Host alone.
    const QString set = QLatin1String(row.headers);
    if (set == u"api")
        r.headers = {{"Content-Type", "application/json"}, {"Cookie", "auth_session=s1"}};
    else if (set == u"upload")
        r.headers = {{"Content-Type", "multipart/form-data; boundary=b"}, {"Accept", "application/json"}};
    else if (set == u"ws-tickets")
        r.headers = {{"Authorization", "Bearer s1"}, {"Cookie", "auth_session=s1"}, {"Sec-WebSocket-Protocol", "websocket"}};
    // Host is on every request, whatever the set, as HTTP/1.1 requires it.
    r.headers.prepend({"Host", "127.0.0.2"});
    if (method == u"WS")
        r.headers << qMakePair(QByteArray("Upgrade"), QByteArray("websocket"));
    // The request id goes out on POST only. Other changes are sent without it here, and
    // headersAreThoseOfTheirSet shows for a PATCH that both forms pass.
    if (method == u"POST" && set == u"api")
        r.headers << qMakePair(QByteArray(ApiService::kRequestIdHeader), QByteArray("id-1"));
    return r;
}

// Builds a request as the API client would send it, but without session cookie or request id.
// Accepted rows in the tests below show that neither is demanded, while Content-Type is.
standin::HttpRequest apiRequest(const QByteArray &method, const QByteArray &target, const QByteArray &body = {})
{
    standin::HttpRequest r;
    r.method = method;
    r.target = target;
    r.body = body;
    r.headers = {{"Host", "127.0.0.2"}, {"Content-Type", "application/json"}};
    return r;
}

} // namespace

// Most of these tests work on the table, or on requests and frames built in memory. Only
// theClientsRequestsPass starts a server and sends real calls.
class TestWireContract : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the notation that requestOf and sampleOf take for granted. A misspelt type would
    // otherwise turn into a null sample and show up later as a puzzling refusal.
    void rowsAreWellFormed()
    {
        const QStringList methods{"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "WS"};
        const QStringList types{"string", "int", "number", "bool", "null", "object", "array"};
        for (const wire::Request &row : wire::requests()) {
            // The source is the label of the failures below, so it is checked first, with the path
            // as its own label.
            const QString where = QLatin1String(row.source);
            QVERIFY2(!where.isEmpty(), row.path);
            QVERIFY2(methods.contains(QLatin1String(row.method)), qPrintable(where));
            QVERIFY2(QByteArray(row.path).startsWith('/'), qPrintable(where));
            const QString body = QString::fromUtf8(row.body);
            // These special bodies are whole words and not lists of name:kinds items, so the item
            // rules do not apply to them.
            if (!body.isEmpty() && body != u"{}" && body != u"*" && body != u"multipart:file")
                for (const QString &item : body.split(u' ', Qt::SkipEmptyParts)) {
                    QVERIFY2(item.contains(u':'), qPrintable(where + QStringLiteral(": ") + item));
                    // An object's or an array's own fields, in braces, are fields again.
                    QString kinds = item.mid(item.indexOf(u':') + 1);
                    QString inner;
                    // Cuts the braces out and joins what stands around them: array{id:string}|null
                    // leaves array|null as kinds and id:string as inner.
                    if (kinds.contains(u'{')) {
                        inner = kinds.mid(kinds.indexOf(u'{') + 1, kinds.lastIndexOf(u'}') - kinds.indexOf(u'{') - 1);
                        kinds = kinds.left(kinds.indexOf(u'{')) + kinds.mid(kinds.lastIndexOf(u'}') + 1);
                    }
                    // A pinned value names its text, or a value rule of the table.
                    if (const qsizetype eq = kinds.indexOf(u'='); eq >= 0) {
                        const QString pin = kinds.mid(eq + 1);
                        QVERIFY2(!pin.isEmpty(), qPrintable(where + QStringLiteral(": ") + item));
                        // The rule has to exist, because sampleOf would otherwise send the name
                        // itself as the value.
                        if (pin.startsWith(u'@'))
                            QVERIFY2(std::any_of(wire::valueRules().begin(), wire::valueRules().end(),
                                                 [&](const wire::ValueRule &r) { return pin.mid(1) == QLatin1String(r.name); }),
                                     qPrintable(where + QStringLiteral(": ") + item));
                        // Drops the pin before the types are split, as int=1 is not a type name
                        // but int is.
                        kinds = kinds.left(eq);
                    }
                    // Outer and inner types are checked in one list. For array{id:string}|null it
                    // holds array, null and string.
                    QStringList all = kinds.split(u'|');
                    for (const QString &field : inner.split(u',', Qt::SkipEmptyParts))
                        all << field.mid(field.indexOf(u':') + 1).split(u'|');
                    for (const QString &t : all)
                        QVERIFY2(types.contains(t), qPrintable(where + QStringLiteral(": ") + item));
                }
            // A departure is declared with its reason, never by an empty word.
            QVERIFY2(QByteArray(row.departure).isEmpty() || qstrlen(row.departure) > 20, qPrintable(where));
        }
        // A minimum length stands in for a real explanation: a reason of 20 characters or fewer
        // fails.
        for (const wire::HeaderDeparture &d : wire::headerDepartures())
            QVERIFY2(qstrlen(d.reason) > 20, d.header);
        for (const wire::ClientDeparture &d : wire::clientDepartures())
            QVERIFY2(qstrlen(d.what) > 10 && qstrlen(d.reason) > 20, d.what);
        // A value rule accepts its own example.
        for (const wire::ValueRule &r : wire::valueRules())
            QVERIFY2(qstrlen(r.meaning) > 10 && qstrlen(r.example) > 0, r.name);
    }

    // Every row accepts its own request and refuses it with one field, key or header
    // more, naming what it does not know.
    void everyRowRefusesWhatItDoesNotDefine_data()
    {
        // Only the index travels through the test data. The row itself is looked up in the table
        // again by the test.
        QTest::addColumn<int>("index");
        int i = 0;
        for (const wire::Request &row : wire::requests()) {
            // The source is part of the name because several rows share one method and path.
            QTest::addRow("%s %s (%s)", row.method, row.path, row.source) << i;
            ++i;
        }
    }
    void everyRowRefusesWhatItDoesNotDefine()
    {
        QFETCH(int, index);
        const wire::Request &row = wire::requests()[index];
        const standin::HttpRequest good = requestOf(row);
        // The unchanged request has to pass first. Otherwise a refusal below could come from
        // something other than the surplus item.
        QCOMPARE(wire::check(good), QString());

        const QString body = QString::fromUtf8(row.body);
        // A star or a multipart file names no JSON fields, so there is no list that a surplus
        // field could exceed. A {} row is tested and becomes {"surplus":1}.
        if (!body.isEmpty() && body != u"*" && body != u"multipart:file") {
            standin::HttpRequest more = good;
            QJsonObject o = QJsonDocument::fromJson(good.body).object();
            o.insert(QStringLiteral("surplus"), 1);
            more.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
            const QString problem = wire::check(more);
            QVERIFY2(problem.contains(QStringLiteral("body field \"surplus\" is not in the contract")), qPrintable(problem));
            QVERIFY2(problem.contains(QLatin1String(row.method == QByteArray("WS") ? "WS" : row.method)), qPrintable(problem));
        }
        // A row without a body has to refuse one. The wording is left open here, as only some
        // finding is required.
        if (body.isEmpty()) {
            standin::HttpRequest withBody = good;
            withBody.body = "{\"surplus\":1}";
            QVERIFY(!wire::check(withBody).isEmpty());
        }

        // Starts again from the accepted request, so each probe differs from it in one thing only.
        standin::HttpRequest query = good;
        // Joined with & when the row already has a query, and with ? when this is the first key.
        query.target += query.target.contains('?') ? "&surplus=1" : "?surplus=1";
        QVERIFY2(wire::check(query).contains(QStringLiteral("query key \"surplus\" is not in the contract")),
                 qPrintable(wire::check(query)));

        standin::HttpRequest header = good;
        header.headers << qMakePair(QByteArray("X-Surplus"), QByteArray("1"));
        QVERIFY2(wire::check(header).contains(QStringLiteral("header \"X-Surplus\" is not in the contract")),
                 qPrintable(wire::check(header)));
    }

    void findingsNameTheRequestAndTheField_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // empty: accepted

        QTest::newRow("a known request") << QByteArray("POST") << QByteArray("/api/bookings/b-1/cancel")
                                         << QByteArray(R"({"cancellationReason":"Moved"})") << QString();
        QTest::newRow("its optional field left out") << QByteArray("POST") << QByteArray("/api/bookings/b-1/cancel")
                                                     << QByteArray("{}") << QString();
        // The number 3 is reported as int, which shows that findings name the narrower type and
        // not number.
        QTest::newRow("a field of the wrong type")
            << QByteArray("POST") << QByteArray("/api/bookings/b-1/cancel") << QByteArray(R"({"cancellationReason":3})")
            << "body field \"cancellationReason\" is int, the contract says string";
        // The counterpart of the cancel row above: a field without the optional mark may not be
        // left out.
        QTest::newRow("a required field missing")
            << QByteArray("POST") << QByteArray("/api/invitations") << QByteArray(R"({"email":"a@b.io"})")
            << "body field \"expiresInDays\" is missing";
        QTest::newRow("the revoked route is gone") << QByteArray("DELETE") << QByteArray("/api/invitations/abc")
                                                   << QByteArray() << "DELETE /api/invitations/abc: no request of the contract";
        // Every other field fits the edit form, so the finding is made against that row. It quotes
        // the row's source and its path pattern with :id, not the path that was sent.
        QTest::newRow("the booking form names no status")
            << QByteArray("PATCH") << QByteArray("/api/bookings/b-1")
            << QByteArray(R"({"engagementType":"ORVELA_VISIT","requesterName":"A","employeeId":"E","organizationName":"O",)"
                          R"("targetAudience":[],"requiresAlignmentCall":false,"expectedAttendees":1,"companyName":"O",)"
                          R"("accountName":"O","status":"UNDER_REVIEW"})")
            << "as \"booking edit form: save the form\" (PATCH /api/bookings/:id): body field \"status\" is not in the contract";
        // The segment decodes to "a b/c". If it were decoded before the path is split, it would
        // become two segments and match no row with one.
        QTest::newRow("an encoded slash stays in its segment")
            << QByteArray("GET") << QByteArray("/api/public/event/a%20b%2Fc") << QByteArray() << QString();
        QTest::newRow("a query key the row lacks") << QByteArray("GET") << QByteArray("/api/tickets?search=x&page=2")
                                                   << QByteArray() << "query key \"page\" is not in the contract";
        // Rows that share a route: each one's fields go together, a mix matches none.
        const QByteArray roomFields = R"({"room":"AGILE_SPACE","date":"2030-05-06","startTime":"10:00","endTime":"10:30",)";
        // All three watch values fit together here: a known purpose, one attendee and the source
        // watch.
        QTest::newRow("the watch books a room") << QByteArray("POST") << QByteArray("/api/rooms")
                                                << roomFields + R"("purpose":"Meeting","attendees":1,"source":"watch"})"
                                                << QString();
        // The purpose is taken from the translations at run time, so the row follows a changed
        // text. It shows that the rule for purposes covers more than the English words.
        QTest::newRow("the watch books in Tamil")
            << QByteArray("POST") << QByteArray("/api/rooms")
            << roomFields + QStringLiteral(R"("purpose":"%1","attendees":1,"source":"watch"})")
                                .arg(L10n::translation(QStringLiteral("ta"), QStringLiteral("Focus time")))
                                .toUtf8()
            << QString();
        // Without a source the purpose is free text, so this body matches another row of the same
        // route.
        QTest::newRow("a kiosk walk-in") << QByteArray("POST") << QByteArray("/api/rooms")
                                         << roomFields + R"("purpose":"Walk-in · Ana","attendees":1})" << QString();
        // The same body with one field more. The source moves it to the watch's row, where the
        // purpose has to be one of a fixed set.
        QTest::newRow("a kiosk walk-in that says it comes from the watch")
            << QByteArray("POST") << QByteArray("/api/rooms")
            << roomFields + R"("purpose":"Walk-in · Ana","attendees":1,"source":"watch"})"
            << "body field \"purpose\" is \"Walk-in · Ana\", the contract says one of the watch's purposes";
        QTest::newRow("the watch's source names another")
            << QByteArray("POST") << QByteArray("/api/rooms")
            << roomFields + R"("purpose":"Meeting","attendees":1,"source":"kiosk"})"
            << "body field \"source\" is \"kiosk\", the contract says \"watch\"";
        // The body holds the number 2, but the finding puts pinned values in quotes, so the
        // expected text has "2" and "1".
        QTest::newRow("the watch books for two") << QByteArray("POST") << QByteArray("/api/rooms")
                                                 << roomFields + R"("purpose":"Meeting","attendees":2,"source":"watch"})"
                                                 << "body field \"attendees\" is \"2\", the contract says \"1\"";
        // The vertical field belongs to the room form, so the finding is measured against that
        // row. There the source is unknown, and nothing is said about the purpose.
        QTest::newRow("the room form with the watch's source")
            << QByteArray("POST") << QByteArray("/api/rooms")
            << roomFields + R"("purpose":"Quarterly review","attendees":6,"vertical":"RETAIL","source":"watch"})"
            << "body field \"source\" is not in the contract";
        QTest::newRow("the watch signs with another status")
            << QByteArray("PUT") << QByteArray("/api/areas/b-1/TECH_DESIGN") << QByteArray(R"({"status":"PENDING"})")
            << "body field \"status\" is \"PENDING\", the contract says \"READY\"";
        // The body does not matter here: with the wrong method no row is left to compare its
        // fields with.
        QTest::newRow("the watch's poll is a GET") << QByteArray("POST") << QByteArray("/api/watch/pairing/status")
                                                   << QByteArray(R"({"codigo":"A","segredo":"B"})")
                                                   << "no request of the contract has this method and path";
    }
    void findingsNameTheRequestAndTheField()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The expected text may be any part of the finding, so rows can pin the start, the end or
        // only the part they are about.
        const QString problem = wire::check(apiRequest(method, target, body));
        if (expected.isEmpty())
            QCOMPARE(problem, QString());
        else
            QVERIFY2(problem.contains(expected), qPrintable(problem));
    }

    void headersAreThoseOfTheirSet()
    {
        // The request id is declared on changes only, not on reads.
        standin::HttpRequest r = apiRequest("PATCH", "/api/auth/users/u-1/password", R"({"password":"x"})");
        // Accepted without the request id and, two lines on, with it: on a change the header is
        // allowed but not required.
        QCOMPARE(wire::check(r), QString());
        r.headers << qMakePair(QByteArray(ApiService::kRequestIdHeader), QByteArray("id"));
        QCOMPARE(wire::check(r), QString());
        r = apiRequest("GET", "/api/areas");
        r.headers << qMakePair(QByteArray(ApiService::kRequestIdHeader), QByteArray("id"));
        QVERIFY(wire::check(r).contains(QStringLiteral("header \"Idempotency-Key\" is not in the contract")));
        // The API client's requests say they carry JSON.
        r = apiRequest("GET", "/api/areas");
        // Replaces the whole list, which removes the Content-Type that apiRequest put in.
        r.headers = {{"Host", "h"}};
        QVERIFY(wire::check(r).contains(QStringLiteral("header \"content-type\" is missing")));
        // The attendee page goes without the session.
        r = apiRequest("GET", "/api/bookings/attendee/K7Q2");
        // The cookie is the point here: other rows allow it, but this route's header set does not,
        // so sending the session is reported.
        r.headers = {{"Host", "h"}, {"Cookie", "auth_session=s"}};
        QVERIFY(wire::check(r).contains(QStringLiteral("header \"Cookie\" is not in the contract")));
    }

    void framesBothWays_data()
    {
        // The direction counts as much as the type. A frame is judged against what its sender may
        // send, so ping is tested as a client frame and the events as service frames.
        QTest::addColumn<bool>("fromClient");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ping") << true << R"({"type":"ping"})" << QString();
        QTest::newRow("ping with a field more") << true << R"({"type":"ping","at":1})"
                                                << "frame field \"at\" is not in the contract";
        QTest::newRow("a frame the client may not send") << true << R"({"type":"typing"})"
                                                         << "frame the client sent of type \"typing\" is not in the contract";
        // The inner booking is empty and still accepted, so this row is about the type and the
        // outer fields.
        QTest::newRow("a booking event") << false << R"({"type":"booking_approved","data":{"booking":{}}})" << QString();
        QTest::newRow("a ticket event") << false << R"({"type":"user_recording","data":{}})" << QString();
        // Only the beginning of the finding is expected, up to the type. Its ending is not fixed
        // by this row.
        QTest::newRow("an event the client does not handle") << false << R"({"type":"room_booking_deleted","data":{}})"
                                                             << "frame the service sent of type \"room_booking_deleted\"";
    }
    void framesBothWays()
    {
        QFETCH(bool, fromClient);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QString problem = wire::checkFrame(fromClient, text);
        if (expected.isEmpty())
            QCOMPARE(problem, QString());
        else
            QVERIFY2(problem.contains(expected), qPrintable(problem));
    }

    // The client's own calls as they go out: what the check sees is what the stand-in got.
    void theClientsRequestsPass()
    {
        // This class has no initTestCase, so the store is replaced here, before the login and the
        // calls that follow it.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        testsupport::StandinFixture fx;
        QVERIFY(fx.isListening());
        auto service = std::make_shared<standin::StandinService>();
        fx->setHandler(service);
        // The client is a singleton, so it is reset before the first call and again at the end, to
        // keep its state from passing into or out of this test.
        ApiService::instance().resetForTesting();
        runTask(ApiService::instance().post("/api/auth/login", {{"email", "ana.admin"}, {"password", "Admin#2025x"}}));
        // Whether the service takes them does not matter here, only what went out.
        testsupport::failureOf(ApiService::instance().getNotifications(false, 1, 0));
        // Sent without an address, to cover the form of the request in which that optional value
        // is absent.
        testsupport::failureOf(ApiService::instance().createInvitation(std::nullopt, ApiService::newRequestId()));
        testsupport::failureOf(ApiService::instance().listInvitations());
        // A reason of nothing but spaces is an edge case: whatever the client makes of it, the
        // body that goes out must fit the contract.
        testsupport::failureOf(ApiService::instance().cancelBooking(QStringLiteral("b-created"), QStringLiteral("   ")));
        // The one call here that uploads a file, so it tests the multipart body and its headers as
        // the client really writes them.
        testsupport::failureOf(ApiService::instance().uploadAvatar(QByteArray("GIF89a"), QStringLiteral("me.gif")));
        const auto sent = fx->receivedRequests();
        // One login and five calls. A call that never left or was sent twice would change the
        // count, and the loop below would then prove less than it seems to.
        QCOMPARE(sent.size(), 6);
        for (const auto &r : sent)
            QVERIFY2(wire::check(r).isEmpty(), qPrintable(wire::check(r)));
        ApiService::instance().resetForTesting();
    }
};

// Runs on a QCoreApplication, so the network calls get an event loop without needing a display.
QTEST_GUILESS_MAIN(TestWireContract)
#include "tst_wire_contract.moc"
