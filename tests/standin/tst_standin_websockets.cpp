/*
 * Checks, over real loopback connections, who may open a websocket, which events reach which user,
 * and what the server keeps of them. A test begins with a new server, service and socket layer
 * from init(), gets a token by calling the service directly, and then opens sockets with that
 * token. Requests made through login() and call() run in process, while frames cross the network,
 * so the tests await frames with the QTRY macros. One service object sits behind both the HTTP
 * server and the socket layer, so a booking changed through a route shows up as frames at the
 * connected clients.
 */
#include "standin_server.h"
#include "standin_service.h"
#include "standin_websockets.h"

#include "support/booking_bodies.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>
#include <QtTest>

using namespace standin;

namespace {

// A websocket client that records every text frame as JSON.
struct Client
{
    // Owned by value along with the lambdas that capture this, so a Client cannot be copied and
    // has to outlive its connection.
    QWebSocket socket;
    QList<QJsonObject> frames;
    bool failed = false;

    Client()
    {
        // Text that is not a JSON object is kept as an empty object, so it still takes a place in
        // frames and shows as an empty string in types().
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString &t) {
            frames << QJsonDocument::fromJson(t.toUtf8()).object();
        });
        // qOverload picks the signal, because QWebSocket also has a getter named error. The flag
        // is never cleared, so one Client serves for one attempt to connect.
        QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &socket, [this] { failed = true; });
    }
    // Returns true once the handshake has completed, and false when it is refused or takes longer
    // than five seconds.
    bool open(const QString &url, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request{QUrl(url)};
        for (const auto &[k, v] : headers)
            request.setRawHeader(k, v);
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("websocket")});
        socket.open(request, options);
        // qWaitFor runs the event loop while it waits. Testing failed inside the condition ends
        // the wait as soon as a handshake is refused, and testing it again afterwards keeps that
        // early end from counting as success.
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState || failed; }, 5000)
            && !failed;
    }
    // Keeps the order of arrival, so comparing with a list checks the sequence of frames as well
    // as which ones came.
    QStringList types() const
    {
        QStringList out;
        for (const auto &f : frames)
            out << f.value("type").toString();
        return out;
    }
};

} // namespace

class TestStandinWebSockets : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinServer> m_server;
    std::shared_ptr<StandinService> m_service;
    std::unique_ptr<StandinWebSockets> m_sockets;

    // The port is asked of the server each time, so this is of use only after listen() has
    // succeeded in init().
    QString wsBase() const { return QStringLiteral("ws://127.0.0.2:%1/ws").arg(m_server->port()); }
    // Goes straight to the service without a connection. A reply without a sessionCookie gives an
    // empty token rather than a test failure here, so a wrong password shows up later, as a
    // refused handshake or request.
    QString login(const QString &user, const QString &password)
    {
        HttpRequest r;
        r.method = "POST";
        r.target = "/api/auth/login";
        r.body = QJsonDocument(QJsonObject{{"email", user}, {"password", password}}).toJson();
        const auto reply = m_service->handle(r);
        return QJsonDocument::fromJson(reply->body).object().value("sessionCookie").toObject().value("value").toString();
    }
    // Sends the token as the auth_session cookie. The reply is dereferenced unchecked, so the
    // target has to be a route the service answers.
    HttpResponse call(const QByteArray &method, const QByteArray &target, const QString &token,
                      const QJsonObject &body = {})
    {
        HttpRequest r;
        r.method = method;
        r.target = target;
        r.headers.append({"Cookie", "auth_session=" + token.toUtf8()});
        if (!body.isEmpty())
            r.body = QJsonDocument(body).toJson();
        return *m_service->handle(r);
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<StandinServer>();
        // These tests read back the handshakes and frames the channels received.
        m_server->setRecording(true);
        QVERIFY(m_server->listen());
        m_service = std::make_shared<StandinService>();
        m_server->setHandler(m_service);
        m_sockets = std::make_unique<StandinWebSockets>(m_service);
        m_sockets->attach(*m_server);
    }
    void cleanup()
    {
        // The socket layer was attached to the server by reference, so it goes first, while that
        // server still exists. The test's own hold on the service is given up last.
        m_sockets.reset();
        m_server.reset();
        m_service.reset();
    }

    void handshakeAuthentication_data();
    void handshakeAuthentication();
    void pingPongAndControls();
    void serviceEventsReachTheirUsers();
    void failedHandshakeLendsNoIdentity_data();
    void failedHandshakeLendsNoIdentity();
    void nothingKeptUnlessRecording();
    void versionRecord();
};

