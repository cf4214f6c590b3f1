/*
 * Drives a StandinServer over loopback sockets and checks the bytes it writes, the order of its
 * replies and what it keeps of the requests it gets. Before each test init() starts a new server;
 * the test then queues replies for a method and path, or installs EchoHandler, which notes how
 * "/big" bodies reach it. RawClient sends requests written out by hand and cuts whole responses
 * out of what has arrived. Its socket works on the test's own event loop, so its buffer fills only
 * while a wait such as QTest::qWaitFor runs.
 */
#include "standin_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using standin::HttpRequest;
using standin::HttpResponse;
using standin::StandinServer;

namespace {

// A bare HTTP client, so the tests see exactly the bytes the server writes.
class RawClient
{
public:
    // connectToHost() returns before the connection stands, so a test calls connected() first. The
    // lambda holds this, so a client has to stay where it was built; the QTcpSocket member already
    // rules out copies and moves.
    explicit RawClient(const StandinServer &server)
    {
        m_socket.connectToHost(server.address(), server.port());
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_buffer += m_socket.readAll(); });
    }
    bool connected()
    {
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    void send(const QByteArray &bytes) { m_socket.write(bytes); }

    // One whole response (head and Content-Length body), or empty when none came.
    QByteArray response(int limitMs = 3000)
    {
        // Stays -1 until the lambda has found the end of a whole response.
        qsizetype total = -1;
        const bool whole = QTest::qWaitFor([&] {
            const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return false;
            // A head without Content-Length counts as having no body: the response then ends at
            // the blank line.
            qsizetype length = 0;
            // Splitting at '\n' leaves a '\r' on each line, which trimmed() takes off together
            // with the space after the colon. The 15 is the length of "content-length:", so
            // "Content-Length: 5\r" gives 5.
            for (const QByteArray &line : m_buffer.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 is the blank line "\r\n\r\n" after the head. Only a lower bound is tested,
            // because the buffer may already hold the start of the next response.
            if (m_buffer.size() < headEnd + 4 + length)
                return false;
            total = headEnd + 4 + length;
            return true;
        }, limitMs);
        if (!whole || total < 0)
            return {};
        // Takes out this response alone, so replies that arrive back to back are read one call at
        // a time. After a timeout the buffer is left as it was, and pending() still shows the part
        // that came.
        const QByteArray out = m_buffer.left(total);
        m_buffer.remove(0, total);
        return out;
    }
    // A socket that never connected is in UnconnectedState too, so this says something only after
    // connected() was true.
    bool closedByPeer(int limitMs = 3000)
    {
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                               limitMs);
    }
    // What has arrived and no response() call has taken yet.
    QByteArray pending() const { return m_buffer; }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// Each line in extra has to bring its own "\r\n", since the blank line that ends the head follows
// directly.
QByteArray get(const QByteArray &target, const QByteArray &extra = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
}

// For an empty response indexOf() gives -1 and mid(3) of nothing is empty, so a reply that never
// came fails the caller's comparison instead of crashing.
QByteArray bodyOf(const QByteArray &response)
{
    return response.mid(response.indexOf("\r\n\r\n") + 4);
}

// Sets no Content-Length: the tests count on the server to add it, as RawClient would otherwise
// take the body for empty.
HttpResponse text(const QByteArray &body, int status = 200)
{
    HttpResponse r;
    r.status = status;
    r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain")});
    r.body = body;
    return r;
}

// Answers "/handled" by echoing the body and "/big" by noting it in seen; for other paths it
// returns nullopt, which the client sees as a 404. Its limit, refusal and folder decide how far a
// body is read and where a large one is written.
class EchoHandler : public standin::RequestHandler
{
public:
    // What "/big" saw of a body while it was handled.
    struct Seen
    {
        // Path of the body's file during handling. The file itself is gone by the time a test
        // looks at this.
        QString file;
        qint64 size = 0;
        QByteArray digest;
        bool inMemory = false;
    };
    QList<Seen> seen;
    // Has to stay above the bodies the disk tests send, or they would be refused with 413. The
    // refusal test lowers it to 1000.
    qint64 bigLimit = 64 * 1024 * 1024;
    QString folder;

    std::optional<HttpResponse> handle(const HttpRequest &request) override
    {
        if (request.path() == QLatin1String("/handled"))
            return text("handler:" + request.body);
        if (request.path() == QLatin1String("/big")) {
            QCryptographicHash digest(QCryptographicHash::Sha256);
            // openBody() serves bodies in memory and on disk alike, so one digest covers both. If
            // it gives nothing, the digest is that of no data and the test's comparison fails.
            if (const auto body = request.openBody())
                digest.addData(body.get());
            // Noted while the request is being handled, because a body on disk is deleted once it
            // is answered.
            seen << Seen{request.bodyFile, request.bodySize(), digest.result(), !request.body.isEmpty()};
            return text("stored");
        }
        return std::nullopt;
    }
    // Gets the head alone, since the server has to decide before it reads the body. Routes other
    // than "/big" keep the base class's limit.
    qint64 bodyLimit(const HttpRequest &head) const override
    {
        return head.path() == QLatin1String("/big") ? bigLimit : RequestHandler::bodyLimit(head);
    }
    // The wording is this handler's own, so a test can tell that the 413 came from here and not
    // from a default reply.
    HttpResponse bodyTooLarge(const HttpRequest &) const override
    {
        return HttpResponse::json(413, QJsonObject{{QStringLiteral("error"), QStringLiteral("too big for /big")}});
    }
    QString bodyFolder() const override { return folder; }
};

// Bytes that differ from place to place, the same in every run.
QByteArray pattern(qsizetype size)
{
    // Rounded up to whole 32-bit words, then cut to size: 5 bytes need 2 words, and the first 5 of
    // their 8 bytes are kept. The returned QByteArray is a copy, so it outlives words.
    QList<quint32> words((size + 3) / 4);
    QRandomGenerator(86).fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.constData()), size);
}

