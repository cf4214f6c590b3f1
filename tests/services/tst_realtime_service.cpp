#include "config/api_config.h"
#include "platform/credential_store.h"
#include "services/token_storage.h"
#include "services/api_service.h"
#include "services/realtime_service.h"
#include "standin_service.h"
#include "standin_websockets.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"

#include <QJsonDocument>
#include <QtTest>

using channel::ManualScheduler;
using standin::StandinWebSockets;
using testsupport::runTask;

namespace {


// One instance serves all tests, so its state has to be reset in cleanup() or it would reach the
// next test.
RealtimeService &rt()
{
    return RealtimeService::instance();
}

QString frame(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Signs in on the stand-in and hands the session cookie to the API client.
QString signIn(const QString &login, const QString &password)
{
    const QJsonObject reply = runTask(ApiService::instance().post(
        QStringLiteral("/api/auth/login"), QJsonObject{{"email", login}, {"password", password}}));
    // The token is taken from the JSON body at sessionCookie.value, not from a response header. If
    // either level were missing, the result would be an empty string.
    const QString token = reply.value("sessionCookie").toObject().value("value").toString();
    // The cookie is stored as a name=value pair, the form from which sessionIdFromCookie()
    // extracts the identifier.
    runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    return token;
}

} // namespace

class TestRealtimeService : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> m_fixture;
    std::shared_ptr<standin::StandinService> m_service;
    std::unique_ptr<StandinWebSockets> m_sockets;
    // Holds timers without running them. A test reads their delays and calls fire() to let one
    // elapse.
    std::shared_ptr<ManualScheduler> m_timers;
    // Read through a lambda whenever jitter is needed, so a test may change it after init() has
    // installed the lambda.
    int m_jitter = 0;
    // Shared by the callbacks from init() and the listeners a test adds, which makes their
    // relative order visible.
    QStringList m_log;

    // The one pending reconnect timer; fails the test when there is not exactly one.
    ManualScheduler::Entry reconnectTimer()
    {
        const auto shots = m_timers->oneShots();
        // qFatal() ends the whole test program. QVERIFY can't be used here, because on failure it
        // returns without a value and this function must return an entry.
        if (shots.size() != 1)
            qFatal("expected one pending one-shot timer, found %d", int(shots.size()));
        return shots.first();
    }
    // Needs a session cookie to be set already; without one, connect() would wait on a timer that
    // nobody fires.
    void openChannel()
    {
        runTask(rt().connect());
        QVERIFY(rt().isConnected());
        // The client can know it is connected before the server side has counted the socket, so
        // this check is retried.
        QTRY_COMPARE(m_sockets->openCount(StandinWebSockets::Channel::Realtime), 1);
    }

private Q_SLOTS:
    // Done before the first init(), which already writes the session cookie.
    void initTestCase() { TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>()); }
    void init()
    {
        // The order matters: the service needs a running server to answer for, and the sockets
        // need both the service and the server they attach to.
        m_fixture = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(m_fixture->isListening());
        m_service = std::make_shared<standin::StandinService>();
        m_fixture->server().setHandler(m_service);
        m_sockets = std::make_unique<StandinWebSockets>(m_service);
        m_sockets->attach(m_fixture->server());
        m_timers = std::make_shared<ManualScheduler>();
        m_jitter = 0;
        // Installed before any connect, so no delay of the client ends up on a real timer.
        rt().setTimingForTesting(m_timers, [this] { return m_jitter; });
        ApiService::instance().resetForTesting();
        // Each test starts without a session, whatever cookie the previous one left behind.
        runTask(ApiService::instance().setSessionCookie(std::nullopt));
        m_log.clear();
        rt().onConnected = [this] { m_log << "connected"; };
        rt().onDisconnected = [this] { m_log << "disconnected"; };
        rt().onNotification = [this](const QJsonObject &n) { m_log << "notification:" + n.value("id").toString(); };
    }
    void cleanup()
    {
        // The client goes first, while the server it may still be connected to exists. Then the
        // sockets are released before the fixture whose server they are attached to.
        rt().resetForTesting();
        m_sockets.reset();
        m_fixture.reset();
        m_service.reset();
    }

    void socketAddress_data();
    void socketAddress();
    void sessionIdentifierFromCookie_data();
    void sessionIdentifierFromCookie();
    void messageHandling_data();
    void messageHandling();
    void listenersIdentityOrderAndLifetime();
    void failingListenerStopsOnlyThatMessage();
    void backOffWindowsWithoutCookie_data();
    void backOffWindowsWithoutCookie();
    void connectsAndDeliversServerEventsInOrder();
    void pingGetsPong();
    void reconnectsAfterDropWithFreshBackOff();
    void reconnectsAfterRefusedHandshake();
    void disconnectStopsForGood();
    void secondConnectWhileOpenDoesNothing();
    void sessionIdentifierIsEncodedInQuery();
};

