#include "config/api_config.h"
#include "l10n/l10n.h"
#include "platform/credential_store.h"
#include "services/api_service.h"
#include "utils/error_message.h"
#include "services/token_storage.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "support/wire_contract.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

using standin::HttpRequest;
using standin::HttpResponse;
using testsupport::failureOf;
using testsupport::runTask;

namespace {


ApiService &api()
{
    return ApiService::instance();
}

HttpResponse reply(int status, const QByteArray &contentType, const QByteArray &body,
                   const standin::HeaderList &extra = {})
{
    HttpResponse r;
    r.status = status;
    if (!contentType.isEmpty())
        r.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    r.headers += extra;
    r.body = body;
    return r;
}

std::optional<QString> storedCookie()
{
    return runTask(TokenStorage::instance().readSessionCookie());
}

// The parts of a multipart/form-data body: their headers (names lower-cased) and bodies.
struct FormPart
{
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
};

QList<FormPart> parseMultipart(const HttpRequest &request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray boundary = type.mid(at + 9).split(';').value(0).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    const QList<QByteArray> chunks = [&] {
        QList<QByteArray> out;
        qsizetype pos = request.body.indexOf(delimiter);
        while (pos >= 0) {
            const qsizetype next = request.body.indexOf(delimiter, pos + delimiter.size());
            if (next < 0)
                break;
            out << request.body.mid(pos + delimiter.size(), next - pos - delimiter.size());
            pos = next;
        }
        return out;
    }();
    for (QByteArray chunk : chunks) {
        if (chunk.startsWith("\r\n"))
            chunk.remove(0, 2);
        if (chunk.endsWith("\r\n"))
            chunk.chop(2);
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray &line : chunk.left(headEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                part.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        part.body = chunk.mid(headEnd + 4);
        parts << part;
    }
    return parts;
}

} // namespace

class TestApiService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void replyMapping_data();
    void replyMapping();
    void unauthorized_data();
    void unauthorized();
    void charsetDecoding_data();
    void charsetDecoding();

    void verbsSendJsonAndCookie_data();
    void verbsSendJsonAndCookie();
    void initializeLoadsStoredCookieOnce();
    void setSessionCookiePersistsAndClears();
    void cookieTaking_data();
    void cookieTaking();

    void verbTimesOutOverWholeExchange();
    void uploadTimeoutCoversHeadersOnly_data();
    void uploadTimeoutCoversHeadersOnly();
    void transportFailures();
    void acceptedBaseUrls_data();
    void acceptedBaseUrls();
    void refusedBaseUrlSendsNothing();

    void uploads_data();
    void uploads();
    void handBuiltRequests_data();
    void handBuiltRequests();

    void textForms();
    void requestIdFollowsTheBody();

private:
    // The transport's conventions are tried with bodies and paths of the test's own,
    // which no endpoint of the client sends; the endpoints have tests of their own.
    wire::OffContract m_transportOnly{"transport conventions, not the client's requests"};
    std::unique_ptr<testsupport::StandinFixture> m_standin;
    std::shared_ptr<FakeCredentialStore> m_store;
    int m_handlerCalls = 0;
};

void TestApiService::initTestCase()
{
    m_standin = std::make_unique<testsupport::StandinFixture>();
    QVERIFY(m_standin->isListening());
}

void TestApiService::init()
{
    m_store = std::make_shared<FakeCredentialStore>();
    TokenStorage::instance().setStore(m_store);
    api().resetForTesting();
    ApiService::sessionExpiredHandler = {};
    m_handlerCalls = 0;
    m_standin->server().clearScriptedReplies();
    m_standin->server().clearReceivedRequests();
}

void TestApiService::cleanup()
{
    L10n::setLanguage(QStringLiteral("en"));
    ApiService::sessionExpiredHandler = {};
}

// ---- Reply mapping