// Two ways in are covered: a sessionId in the query, or a userId in the query backed by a bearer
// token of that same user. A valid bearer token with no query is refused.
void TestStandinWebSockets::handshakeAuthentication_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("authorization"); // "<token>" stands for the user's token
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("realtime live session") << "?sessionId=<token>" << "" << "" << true;
    QTest::newRow("realtime unknown session") << "?sessionId=nope" << "" << "" << false;
    QTest::newRow("no query") << "" << "Bearer <token>" << "" << false;
    // The cookie agrees with the bearer token here. pingPongAndControls() connects with no cookie
    // at all, so it is optional, but the last row shows that one naming another session is
    // refused.
    QTest::newRow("ticket bearer") << "?userId=u-user" << "Bearer <token>" << "auth_session=<token>" << true;
    QTest::newRow("ticket without bearer") << "?userId=u-user" << "" << "auth_session=<token>" << false;
    QTest::newRow("ticket other user's id") << "?userId=u-admin" << "Bearer <token>" << "" << false;
    QTest::newRow("ticket cookie of another session") << "?userId=u-user" << "Bearer <token>" << "auth_session=x" << false;
}

void TestStandinWebSockets::handshakeAuthentication()
{
    QFETCH(QString, query);
    QFETCH(QString, authorization);
    QFETCH(QString, cookie);
    QFETCH(bool, accepted);
    // Qt Test calls the data function before init(), when there is no service to log in to. The
    // rows therefore carry a placeholder, which is replaced here with the real token.
    const QString token = login("ueli.user", "User#2025xy");
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!authorization.isEmpty())
        headers.append({"Authorization", authorization.replace("<token>", token).toUtf8()});
    if (!cookie.isEmpty())
        headers.append({"Cookie", cookie.replace("<token>", token).toUtf8()});
    Client client;
    QCOMPARE(client.open(wsBase() + query.replace("<token>", token), headers), accepted);
    if (accepted) {
        // The greeting is a frame of its own and can arrive after the handshake, so it is awaited;
        // after it, the server's count can be read directly.
        QTRY_COMPARE(client.types(), QStringList{"connected"});
        QCOMPARE(m_sockets->openCount(), 1);
    } else {
        QCOMPARE(m_sockets->openCount(), 0);
    }
    // Refused handshakes are recorded too, so the count is one whichever way the row goes.
    QCOMPARE(m_sockets->handshakes().size(), 1);
}