void TestRealtimeService::socketAddress_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    // The scheme changes from https to wss and the path becomes /ws. In the next row a path of the
    // base address is replaced, not extended.
    QTest::newRow("https default port") << "https://api.orvela.example" << "wss://api.orvela.example/ws";
    QTest::newRow("https path dropped") << "https://api.orvela.example/v2" << "wss://api.orvela.example/ws";
    QTest::newRow("http own port") << "http://10.0.0.5:8080" << "ws://10.0.0.5:8080/ws";
    QTest::newRow("https own port") << "https://api.orvela.example:8443" << "wss://api.orvela.example:8443/ws";
    // Ports 80 and 443 are both left out whichever scheme is used, so the port is not compared
    // with the scheme's own default.
    QTest::newRow("http on 443 has no port") << "http://api.orvela.example:443" << "ws://api.orvela.example/ws";
    QTest::newRow("https on 80 has no port") << "https://api.orvela.example:80" << "wss://api.orvela.example/ws";
    QTest::newRow("localhost fixed port") << "http://localhost:3000" << "ws://localhost:7777/ws";
    QTest::newRow("127.0.0.1 fixed port") << "https://127.0.0.1" << "wss://127.0.0.1:7777/ws";
    QTest::newRow("other loopback keeps port") << "http://127.0.0.2:4321" << "ws://127.0.0.2:4321/ws";
    // Only https maps to wss in these rows; another scheme falls back to ws.
    QTest::newRow("unknown scheme no default") << "ftp://files.example" << "ws://files.example/ws";
}

void TestRealtimeService::socketAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(RealtimeService::_getWebSocketUrl(base), expected);
}

void TestRealtimeService::sessionIdentifierFromCookie_data()
{
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QString>("expected"); // "<none>" for no identifier
    QTest::newRow("alone") << "auth_session=abc" << "abc";
    QTest::newRow("after another pair") << "theme=dark; auth_session=abc" << "abc";
    QTest::newRow("before another pair") << "auth_session=abc;theme=dark" << "abc";
    // The value runs to the end of the pair, so a later = belongs to it: "a=b" is returned whole.
    QTest::newRow("value with equals") << "auth_session=a=b" << "a=b";
    QTest::newRow("absent") << "theme=dark" << "<none>";
    // The cookie name must match in full. A plain text search would find auth_session inside
    // xauth_session and return abc.
    QTest::newRow("only as a suffix of another name") << "xauth_session=abc" << "<none>";
}

void TestRealtimeService::sessionIdentifierFromCookie()
{
    QFETCH(QString, cookie);
    QFETCH(QString, expected);
    QCOMPARE(RealtimeService::sessionIdFromCookie(cookie).value_or(QStringLiteral("<none>")), expected);
}