void TestApiService::replyMapping_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QJsonObject>("expected");
    QTest::addColumn<QString>("error"); // an ApiException's message, or empty for success

    const QByteArray json = "application/json";
    QTest::newRow("200 object") << 200 << json << QByteArray(R"({"id":"b1","n":2})")
                                << QJsonObject{{"id", "b1"}, {"n", 2}} << QString();
    QTest::newRow("200 array wrapped") << 200 << json << QByteArray("[1,\"two\"]")
                                       << QJsonObject{{"data", QJsonArray{1, "two"}}} << QString();
    QTest::newRow("200 null wrapped") << 200 << json << QByteArray("null")
                                      << QJsonObject{{"data", QJsonValue::Null}} << QString();
    QTest::newRow("200 string wrapped") << 200 << json << QByteArray("\"ok\"")
                                        << QJsonObject{{"data", "ok"}} << QString();
    QTest::newRow("201 number wrapped") << 201 << json << QByteArray(" 42 ")
                                        << QJsonObject{{"data", 42}} << QString();
    QTest::newRow("204 empty") << 204 << QByteArray() << QByteArray() << QJsonObject() << QString();
    QTest::newRow("200 empty") << 200 << json << QByteArray() << QJsonObject() << QString();
    QTest::newRow("200 html") << 200 << QByteArray("text/html")
                              << QByteArray("<html><body>Gateway</body></html>") << QJsonObject()
                              << "Server returned an invalid response.";
    QTest::newRow("200 two values") << 200 << json << QByteArray("1, 2") << QJsonObject()
                                    << "Server returned an invalid response.";

    QTest::newRow("500 error object with message")
        << 500 << json << QByteArray(R"({"error":{"message":"Room is taken","code":9}})")
        << QJsonObject() << "Room is taken";
    QTest::newRow("500 error object without message")
        << 500 << json << QByteArray(R"({"error":{"code":9}})") << QJsonObject() << R"({"code":9})";
    QTest::newRow("500 only message") << 500 << json << QByteArray(R"({"message":"Try later"})")
                                      << QJsonObject() << "Try later";
    QTest::newRow("500 empty object") << 500 << json << QByteArray("{}") << QJsonObject()
                                      << "Unknown error";
    QTest::newRow("500 empty body") << 500 << QByteArray() << QByteArray() << QJsonObject()
                                    << "Request failed";
    QTest::newRow("500 not json") << 500 << QByteArray("text/html") << QByteArray("<h1>oops</h1>")
                                  << QJsonObject() << "Server error (500). Please try again.";
    QTest::newRow("503 undecodable text") << 503 << json << QByteArray("{\"error\":\"\xff\xfe\"}")
                                          << QJsonObject() << "Server error (503). Please try again.";
    QTest::newRow("404 server message") << 404 << json << QByteArray(R"({"error":"Booking not found"})")
                                        << QJsonObject() << "Booking not found";
    QTest::newRow("400 array body") << 400 << json << QByteArray("[\"x\"]") << QJsonObject()
                                    << "Request failed";
    QTest::newRow("422 numeric error") << 422 << json << QByteArray(R"({"error":42})")
                                       << QJsonObject() << "42";
    QTest::newRow("403 null error uses message")
        << 403 << json << QByteArray(R"({"error":null,"message":"Managers only"})") << QJsonObject()
        << "Managers only";
    QTest::newRow("500 long message cut")
        << 500 << json << QByteArray(R"({"error":")" + QByteArray(5000, 'x') + R"("})") << QJsonObject()
        << QString(299, u'x') + QChar(0x2026);
    QTest::newRow("302 not followed") << 302 << QByteArray() << QByteArray() << QJsonObject()
                                      << "Request failed";
}

void TestApiService::replyMapping()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QJsonObject, expected);
    QFETCH(QString, error);

    standin::HeaderList extra;
    if (status == 302)
        extra.append({QByteArrayLiteral("Location"), QByteArrayLiteral("/api/elsewhere")});
    m_standin->server().scriptNextReply("GET", "/api/thing", reply(status, contentType, body, extra));

    if (error.isEmpty()) {
        QCOMPARE(runTask(api().get("/api/thing")), expected);
    } else {
        try {
            runTask(api().get("/api/thing"));
            QFAIL("expected an ApiException");
        } catch (const ApiException &e) {
            QCOMPARE(e.message(), error);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
    QCOMPARE(m_standin->server().receivedRequests().size(), 1);
}

void TestApiService::unauthorized_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withHook");
    QTest::addColumn<QString>("apiMessage"); // empty: UnauthorizedException expected

    QTest::newRow("pending approval in error")
        << QByteArray(R"({"error":"Your account is pending approval by a manager"})") << true
        << "Your account is pending approval by a manager";
    QTest::newRow("account created in error")
        << QByteArray(R"({"error":"Account created. Wait for approval."})") << true
        << "Account created. Wait for approval.";
    QTest::newRow("pending approval only in message")
        << QByteArray(R"({"message":"pending approval"})") << true << QString();
    QTest::newRow("other error text") << QByteArray(R"({"error":"Invalid session"})") << true
                                      << QString();
    QTest::newRow("different case") << QByteArray(R"({"error":"Pending Approval"})") << true
                                    << QString();
    QTest::newRow("empty body") << QByteArray() << true << QString();
    QTest::newRow("not json") << QByteArray("Unauthorized") << true << QString();
    QTest::newRow("array body") << QByteArray(R"(["pending approval"])") << true << QString();
    QTest::newRow("null error") << QByteArray(R"({"error":null})") << true << QString();
    QTest::newRow("no hook set") << QByteArray(R"({"error":"expired"})") << false << QString();
    QTest::newRow("no hook, pending approval")
        << QByteArray(R"({"error":"pending approval"})") << false << "pending approval";
}