// The same hash "/big" takes over openBody(), so a body sent and a body received can be compared
// without keeping both.
QByteArray digestOf(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// Writes each piece as its size in hex, a line break, the piece and another line break, then the
// closing zero chunk. Five bytes with chunk 2 give sizes 2, 2, 1 and 0; an empty body gives only
// the zero chunk. A chunk of 0 would loop forever.
QByteArray chunked(const QByteArray &body, qsizetype chunk)
{
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += chunk) {
        const QByteArray piece = body.mid(at, chunk);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

} // namespace

// Qt Test runs init() before and cleanup() after each test, and again for each row of a _data
// slot, so no row sees the requests, queued replies or files of another.
class TestStandinServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void scriptedRepliesQueuePerRoute();
    void keepAliveAndRecording();
    void keepsRequestsOnlyWhenAsked();
    void repeatedHeadersAndRawBytes();
    void requestBodies_data();
    void requestBodies();
    void delayedReplyKeepsOrderAndOtherConnectionsFlow();
    void droppedConnection();
    void slowBodyAfterHeaders();
    void websocketUpgradeIsHandedOverUnread();
    void largeBodyGoesToDiskAsItArrives_data();
    void largeBodyGoesToDiskAsItArrives();
    void tooLargeIsRefusedUnread_data();
    void tooLargeIsRefusedUnread();
    void stalledRequestIsRefused_data();
    void stalledRequestIsRefused();
    void bytesPastTheLengthAreTheNextRequest_data();
    void bytesPastTheLengthAreTheNextRequest();
    void fileReplyIsSentAsRead();

private:
    // The files the handler's folder holds now.
    QStringList spooled() const { return QDir(m_folder->path()).entryList(QDir::Files); }

    std::unique_ptr<StandinServer> m_server;
    // Made for each test, but used by the server only where the test calls setHandler(). Tests set
    // its limit and read seen through this pointer.
    std::shared_ptr<EchoHandler> m_handler;
    // Removes its directory when the next init() replaces it. By then cleanup() has ended the
    // server that wrote there.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// A failed check in here makes Qt Test skip the test itself, so the tests can rely on a listening
// server and a usable folder.
void TestStandinServer::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_handler = std::make_shared<EchoHandler>();
    m_handler->folder = m_folder->path();
    m_server = std::make_unique<StandinServer>();
    // These tests read back what the server received.
    m_server->setRecording(true);
    // Called without an address, listen() is expected to take 127.0.0.2. The port is not assumed:
    // clients read it back from the server, so this has to succeed before a RawClient is made.
    QVERIFY(m_server->listen());
    QCOMPARE(m_server->address(), QHostAddress(QStringLiteral("127.0.0.2")));
    QCOMPARE(m_server->baseUrl(), QStringLiteral("http://127.0.0.2:%1").arg(m_server->port()));
}