void TestRealtimeService::messageHandling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("calls");
    const QString booking = R"({"id":"b1","companyName":"Acme"})";
    // A notification hands over the data object itself, while the booking messages below hand over
    // the object nested under "booking".
    QTest::newRow("notification") << R"({"type":"notification","data":{"id":"n1"}})" << QStringList{"notification:n1"};
    QTest::newRow("created") << R"({"type":"booking_created","data":{"booking":)" + booking + "}}"
                             << QStringList{"created:b1"};
    QTest::newRow("updated") << R"({"type":"booking_updated","data":{"booking":)" + booking + "}}"
                             << QStringList{"updated:b1"};
    QTest::newRow("approved") << R"({"type":"booking_approved","data":{"booking":)" + booking + "}}"
                              << QStringList{"approved:b1"};
    QTest::newRow("deleted") << R"({"type":"booking_deleted","data":{"bookingId":"b9"}})" << QStringList{"deleted:b9"};
    // Created and updated room bookings reach the same listener list, so the listener can't tell
    // them apart by the list it is on.
    QTest::newRow("room created") << R"({"type":"room_booking_created","data":{"roomBooking":{"id":"r1"}}})"
                                  << QStringList{"room:r1"};
    QTest::newRow("room updated") << R"({"type":"room_booking_updated","data":{"roomBooking":{"id":"r2"}}})"
                                  << QStringList{"room:r2"};
    QTest::newRow("deleted without id") << R"({"type":"booking_deleted","data":{}})" << QStringList{};
    // The id has to be a JSON string. Null and the number 7 cause no call, rather than a call with
    // an empty or converted id.
    QTest::newRow("deleted with null id") << R"({"type":"booking_deleted","data":{"bookingId":null}})" << QStringList{};
    QTest::newRow("deleted with numeric id") << R"({"type":"booking_deleted","data":{"bookingId":7}})" << QStringList{};
    QTest::newRow("data is a list") << R"({"type":"booking_deleted","data":[{"bookingId":"b9"}]})" << QStringList{};
    QTest::newRow("data missing") << R"({"type":"notification"})" << QStringList{};
    QTest::newRow("booking missing") << R"({"type":"booking_created","data":{}})" << QStringList{};
    QTest::newRow("booking not an object") << R"({"type":"booking_updated","data":{"booking":"b1"}})" << QStringList{};
    QTest::newRow("connected") << R"({"type":"connected","data":{}})" << QStringList{};
    QTest::newRow("pong") << R"({"type":"pong","data":{}})" << QStringList{};
    // The type alone selects the listeners. A well-formed booking under an unknown type is
    // ignored.
    QTest::newRow("unknown type") << R"({"type":"ticket_message","data":{"booking":{"id":"b1"}}})" << QStringList{};
    QTest::newRow("not json") << "hello" << QStringList{};
    // The top level must be an object; a valid message wrapped in a list isn't unpacked.
    QTest::newRow("a list") << R"([{"type":"notification","data":{"id":"n1"}}])" << QStringList{};
}

void TestRealtimeService::messageHandling()
{
    QFETCH(QString, text);
    QFETCH(QStringList, calls);
    QObject screen;
    const auto id = [](const QJsonObject &o) { return o.value("id").toString(); };
    // A listener is put on each list with its own prefix, so a message sent to the wrong list
    // shows up as a wrong log entry and not as silence. Notifications arrive through the callback
    // set in init().
    rt().addBookingCreatedListener(&screen, [&](const QJsonObject &b) { m_log << "created:" + id(b); });
    rt().addBookingUpdatedListener(&screen, [&](const QJsonObject &b) { m_log << "updated:" + id(b); });
    rt().addBookingApprovedListener(&screen, [&](const QJsonObject &b) { m_log << "approved:" + id(b); });
    rt().addBookingDeletedListener(&screen, [&](const QString &b) { m_log << "deleted:" + b; });
    rt().addRoomBookingChangedListener(&screen, [&](const QJsonObject &r) { m_log << "room:" + id(r); });
    // Dispatch is synchronous, so the log can be compared right after the call.
    rt()._handleMessage(text);
    QCOMPARE(m_log, calls);
}