void TestApiService::unauthorized()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, withHook);
    QFETCH(QString, apiMessage);

    if (withHook)
        ApiService::sessionExpiredHandler = [this] { ++m_handlerCalls; };
    m_standin->server().scriptNextReply("GET", "/api/auth/me",
                                        reply(401, "application/json", body));

    const std::exception_ptr failure = failureOf(api().get("/api/auth/me"));
    QVERIFY(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        QVERIFY2(!apiMessage.isEmpty(), "an ApiException where the session should end");
        QCOMPARE(e.message(), apiMessage);
        QCOMPARE(m_handlerCalls, 0);
    } catch (const UnauthorizedException &e) {
        QVERIFY2(apiMessage.isEmpty(), "the session ended where a message was expected");
        QCOMPARE(m_handlerCalls, withHook ? 1 : 0);
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unauthorized"));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
}

void TestApiService::charsetDecoding_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // the "t" member; empty: malformed text expected

    const QString eAcute = QStringLiteral("caf\u00e9");
    QTest::newRow("bare json is utf-8") << QByteArray("application/json")
                                        << QByteArray("{\"t\":\"caf\xc3\xa9\"}") << eAcute;
    QTest::newRow("named utf-8") << QByteArray("application/json; charset=UTF-8")
                                 << QByteArray("{\"t\":\"caf\xc3\xa9\"}") << eAcute;
    QTest::newRow("quoted latin-1") << QByteArray("application/json; charset=\"iso-8859-1\"")
                                    << QByteArray("{\"t\":\"caf\xe9\"}") << eAcute;
    QTest::newRow("named utf-16le") << QByteArray("application/json;charset=utf-16le")
                                    << QByteArray(QStringEncoder(QStringEncoder::Utf16LE)(QStringLiteral("{\"t\":\"caf\u00e9\"}")))
                                    << eAcute;
    // The service writes UTF-8: a missing, foreign or unknown label does not make it Latin-1.
    QTest::newRow("text/plain is utf-8") << QByteArray("text/plain")
                                         << QByteArray("{\"t\":\"caf\xc3\xa9\"}") << eAcute;
    QTest::newRow("no type is utf-8") << QByteArray() << QByteArray("{\"t\":\"caf\xc3\xa9\"}") << eAcute;
    QTest::newRow("unknown charset is utf-8") << QByteArray("application/json; charset=x-no-such")
                                              << QByteArray("{\"t\":\"caf\xc3\xa9\"}") << eAcute;
    QTest::newRow("latin-1 bytes unlabelled") << QByteArray() << QByteArray("{\"t\":\"caf\xe9\"}") << QString();
    QTest::newRow("latin-1 bytes, unknown charset") << QByteArray("text/plain; charset=x-no-such")
                                                    << QByteArray("{\"t\":\"caf\xe9\"}") << QString();
    QTest::newRow("invalid utf-8") << QByteArray("application/json")
                                   << QByteArray("{\"t\":\"caf\xe9\"}") << QString();
    QTest::newRow("truncated utf-8") << QByteArray("application/json; charset=utf-8")
                                     << QByteArray("{\"t\":\"\xc3") << QString();
}

void TestApiService::charsetDecoding()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    m_standin->server().scriptNextReply("GET", "/api/text", reply(200, contentType, body));
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(MalformedTextException, runTask(api().get("/api/text")));
    } else {
        QCOMPARE(runTask(api().get("/api/text")).value("t").toString(), expected);
    }
}

// ---- Requests and cookies