void TestStandinWebSockets::pingPongAndControls()
{
    const QString token = login("ueli.user", "User#2025xy");
    Client realtime;
    QVERIFY(realtime.open(wsBase() + "?sessionId=" + token));
    Client ticket;
    QVERIFY(ticket.open(wsBase() + "?userId=u-user", {{"Authorization", "Bearer " + token.toUtf8()}}));
    // The client being connected does not show that the server has counted the socket, and the
    // pushes below rely on both being there.
    QTRY_COMPARE(m_sockets->openCount(), 2);

    realtime.socket.sendTextMessage(R"({"type":"ping"})");
    QTRY_COMPARE(realtime.types(), (QStringList{"connected", "pong"}));

    // push() returns how many sockets it sent to. Both sockets belong to u-user, so naming the
    // ticket channel leaves 1, naming nobody gives 2, and u-admin, who has no socket, gives 0.
    QCOMPARE(m_sockets->push(QJsonObject{{"type", "only_ticket"}}, "u-user", StandinWebSockets::Channel::Ticket), 1);
    QCOMPARE(m_sockets->push(QJsonObject{{"type", "everyone"}}), 2);
    QCOMPARE(m_sockets->push(QJsonObject{{"type", "nobody"}}, "u-admin"), 0);
    QTRY_COMPARE(ticket.types(), (QStringList{"connected", "only_ticket", "everyone"}));
    QTRY_COMPARE(realtime.types(), (QStringList{"connected", "pong", "everyone"}));

    // An empty user matches any user, so the channel alone selects what is dropped: the realtime
    // socket goes and the ticket socket stays.
    QCOMPARE(m_sockets->dropConnections({}, StandinWebSockets::Channel::Realtime), 1);
    QTRY_COMPARE(realtime.socket.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(m_sockets->openCount(), 1);

    // The refusal is used up by one attempt: the same token fails once and then connects.
    m_sockets->refuseNextHandshakes(1, 503);
    Client refused;
    QVERIFY(!refused.open(wsBase() + "?sessionId=" + token));
    Client later;
    QVERIFY(later.open(wsBase() + "?sessionId=" + token));
}

void TestStandinWebSockets::serviceEventsReachTheirUsers()
{
    const QString user = login("ueli.user", "User#2025xy");
    const QString admin = login("ana.admin", "Admin#2025x");
    const QString support = login("sofia.support", "Support#2025x");
    Client u, a, s;
    QVERIFY(u.open(wsBase() + "?sessionId=" + user));
    QVERIFY(a.open(wsBase() + "?sessionId=" + admin));
    QVERIFY(s.open(wsBase() + "?sessionId=" + support));
    // The three sockets have to be registered before the booking is made, or its first event could
    // miss one of them.
    QTRY_COMPARE(m_sockets->openCount(), 3);

    const HttpResponse created = call("POST", "/api/bookings", user,
                                      testsupport::visitBody(QDate(2031, 5, 6), "Acme", "10:00"));
    QCOMPARE(created.status, 201);
    const QString id = QJsonDocument::fromJson(created.body).object().value("id").toString();
    // This single change brings two events, booking_updated and then booking_approved.
    QCOMPARE(call("PATCH", "/api/bookings/" + id.toUtf8(), admin, QJsonObject{{"status", "APPROVED"}}).status, 200);

    QTRY_COMPARE(u.types(), (QStringList{"connected", "booking_created", "booking_updated", "booking_approved",
                                         "notification"}));
    // The reviewer also hears of the new request, as a notification of its own.
    QTRY_COMPARE(a.types().size(), 5);
    // The place of the reviewer's notification is left open: it is counted and taken out, and the
    // remaining four events are compared in order.
    QStringList reviewerEvents = a.types();
    QCOMPARE(reviewerEvents.removeAll(QStringLiteral("notification")), 1);
    QCOMPARE(reviewerEvents, (QStringList{"connected", "booking_created", "booking_updated", "booking_approved"}));
    QCOMPARE(u.frames[1].value("data").toObject().value("booking").toObject().value("id").toString(), id);
    QCOMPARE(u.frames[4].value("data").toObject().value("bookingId").toString(), id);
    // That a frame does not come cannot be awaited, so a stray one gets 50 ms to arrive.
    QTest::qWait(50);
    QCOMPARE(s.types(), QStringList{"connected"}); // neither owner nor reviewer

    // A notification that does arrive shows that the silence before it was not a dead socket.
    m_service->pushNotification(QJsonObject{{"userId", "u-support"}, {"title", "Hi"}});
    QTRY_COMPARE(s.types(), (QStringList{"connected", "notification"}));
    QCOMPARE(s.frames[1].value("data").toObject().value("title").toString(), QStringLiteral("Hi"));
}

// Each row spoils one part of the handshake and ends its last header line, so the test adds just
// the blank line that closes the request.
void TestStandinWebSockets::failedHandshakeLendsNoIdentity_data()
{
    QTest::addColumn<QByteArray>("badHeaders");
    QTest::newRow("unsupported version") << QByteArray("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                                       "Sec-WebSocket-Version: 7\r\n");
    QTest::newRow("version not a number") << QByteArray("Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                                        "Sec-WebSocket-Version: thirteen\r\n");
    QTest::newRow("no key") << QByteArray("Sec-WebSocket-Version: 13\r\n");
}

// An upgrade with a live session that the websocket server then turns down leaves
// nothing behind: the sockets opened after it are each their own user's, and hear
// nobody else's events.
void TestStandinWebSockets::failedHandshakeLendsNoIdentity()
{
    QFETCH(QByteArray, badHeaders);
    const QString admin = login("ana.admin", "Admin#2025x");
    const QString user = login("ueli.user", "User#2025xy");
    const QString support = login("sofia.support", "Support#2025x");

    // A plain TCP socket is used because QWebSocket writes its own version and key headers and
    // could not send these requests.
    QTcpSocket bad;
    bad.connectToHost(m_server->address(), m_server->port());
    QVERIFY(bad.waitForConnected(5000));
    bad.write("GET /ws?sessionId=" + admin.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.2\r\nUpgrade: websocket\r\n"
              "Connection: Upgrade\r\nSec-WebSocket-Protocol: websocket\r\n" + badHeaders + "\r\n");
    // Turned down by the websocket server, which closes the connection.
    QTRY_COMPARE_WITH_TIMEOUT(bad.state(), QAbstractSocket::UnconnectedState, 15000);
    QTRY_COMPARE(m_sockets->waitingHandshakes(), 0);
    QCOMPARE(m_sockets->openCount(), 0);

    Client u, s;
    QVERIFY(u.open(wsBase() + "?sessionId=" + user));
    QVERIFY(s.open(wsBase() + "?sessionId=" + support));
    QTRY_COMPARE(m_sockets->openCount(), 2);
    // Were the administrator's identity left over and given to one of the two new sockets, this
    // would return 1.
    QCOMPARE(m_sockets->push(QJsonObject{{"type", "for_admin"}}, "u-admin"), 0);
    QCOMPARE(m_sockets->push(QJsonObject{{"type", "for_user"}}, "u-user"), 1);
    QCOMPARE(m_sockets->push(QJsonObject{{"type", "for_support"}}, "u-support"), 1);
    // The service's own events too: a note for the administrator reaches neither.
    m_service->pushNotification(QJsonObject{{"userId", "u-admin"}, {"title", "Staff only"}});
    // Pushed after the administrator's note, so a note delivered wrongly would come before it and
    // change both the list of types and the title in frames[2].
    m_service->pushNotification(QJsonObject{{"userId", "u-user"}, {"title", "Yours"}});
    QTRY_COMPARE(u.types(), (QStringList{"connected", "for_user", "notification"}));
    QTRY_COMPARE(s.types(), (QStringList{"connected", "for_support"}));
    QCOMPARE(u.frames[2].value("data").toObject().value("title").toString(), QStringLiteral("Yours"));
    QCOMPARE(m_sockets->waitingHandshakes(), 0);
}

// A stand-in that runs for hours keeps no handshakes or frames unless a test asked
// its server to record.
void TestStandinWebSockets::nothingKeptUnlessRecording()
{
    m_server->setRecording(false);
    const QString user = login("ueli.user", "User#2025xy");
    Client refused;
    QVERIFY(!refused.open(wsBase() + "?sessionId=nope"));
    Client realtime;
    QVERIFY(realtime.open(wsBase() + "?sessionId=" + user));
    realtime.socket.sendTextMessage(R"({"type":"ping"})");
    QTRY_COMPARE(realtime.types(), (QStringList{"connected", "pong"}));
    // Read after the pong, when the ping has certainly been handled, so zero means not kept rather
    // than not yet received.
    QCOMPARE(m_sockets->handshakes().size(), 0);
    QCOMPARE(m_sockets->receivedFrames().size(), 0);
    QCOMPARE(m_server->receivedRequests().size(), 0);

    m_server->setRecording(true);
    // The socket was opened while recording was off, so the switch also takes effect on
    // connections that already exist.
    realtime.socket.sendTextMessage(R"({"type":"ping"})");
    QTRY_COMPARE(m_sockets->receivedFrames().size(), 1);
}

void TestStandinWebSockets::versionRecord()
{
    HttpRequest r;
    r.method = "GET";
    r.target = "/api/version/current";
    QVERIFY(!m_service->handle(r)); // no record set yet
    m_service->setVersionRecord(StandinService::defaultVersionRecord());
    auto reply = m_service->handle(r);
    QVERIFY(reply);
    QCOMPARE(reply->status, 200);
    const QJsonObject record = QJsonDocument::fromJson(reply->body).object();
    QCOMPARE(record.value("version").toString(), QStringLiteral("1.0.0"));
    QCOMPARE(record.value("minVersion").toString(), QStringLiteral("1.0.0"));
    QVERIFY(record.value("downloadUrl").toObject().value("windows").toString().startsWith("https://"));
    QVERIFY(record.value("releaseNotes").isObject());

    // The new record replaces the old one whole: minVersion and the other default fields are gone
    // from the reply.
    m_service->setVersionRecord(QJsonObject{{"version", "9.9.9"}});
    reply = m_service->handle(r);
    QCOMPARE(QJsonDocument::fromJson(reply->body).object(), (QJsonObject{{"version", "9.9.9"}}));
}

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStandinWebSockets)
#include "tst_standin_websockets.moc"