void TestRealtimeService::listenersIdentityOrderAndLifetime()
{
    auto first = std::make_unique<QObject>();
    QObject second;
    const QString msg = R"({"type":"booking_deleted","data":{"bookingId":"b1"}})";
    rt().addBookingDeletedListener(first.get(), [&](const QString &) { m_log << "first"; });
    rt().addBookingDeletedListener(&second, [&](const QString &) { m_log << "second"; });
    // A listener is identified by its object plus a tag. The same object with "tag" is therefore a
    // separate entry, and the count below is 3.
    rt().addBookingDeletedListener(&second, [&](const QString &) { m_log << "second-tagged"; }, "tag");
    // The same identity again changes nothing, not even the callback.
    rt().addBookingDeletedListener(first.get(), [&](const QString &) { m_log << "first-again"; });
    QCOMPARE(rt().listenerCount(RealtimeService::List::BookingDeleted), 3);
    rt()._handleMessage(msg);
    QCOMPARE(m_log, (QStringList{"first", "second", "second-tagged"}));

    // Added twice, removed once: gone.
    m_log.clear();
    rt().removeBookingDeletedListener(first.get());
    rt().removeBookingDeletedListener(first.get()); // absent: nothing happens
    rt()._handleMessage(msg);
    QCOMPARE(m_log, (QStringList{"second", "second-tagged"}));

    // A destroyed screen leaves every list by itself.
    m_log.clear();
    rt().addBookingDeletedListener(first.get(), [&](const QString &) { m_log << "first"; });
    rt().addRoomBookingChangedListener(first.get(), [&](const QJsonObject &) { m_log << "room"; });
    // Destroying the object removes it from both lists it was on: the deleted list goes from 3 to
    // 2 and the room list from 1 to 0.
    first.reset();
    QCOMPARE(rt().listenerCount(RealtimeService::List::BookingDeleted), 2);
    QCOMPARE(rt().listenerCount(RealtimeService::List::RoomBookingChanged), 0);
    rt()._handleMessage(msg);
    QCOMPARE(m_log, (QStringList{"second", "second-tagged"}));

    // Removal is per list: the booking-created list is untouched by a deleted-list removal.
    rt().addBookingCreatedListener(&second, [](const QJsonObject &) {});
    // Removal without a tag takes out just the untagged entry. The one with "tag" stays, which
    // leaves a count of 1.
    rt().removeBookingDeletedListener(&second);
    QCOMPARE(rt().listenerCount(RealtimeService::List::BookingCreated), 1);
    QCOMPARE(rt().listenerCount(RealtimeService::List::BookingDeleted), 1);
}

void TestRealtimeService::failingListenerStopsOnlyThatMessage()
{
    QObject screen;
    // The order is significant: "a" is registered first and throws for "bad", so "b" doesn't get
    // that message either. The exception stays inside _handleMessage(), and the next message
    // reaches both.
    rt().addBookingDeletedListener(&screen, [&](const QString &id) {
        if (id == u"bad")
            throw std::runtime_error("listener failed");
        m_log << "a:" + id;
    }, "a");
    rt().addBookingDeletedListener(&screen, [&](const QString &id) { m_log << "b:" + id; }, "b");
    rt()._handleMessage(R"({"type":"booking_deleted","data":{"bookingId":"bad"}})");
    rt()._handleMessage(R"({"type":"booking_deleted","data":{"bookingId":"ok"}})");
    QCOMPARE(m_log, (QStringList{"a:ok", "b:ok"}));
}

void TestRealtimeService::backOffWindowsWithoutCookie_data()
{
    QTest::addColumn<int>("jitter");
    QTest::newRow("no jitter") << 0;
    QTest::newRow("largest jitter") << 999;
}