void TestApiService::verbsSendJsonAndCookie_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("hasBody");
    QTest::newRow("get") << QByteArray("GET") << false;
    QTest::newRow("post") << QByteArray("POST") << true;
    QTest::newRow("put") << QByteArray("PUT") << true;
    QTest::newRow("patch") << QByteArray("PATCH") << true;
    QTest::newRow("delete") << QByteArray("DELETE") << false;
}

void TestApiService::verbsSendJsonAndCookie()
{
    QFETCH(QByteArray, method);
    QFETCH(bool, hasBody);

    runTask(api().setSessionCookie(QStringLiteral("auth_session=s1; theme=dark")));
    m_standin->server().scriptNextReply(method, "/api/res/1",
                                        HttpResponse::json(200, QJsonObject{{"ok", true}}));
    const QJsonObject body{{"name", "Ana"}, {"n", 3}};
    QCoro::Task<QJsonObject> task = method == "GET"      ? api().get("/api/res/1")
                                    : method == "POST"   ? api().post("/api/res/1", body)
                                    : method == "PUT"    ? api().put("/api/res/1", body)
                                    : method == "PATCH"  ? api().patch("/api/res/1", body)
                                                         : api().deleteResource("/api/res/1");
    QCOMPARE(runTask(std::move(task)), (QJsonObject{{"ok", true}}));

    const auto requests = m_standin->server().receivedRequests();
    QCOMPARE(requests.size(), 1);
    const HttpRequest &sent = requests.first();
    QCOMPARE(sent.method, method);
    QCOMPARE(sent.target, QByteArray("/api/res/1"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.headerValues("Cookie"), QList<QByteArray>{"auth_session=s1; theme=dark"});
    if (hasBody)
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), body);
    else
        QVERIFY(sent.body.isEmpty());
}

void TestApiService::initializeLoadsStoredCookieOnce()
{
    runTask(TokenStorage::instance().saveSessionCookie(QStringLiteral("auth_session=stored")));
    runTask(api().initialize());
    QCOMPARE(api().sessionCookie(), std::optional<QString>("auth_session=stored"));

    // Later calls read nothing: a newer stored value is not picked up.
    runTask(TokenStorage::instance().saveSessionCookie(QStringLiteral("auth_session=newer")));
    runTask(api().initialize());
    QCOMPARE(api().sessionCookie(), std::optional<QString>("auth_session=stored"));

    // A held cookie survives a first load that finds nothing stored.
    api().resetForTesting();
    runTask(api().setSessionCookie(QStringLiteral("auth_session=held")));
    runTask(TokenStorage::instance().deleteSessionCookie());
    m_standin->server().scriptNextReply("GET", "/api/auth/me", HttpResponse::json(200, QJsonObject()));
    runTask(api().get("/api/auth/me"));
    QCOMPARE(m_standin->server().receivedRequests().last().header("Cookie"),
             QByteArray("auth_session=held"));
}

void TestApiService::setSessionCookiePersistsAndClears()
{
    runTask(api().setSessionCookie(QStringLiteral("auth_session=x")));
    QCOMPARE(storedCookie(), std::optional<QString>("auth_session=x"));
    runTask(api().setSessionCookie(std::nullopt));
    QCOMPARE(api().sessionCookie(), std::nullopt);
    QCOMPARE(storedCookie(), std::nullopt);

    m_standin->server().scriptNextReply("GET", "/api/auth/me", HttpResponse::json(200, QJsonObject()));
    runTask(api().get("/api/auth/me"));
    QVERIFY(m_standin->server().receivedRequests().last().headerValues("Cookie").isEmpty());
}