// Ends the server even after a failed test. The handler and folder stay until the next init()
// replaces them.
void TestStandinServer::cleanup()
{
    m_server.reset();
}

void TestStandinServer::scriptedRepliesQueuePerRoute()
{
    m_server->setHandler(m_handler);
    // Replies for one method and path leave in the order they were queued, here 200 and then 201,
    // and each is used once.
    m_server->scriptNextReply("GET", "/api/a", text("first"));
    m_server->scriptNextReply("GET", "/api/a", text("second", 201));
    m_server->scriptNextReply("POST", "/api/a", text("post"));
    QCOMPARE(m_server->pendingScriptedReplies(), 3);

    RawClient client(*m_server);
    QVERIFY(client.connected());
    // The query plays no part in the match: "/api/a?x=1" takes the reply queued for "/api/a".
    client.send(get("/api/a?x=1"));
    QCOMPARE(bodyOf(client.response()), QByteArray("first"));
    client.send(get("/api/a"));
    const QByteArray second = client.response();
    QVERIFY(second.startsWith("HTTP/1.1 201 "));
    QCOMPARE(bodyOf(second), QByteArray("second"));
    // The queue for GET is used up; the POST reply stays for a POST.
    client.send(get("/api/a"));
    QVERIFY(client.response().startsWith("HTTP/1.1 404 "));
    QCOMPARE(m_server->pendingScriptedReplies(), 1);

    // No reply is queued for "/handled", so the handler answers. The POST reply left over belongs
    // to "/api/a" and is not used here.
    client.send("POST /handled HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi");
    QCOMPARE(bodyOf(client.response()), QByteArray("handler:hi"));

    m_server->clearScriptedReplies();
    QCOMPARE(m_server->pendingScriptedReplies(), 0);
}

void TestStandinServer::keepAliveAndRecording()
{
    QSignalSpy spy(m_server.get(), &StandinServer::requestReceived);
    m_server->scriptNextReply("GET", "/one", text("1"));
    m_server->scriptNextReply("GET", "/two", text("2"));

    RawClient client(*m_server);
    QVERIFY(client.connected());
    client.send(get("/one?q=a%20b", "Cookie: auth_session=s1; theme=dark\r\nX-Twice: a\r\nx-twice: b\r\n"));
    const QByteArray first = client.response();
    QVERIFY(first.contains("Connection: keep-alive\r\n"));
    // The client's wish to close is echoed in the reply's head and then carried out, while the
    // first request, which asked for nothing, kept the connection open.
    client.send(get("/two", "Connection: close\r\n"));
    QVERIFY(client.response().contains("Connection: close\r\n"));
    QVERIFY(client.closedByPeer());

    QCOMPARE(spy.count(), 2);
    const QList<HttpRequest> requests = m_server->receivedRequests();
    QCOMPARE(requests.size(), 2);
    const HttpRequest &one = requests.at(0);
    // The target stays as it was sent, with its "%20" and query; path() leaves the query out, and
    // query() gives the decoded value "a b".
    QCOMPARE(one.target, QByteArray("/one?q=a%20b"));
    QCOMPARE(one.path(), QStringLiteral("/one"));
    QCOMPARE(one.query().queryItemValue("q"), QStringLiteral("a b"));
    QCOMPARE(one.cookie("auth_session"), std::optional<QString>("s1"));
    // "X-Twice" and "x-twice" are one header name, and both values are kept in the order they
    // came.
    QCOMPARE(one.headerValues("x-twice"), (QList<QByteArray>{"a", "b"}));
    QCOMPARE(spy.at(1).at(0).value<HttpRequest>().path(), QStringLiteral("/two"));

    m_server->clearReceivedRequests();
    QVERIFY(m_server->receivedRequests().isEmpty());
}