// No cookie: every attempt waits 100 ms for one, then schedules the next attempt.
void TestRealtimeService::backOffWindowsWithoutCookie()
{
    QFETCH(int, jitter);
    m_jitter = jitter;
    // The task is started but not run to its end, since it is suspended on a cookie wait that this
    // test itself has to fire. Using runTask() here would block.
    auto attempt = rt().connect();
    // The delay doubles from 5000 and is capped: 5000, 10000, 20000, then 30000 where doubling
    // would give 40000.
    const QList<int> expected{5000, 10000, 20000, 30000, 30000, 30000};
    // A round fires two timers: first the short wait for a cookie, then the reconnect timer that
    // the failed attempt leaves behind. Firing the second starts the attempt that the next round
    // examines.
    for (int i = 0; i < expected.size(); ++i) {
        QTRY_COMPARE(m_timers->oneShots().size(), 1);
        auto wait = m_timers->oneShots().first();
        QCOMPARE(wait.delay.count(), RealtimeService::kCookieRetryMs);
        m_timers->fire(wait.handle);
        QTRY_COMPARE(rt().reconnectAttempts(), i + 1);
        const auto timer = reconnectTimer();
        // Jitter is added after the cap. With jitter 999 the third round waits 20999 ms and the
        // later ones 30999 ms, slightly above the 30000 limit.
        QCOMPARE(timer.delay.count(), expected[i] + jitter);
        m_timers->fire(timer.handle);
    }
    // The cap holds however many attempts have failed.
    QCOMPARE(channel::backOff(1000, 5000, 30000, [] { return 999; }).count(), 30999);

    // After disconnect nothing more is attempted.
    runTask(rt().disconnect());
    // Firing the sixth reconnect timer began another attempt, so disconnect() has to clear its
    // cookie wait too.
    QVERIFY(m_timers->pending().isEmpty());
    QCOMPARE(rt().reconnectAttempts(), 0);
    // Without a cookie no attempt gets as far as opening a socket.
    QCOMPARE(m_sockets->handshakes().size(), 0);
}

void TestRealtimeService::connectsAndDeliversServerEventsInOrder()
{
    signIn("ueli.user", "User#2025xy");
    QObject screen;
    // Both listeners share one object and differ by tag, which lets the log show that they run in
    // the order they were added.
    rt().addBookingCreatedListener(&screen, [&](const QJsonObject &b) { m_log << "1:" + b.value("id").toString(); }, "1");
    rt().addBookingCreatedListener(&screen, [&](const QJsonObject &b) { m_log << "2:" + b.value("id").toString(); }, "2");
    openChannel();
    QCOMPARE(m_log, QStringList{"connected"});
    // Opening the channel starts exactly one repeating timer, the ping.
    QCOMPARE(m_timers->periodic().size(), 1);
    QCOMPARE(m_timers->periodic().first().delay.count(), RealtimeService::kPingIntervalMs);

    // The realtime handshake carries no subprotocol and no headers of its own.
    const auto handshake = m_sockets->handshakes().last();
    QVERIFY(handshake.header("Sec-WebSocket-Protocol").isEmpty());
    QVERIFY(handshake.header("Authorization").isEmpty());

    m_sockets->push(QJsonObject{{"type", "booking_created"}, {"data", QJsonObject{{"booking", QJsonObject{{"id", "b7"}}}}}},
                    "u-user");
    // Returns the id of the new notification, which the expected log needs because the test can't
    // know it beforehand.
    const QString created = m_service->pushNotification(QJsonObject{{"userId", "u-user"}, {"type", "BOOKING_UPDATED"}});
    m_service->pushNotification(QJsonObject{{"userId", "u-admin"}}); // someone else's
    // Four entries are expected: the connect, the two listeners for b7 and the user's own
    // notification. Events come over a real socket, hence the retry before the order is compared.
    QTRY_COMPARE(m_log.size(), 4);
    QCOMPARE(m_log, (QStringList{"connected", "1:b7", "2:b7", "notification:" + created}));
}

void TestRealtimeService::pingGetsPong()
{
    signIn("ueli.user", "User#2025xy");
    openChannel();
    m_timers->fire(m_timers->periodic().first().handle);
    // The frame crosses a real connection, so it may arrive after fire() has returned.
    QTRY_COMPARE(m_sockets->receivedFrames().size(), 1);
    QCOMPARE(m_sockets->receivedFrames().first(), (QJsonObject{{"type", "ping"}}));
    QTest::qWait(50); // the pong must not disturb anything
    QVERIFY(rt().isConnected());
    QCOMPARE(m_log, QStringList{"connected"});
}

