#include "platform/credential_store.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/web_socket_service.h"
#include "standin_service.h"
#include "standin_websockets.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using channel::ManualScheduler;
using standin::StandinWebSockets;
using testsupport::runTask;

namespace {


WebSocketService &ws()
{
    return WebSocketService::instance();
}

constexpr auto kTicket = StandinWebSockets::Channel::Ticket;

} // namespace

class TestWebSocketService : public QObject
{
    Q_OBJECT

private:
    // The server behind both HTTP and sockets. It has to outlive m_sockets, which is attached to
    // it.
    std::unique_ptr<testsupport::StandinFixture> m_fixture;
    std::shared_ptr<standin::StandinService> m_service;
    std::unique_ptr<StandinWebSockets> m_sockets;
    // Shared with the service through setTimingForTesting. Each test gets a new one, so a timer
    // left by an earlier test cannot be counted.
    std::shared_ptr<ManualScheduler> m_timers;
    // The random part of the back-off, in milliseconds. The service reads it through a lambda when
    // it needs it, so a test may set it any time before the wait is computed.
    int m_jitter = 0;

    // Signs in on the stand-in and stores the session token as the app does.
    void signIn(const QString &login, const QString &password)
    {
        const QJsonObject reply = runTask(ApiService::instance().post(
            QStringLiteral("/api/auth/login"), QJsonObject{{"email", login}, {"password", password}}));
        runTask(TokenStorage::instance().saveToken(reply.value("sessionCookie").toObject().value("value").toString()));
    }
    // Returns the pending reconnect timer and insists that there is exactly one, so a doubled or
    // missing retry stops the run. It uses qFatal because QCOMPARE leaves its function with a
    // plain return, which a function with a result does not allow.
    ManualScheduler::Entry onlyOneShot()
    {
        const auto shots = m_timers->oneShots();
        if (shots.size() != 1)
            qFatal("expected one pending one-shot timer, found %d", int(shots.size()));
        return shots.first();
    }

private Q_SLOTS:
    // The store is set once and shared by all tests, which is why init deletes the token each
    // time.
    void initTestCase() { TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>()); }
    void init()
    {
        m_fixture = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(m_fixture->isListening());
        m_service = std::make_shared<standin::StandinService>();
        // The HTTP handler and the sockets get the same StandinService, so a login made over HTTP
        // is known where the socket handshake is judged.
        m_fixture->server().setHandler(m_service);
        m_sockets = std::make_unique<StandinWebSockets>(m_service);
        m_sockets->attach(m_fixture->server());
        m_timers = std::make_shared<ManualScheduler>();
        m_jitter = 0;
        // Must come before any connect, or the service would start its timers on another scheduler
        // and the tests would find none in m_timers.
        ws().setTimingForTesting(m_timers, [this] { return m_jitter; });
        // noTokenNoSocketNoRetry relies on this, as it never signs in.
        runTask(TokenStorage::instance().deleteToken());
    }
    void cleanup()
    {
        // The service goes first, while its server still stands. Then the sockets are dropped
        // before the fixture whose server they are attached to.
        ws().resetForTesting();
        m_sockets.reset();
        m_fixture.reset();
        m_service.reset();
    }

    void address_data();
    void address();
    void opensWithTokenHeadersAndSubprotocol();
    void framesReachMessages_data();
    void framesReachMessages();
    void sameUserSharesOneSocket();
    void heartbeatPingsAndPongIsHidden();
    void noTokenNoSocketNoRetry();
    void backOffWindowsOnRefusedOpens_data();
    void backOffWindowsOnRefusedOpens();
    void reconnectsAfterDrop();
    void oversizedMessageIsRefused();
    void disconnectKeepsListenersAndDoesNotReconnect();
    void otherUserReplacesSocket();
};

void TestWebSocketService::address_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected");
    QTest::newRow("https") << "https://api.orvela.example" << "u1" << "wss://api.orvela.example/ws?userId=u1";
    QTest::newRow("http keeps port") << "http://127.0.0.1:3000" << "u1" << "ws://127.0.0.1:3000/ws?userId=u1";
    QTest::newRow("path kept") << "https://h.example/api2" << "u1" << "wss://h.example/api2/ws?userId=u1";
    // Unencoded, the id a&b=c would end the userId value at a and add a second query key b.
    QTest::newRow("id encoded") << "https://h.example" << "a&b=c" << "wss://h.example/ws?userId=a%26b%3Dc";
}

void TestWebSocketService::address()
{
    QFETCH(QString, base);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    QCOMPARE(WebSocketService::socketUrlFor(base, user), expected);
}

void TestWebSocketService::opensWithTokenHeadersAndSubprotocol()
{
    signIn("sofia.support", "Support#2025x");
    // The task finishes with the socket open, so isOpen is checked at once. The server's count is
    // polled, as its side may lag.
    runTask(ws().connect("u-support"));
    QVERIFY(ws().isOpen());
    QTRY_COMPARE(m_sockets->openCount(kTicket), 1);
    const auto request = m_sockets->handshakes().last();
    // The stored token is read back and expected twice in the handshake, as the bearer value and
    // as the auth_session cookie.
    const QString token = *runTask(TokenStorage::instance().readToken());
    QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
    QCOMPARE(request.cookie("auth_session"), std::optional<QString>(token));
    QCOMPARE(request.header("Sec-WebSocket-Protocol"), QByteArray("websocket"));
    QCOMPARE(request.target, QByteArray("/ws?userId=u-support"));
    QCOMPARE(m_timers->periodic().size(), 1);
    QCOMPARE(m_timers->periodic().first().delay.count(), WebSocketService::kHeartbeatMs);
}

