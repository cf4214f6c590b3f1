// Ticket attachments through the stand-in over loopback, with the client's own upload:
// a file far larger than memory should hold goes to the disk as it arrives, and the
// routes' limits are held before a body is read.

#include "standin_server.h"
#include "standin_service.h"

#include "bookings/review_standin.h"
#include "config/api_config.h"
#include "services/api_service.h"
#include "services/tickets/attachment_upload.h"
#include "services/token_storage.h"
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

} // namespace

class TestStandinUploads : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;

private Q_SLOTS:
    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        const QString token = reviewtest::signIn(*service, QStringLiteral("ueli.user"));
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
            answerToHead(fx->server(), "POST " + path + " HTTP/1.1\r\nHost: x\r\n"
                                       "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: "
                                           + QByteArray::number(announced) + "\r\n\r\n");
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.constData());
        if (!error.isEmpty()) {
            const QJsonObject reply = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
            QCOMPARE(reply.value("error").toString(), error);
        }
        QVERIFY(fx->server().receivedRequests().isEmpty());
    }
};

QTEST_MAIN(TestStandinUploads)
#include "tst_standin_uploads.moc"