// A stand-in that runs for hours keeps no copy of what it was sent: requests, their
// bodies and websocket upgrades are kept only while a test has asked for it, and they
// are announced either way.
void TestStandinServer::keepsRequestsOnlyWhenAsked()
{
    // init() switched recording on, so the default has to be checked on a server of its own.
    QVERIFY(!StandinServer().isRecording());
    m_server->setRecording(false);
    m_server->setHandler(m_handler);
    QSignalSpy spy(m_server.get(), &StandinServer::requestReceived);
    RawClient client(*m_server);
    QVERIFY(client.connected());
    const QByteArray body = pattern(256 * 1024);
    client.send("POST /handled HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QVERIFY(client.response(10000).startsWith("HTTP/1.1 200 "));
    client.send(get("/nowhere"));
    QVERIFY(client.response().startsWith("HTTP/1.1 404 "));
    // Both requests were announced through the signal although neither was kept.
    QCOMPARE(spy.count(), 2);
    QVERIFY(m_server->receivedRequests().isEmpty());

    // An upgrade nobody takes is answered like any other request, and not kept either.
    client.send(get("/ws", "Upgrade: websocket\r\nConnection: Upgrade\r\n"));
    QVERIFY(client.response().startsWith("HTTP/1.1 404 "));
    QCOMPARE(spy.count(), 3);
    QVERIFY(m_server->receivedRequests().isEmpty());

    // Recording covers only what comes after it is switched on: of the four requests on this
    // connection, "/kept" alone is held.
    m_server->setRecording(true);
    client.send(get("/kept"));
    QVERIFY(client.response().startsWith("HTTP/1.1 404 "));
    QCOMPARE(m_server->receivedRequests().size(), 1);
    QCOMPARE(m_server->receivedRequests().constFirst().path(), QStringLiteral("/kept"));
    // Turned off again, it lets go of what it held.
    m_server->setRecording(false);
    QVERIFY(m_server->receivedRequests().isEmpty());
}

void TestStandinServer::repeatedHeadersAndRawBytes()
{
    HttpResponse r;
    r.status = 200;
    // Cookies have to go out as separate Set-Cookie lines. The date in Expires has a comma of its
    // own, so joining them with commas would garble them.
    r.headers = {{"Content-Type", "application/json; charset=utf-8"},
                 {"Set-Cookie", "auth_session=abc; Path=/; Expires=Wed, 21 Oct 2026 07:28:00 GMT"},
                 {"Set-Cookie", "theme=dark; HttpOnly"}};
    // The bytes ff and fe are not valid UTF-8, so passing the body through a QString on the way
    // would change it.
    r.body = QByteArray("{\"t\":\"\xff\xfe\"}");
    m_server->scriptNextReply("GET", "/raw", r);

    RawClient client(*m_server);
    QVERIFY(client.connected());
    client.send(get("/raw"));
    const QByteArray response = client.response();
    QVERIFY(response.contains("\r\nSet-Cookie: auth_session=abc; Path=/; Expires=Wed, 21 Oct 2026 07:28:00 GMT\r\n"));
    QVERIFY(response.contains("\r\nSet-Cookie: theme=dark; HttpOnly\r\n"));
    QCOMPARE(bodyOf(response), r.body);
}

void TestStandinServer::requestBodies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("content-length") << QByteArray("POST /b HTTP/1.1\r\nContent-Length: 11\r\n\r\nhello world")
                                    << QByteArray("hello world");
    // The second chunk's size line carries an extension, "6;x=y", which has to be skipped: 5 bytes
    // and 6 bytes make the 11 of "hello world".
    QTest::newRow("chunked") << QByteArray("POST /b HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "5\r\nhello\r\n6;x=y\r\n world\r\n0\r\n\r\n")
                             << QByteArray("hello world");
    QTest::newRow("binary") << QByteArray("POST /b HTTP/1.1\r\nContent-Length: 4\r\n\r\n\x00\r\n\xff", 44)
                            << QByteArray("\x00\r\n\xff", 4);
}

void TestStandinServer::requestBodies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, body);
    m_server->scriptNextReply("POST", "/b", text("ok"));

    RawClient client(*m_server);
    QVERIFY(client.connected());
    // Sent in two pieces: the server waits for the whole body.
    client.send(request.left(request.size() - 3));
    // Runs the event loop, so the first piece can leave before the second is written. In the
    // content-length row the cut falls before "rld", in the chunked row inside the closing
    // "0\r\n\r\n".
    QTest::qWait(1);
    client.send(request.right(3));
    QCOMPARE(bodyOf(client.response()), QByteArray("ok"));
    // value(0) gives an empty request when none was recorded, so the check fails instead of
    // reading past the list.
    QCOMPARE(m_server->receivedRequests().value(0).body, body);
}