void TestApiService::cookieTaking_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<QByteArray>>("setCookies");
    QTest::addColumn<QString>("expected"); // empty: nothing held afterwards

    QTest::newRow("two headers, attributes and expiry commas")
        << QString() << 200
        << QList<QByteArray>{"auth_session=abc123; Path=/; Expires=Wed, 21 Oct 2099 07:28:00 GMT; HttpOnly",
                             "theme=dark; Path=/; Expires=Thu, 22 Oct 2099 07:28:00 GMT; HttpOnly"}
        << "auth_session=abc123; theme=dark";
    QTest::newRow("two cookies in one header")
        << QString() << 200 << QList<QByteArray>{"a=1; Path=/; Expires=Fri, 01 Jan 2099 00:00:00 GMT, b_2=2"}
        << "a=1; b_2=2";
    QTest::newRow("taken on an error status")
        << QString() << 500 << QList<QByteArray>{"auth_session=e1; HttpOnly"} << "auth_session=e1";
    QTest::newRow("all pieces empty keep the held cookie")
        << "auth_session=old" << 200 << QList<QByteArray>{"; Path=/", " ;HttpOnly"} << "auth_session=old";
    QTest::newRow("no header keeps the held cookie")
        << "auth_session=old" << 200 << QList<QByteArray>{} << "auth_session=old";
    // The reply's cookies replace the held ones as a whole: what it does not set is
    // not sent again, the session pair included.
    QTest::newRow("another cookie replaces the held ones")
        << "auth_session=s1; theme=dark" << 200 << QList<QByteArray>{"lang=pt; Path=/"} << "lang=pt";
    QTest::newRow("same name, the rest not kept")
        << "auth_session=s1; theme=dark" << 200 << QList<QByteArray>{"auth_session=s2; Path=/"} << "auth_session=s2";
    QTest::newRow("order of the reply, not of the held cookie")
        << "auth_session=s1; theme=dark" << 200 << QList<QByteArray>{"theme=light", "auth_session=s3"}
        << "theme=light; auth_session=s3";
    // An expired cookie is the service's way of deleting it: it must leave, not stay
    // behind as an empty value that the next request sends again.
    QTest::newRow("only an expiry leaves nothing")
        << "auth_session=s1; theme=dark" << 200 << QList<QByteArray>{"theme=; Max-Age=0; Path=/"} << QString();
    QTest::newRow("past Expires beside a fresh cookie")
        << "auth_session=s1; theme=dark" << 200
        << QList<QByteArray>{"auth_session=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "theme=light"} << "theme=light";
    QTest::newRow("expiring the last cookie leaves nothing")
        << "auth_session=s1" << 200 << QList<QByteArray>{"auth_session=deleted; Max-Age=-1"} << QString();
    QTest::newRow("expired and fresh in one reply")
        << "auth_session=s1" << 200
        << QList<QByteArray>{"auth_session=; Max-Age=0", "auth_session_v2=n1; Max-Age=3600"}
        << "auth_session_v2=n1";
}

void TestApiService::cookieTaking()
{
    QFETCH(QString, held);
    QFETCH(int, status);
    QFETCH(QList<QByteArray>, setCookies);
    QFETCH(QString, expected);

    if (!held.isEmpty())
        runTask(api().setSessionCookie(held));
    HttpResponse r = HttpResponse::json(status, QJsonObject{{"error", "x"}});
    for (const QByteArray &value : setCookies)
        r.headers.append({QByteArrayLiteral("Set-Cookie"), value});
    m_standin->server().scriptNextReply("POST", "/api/auth/login", r);
    failureOf(api().post("/api/auth/login", {}));

    QCOMPARE(api().sessionCookie().value_or(QString()), expected);
    QCOMPARE(storedCookie().value_or(QString()), expected);

    m_standin->server().scriptNextReply("GET", "/api/auth/me", HttpResponse::json(200, QJsonObject()));
    runTask(api().get("/api/auth/me"));
    QCOMPARE(QString::fromLatin1(m_standin->server().receivedRequests().last().header("Cookie")),
             expected);
}

// ---- The service address

void TestApiService::acceptedBaseUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://scheduler.orvela.example" << true;
    QTest::newRow("https with port and path") << "https://10.1.2.3:8443/api-root" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8787" << true;
    QTest::newRow("http loopback v4, other address") << "http://127.0.0.2:9000" << true;
    QTest::newRow("http localhost") << "http://LOCALHOST:8787" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8787" << true;
    QTest::newRow("http remote name") << "http://scheduler.orvela.example" << false;
    QTest::newRow("http private address") << "http://192.168.1.20:8787" << false;
    QTest::newRow("http name that starts like loopback") << "http://127.0.0.1.evil.example" << false;
    QTest::newRow("http localhost lookalike") << "http://localhost.evil.example" << false;
    QTest::newRow("other scheme") << "ftp://127.0.0.1" << false;
    QTest::newRow("no scheme") << "scheduler.orvela.example" << false;
    QTest::newRow("credentials in the address") << "https://user:secret@scheduler.orvela.example" << false;
    QTest::newRow("empty") << "" << false;
}

void TestApiService::acceptedBaseUrls()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(ApiConfig::isAcceptedBaseUrl(url), accepted);
}