// A frame is passed on if it is a JSON object, whatever its type and even without one. The pong
// object, text that is not JSON and a top-level list are dropped.
void TestWebSocketService::framesReachMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("ticket message") << R"({"type":"ticket_message","ticketId":"t1"})" << true;
    QTest::newRow("unknown type") << R"({"type":"something_new"})" << true;
    QTest::newRow("no type") << R"({"ticketId":"t1"})" << true;
    QTest::newRow("pong") << R"({"type":"pong"})" << false;
    QTest::newRow("not json") << "pong" << false;
    QTest::newRow("list") << R"([{"type":"ticket_message"}])" << false;
}

void TestWebSocketService::framesReachMessages()
{
    QFETCH(QString, text);
    QFETCH(bool, delivered);
    signIn("sofia.support", "Support#2025x");
    // The spy is set up before connect so that the server's greeting is counted too.
    QSignalSpy spy(&ws(), &WebSocketService::messageReceived);
    runTask(ws().connect("u-support"));
    QTRY_COMPARE(spy.size(), 1); // the server's "connected"
    m_sockets->pushText(text, "u-support", kTicket);
    // A marker after it proves the frame under test has been handled.
    m_sockets->push(QJsonObject{{"type", "marker"}}, "u-support", kTicket);
    QTRY_COMPARE(spy.last().first().toJsonObject().value("type").toString(), QStringLiteral("marker"));
    // Three signals are the greeting, the frame and the marker. A dropped frame leaves two.
    QCOMPARE(spy.size(), delivered ? 3 : 2);
    if (delivered)
        QCOMPARE(spy.at(1).first().toJsonObject(), QJsonDocument::fromJson(text.toUtf8()).object());
}

void TestWebSocketService::sameUserSharesOneSocket()
{
    signIn("sofia.support", "Support#2025x");
    QSignalSpy listA(&ws(), &WebSocketService::messageReceived);
    QSignalSpy listB(&ws(), &WebSocketService::messageReceived);
    runTask(ws().connect("u-support"));
    runTask(ws().connect("u-support"));
    // The second connect for the same user made no new handshake.
    QCOMPARE(m_sockets->handshakes().size(), 1);
    m_sockets->push(QJsonObject{{"type", "ticket_updated"}}, "u-support");
    QTRY_COMPARE(listA.size(), 2);
    // Needs no polling, as one emission of the signal fills both spies. Each holds the greeting
    // and the update.
    QCOMPARE(listB.size(), 2);
}

void TestWebSocketService::heartbeatPingsAndPongIsHidden()
{
    signIn("sofia.support", "Support#2025x");
    QSignalSpy spy(&ws(), &WebSocketService::messageReceived);
    runTask(ws().connect("u-support"));
    QTRY_COMPARE(spy.size(), 1);
    // Fires the heartbeat by hand instead of waiting kHeartbeatMs.
    m_timers->fire(m_timers->periodic().first().handle);
    QTRY_COMPARE(m_sockets->receivedFrames().size(), 1);
    QCOMPARE(m_sockets->receivedFrames().first(), (QJsonObject{{"type", "ping"}}));
    m_sockets->push(QJsonObject{{"type", "marker"}}, "u-support");
    QTRY_COMPARE(spy.size(), 2); // the pong came first and was not passed on
    QCOMPARE(spy.last().first().toJsonObject().value("type").toString(), QStringLiteral("marker"));
}

void TestWebSocketService::noTokenNoSocketNoRetry()
{
    runTask(ws().connect("u-support"));
    QVERIFY(!ws().isOpen());
    QVERIFY(!ws().isConnecting());
    // Covers one-shot and periodic timers alike, so neither a retry nor a heartbeat was left
    // behind.
    QVERIFY(m_timers->pending().isEmpty());
    QCOMPARE(m_sockets->handshakes().size(), 0);
}

void TestWebSocketService::backOffWindowsOnRefusedOpens_data()
{
    QTest::addColumn<int>("jitter");
    QTest::newRow("no jitter") << 0;
    QTest::newRow("largest jitter") << 999;
}