void TestStandinServer::delayedReplyKeepsOrderAndOtherConnectionsFlow()
{
    HttpResponse slow = text("slow");
    // Holds back the whole reply, head included. bodyDelayMs, used further down, holds back only
    // the body.
    slow.delayMs = 150;
    m_server->scriptNextReply("GET", "/slow", slow);
    m_server->scriptNextReply("GET", "/fast", text("fast"));
    m_server->scriptNextReply("GET", "/other", text("other"));

    RawClient first(*m_server);
    RawClient second(*m_server);
    QVERIFY(first.connected());
    QVERIFY(second.connected());
    // Two requests back to back on one connection: answered in order after the delay.
    first.send(get("/slow") + get("/fast"));
    // Another connection is not held up by the delay.
    second.send(get("/other"));
    QCOMPARE(bodyOf(second.response()), QByteArray("other"));
    // Neither "slow" nor "fast" may have come yet: "fast" has no delay of its own but has to wait
    // its turn. This holds as long as "other" arrives within the 150 ms.
    QVERIFY(first.pending().isEmpty());
    QCOMPARE(bodyOf(first.response()), QByteArray("slow"));
    QCOMPARE(bodyOf(first.response()), QByteArray("fast"));
}

void TestStandinServer::droppedConnection()
{
    HttpResponse drop;
    // The connection ends without a single byte of reply, yet the request still counts as
    // received.
    drop.dropConnection = true;
    m_server->scriptNextReply("GET", "/drop", drop);

    RawClient client(*m_server);
    QVERIFY(client.connected());
    client.send(get("/drop"));
    QVERIFY(client.closedByPeer());
    QVERIFY(client.pending().isEmpty());
    QCOMPARE(m_server->receivedRequests().size(), 1);
}

void TestStandinServer::slowBodyAfterHeaders()
{
    HttpResponse r = text("late body");
    r.bodyDelayMs = 100;
    m_server->scriptNextReply("GET", "/half", r);

    RawClient client(*m_server);
    QVERIFY(client.connected());
    client.send(get("/half"));
    // Looks at the raw buffer, because response() would wait for the body as well. The check after
    // it has to run within the 100 ms the body is held back.
    QVERIFY(QTest::qWaitFor([&] { return client.pending().contains("\r\n\r\n"); }, 3000));
    QVERIFY(!client.pending().contains("late body"));
    QCOMPARE(bodyOf(client.response()), QByteArray("late body"));
}