void TestApiService::refusedBaseUrlSendsNothing()
{
    // The stand-in's port on a public-looking http address: the password must not go.
    const QString saved = ApiConfig::baseUrl();
    ApiConfig::overrideBaseUrl(QStringLiteral("http://scheduler.orvela.example:1"));
    m_standin->server().clearReceivedRequests();
    const auto failure = failureOf(api().post("/api/auth/login", {{"password", "Admin#2025x"}}));
    ApiConfig::overrideBaseUrl(saved);
    QVERIFY(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        QVERIFY(e.message().contains(QLatin1String("https://")));
    } catch (...) {
        QFAIL("not the refused-address failure");
    }
    QVERIFY(ApiConfig::baseUrlAccepted());
}

// ---- Time limits and transport failures

void TestApiService::verbTimesOutOverWholeExchange()
{
    using namespace std::chrono_literals;
    api().setTimeoutsForTesting(60ms, 60ms, 60ms);
    runTask(api().setSessionCookie(QStringLiteral("auth_session=before")));

    // Headers (with a new cookie) arrive at once, the body much later: the limit covers
    // the body too, and nothing of the late reply is used.
    HttpResponse slowBody = HttpResponse::json(200, QJsonObject{{"late", true}});
    slowBody.headers.append({QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("auth_session=late")});
    slowBody.bodyDelayMs = 5000;
    m_standin->server().scriptNextReply("GET", "/api/slow", slowBody);
    QVERIFY_THROWS_EXCEPTION(RequestTimeoutException, runTask(api().get("/api/slow")));
    QCOMPARE(api().sessionCookie(), std::optional<QString>("auth_session=before"));

    HttpResponse slowHeaders = HttpResponse::json(200, QJsonObject());
    slowHeaders.delayMs = 5000;
    m_standin->server().scriptNextReply("POST", "/api/bookings", slowHeaders);
    QVERIFY_THROWS_EXCEPTION(RequestTimeoutException,
                             runTask(api().createBooking(QJsonObject{{"a", 1}})));
}

void TestApiService::uploadTimeoutCoversHeadersOnly_data()
{
    QTest::addColumn<bool>("avatar");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("bodyDelayMs");
    QTest::addColumn<bool>("timesOut");
    QTest::newRow("attachment, slow headers") << false << 5000 << 0 << true;
    QTest::newRow("attachment, slow body") << false << 0 << 250 << false;
    QTest::newRow("avatar, slow headers") << true << 5000 << 0 << true;
    QTest::newRow("avatar, slow body") << true << 0 << 250 << false;
}

void TestApiService::uploadTimeoutCoversHeadersOnly()
{
    QFETCH(bool, avatar);
    QFETCH(int, delayMs);
    QFETCH(int, bodyDelayMs);
    QFETCH(bool, timesOut);
    using namespace std::chrono_literals;
    // Only the limit of the upload in use is short; the other would never expire here.
    api().setTimeoutsForTesting(60ms, avatar ? 10s : 60ms, avatar ? 60ms : 10s);

    HttpResponse r = HttpResponse::json(200, QJsonObject{{"url", "/files/x"}});
    r.delayMs = delayMs;
    r.bodyDelayMs = bodyDelayMs;
    m_standin->server().scriptNextReply("POST", avatar ? "/api/upload/avatar" : "/api/upload/attachment", r);
    auto task = avatar ? api().uploadAvatar("img", "me.png") : api().uploadAttachment("doc", "a.pdf");
    if (timesOut)
        QVERIFY_THROWS_EXCEPTION(RequestTimeoutException, runTask(std::move(task)));
    else
        QCOMPARE(runTask(std::move(task)).value("url").toString(), QStringLiteral("/files/x"));
}

void TestApiService::transportFailures()
{
    // A dropped connection.
    HttpResponse drop;
    drop.dropConnection = true;
    // Qt sends a request again once when a reused connection closes without a reply.
    m_standin->server().scriptNextReply("GET", "/api/drop", drop);
    m_standin->server().scriptNextReply("GET", "/api/drop", drop);
    try {
        runTask(api().get("/api/drop"));
        QFAIL("expected a connection failure");
    } catch (const ConnectionFailedException &e) {
        QCOMPARE(mensagemDeErro(e), QStringLiteral("Couldn't reach the server. Try again in a moment."));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }

    // Nothing listening.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    const quint16 freePort = probe.serverPort();
    probe.close();
    ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:%1").arg(freePort));
    const std::exception_ptr refused = failureOf(api().get("/api/auth/me"));
    ApiConfig::overrideBaseUrl(m_standin->baseUrl());
    try {
        std::rethrow_exception(refused);
    } catch (const ConnectionFailedException &e) {
        QVERIFY(QString::fromUtf8(e.what()).contains(QLatin1String("connection refused"),
                                                      Qt::CaseInsensitive));
    } catch (...) {
        QFAIL("expected a connection failure");
    }
}