void TestWebSocketService::backOffWindowsOnRefusedOpens()
{
    QFETCH(int, jitter);
    m_jitter = jitter;
    signIn("sofia.support", "Support#2025x");
    // The wait doubles from 3000 up to a cap: the fifth would be 48000 and becomes 30000, and the
    // sixth stays there.
    const QList<int> expected{3000, 6000, 12000, 24000, 30000, 30000};
    // Six refusals use up the first connect and the retries fired for i = 0 to 4. The retry fired
    // for i = 5 is the seventh handshake and opens.
    m_sockets->refuseNextHandshakes(int(expected.size()));
    runTask(ws().connect("u-support"));
    for (int i = 0; i < expected.size(); ++i) {
        QTRY_COMPARE(ws().reconnectAttempts(), i + 1);
        // Jitter is added after the cap, so the longest wait is 30000 + 999 = 30999.
        QCOMPARE(onlyOneShot().delay.count(), expected[i] + jitter);
        m_timers->fire(onlyOneShot().handle);
    }
    QTRY_VERIFY(ws().isOpen());
    QCOMPARE(ws().reconnectAttempts(), 0);
    // A very high attempt number must still end at the cap. Doubling 3000 hundreds of times would
    // overflow an integer.
    QCOMPARE(channel::backOff(500, 3000, 30000, [] { return 999; }).count(), 30999);
}

void TestWebSocketService::reconnectsAfterDrop()
{
    signIn("sofia.support", "Support#2025x");
    runTask(ws().connect("u-support"));
    QTRY_COMPARE(m_sockets->openCount(), 1);
    m_sockets->dropConnections("u-support");
    QTRY_VERIFY(!ws().isOpen());
    // The heartbeat stops with its socket. Left running, it would sit beside the one started by
    // the next open.
    QVERIFY(m_timers->periodic().isEmpty());
    QCOMPARE(onlyOneShot().delay.count(), 3000);
    m_timers->fire(onlyOneShot().handle);
    QTRY_VERIFY(ws().isOpen());
    QTRY_COMPARE(m_sockets->openCount(), 1);
}

// A message beyond the limit is never read into the app: the socket closes and the
// channel reconnects as after any drop.
void TestWebSocketService::oversizedMessageIsRefused()
{
    signIn("sofia.support", "Support#2025x");
    QSignalSpy spy(&ws(), &WebSocketService::messageReceived);
    runTask(ws().connect("u-support"));
    QTRY_COMPARE(spy.size(), 1); // the server's "connected"
    // The padding alone is as long as the limit, so the JSON around it takes the message over.
    const QString padding(int(channel::kMaxIncomingMessageBytes), QLatin1Char('x'));
    m_sockets->pushText(R"({"type":"ticket_message","pad":")" + padding + R"("})", "u-support", kTicket);
    QTRY_VERIFY(!ws().isOpen());
    QCOMPARE(spy.size(), 1);
    QCOMPARE(onlyOneShot().delay.count(), 3000);
}

void TestWebSocketService::disconnectKeepsListenersAndDoesNotReconnect()
{
    signIn("sofia.support", "Support#2025x");
    QSignalSpy spy(&ws(), &WebSocketService::messageReceived);
    runTask(ws().connect("u-support"));
    QTRY_COMPARE(m_sockets->openCount(), 1);
    ws().disconnect();
    QVERIFY(!ws().isOpen());
    QTRY_COMPARE(m_sockets->openCount(), 0);
    // Gives a late close event time to arrive. If it scheduled a reconnect, the timer would show
    // up in pending.
    QTest::qWait(50);
    QVERIFY(m_timers->pending().isEmpty());
    QCOMPARE(ws().userId(), std::optional<QString>("u-support"));

    // The spy from before the disconnect hears the new socket, which shows that listeners need not
    // subscribe again.
    runTask(ws().connect("u-support"));
    QTRY_COMPARE(m_sockets->openCount(), 1);
    m_sockets->push(QJsonObject{{"type", "ticket_created"}}, "u-support");
    QTRY_COMPARE(spy.last().first().toJsonObject().value("type").toString(), QStringLiteral("ticket_created"));
}

void TestWebSocketService::otherUserReplacesSocket()
{
    signIn("sofia.support", "Support#2025x");
    runTask(ws().connect("u-support"));
    QTRY_COMPARE(m_sockets->openCount(), 1);
    // Replaces the stored token, so the next handshake carries the second user's session.
    signIn("ana.admin", "Admin#2025x");
    QSignalSpy spy(&ws(), &WebSocketService::messageReceived);
    runTask(ws().connect("u-admin"));
    QVERIFY(ws().isOpen());
    QCOMPARE(ws().userId(), std::optional<QString>("u-admin"));
    // The old socket's end arrives late and changes nothing.
    QTRY_COMPARE(m_sockets->openCount(), 1);
    QTest::qWait(50);
    QVERIFY(ws().isOpen());
    // Looks at one-shot timers only, because the new socket's heartbeat is rightly running.
    QVERIFY(m_timers->oneShots().isEmpty());
    // Sent before the new user's frame, so that a leak from the old socket has its chance to reach
    // the spy before the loop below looks for it.
    m_sockets->push(QJsonObject{{"type", "ticket_read"}}, "u-support");
    m_sockets->push(QJsonObject{{"type", "ticket_message"}}, "u-admin");
    QTRY_COMPARE(spy.last().first().toJsonObject().value("type").toString(), QStringLiteral("ticket_message"));
    for (const auto &args : spy)
        QVERIFY(args.first().toJsonObject().value("type").toString() != u"ticket_read");
}

QTEST_GUILESS_MAIN(TestWebSocketService)
#include "tst_web_socket_service.moc"