void TestStandinServer::websocketUpgradeIsHandedOverUnread()
{
    const QByteArray upgrade = get("/ws", "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                          "Sec-WebSocket-Version: 13\r\n");
    // Nobody takes websockets: an ordinary (404) answer.
    {
        RawClient client(*m_server);
        QVERIFY(client.connected());
        client.send(upgrade);
        QVERIFY(client.response().startsWith("HTTP/1.1 404 "));
    }

    QTcpSocket *handed = nullptr;
    // With a receiver connected, the server hands the socket over instead of answering 404. A
    // failed QCOMPARE in the lambda leaves only the lambda; handed then stays null and the wait
    // below fails the test.
    connect(m_server.get(), &StandinServer::webSocketUpgradeRequested, this,
            [&handed](QTcpSocket *socket, const HttpRequest &request) {
                QCOMPARE(request.path(), QStringLiteral("/ws"));
                handed = socket;
            });
    RawClient client(*m_server);
    QVERIFY(client.connected());
    client.send(upgrade);
    QVERIFY(QTest::qWaitFor([&] { return handed != nullptr; }, 3000));
    // Whoever takes the signal owns the socket from then on, so the test has to delete it.
    std::unique_ptr<QTcpSocket> owned(handed);
    // The whole upgrade request has to be readable still, so that a websocket implementation can
    // read the handshake itself.
    QVERIFY(QTest::qWaitFor([&] { return handed->bytesAvailable() >= upgrade.size(); }, 3000));
    QCOMPARE(handed->peek(upgrade.size()), upgrade);
    // Gives the server time to write something by mistake; after the handover it must send nothing
    // on this socket.
    QTest::qWait(20);
    QVERIFY(client.pending().isEmpty());
}

void TestStandinServer::largeBodyGoesToDiskAsItArrives_data()
{
    QTest::addColumn<bool>("chunks");
    QTest::newRow("content-length") << false;
    QTest::newRow("chunked") << true;
}

// A body over what is held in memory is written to the handler's folder as it arrives,
// handed over as a file and deleted once answered.
void TestStandinServer::largeBodyGoesToDiskAsItArrives()
{
    QFETCH(bool, chunks);
    m_server->setHandler(m_handler);
    const QByteArray body = pattern(standin::RequestHandler::kInMemoryBodyBytes + 1234567);
    // The body is over 1.2 million bytes, so chunks of 300001 make at least five, and the server
    // has to join them into one file.
    const QByteArray request = chunks ? "POST /big HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(body, 300001)
                                      : "POST /big HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size())
                                            + "\r\n\r\n" + body;
    RawClient client(*m_server);
    QVERIFY(client.connected());
    client.send(request);
    QCOMPARE(bodyOf(client.response(10000)), QByteArray("stored"));

    QCOMPARE(m_handler->seen.size(), 1);
    const EchoHandler::Seen seen = m_handler->seen.first();
    QVERIFY(!seen.inMemory);
    // The folder part of the file's path is compared with the folder itself, both made absolute.
    QCOMPARE(QFileInfo(seen.file).absolutePath(), QFileInfo(m_folder->path()).absoluteFilePath());
    QCOMPARE(seen.size, body.size());
    QCOMPARE(seen.digest, digestOf(body));
    // Checked without a retry, so the file has to be gone by the time the client has the whole
    // reply.
    QVERIFY(spooled().isEmpty());
    // The record keeps the size of a body that went to disk but not its bytes, so bodySize() has
    // to work after the file is deleted.
    const HttpRequest recorded = m_server->receivedRequests().value(0);
    QVERIFY(recorded.body.isEmpty());
    QCOMPARE(recorded.bodySize(), body.size());

    // The connection goes on with small bodies held in memory.
    client.send("POST /big HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc");
    QCOMPARE(bodyOf(client.response()), QByteArray("stored"));
    QVERIFY(m_handler->seen.value(1).inMemory);
    QCOMPARE(m_handler->seen.value(1).digest, digestOf("abc"));
}

void TestStandinServer::tooLargeIsRefusedUnread_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("rest");
    QTest::newRow("announced length")
        << QByteArray("POST /big HTTP/1.1\r\nContent-Length: 1001\r\n\r\n") << QByteArray(1001, 'x');
    // Hex 3e8 is 1000, just the limit the test sets. The next size line announces 1 more byte, so
    // the refusal is due at 1001, before that byte is sent.
    QTest::newRow("chunks past the limit")
        << QByteArray("POST /big HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "3e8\r\n" + QByteArray(1000, 'x') + "\r\n1\r\n")
        << QByteArray("y\r\n0\r\n\r\n");
    // "/handled" keeps the default limit, so one byte more than is held in memory is already too
    // much there.
    QTest::newRow("a route without files")
        << "POST /handled HTTP/1.1\r\nContent-Length: " + QByteArray::number(standin::RequestHandler::kInMemoryBodyBytes + 1)
               + "\r\n\r\n"
        << QByteArray("x");
}

// A body over the route's limit is refused with the handler's reply before it is read
// (or as soon as chunks pass the limit), and the connection ends.
void TestStandinServer::tooLargeIsRefusedUnread()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, rest);
    m_handler->bigLimit = 1000;
    m_server->setHandler(m_handler);
    RawClient client(*m_server);
    QVERIFY(client.connected());
    client.send(head);
    const QByteArray response = client.response();
    QVERIFY2(response.startsWith("HTTP/1.1 413 "), response.constData());
    QVERIFY(response.contains("\r\nConnection: close\r\n"));
    // The handler's own wording is checked for "/big" only; for "/handled" the status is enough.
    if (head.startsWith("POST /big"))
        QCOMPARE(QJsonDocument::fromJson(bodyOf(response)).object().value("error").toString(),
                 QStringLiteral("too big for /big"));
    // The rest of the body is thrown away, never taken for a request.
    client.send(rest + get("/after"));
    QVERIFY(client.closedByPeer(10000));
    QVERIFY(client.pending().isEmpty());
    // A refused request reaches neither the handler nor the record, and leaves no file behind.
    QVERIFY(m_handler->seen.isEmpty());
    QVERIFY(m_server->receivedRequests().isEmpty());
    QVERIFY(spooled().isEmpty());
}

void TestStandinServer::stalledRequestIsRefused_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("head cut short") << QByteArray("POST /big HTTP/1.1\r\nContent-Le");
    QTest::newRow("body cut short, in memory") << QByteArray("POST /big HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    const qint64 large = standin::RequestHandler::kInMemoryBodyBytes * 2;
    // Twice the size held in memory, less 10 bytes: enough arrives for the file to be begun, but
    // the body never ends.
    QTest::newRow("body cut short, on disk")
        << "POST /big HTTP/1.1\r\nContent-Length: " + QByteArray::number(large) + "\r\n\r\n" + pattern(large - 10);
    // The size is hex, so 10 announces 16 bytes, of which only 2 arrive.
    QTest::newRow("chunk cut short") << QByteArray("POST /big HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nab");
}