// ---- Uploads

void TestApiService::uploads_data()
{
    QTest::addColumn<bool>("avatar");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("upper-case M4A") << false << "voice note.M4A" << QByteArray("audio/mp4");
    QTest::newRow("no dot") << false << "README" << QByteArray("application/octet-stream");
    QTest::newRow("last dot decides") << false << "report.final.PDF" << QByteArray("application/pdf");
    QTest::newRow("docx") << false << "brief.docx"
                          << QByteArray("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    QTest::newRow("mov") << false << "clip.mov" << QByteArray("video/quicktime");
    QTest::newRow("unknown extension") << false << "archive.zip" << QByteArray("application/octet-stream");
    QTest::newRow("non-ascii name") << false << "orçamento.csv" << QByteArray("text/csv");
    QTest::newRow("avatar webp") << true << "me.webp" << QByteArray("image/webp");
    QTest::newRow("avatar outside the four") << true << "me.tiff" << QByteArray("image/jpeg");
    QTest::newRow("avatar pdf") << true << "me.pdf" << QByteArray("image/jpeg");
    QTest::newRow("avatar no dot") << true << "portrait" << QByteArray("image/jpeg");
}

void TestApiService::uploads()
{
    QFETCH(bool, avatar);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contentType);

    runTask(api().setSessionCookie(QStringLiteral("auth_session=u1")));
    const QString path = avatar ? "/api/upload/avatar" : "/api/upload/attachment";
    HttpResponse r = HttpResponse::json(201, QJsonObject{{"url", "/files/1"}, {"size", 5}});
    r.headers.append({QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("auth_session=fromUpload")});
    m_standin->server().scriptNextReply("POST", path, r);

    // The literal is split after \xff, or "\xffda" reads as one escape.
    const QByteArray bytes("\x00\x01\xff" "data\r\n--x", 12);
    const QJsonObject result = runTask(avatar ? api().uploadAvatar(bytes, fileName)
                                              : api().uploadAttachment(bytes, fileName));
    QCOMPARE(result.value("url").toString(), QStringLiteral("/files/1"));
    // Uploads do not take the reply's cookie.
    QCOMPARE(api().sessionCookie(), std::optional<QString>("auth_session=u1"));

    const HttpRequest sent = m_standin->server().receivedRequests().last();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path(), path);
    QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
    QCOMPARE(sent.header("Cookie"), QByteArray("auth_session=u1"));
    QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data"));
    QVERIFY(!sent.header("Content-Type").contains("application/json"));

    const QList<FormPart> parts = parseMultipart(sent);
    QCOMPARE(parts.size(), 1);
    const QByteArray disposition = parts.first().headers.value("content-disposition");
    QVERIFY2(disposition.contains("name=\"file\""), disposition.constData());
    QVERIFY2(disposition.contains("filename=\"" + fileName.toUtf8() + '"'), disposition.constData());
    QCOMPARE(parts.first().headers.value("content-type"), contentType);
    QCOMPARE(parts.first().body, bytes);
}

// ---- Requests built by hand

void TestApiService::handBuiltRequests_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body"); // compact JSON, or empty for none

    QTest::newRow("createBooking") << "createBooking" << QByteArray("POST") << QByteArray("/api/bookings")
                                   << QByteArray(R"({"title":"Demo"})");
    QTest::newRow("updateBooking") << "updateBooking" << QByteArray("PATCH")
                                   << QByteArray("/api/bookings/b%201") << QByteArray(R"({"title":"Demo"})");
    QTest::newRow("updateProfile") << "updateProfile" << QByteArray("PATCH")
                                   << QByteArray("/api/auth/me/profile") << QByteArray(R"({"name":"Ana"})");
    QTest::newRow("resetUserPassword") << "resetUserPassword" << QByteArray("PATCH")
                                       << QByteArray("/api/auth/users/u1/password")
                                       << QByteArray(R"({"password":"N3w!pass"})");
    QTest::newRow("markNotificationAsRead") << "markNotificationAsRead" << QByteArray("PATCH")
                                            << QByteArray("/api/notifications/n%2F7/read") << QByteArray();
}

