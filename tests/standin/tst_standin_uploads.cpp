// Ticket attachments through the stand-in over loopback, with the client's own upload:
// a file far larger than memory should hold goes to the disk as it arrives, and the
// routes' limits are held before a body is read. What one caller may take of the
// service (connections, uploads at once, stored bytes, uploads and chat messages in a
// while) is its own share, which another caller never loses.

#include "standin_server.h"
#include "standin_service.h"

#include "bookings/review_standin.h"
#include "config/api_config.h"
#include "services/api_service.h"
#include "services/tickets/attachment_upload.h"
#include "services/token_storage.h"
#include "l10n/l10n.h"
#include "utils/error_message.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

using testsupport::runTask;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// The sanitizers hold freed memory back for a while, so the process's peak says
// nothing about what the server keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeakIsMeaningful = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakIsMeaningful = false;
#else
constexpr bool kPeakIsMeaningful = true;
#endif
#else
constexpr bool kPeakIsMeaningful = true;
#endif

// The most memory this process has held at once since the last reset (Linux; -1
// elsewhere), and the reset.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

QByteArray digestOf(QIODevice *device)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(device);
    return digest.result();
}

// A request head alone, on a raw connection: the reply the server gives before any of
// the body (status line, headers and the body of its Content-Length), or what came
// until it closed.
QByteArray answerToHead(const standin::StandinServer &server, const QByteArray &head)
{
    QTcpSocket socket;
    socket.connectToHost(server.address(), server.port());
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(head);
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    // A reply that never comes leaves the answer short, which the caller reports.
    [[maybe_unused]] const bool whole = QTest::qWaitFor([&] {
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (socket.state() != QAbstractSocket::ConnectedState || end < 0)
            return socket.state() != QAbstractSocket::ConnectedState;
        for (const QByteArray &line : answer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                return answer.size() >= end + 4 + line.mid(15).trimmed().toLongLong();
        return true;
    }, 10000);
    return answer;
}

QByteArray sessionHeader(const QString &token)
{
    return token.isEmpty() ? QByteArray() : "Cookie: auth_session=" + token.toUtf8() + "\r\n";
}

// A whole upload of `content` as `fileName`, as one request on a raw connection.
QByteArray uploadRequest(const QByteArray &path, const QString &token, const QString &fileName,
                         const QByteArray &content)
{
    const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8()
        + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n--b--\r\n";
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nAccept: application/json\r\n"
           "Content-Type: multipart/form-data; boundary=b\r\n"
        + sessionHeader(token) + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The head of an upload announcing `length` body bytes.
QByteArray uploadHead(const QByteArray &path, const QString &token, qint64 length)
{
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nAccept: application/json\r\n"
           "Content-Type: multipart/form-data; boundary=b\r\n"
        + sessionHeader(token) + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

int statusOf(const QByteArray &answer)
{
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

QJsonObject replyOf(const QByteArray &answer)
{
    return QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
}

QByteArray headerOf(const QByteArray &answer, const QByteArray &name)
{
    for (const QByteArray &line : answer.left(answer.indexOf("\r\n\r\n")).split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

} // namespace

class TestStandinUploads : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    QString token; // ueli.user's, whom the client is signed in as

    QString tokenOf(const QString &login) { return reviewtest::signIn(*service, login); }

private Q_SLOTS:
    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        token = reviewtest::signIn(*service, QStringLiteral("ueli.user"));
        QVERIFY(!token.isEmpty());
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

    void cleanup()
    {
        fx.reset();
        service.reset();
    }

    // 60 MiB, more than the service once took, goes up from the disk and is stored byte
    // for byte, while the process (client and stand-in both) holds a small part of it.
    void largeFileIsStoredWholeWithoutBeingHeld()
    {
        constexpr qint64 size = 60 * MiB;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile source(dir.filePath(QStringLiteral("clip.mp4")));
        QVERIFY(source.open(QIODevice::ReadWrite));
        // Mostly a hole on the disk; the marks in it look like the start of a multipart
        // boundary and carry their place, so a lost or moved piece changes the digest.
        QVERIFY(source.resize(size));
        for (qint64 at = 0; at + 64 < size; at += 65536 + 13) {
            QVERIFY(source.seek(at));
            source.write("\r\n--boundary_.oOo._" + QByteArray::number(at) + "\r\n");
        }
        QVERIFY(source.seek(0));
        const QByteArray digest = digestOf(&source);
        source.close();

        const bool measured = kPeakIsMeaningful && resetPeakResident();
        const qint64 before = peakResidentBytes();
        const QJsonObject reply =
            runTask(uploadAttachmentFile(source.fileName(), QStringLiteral("clip.mp4")), 120000);
        QCOMPARE(reply.value("size").toInteger(), size);
        QCOMPARE(reply.value("type").toString(), QStringLiteral("video/mp4"));

        // Fetched back as the client's viewers would, read as it comes.
        QNetworkAccessManager manager;
        QNetworkReply *got = manager.get(QNetworkRequest(QUrl(fx->baseUrl() + reply.value("url").toString())));
        got->setReadBufferSize(MiB);
        QCryptographicHash fetched(QCryptographicHash::Sha256);
        qint64 fetchedSize = 0;
        connect(got, &QNetworkReply::readyRead, got, [&] {
            const QByteArray piece = got->readAll();
            fetchedSize += piece.size();
            fetched.addData(piece);
        });
        QVERIFY(QTest::qWaitFor([got] { return got->isFinished(); }, 120000));
        fetched.addData(got->readAll());
        QCOMPARE(got->error(), QNetworkReply::NoError);
        QCOMPARE(fetchedSize, size);
        QCOMPARE(fetched.result(), digest);
        got->deleteLater();

        const qint64 peak = peakResidentBytes();
        if (!measured || before < 0 || peak < 0)
            QSKIP("the peak memory of this process cannot be measured here");
        QVERIFY2(peak - before < 20 * MiB,
                 qPrintable(QStringLiteral("peak grew by %1 MiB").arg((peak - before) / MiB)));
    }

    // A body announced over its route's limit is refused with the service's reply before
    // any of it is read; one within it is waited for (and, when it never comes, given up).
    void limitsAreHeldBeforeTheBody_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString tooLarge = QStringLiteral("The file is too large");
        QTest::newRow("a 1 GiB attachment") << QByteArray("/api/upload/attachment") << 1024 * MiB + 512 << 408 << QString();
        QTest::newRow("2 GiB attachment") << QByteArray("/api/upload/attachment") << 2048 * MiB << 413 << tooLarge;
        QTest::newRow("a 10 MiB avatar") << QByteArray("/api/upload/avatar") << 10 * MiB + 512 << 408 << QString();
        QTest::newRow("11 MiB avatar") << QByteArray("/api/upload/avatar") << 11 * MiB << 413 << tooLarge;
        QTest::newRow("20 MiB ticket") << QByteArray("/api/tickets") << 20 * MiB << 413
                                       << QStringLiteral("The request is too large");
    }

    void limitsAreHeldBeforeTheBody()
    {
        QFETCH(QByteArray, path);
        QFETCH(qint64, announced);
        QFETCH(int, status);
        QFETCH(QString, error);
        // A head within the limit waits for its body, which never comes.
        fx->server().setStallTimeout(std::chrono::milliseconds(300));
        const QByteArray answer =
            answerToHead(fx->server(), "POST " + path + " HTTP/1.1\r\nHost: x\r\n" + sessionHeader(token)
                                       + "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: "
                                           + QByteArray::number(announced) + "\r\n\r\n");
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.constData());
        if (!error.isEmpty()) {
            const QJsonObject reply = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
            QCOMPARE(reply.value("error").toString(), error);
        }
        QVERIFY(fx->server().receivedRequests().isEmpty());
    }

    // A caller without a session, or without the right to upload, is answered on the
    // head of a large upload: nothing of the body is waited for, read or kept.
    void callerIsCheckedBeforeTheBody_data()
    {
        QTest::addColumn<QString>("login"); // empty: no session
        QTest::addColumn<QString>("session"); // instead of the login's, when set
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QByteArray attachment("/api/upload/attachment");
        QTest::newRow("no session") << QString() << QString() << attachment << 401 << "Not authenticated";
        QTest::newRow("unknown session") << QString() << QStringLiteral("00ff") << attachment << 401
                                         << "Not authenticated";
        QTest::newRow("kiosk attachment") << "kiosk.lobby" << QString() << attachment << 403
                                          << "The kiosk account cannot upload files";
        QTest::newRow("kiosk picture") << "kiosk.lobby" << QString() << QByteArray("/api/upload/avatar") << 403
                                       << "The kiosk account cannot upload files";
        QTest::newRow("must set a password") << "carla.change" << QString() << attachment << 403
                                             << "You must set a new password first.";
    }

    void callerIsCheckedBeforeTheBody()
    {
        QFETCH(QString, login);
        QFETCH(QString, session);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QString, error);
        // The stall time-out stays long: only a refusal on the head answers in time.
        const QString who = session.isEmpty() && !login.isEmpty() ? tokenOf(login) : session;
        const QByteArray answer = answerToHead(fx->server(), uploadHead(path, who, 900 * MiB));
        QCOMPARE(statusOf(answer), status);
        if (!error.isEmpty())
            QCOMPARE(replyOf(answer).value("error").toString(), error);
        QVERIFY(fx->server().receivedRequests().isEmpty());
    }

    // One account's uploads under way are held to its share; another account's are not
    // touched by it, and the share comes back when an upload ends.
    void uploadsAtOnceArePerAccount()
    {
        standin::ServiceLimits limits;
        limits.uploadsAtOnce = 1;
        service->setLimits(limits);
        const QByteArray small(1024, 'x');
        QTcpSocket slow;
        slow.connectToHost(fx->server().address(), fx->server().port());
        QVERIFY(slow.waitForConnected(5000));
        slow.write(uploadHead("/api/upload/attachment", token, 10 * MiB) + QByteArray(4096, 'x'));
        QVERIFY(QTest::qWaitFor([&] { return service->uploadsArriving(QStringLiteral("ueli.user")) == 1; }, 10000));

        const QByteArray second =
            answerToHead(fx->server(), uploadRequest("/api/upload/attachment", token, "a.txt", small));
        QCOMPARE(statusOf(second), 429);
        QVERIFY(!headerOf(second, "Retry-After").isEmpty());
        QVERIFY(replyOf(second).value("error").toString().startsWith("Too many requests"));
        const QByteArray other = answerToHead(
            fx->server(), uploadRequest("/api/upload/attachment", tokenOf("marco.manager"), "a.txt", small));
        QCOMPARE(statusOf(other), 200);

        slow.abort();
        QVERIFY(QTest::qWaitFor([&] { return service->uploadsArriving(QStringLiteral("ueli.user")) == 0; }, 10000));
        QCOMPARE(statusOf(answerToHead(fx->server(), uploadRequest("/api/upload/attachment", token, "a.txt", small))),
                 200);
    }

    // A body kept alive by a byte now and then is still given up once it has taken the
    // whole body's time.
    void trickledBodyIsGivenUp()
    {
        fx->server().setBodyTimeLimit(std::chrono::milliseconds(500));
        QTcpSocket socket;
        socket.connectToHost(fx->server().address(), fx->server().port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(uploadHead("/api/upload/attachment", token, 10 * MiB));
        QTimer trickle;
        connect(&trickle, &QTimer::timeout, &socket, [&] { socket.write("x"); });
        trickle.start(50);
        QByteArray answer;
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
        QVERIFY2(QTest::qWaitFor([&] { return socket.state() != QAbstractSocket::ConnectedState; }, 15000),
                 answer.constData());
        trickle.stop();
        QCOMPARE(statusOf(answer), 408);
        QCOMPARE(replyOf(answer).value("error").toString(), QStringLiteral("The request took too long to arrive"));
        QCOMPARE(service->uploadsArriving(QStringLiteral("ueli.user")), 0);
    }

    // One address holds a bounded number of open connections; one it closes makes room.
    void connectionsPerAddressAreBounded()
    {
        fx->server().setConnectionLimit(2);
        QTcpSocket first;
        QTcpSocket second;
        for (QTcpSocket *s : {&first, &second}) {
            s->connectToHost(fx->server().address(), fx->server().port());
            QVERIFY(s->waitForConnected(5000));
        }
        const QByteArray refused = answerToHead(fx->server(), "GET /version HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(statusOf(refused), 429);
        QCOMPARE(replyOf(refused).value("error").toString(), QStringLiteral("Too many connections from this address"));

        first.abort();
        // The server sees the close in its own time; until then a new one is still refused.
        QVERIFY(QTest::qWaitFor([&] {
            return statusOf(answerToHead(fx->server(), "GET /version HTTP/1.1\r\nHost: x\r\n\r\n")) != 429;
        }, 10000));
    }

    // A large upload is kept where it arrived: the body the server wrote to the disk
    // becomes the stored file, never copied on the service's only thread.
    void largeUploadIsMovedNotCopied()
    {
#ifndef Q_OS_LINUX
        QSKIP("reads a file's link count");
#else
        std::unique_ptr<QFile> arrived;
        connect(&fx->server(), &standin::StandinServer::requestReceived, this,
                [&](const standin::HttpRequest &request) {
                    if (!request.bodyFile.isEmpty() && !arrived) {
                        arrived = std::make_unique<QFile>(request.bodyFile);
                        QVERIFY(arrived->open(QIODevice::ReadOnly));
                    }
                });
        QByteArray content(6 * MiB, Qt::Uninitialized);
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char('a' + i % 23);
        const QByteArray answer =
            answerToHead(fx->server(), uploadRequest("/api/upload/attachment", token, "big.txt", content));
        QCOMPARE(statusOf(answer), 200);
        QVERIFY(arrived);
        struct stat info {};
        QCOMPARE(fstat(arrived->handle(), &info), 0);
        QCOMPARE(info.st_nlink, nlink_t(1)); // still on the disk: the stored file is this one

        const QByteArray fetched =
            answerToHead(fx->server(), "GET " + replyOf(answer).value("url").toString().toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(statusOf(fetched), 200);
        QCOMPARE(headerOf(fetched, "Content-Length").toLongLong(), content.size());
        QVERIFY(fetched.endsWith(content));
        QCOMPARE(service->storedBytesOf(QStringLiteral("ueli.user")), content.size());
#endif
    }

    // An account's stored files have a ceiling, judged on the announced length before the
    // body and on the file once read; another account keeps its own.
    void storedBytesArePerAccount()
    {
        standin::ServiceLimits limits;
        limits.storedBytes = 6 * MiB;
        service->setLimits(limits);
        const QByteArray path("/api/upload/attachment");
        QCOMPARE(statusOf(answerToHead(fx->server(), uploadRequest(path, token, "a.txt", QByteArray(5 * MiB, 'x')))),
                 200);
        const QByteArray full = answerToHead(fx->server(), uploadRequest(path, token, "b.txt", QByteArray(2 * MiB, 'x')));
        QCOMPARE(statusOf(full), 413);
        const QString spaceUsedUp = QStringLiteral("Your files have used up the space the service keeps for you");
        QCOMPARE(replyOf(full).value("error").toString(), spaceUsedUp);
        // Announced over the ceiling: answered on the head (the stall time-out is long).
        const QByteArray onHead = answerToHead(fx->server(), uploadHead(path, token, 3 * MiB));
        QCOMPARE(statusOf(onHead), 413);
        QCOMPARE(replyOf(onHead).value("error").toString(), spaceUsedUp);
        QCOMPARE(service->storedBytesOf(QStringLiteral("ueli.user")), 5 * MiB);

        QCOMPARE(statusOf(answerToHead(fx->server(), uploadRequest(path, tokenOf("marco.manager"), "b.txt",
                                                                   QByteArray(2 * MiB, 'x')))),
                 200);
    }

    // Uploads begun within a while are counted per account.
    void uploadRateIsPerAccount()
    {
        standin::ServiceLimits limits;
        limits.uploadsPerWindow = 2;
        service->setLimits(limits);
        const QByteArray path("/api/upload/attachment");
        for (int i = 0; i < 2; ++i)
            QCOMPARE(statusOf(answerToHead(fx->server(), uploadRequest(path, token, "a.txt", "abc"))), 200);
        const QByteArray third = answerToHead(fx->server(), uploadRequest(path, token, "a.txt", "abc"));
        QCOMPARE(statusOf(third), 429);
        QVERIFY(replyOf(third).value("error").toString().startsWith("Too many requests"));
        QCOMPARE(statusOf(answerToHead(fx->server(), uploadRequest(path, tokenOf("marco.manager"), "a.txt", "abc"))),
                 200);
    }

    // Chat messages are counted per account; the refusal reaches the person in the
    // app's own words.
    void messageRateIsPerAccount()
    {
        standin::ServiceLimits limits;
        limits.messagesPerWindow = 3;
        service->setLimits(limits);
        const QJsonObject ticket = runTask(ApiService::instance().post(
            QStringLiteral("/api/tickets"), QJsonObject{{"title", "Projector"},
                                                        {"description", "It flickers"},
                                                        {"category", "BUG"},
                                                        {"priority", "LOW"}}));
        const QString path = QStringLiteral("/api/tickets/%1/messages").arg(ticket.value("id").toString());
        for (int i = 0; i < 3; ++i)
            runTask(ApiService::instance().post(path, QJsonObject{{"content", QStringLiteral("note %1").arg(i)}}));
        QString shown;
        try {
            runTask(ApiService::instance().post(path, QJsonObject{{"content", "one more"}}));
        } catch (const std::exception &e) {
            shown = mensagemDeErro(e);
        }
        QCOMPARE(shown, L10n::tr(QStringLiteral("Too many attempts. Wait a moment and try again.")));
        // Staff answer in the same ticket on their own share.
        const QString staff = tokenOf("sofia.support");
        const standin::HttpResponse reply = reviewtest::call(*service, "POST", path.toUtf8(),
                                                             QJsonObject{{"content", "On it"}}, staff);
        QCOMPARE(reply.status, 201);
    }

    // The lobby's device account shows the agenda and books rooms; it opens no tickets
    // and uploads nothing, whatever path its requests take.
    void kioskNeitherOpensTicketsNorUploads()
    {
        const QString kiosk = tokenOf("kiosk.lobby");
        const QJsonObject ticket{{"title", "Screen"}, {"description", "Dark"}, {"category", "BUG"}, {"priority", "LOW"}};
        const standin::HttpResponse refused = reviewtest::call(*service, "POST", "/api/tickets", ticket, kiosk);
        QCOMPARE(refused.status, 403);
        QCOMPARE(reviewtest::object(refused).value("error").toString(), QStringLiteral("The kiosk account cannot open tickets"));
        QCOMPARE(reviewtest::call(*service, "POST", "/api/tickets", ticket, token).status, 201);

        const QString avatarBefore = service->userByLogin(QStringLiteral("kiosk.lobby")).value("avatarUrl").toString();
        // Small uploads too, whose whole bodies come at once.
        for (const QByteArray path : {QByteArray("/api/upload/attachment"), QByteArray("/api/upload/avatar")}) {
            const QByteArray answer = answerToHead(fx->server(), uploadRequest(path, kiosk, "k.png", "\x89PNG\r\n\x1a\nxx"));
            QCOMPARE(statusOf(answer), 403);
        }
        QCOMPARE(service->userByLogin(QStringLiteral("kiosk.lobby")).value("avatarUrl").toString(), avatarBefore);
        QCOMPARE(service->storedBytesOf(QStringLiteral("kiosk.lobby")), 0);
    }

    // A name keeps the letters, marks and digits of every script; what is unsafe in a
    // name goes. The address carries it encoded, and a download gives it back.
    void namesKeepEveryScript_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kept");
        QTest::newRow("Arabic") << QStringLiteral("b\u0635\u0648\u0631\u0629x.jpg")
                                << QStringLiteral("b\u0635\u0648\u0631\u0629x.jpg");
        QTest::newRow("Tamil vowel signs") << QStringLiteral("\u0BAA\u0BC1\u0B95\u0BC8\u0BAA\u0BCD\u0BAA\u0B9F\u0BAE\u0BCD.png")
                                           << QStringLiteral("\u0BAA\u0BC1\u0B95\u0BC8\u0BAA\u0BCD\u0BAA\u0B9F\u0BAE\u0BCD.png");
        QTest::newRow("Chinese and a blank") << QStringLiteral("\u62A5\u544A 2.pdf") << QStringLiteral("\u62A5\u544A 2.pdf");
        QTest::newRow("path") << QStringLiteral("..\\..\\\u0434\u043E\u043A.txt") << QStringLiteral("\u0434\u043E\u043A.txt");
        QTest::newRow("direction override") << QStringLiteral("inv\u202Egpj.exe") << QStringLiteral("invgpj.exe");
        QTest::newRow("characters Windows refuses") << QStringLiteral("a<b>|c?.txt") << QStringLiteral("abc.txt");
        QTest::newRow("device name") << QStringLiteral("CON.txt") << QStringLiteral("_CON.txt");
        QTest::newRow("leading dot") << QStringLiteral(".hidden.pdf") << QStringLiteral("hidden.pdf");
    }

    void namesKeepEveryScript()
    {
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        const QByteArray answer =
            answerToHead(fx->server(), uploadRequest("/api/upload/attachment", token, sent, "content"));
        QCOMPARE(statusOf(answer), 200);
        QCOMPARE(replyOf(answer).value("filename").toString(), kept);
        const QString url = replyOf(answer).value("url").toString();
        for (const QChar ch : url)
            QVERIFY2(ch.unicode() > 0x20 && ch.unicode() < 0x7F, qPrintable(url));
        QNetworkAccessManager manager;
        QNetworkReply *got = manager.get(QNetworkRequest(QUrl(fx->baseUrl() + url)));
        QVERIFY(QTest::qWaitFor([got] { return got->isFinished(); }, 10000));
        QCOMPARE(got->error(), QNetworkReply::NoError);
        QCOMPARE(got->readAll(), QByteArray("content"));
        const QByteArray disposition = got->rawHeader("Content-Disposition");
        QVERIFY2(disposition.contains("filename*=UTF-8''" + QUrl::toPercentEncoding(kept)), disposition.constData());
        got->deleteLater();
    }
};

QTEST_MAIN(TestStandinUploads)
#include "tst_standin_uploads.moc"
