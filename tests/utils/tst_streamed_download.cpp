// Saving a downloaded file: the body streams to the disk in pieces, a cap stops it
// whether the length is announced or not, only a 200 reply counts, and a download that
// fails or loses its owner leaves nothing in the folder. Replies come from the stand-in.
#include "support/wire_contract.h"
#include "l10n/l10n.h"
#include "services/api_exceptions.h"
#include "support/standin_fixture.h"
#include "utils/download_file.h"
#include "utils/error_message.h"
#include "utils/streamed_download.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;
using testsupport::runTask;

namespace {

// A sink that keeps nothing but the bytes' count and the largest single write.
class MeasuringSink : public QIODevice
{
public:
    // The sink opens itself, so a test can hand it over at once; QIODevice turns down a write to a
    // closed device before writeData is reached.
    MeasuringSink() { open(QIODevice::WriteOnly); }
    qint64 total = 0;
    qint64 largestWrite = 0;
    int writes = 0;

protected:
    // QIODevice requires this override; -1 says that nothing can be read back.
    qint64 readData(char *, qint64) override { return -1; }
    // Returns the full length, so the writer sees no short write and has no reason to send the
    // rest again: each call here is one piece as the downloader cut it.
    qint64 writeData(const char *, qint64 len) override
    {
        total += len;
        largestWrite = std::max(largestWrite, len);
        ++writes;
        return len;
    }
};

// Letters a to z over and over, so byte 27 is 'b'. A lost or doubled piece whose size is a power
// of two shifts the letters, as 26 divides no such size, and the comparison with the saved file
// fails.
QByteArray bodyOf(qint64 size)
{
    // The bytes start out unset, so the loop has to fill the whole array.
    QByteArray body(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

// 1,048,576 bytes. The rows below sit on both sides of it: this size is saved, one byte more is
// refused, and the expected message names the same limit as 1 MB.
constexpr qint64 kCap = 1024 * 1024;

} // namespace

// One server lives for the whole run, while the folder and the scripted replies last for one row,
// so what a row finds on the disk is its own doing.
class TestStreamedDownload : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> m_standin;
    // The transport's own test files, scripted here; no client request names them.
    const wire::OffContract m_testFiles{"the transport's own test files", {QStringLiteral("/files/")}};
    // Replaced before each row; destroying the old object removes its folder with whatever a row
    // left there.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString folder() const { return m_dir->path() + QStringLiteral("/saved"); }
    // Hidden and system entries are listed too, so a partial file kept under a dot name would
    // count as left behind.
    QStringList leftInFolder() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Leaves the owner and the progress callback unset. Five seconds is ample for the tests that
    // don't measure time; savesOrLeavesNothing replaces it with one second.
    StreamedDownload::Request requestFor(const QString &path) const
    {
        StreamedDownload::Request request;
        request.url = QUrl(m_standin->baseUrl() + path);
        request.maxBytes = kCap;
        request.wholeLimit = 5s;
        return request;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected failure texts are written in English, so the language is fixed before any
        // row runs.
        L10n::setLanguage(QStringLiteral("en"));
        m_standin = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(m_standin->isListening());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The downloads go to a subfolder, which has to exist before saveTo is given its path.
        QVERIFY(QDir().mkpath(folder()));
    }

    // A row that fails early can leave its scripted reply unused; dropped here, it can't answer
    // the next row's request.
    void cleanup() { m_standin->server().clearScriptedReplies(); }

    void savesOrLeavesNothing_data()
    {
        QTest::addColumn<int>("status");
        // Qt Test checks the exact type of each cell, hence 0LL and qint64(-1) in the rows: a bare
        // int in this column would abort the test.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<QByteArray>("announced"); // a Content-Length of our own; empty: the true one
        QTest::addColumn<qint64>("cutShortAfter");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("ownerLeaves"); // the owner goes at the first piece on disk
        QTest::addColumn<QString>("expected"); // "saved", "cancelled" or the user's text

        const QString tooLarge = QStringLiteral("The file is larger than 1 MB, so it was not downloaded.");
        // The cap is inclusive: a body of exactly 1,048,576 bytes is saved.
        QTest::newRow("saved with its length") << 200 << kCap << false << QByteArray() << qint64(-1) << 0 << false
                                               << "saved";
        QTest::newRow("saved in chunks without a length")
            << 200 << 700 * 1024LL << true << QByteArray() << qint64(-1) << 0 << false << "saved";
        // A 200 with no body still makes a file, of zero bytes, unlike the 204 further down.
        QTest::newRow("empty file") << 200 << 0LL << false << QByteArray() << qint64(-1) << 0 << false << "saved";
        // The body has just 10 bytes while the header announces 1,048,577, so only the header can
        // cause this refusal.
        QTest::newRow("too large by its header")
            << 200 << 10LL << false << QByteArray("1048577") << qint64(-1) << 0 << false << tooLarge;
        // One byte over the cap with no length announced: it comes to light only by counting what
        // arrives.
        QTest::newRow("too large while streaming")
            << 200 << kCap + 1 << true << QByteArray() << qint64(-1) << 0 << false << tooLarge;
        // The length promises 307,200 bytes and the connection ends after 102,400; the part
        // received must not pass for a file.
        QTest::newRow("cut short") << 200 << 300 * 1024LL << false << QByteArray() << 100 * 1024LL << 0 << false
                                   << "Couldn't reach the server. Try again in a moment.";
        // The 40 bytes are the body of the error reply and must not end up in the folder as the
        // report.
        QTest::newRow("not found") << 404 << 40LL << false << QByteArray() << qint64(-1) << 0 << false
                                   << "We couldn't find what you were looking for.";
        QTest::newRow("server error") << 500 << 40LL << false << QByteArray() << qint64(-1) << 0 << false
                                      << "Something went wrong on our side. Try again shortly.";
        // A success status is not enough: 204 gets the general failure text, and no empty file is
        // made.
        QTest::newRow("no content is no file") << 204 << 0LL << false << QByteArray() << qint64(-1) << 0 << false
                                               << "Something went wrong. Try again.";
        // The reply is held for 3000 ms against the one second set in the test below.
        QTest::newRow("over the time limit") << 200 << 10LL << false << QByteArray() << qint64(-1) << 3000 << false
                                             << "The server took too long to answer. Try again.";
        // The body is as large as the cap allows, so plenty is still to come when the first piece
        // is on the disk.
        QTest::newRow("owner gone mid-way")
            << 200 << kCap << true << QByteArray() << qint64(-1) << 0 << true << "cancelled";
    }

    void savesOrLeavesNothing()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(bool, chunked);
        QFETCH(QByteArray, announced);
        QFETCH(qint64, cutShortAfter);
        QFETCH(int, delayMs);
        QFETCH(bool, ownerLeaves);
        QFETCH(QString, expected);

        const QByteArray body = bodyOf(size);
        standin::HttpResponse reply;
        reply.status = status;
        reply.body = body;
        reply.chunked = chunked;
        reply.cutShortAfter = cutShortAfter;
        reply.delayMs = delayMs;
        if (!announced.isEmpty())
            reply.headers.append({"Content-Length", announced});
        m_standin->server().scriptNextReply("GET", QStringLiteral("/files/report.pdf"), reply);

        // Held by pointer so that the progress callback can destroy it while the download is under
        // way.
        auto owner = std::make_unique<QObject>();
        StreamedDownload::Request request = requestFor(QStringLiteral("/files/report.pdf"));
        request.owner = owner.get();
        request.wholeLimit = 1s;
        int pieces = 0;
        // Captures locals by reference, which holds because runTask returns only once the download
        // has ended. The count shows whether pieces went on arriving after the owner was
        // destroyed.
        request.progress = [&](qint64, qint64) {
            ++pieces;
            if (ownerLeaves)
                owner.reset();
        };

        // Kept for later instead of being checked in the handler, so that the pending deletions
        // below run first for failed and successful downloads alike.
        std::exception_ptr failure;
        QString path;
        try {
            path = runTask(StreamedDownload::saveTo(std::move(request), folder(), QStringLiteral("report.pdf")));
        } catch (...) {
            failure = std::current_exception();
        }
        // Objects given to deleteLater wait for an event loop, and none runs between here and the
        // checks. Deleting them now lets go of files they may hold before the folder is listed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        if (expected == QLatin1String("saved")) {
            if (failure)
                QFAIL(qPrintable(mensagemDeErro(failure)));
            QCOMPARE(path, folder() + QStringLiteral("/report.pdf"));
            // Exactly one entry: a temporary file left beside the finished one would fail here.
            QCOMPARE(leftInFolder(), QStringList{QStringLiteral("report.pdf")});
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            // Compared before the content because a mismatch prints both sizes, while the check
            // after it only says false.
            QCOMPARE(saved.size(), size);
            QVERIFY(saved.readAll() == body);
            return;
        }
        QVERIFY(failure);
        if (expected == QLatin1String("cancelled")) {
            // Checked by type, not by text: a cancelled download has an exception class of its
            // own.
            QVERIFY_THROWS_EXCEPTION(DownloadCancelled, std::rethrow_exception(failure));
            QVERIFY(!owner);
            QCOMPARE(pieces, 1); // nothing more reached the disk after the owner left
        } else {
            QCOMPARE(mensagemDeErro(failure), expected);
        }
        // Neither the name taken at the start nor the bytes streamed so far stay.
        QCOMPARE(leftInFolder(), QStringList());
    }

    // The body reaches the disk a piece at a time, whatever the server sends at once:
    // a large file never sits whole in memory on its way.
    void bodyGoesToTheSinkInPieces_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("announced length") << false;
        QTest::newRow("chunked") << true;
    }

    void bodyGoesToTheSinkInPieces()
    {
        // Both ways of framing the body have to obey the same limit on a single write.
        QFETCH(bool, chunked);
        standin::HttpResponse reply;
        reply.body = bodyOf(kCap);
        reply.chunked = chunked;
        m_standin->server().scriptNextReply("GET", QStringLiteral("/files/big.bin"), reply);
        MeasuringSink sink;
        const qint64 written = runTask(StreamedDownload::streamTo(requestFor(QStringLiteral("/files/big.bin")), &sink));
        QCOMPARE(written, kCap);
        QCOMPARE(sink.total, kCap);
        QVERIFY2(sink.largestWrite <= StreamedDownload::kChunkBytes, qPrintable(QString::number(sink.largestWrite)));
        // Follows from the limit on one write: at most kChunkBytes at a time, a body of kCap bytes
        // needs at least this many.
        QVERIFY(sink.writes >= kCap / StreamedDownload::kChunkBytes);
    }

    // The server's name is only a name: no folder of its own, no replacing a file the
    // user has, no hidden file.
    void theServersNameStaysInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("taken name") << "notes.txt" << "notes (1).txt";
        // The folder parts are dropped and notes.txt remains, which is taken, so the number is
        // added as in the first row.
        QTest::newRow("climbing out") << "../../notes.txt" << "notes (1).txt";
        // Backslashes count as separators on whatever platform the test runs.
        QTest::newRow("windows separators") << "..\\..\\x\\notes.txt" << "notes (1).txt";
        QTest::newRow("hidden") << ".bashrc" << "bashrc";
        // With the parent steps removed no name is left, so a fixed one takes its place.
        QTest::newRow("nothing left") << "../.." << "download";
    }

    void theServersNameStaysInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, savedAs);
        // The user's own file is there in each row, which is what makes notes.txt a taken name.
        QFile mine(folder() + QStringLiteral("/notes.txt"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        // Closing flushes the text to the disk before the download starts and lets the same object
        // be reopened for reading afterwards.
        mine.close();
        standin::HttpResponse reply;
        reply.body = "theirs";
        m_standin->server().scriptNextReply("GET", QStringLiteral("/files/f"), reply);

        const QString path = runTask(StreamedDownload::saveTo(requestFor(QStringLiteral("/files/f")), folder(), name));
        QCOMPARE(path, folder() + QLatin1Char('/') + savedAs);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("theirs"));
    }
};

// No widgets are involved, so a QCoreApplication is enough; it is still needed for the event loop
// behind the network replies.
QTEST_GUILESS_MAIN(TestStreamedDownload)
#include "tst_streamed_download.moc"