void TestApiService::handBuiltRequests()
{
    QFETCH(QString, which);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);

    auto call = [&]() -> QCoro::Task<QJsonObject> {
        if (which == "createBooking")
            return api().createBooking({{"title", "Demo"}});
        if (which == "updateBooking")
            return api().updateBooking("b 1", {{"title", "Demo"}});
        if (which == "updateProfile")
            return api().updateProfile({{"name", "Ana"}});
        if (which == "resetUserPassword")
            return api().resetUserPassword("u1", "N3w!pass");
        return api().markNotificationAsRead("n/7");
    };
    const QString path = QUrl::fromPercentEncoding(target);
    HttpResponse r = HttpResponse::json(200, QJsonObject{{"ok", true}});
    r.headers.append({QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("auth_session=ignored")});

    // The stored cookie is not loaded first: nothing is held, so none is sent.
    runTask(TokenStorage::instance().saveSessionCookie(QStringLiteral("auth_session=stored")));
    m_standin->server().scriptNextReply(method, path, r);
    QCOMPARE(runTask(call()), (QJsonObject{{"ok", true}}));
    HttpRequest sent = m_standin->server().receivedRequests().last();
    QCOMPARE(sent.method, method);
    QCOMPARE(sent.target, target);
    QVERIFY(sent.headerValues("Cookie").isEmpty());
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    if (body.isEmpty())
        QVERIFY(sent.body.isEmpty());
    else
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), QJsonDocument::fromJson(body).object());
    QCOMPARE(api().sessionCookie(), std::nullopt);

    // A held cookie goes out; the reply's cookie is not taken.
    runTask(api().setSessionCookie(QStringLiteral("auth_session=held")));
    m_standin->server().scriptNextReply(method, path, r);
    runTask(call());
    sent = m_standin->server().receivedRequests().last();
    QCOMPARE(sent.header("Cookie"), QByteArray("auth_session=held"));
    QCOMPARE(api().sessionCookie(), std::optional<QString>("auth_session=held"));
}

// ---- Messages

void TestApiService::textForms()
{
    // Screens look for words in the text form of whatever they caught.
    const ApiException api(QStringLiteral("Conta aguardando aprovação: pending approval"));
    QCOMPARE(QString::fromUtf8(api.what()), api.message());

    L10n::setLanguage(QStringLiteral("fr"));
    QCOMPARE(QString::fromUtf8(UnauthorizedException().what()), QStringLiteral("Non autorisé"));

    QVERIFY(QByteArray(RequestTimeoutException().what()).contains("timed out"));
    QVERIFY(QByteArray(ConnectionFailedException(QNetworkReply::HostNotFoundError).what())
                .toLower()
                .contains("failed host lookup"));
    QVERIFY(QByteArray(ConnectionFailedException(QNetworkReply::RemoteHostClosedError).what())
                .toLower()
                .contains("connection closed"));
}

// One action's id goes out unchanged with the same body, and as another id once the
// body changed, so a corrected request never comes under an id tied to another body.
void TestApiService::requestIdFollowsTheBody()
{
    auto &server = m_standin->server();
    for (int i = 0; i < 5; ++i)
        server.scriptNextReply("POST", "/api/invitations", standin::HttpResponse::json(400, QJsonObject{{"error", "No"}}));
    const QString action = ApiService::newRequestId();
    const QJsonObject first{{"expiresInDays", 7}};
    const QJsonObject corrected{{"email", "a@b.io"}, {"expiresInDays", 7}};
    for (const QJsonObject &body : {first, first, corrected, corrected})
        QVERIFY(testsupport::failureOf(api().post("/api/invitations", body, action)));
    QVERIFY(testsupport::failureOf(api().post("/api/invitations", first)));
    const auto sent = server.receivedRequests();
    QCOMPARE(sent.size(), 5);
    QList<QByteArray> ids;
    for (const auto &r : sent)
        ids << r.header(ApiService::kRequestIdHeader);
    QCOMPARE(ids[1], ids[0]);
    QCOMPARE(ids[3], ids[2]);
    QVERIFY(ids[2] != ids[0]);
    QVERIFY(ids[2].startsWith(action.toLatin1()));
    // A call without an action's id makes its own.
    QVERIFY(!ids[4].isEmpty() && ids[4] != ids[0] && !ids[4].startsWith(action.toLatin1()));
}

QTEST_GUILESS_MAIN(TestApiService)
#include "tst_api_service.moc"