void TestRealtimeService::reconnectsAfterDropWithFreshBackOff()
{
    signIn("ueli.user", "User#2025xy");
    m_jitter = 321;
    openChannel();
    // The second round shows that a successful open resets the back-off. If the count carried
    // over, the second delay would be 10321 instead of 5000 + 321 = 5321.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(m_sockets->dropConnections(), 1);
        QTRY_VERIFY(!rt().isConnected());
        // The ping timer must be gone after a drop, or it would go on firing for a closed socket.
        QVERIFY(m_timers->periodic().isEmpty());
        // After a successful open the first failure waits 5 to 6 s again.
        QCOMPARE(reconnectTimer().delay.count(), 5321);
        m_timers->fire(reconnectTimer().handle);
        QTRY_VERIFY(rt().isConnected());
        QCOMPARE(rt().reconnectAttempts(), 0);
    }
    QCOMPARE(m_log, (QStringList{"connected", "disconnected", "connected", "disconnected", "connected"}));
    QTRY_COMPARE(m_sockets->openCount(), 1);
}

void TestRealtimeService::reconnectsAfterRefusedHandshake()
{
    signIn("ueli.user", "User#2025xy");
    // Two refusals allow the delay to grow once, from 5000 to 10000, before the third handshake
    // succeeds.
    m_sockets->refuseNextHandshakes(2);
    // A refused handshake doesn't make connect() throw; it finishes unconnected with a reconnect
    // timer pending.
    runTask(rt().connect());
    QVERIFY(!rt().isConnected());
    QCOMPARE(reconnectTimer().delay.count(), 5000);
    m_timers->fire(reconnectTimer().handle);
    // The attempt runs through the event loop after fire(), so the count is awaited before the new
    // timer is read.
    QTRY_COMPARE(rt().reconnectAttempts(), 2);
    QCOMPARE(reconnectTimer().delay.count(), 10000);
    m_timers->fire(reconnectTimer().handle);
    QTRY_VERIFY(rt().isConnected());
    QCOMPARE(m_log, QStringList{"connected"}); // failed opens are no disconnection
    QCOMPARE(m_sockets->handshakes().size(), 3);
}

void TestRealtimeService::disconnectStopsForGood()
{
    signIn("ueli.user", "User#2025xy");
    openChannel();
    runTask(rt().disconnect());
    QCOMPARE(m_log, (QStringList{"connected", "disconnected"}));
    // Neither the ping nor a reconnect may remain. This is where a wanted disconnect differs from
    // a drop, which leaves one timer pending.
    QVERIFY(m_timers->pending().isEmpty());
    QTRY_COMPARE(m_sockets->openCount(), 0);
    QVERIFY(rt().isStopped());
    // Gives a late close event time to arrive, and the check after it shows that it schedules no
    // reconnect.
    QTest::qWait(50);
    QVERIFY(m_timers->pending().isEmpty());

    // The next connect clears the stop.
    runTask(rt().connect());
    QVERIFY(rt().isConnected());
}

void TestRealtimeService::secondConnectWhileOpenDoesNothing()
{
    signIn("ueli.user", "User#2025xy");
    // Held in a variable instead of being awaited, so that the second connect() meets an attempt
    // still in progress.
    auto a = rt().connect();
    runTask(rt().connect()); // while the first is opening: returns at once
    runTask(std::move(a));
    runTask(rt().connect()); // while connected
    // Leaves time for a surplus handshake to reach the server before they are counted.
    QTest::qWait(50);
    QCOMPARE(m_sockets->handshakes().size(), 1);
    QCOMPARE(m_sockets->openCount(), 1);
}

void TestRealtimeService::sessionIdentifierIsEncodedInQuery()
{
    // An identifier with query syntax in it cannot add parameters to the address.
    runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=a&userId=x#y")));
    runTask(rt().connect());
    // No session has this identifier, so the connection isn't established. The handshake is
    // recorded all the same, and its address can be examined.
    QVERIFY(!rt().isConnected());
    const auto request = m_sockets->handshakes().last();
    // Within the value, & becomes %26, = becomes %3D and # becomes %23. Unescaped, the & would
    // start a userId parameter and the # would cut off the rest.
    QCOMPARE(request.target, QByteArray("/ws?sessionId=a%26userId%3Dx%23y"));
    QCOMPARE(request.query().queryItemValue("sessionId", QUrl::FullyDecoded), QStringLiteral("a&userId=x#y"));
}

// This file has its own main function, so it has to be built as a program separate from the
// endpoint tests.
QTEST_GUILESS_MAIN(TestRealtimeService)
#include "tst_realtime_service.moc"