// A request that stops arriving is answered 408 and its connection closed; a body it
// had begun to write to the disk goes with it. An idle connection between requests is
// left open.
void TestStandinServer::stalledRequestIsRefused()
{
    QFETCH(QByteArray, start);
    m_server->setHandler(m_handler);
    m_server->setStallTimeout(std::chrono::milliseconds(200));
    RawClient idle(*m_server);
    QVERIFY(idle.connected());
    // This connection has been served once and owes nothing, which makes it idle rather than
    // stalled. The GET has no body, so the echo is just "handler:".
    idle.send(get("/handled"));
    QCOMPARE(bodyOf(idle.response()), QByteArray("handler:"));

    RawClient client(*m_server);
    QVERIFY(client.connected());
    client.send(start);
    const QByteArray response = client.response(10000);
    QVERIFY2(response.startsWith("HTTP/1.1 408 "), response.constData());
    QVERIFY(client.closedByPeer());
    QVERIFY(m_handler->seen.isEmpty());
    // Retried, because the file may be removed a moment after the client sees the connection
    // close.
    QTRY_VERIFY(spooled().isEmpty());

    // Well past the stall timeout, the idle one still serves.
    idle.send(get("/handled"));
    QCOMPARE(bodyOf(idle.response()), QByteArray("handler:"));
}

void TestStandinServer::bytesPastTheLengthAreTheNextRequest_data()
{
    QTest::addColumn<qint64>("length");
    QTest::newRow("in memory") << qint64(5);
    QTest::newRow("on disk") << standin::RequestHandler::kInMemoryBodyBytes + 5;
}

// A body longer than its Content-Length ends at the length: what follows is read as the
// next request, and garbage there is refused.
void TestStandinServer::bytesPastTheLengthAreTheNextRequest()
{
    QFETCH(qint64, length);
    m_server->setHandler(m_handler);
    const QByteArray body = pattern(length + 64);
    RawClient client(*m_server);
    QVERIFY(client.connected());
    // The 64 bytes past the length, closed by the blank line, form a complete but meaningless
    // head. The server can therefore refuse it at once with 400 and need not wait for more.
    client.send("POST /big HTTP/1.1\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n" + body
                + "\r\n\r\n");
    QCOMPARE(bodyOf(client.response(10000)), QByteArray("stored"));
    QCOMPARE(m_handler->seen.size(), 1);
    QCOMPARE(m_handler->seen.first().size, length);
    QCOMPARE(m_handler->seen.first().digest, digestOf(body.left(length)));
    QVERIFY(client.response().startsWith("HTTP/1.1 400 "));
    QVERIFY(client.closedByPeer());
    // Only the "/big" request is recorded; the refused bytes after it are not.
    QCOMPARE(m_server->receivedRequests().size(), 1);
}

// A reply whose body is a file goes out as it is read, announced with the file's length,
// and the connection serves the next request after it.
void TestStandinServer::fileReplyIsSentAsRead()
{
    const QByteArray content = pattern(3 * 1024 * 1024 + 17);
    QFile file(m_folder->filePath(QStringLiteral("served.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    // Closing writes out what QFile still buffers, so the server finds the full length when it
    // serves the file.
    file.close();
    HttpResponse reply;
    reply.headers = {{"Content-Type", "application/octet-stream"}};
    reply.bodyFile = file.fileName();
    m_server->scriptNextReply("GET", "/file", reply);
    m_server->scriptNextReply("GET", "/next", text("next"));

    RawClient client(*m_server);
    QVERIFY(client.connected());
    // Both requests go out together, so "/next" has to wait until the last byte of the file is
    // sent. A wrong length would shift where RawClient cuts and spoil both comparisons.
    client.send(get("/file") + get("/next"));
    const QByteArray response = client.response(10000);
    QVERIFY(response.contains("\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\n"));
    QCOMPARE(digestOf(bodyOf(response)), digestOf(content));
    QCOMPARE(bodyOf(client.response()), QByteArray("next"));
}

// Sets up a QCoreApplication, whose event loop the sockets need, without a display. The .moc file
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestStandinServer)
#include "tst_standin_server.moc"
