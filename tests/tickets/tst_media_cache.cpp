// Opening a network video never stands the window still: the video is copied to the
// disk by our own network code (time limits, size cap, one download per address),
// probed off the GUI thread and only then opened by the real backend. A loopback server
// that holds its reply until the GUI thread has turned proves the event loop kept
// going; failures show the user's text; a viewer closed while loading stops the copy.
#include "services/api_exceptions.h"
#include "services/growing_file.h"
#include "services/media_cache.h"
#include "services/tickets/attachment_download.h"
#include "standin_service.h"
#include "providers/auth_provider.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "support/fakes/tiny_http_server.h"
#include "support/program_fixture.h"
#include "support/standin_fixture.h"
#include "utils/error_message.h"
#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/media/qt_media_player.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/kiosk/film_player.h"
#include "widgets/tickets/video_message_preview.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QToolButton>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

using testsupport::failureOf;
using testsupport::runTask;

namespace {

// An HTTP server on its own thread that answers one request only once the GUI thread
// has ticked `kTicks` times after the request came in (or, if it never does, after ten
// seconds). Its own thread keeps it answering even when the GUI thread stands still,
// so a frozen window shows as a reply released by the clock instead of a hang.
class GatedServer : public QThread
{
public:
    static constexpr int kTicks = 5;
    GatedServer(std::atomic<int> *ticks, QByteArray body) : m_ticks(ticks), m_body(std::move(body)) {}
    ~GatedServer() override { wait(); }

    QSemaphore listening;
    std::atomic<quint16> port{0};
    std::atomic<bool> requested{false};
    std::atomic<bool> releasedByTicks{false};
    std::atomic<int> ticksWhileHeld{0};

    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.2:%1%2").arg(port.load()).arg(path); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        port = server.serverPort();
        listening.release();
        std::unique_ptr<QTcpSocket> socket;
        QByteArray request;
        // A player may first ask whether its copy is current (HEAD); that is answered at
        // once, and the download that follows is the one held back.
        for (;;) {
            if (!server.waitForNewConnection(20000))
                return;
            socket.reset(server.nextPendingConnection());
            request.clear();
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
                request += socket->readAll();
            if (!request.startsWith("HEAD "))
                break;
            answer(*socket, {});
        }
        requested = true;
        const int start = m_ticks->load();
        QElapsedTimer held;
        held.start();
        while (m_ticks->load() - start < kTicks && held.elapsed() < 10000)
            QThread::msleep(5);
        ticksWhileHeld = m_ticks->load() - start;
        releasedByTicks = ticksWhileHeld.load() >= kTicks;
        answer(*socket, m_body);
    }

private:
    // The headers announce the whole film; `body` is what follows them (none for HEAD).
    void answer(QTcpSocket &socket, const QByteArray &body)
    {
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
                     + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {
        }
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(5000);
    }

    std::atomic<int> *m_ticks;
    QByteArray m_body;
};

// Sends the first `headBytes` of a file at once and the rest only once released (or
// after twenty seconds): a player that shows a frame while the rest is held played the
// copy as it grew.
class HeldTailServer : public QThread
{
public:
    HeldTailServer(QByteArray body, qint64 headBytes) : m_body(std::move(body)), m_head(headBytes) {}
    ~HeldTailServer() override
    {
        released = true;
        wait();
    }

    QSemaphore listening;
    std::atomic<quint16> port{0};
    std::atomic<bool> released{false};
    std::atomic<bool> headSent{false};
    std::atomic<bool> tailSent{false};

    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.2:%1%2").arg(port.load()).arg(path); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        port = server.serverPort();
        listening.release();
        if (!server.waitForNewConnection(20000))
            return;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        QByteArray request;
        while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(10000))
            request += socket->readAll();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
                      + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body.left(m_head));
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10000)) {
        }
        headSent = true;
        QElapsedTimer held;
        held.start();
        while (!released && held.elapsed() < 20000)
            QThread::msleep(5);
        tailSent = true;
        socket->write(m_body.mid(m_head));
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(10000)) {
        }
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(5000);
    }

private:
    QByteArray m_body;
    qint64 m_head;
};

} // namespace

class TestMediaCache : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    QTemporaryDir dir;
    QString videoPath;
    QByteArray video;
    std::atomic<int> ticks{0};
    QTimer ticker;

    bool ffmpeg(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning().noquote() << p.readAllStandardError();
            return false;
        }
        return true;
    }

    static QString textOf(const std::exception_ptr &failure) { return mensagemDeErro(failure); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(),
                 "ffmpeg is missing: run scripts/install-deps");
        videoPath = dir.filePath(QStringLiteral("bars.mp4"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-c:v", "libx264",
                        "-pix_fmt", "yuv420p", videoPath}));
        QFile file(videoPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        video = file.readAll();
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, this, [this] { ++ticks; });
        ticker.start();
    }

    void cleanup()
    {
        // The whole program, when a test started it.
        if (view)
            stopProgram();
        MediaCache::setSilenceLimit({});
        QTRY_COMPARE(MediaCache::running(), 0);
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        MediaCache::clear();
        VideoFrameSource::setInstance(nullptr);
    }

    // ---- What a file is, from its first bytes

    void sniffsContainers_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("expected");
        QTest::newRow("mp4") << QByteArray("\0\0\0\x20" "ftypisom", 12) << int(MediaContainer::isoMedia);
        QTest::newRow("old quicktime") << QByteArray("\0\0\0\x08" "wide", 8) << int(MediaContainer::isoMedia);
        QTest::newRow("webm") << QByteArray("\x1A\x45\xDF\xA3\x9F\x42\x86\x81", 8) << int(MediaContainer::matroska);
        QTest::newRow("ogg") << QByteArray("OggS\0\x02", 6) << int(MediaContainer::ogg);
        QTest::newRow("avi") << QByteArray("RIFF\x10\0\0\0" "AVI LIST", 16) << int(MediaContainer::avi);
        QTest::newRow("wav") << QByteArray("RIFF\x10\0\0\0" "WAVEfmt ", 16) << int(MediaContainer::wave);
        QTest::newRow("mp3 tagged") << QByteArray("ID3\x04\0\0\0\0", 8) << int(MediaContainer::mpegAudio);
        QTest::newRow("mp3 frame") << QByteArray("\xFF\xFB\x90\x64", 4) << int(MediaContainer::mpegAudio);
        QTest::newRow("aac") << QByteArray("\xFF\xF1\x50\x80", 4) << int(MediaContainer::adts);
        QTest::newRow("flac") << QByteArray("fLaC\0\0\0\x22", 8) << int(MediaContainer::flac);
        QTest::newRow("web page") << QByteArray("<!DOCTYPE html><html>") << int(MediaContainer::unknown);
        QTest::newRow("json refusal") << QByteArray("{\"error\":\"Not found\"}") << int(MediaContainer::unknown);
        QTest::newRow("pdf") << QByteArray("%PDF-1.7\n") << int(MediaContainer::unknown);
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n", 8) << int(MediaContainer::unknown);
        QTest::newRow("empty") << QByteArray() << int(MediaContainer::unknown);
    }

    void sniffsContainers()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, expected);
        QCOMPARE(int(sniffMediaContainer(head)), expected);
    }

    // A whole clip passes; the same clip cut short (its index gone or a box running
    // past the end) and a text file are refused before any player sees them.
    void probeChecksTheFileOffTheGuiThread()
    {
        QCOMPARE(int(runTask(probeMediaFile(videoPath))), int(MediaContainer::isoMedia));

        const QString cut = dir.filePath(QStringLiteral("cut.mp4"));
        QFile out(cut);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(video.left(video.size() / 2));
        out.close();
        QVERIFY_THROWS_EXCEPTION(MediaFileError, runTask(probeMediaFile(cut)));

        const QString page = dir.filePath(QStringLiteral("page.mp4"));
        QFile html(page);
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write("<html><body>Sign in</body></html>");
        html.close();
        QVERIFY_THROWS_EXCEPTION(MediaFileError, runTask(probeMediaFile(page)));
    }

    // ---- The copy

    // Two askers at once share one download; a later asker gets the finished copy.
    void oneDownloadPerAddress()
    {
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        http.setReply(QStringLiteral("/v.mp4"), {200, video, "video/mp4"});
        const QUrl url(http.url(QStringLiteral("/v.mp4")));
        QObject a, b;
        auto first = MediaCache::localCopy(url, &a);
        auto second = MediaCache::localCopy(url, &b);
        const QString path = runTask(std::move(first));
        QCOMPARE(runTask(std::move(second)), path);
        QCOMPARE(runTask(MediaCache::localCopy(url, nullptr)), path);
        QCOMPARE(http.requestedPaths.size(), 1);
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), video);
        QVERIFY(path.endsWith(QLatin1String(".mp4")));
    }

    // Each failure comes out as its own type, so the user reads why.
    void failuresKeepTheirCause()
    {
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        http.setReply(QStringLiteral("/page.mp4"), {200, "<html>Sign in</html>", "text/html"});
        http.setReply(QStringLiteral("/big.mp4"), {200, video, "video/mp4"});
        http.setHanging(QStringLiteral("/slow.mp4"));

        std::exception_ptr missing = failureOf(MediaCache::localCopy(QUrl(http.url(QStringLiteral("/gone.mp4"))), nullptr));
        QVERIFY(missing);
        QVERIFY_THROWS_EXCEPTION(DownloadError, std::rethrow_exception(missing));
        QCOMPARE(textOf(missing), QStringLiteral("We couldn't find what you were looking for."));

        QVERIFY_THROWS_EXCEPTION(MediaFileError, runTask(MediaCache::localCopy(QUrl(http.url(QStringLiteral("/page.mp4"))), nullptr)));
        QVERIFY_THROWS_EXCEPTION(MediaTooLargeError, runTask(MediaCache::localCopy(QUrl(http.url(QStringLiteral("/big.mp4"))), nullptr, 1000)));
        QVERIFY_THROWS_EXCEPTION(MediaFileError, runTask(MediaCache::localCopy(QUrl(QStringLiteral("ftp://127.0.0.2/v.mp4")), nullptr)));

        MediaCache::setSilenceLimit(std::chrono::milliseconds(400));
        std::exception_ptr slow = failureOf(MediaCache::localCopy(QUrl(http.url(QStringLiteral("/slow.mp4"))), nullptr));
        QVERIFY(slow);
        QVERIFY_THROWS_EXCEPTION(RequestTimeoutException, std::rethrow_exception(slow));
        QCOMPARE(textOf(slow), QStringLiteral("The server took too long to answer. Try again."));

        // A refused copy is not kept: the next ask downloads again.
        QCOMPARE(http.requestedPaths.count(QStringLiteral("/big.mp4")), 1);
        QVERIFY_THROWS_EXCEPTION(MediaTooLargeError, runTask(MediaCache::localCopy(QUrl(http.url(QStringLiteral("/big.mp4"))), nullptr, 1000)));
        QCOMPARE(http.requestedPaths.count(QStringLiteral("/big.mp4")), 2);
    }

    // A chat tile starts the download with its small cap and the viewer joins it with
    // the playback cap: the running download takes the larger cap, the viewer gets the
    // file, and the tile alone is told it is over its own cap. A refusal names the cap
    // that was applied, not a larger one someone asked for.
    void aLaterAskerRaisesTheCapOfTheRunningDownload()
    {
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        http.setReply(QStringLiteral("/v.mp4"), {200, video, "video/mp4"});
        const QUrl url(http.url(QStringLiteral("/v.mp4")));
        QObject tile, viewer;
        auto small = MediaCache::localCopy(url, &tile, 1000);
        auto large = MediaCache::localCopy(url, &viewer, MediaCache::kPlaybackCap);
        const std::exception_ptr refused = failureOf(std::move(small));
        QVERIFY(refused);
        try {
            std::rethrow_exception(refused);
        } catch (const MediaTooLargeError &e) {
            QCOMPARE(e.capBytes(), qint64(1000));
        } catch (...) {
            QFAIL("the tile was not told its file is over its cap");
        }
        QFile copy(runTask(std::move(large)));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), video);
        QCOMPARE(http.requestedPaths.size(), 1);

        // Two askers under the file's size: the refusal names the larger cap applied.
        http.setReply(QStringLiteral("/w.mp4"), {200, video, "video/mp4"});
        const QUrl other(http.url(QStringLiteral("/w.mp4")));
        auto first = MediaCache::localCopy(other, &tile, 1000);
        auto second = MediaCache::localCopy(other, &viewer, 2000);
        QVERIFY(failureOf(std::move(first)));
        try {
            runTask(std::move(second));
            QFAIL("a file over both caps was taken");
        } catch (const MediaTooLargeError &e) {
            QCOMPARE(e.capBytes(), qint64(2000));
        }
    }

    // Where a fast-start file can be opened: after its index box; never for a file
    // whose data comes first or that is no ISO media file; not yet from a short head.
    void findsTheIndexOfAFastStartFile()
    {
        const QString fast = dir.filePath(QStringLiteral("fast.mp4"));
        QVERIFY(ffmpeg({"-i", videoPath, "-c", "copy", "-movflags", "+faststart", fast}));
        const qint64 fastSize = QFileInfo(fast).size();
        const std::optional<qint64> end = fastStartIndexEnd(fast, fastSize);
        QVERIFY(end && *end > 0 && *end < fastSize);
        QCOMPARE(fastStartIndexEnd(fast, 10), std::optional<qint64>());
        // The clip the other tests use keeps its index at the end.
        QCOMPARE(fastStartIndexEnd(videoPath, QFileInfo(videoPath).size()), std::optional<qint64>(-1));
        const QString page = dir.filePath(QStringLiteral("page.html"));
        QFile html(page);
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write("<html><body>Sign in to continue reading this page</body></html>");
        html.close();
        QCOMPARE(fastStartIndexEnd(page, QFileInfo(page).size()), std::optional<qint64>(-1));
    }

    // A reader past what is written waits for the download on its own thread and gets
    // the bytes as they come; the end of the download ends the file; an abort ends a
    // wait at once.
    void aGrowingFileIsReadAsItGrows()
    {
        const QString path = dir.filePath(QStringLiteral("growing.bin"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        auto file = std::make_shared<GrowingFile>(path, 8);
        out.write("abcd");
        file->grew(4);
        GrowingFileDevice device(file);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(device.size(), qint64(8));
        QByteArray got;
        // Read on a thread of its own, as the player's reader does.
        QMutex lock;
        std::unique_ptr<QThread> reader(QThread::create([&device, &got, &lock] {
            for (;;) {
                const QByteArray piece = device.read(8);
                if (piece.isEmpty())
                    break;
                QMutexLocker hold(&lock);
                got += piece;
            }
        }));
        reader->start();
        const auto seen = [&] {
            QMutexLocker hold(&lock);
            return got;
        };
        QTRY_COMPARE(seen(), QByteArray("abcd"));
        QVERIFY(!reader->isFinished());
        out.write("efgh");
        file->grew(8);
        file->end(true);
        QVERIFY(reader->wait(5000));
        QCOMPARE(got, QByteArray("abcdefgh"));

        auto stuck = std::make_shared<GrowingFile>(path, 100);
        stuck->grew(8);
        GrowingFileDevice waiting(stuck);
        QVERIFY(waiting.open(QIODevice::ReadOnly));
        QVERIFY(waiting.seek(8));
        qint64 result = 0;
        std::unique_ptr<QThread> blocked(QThread::create([&waiting, &result] {
            char c;
            result = waiting.read(&c, 1);
        }));
        blocked->start();
        QVERIFY(!blocked->wait(200));
        waiting.abort();
        QVERIFY(blocked->wait(5000));
        QCOMPARE(result, qint64(-1));
    }

    // The viewer plays a fast-start video from its copy while the rest of it is still
    // on its way: the first frame shows while the server holds the tail back.
    void aLongVideoPlaysWhileItDownloads()
    {
        const QString big = dir.filePath(QStringLiteral("big-fast.mp4"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=12", "-c:v", "libx264",
                        "-preset", "ultrafast", "-b:v", "6M", "-minrate", "6M", "-maxrate", "6M", "-bufsize", "1M",
                        "-x264-params", "nal-hrd=cbr", "-pix_fmt", "yuv420p", "-movflags", "+faststart", big}));
        QFile file(big);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray body = file.readAll();
        QVERIFY2(body.size() > MediaCache::kOpenMargin * 2, qPrintable(QString::number(body.size())));
        HeldTailServer server(body, MediaCache::kOpenMargin + 1024 * 1024);
        server.start();
        server.listening.acquire();
        MediaFullscreenViewer v(server.url(QStringLiteral("/big.mp4")), QStringLiteral("big.mp4"),
                                QStringLiteral("video/mp4"));
        v.resize(800, 600);
        v.show();
        QTRY_VERIFY_WITH_TIMEOUT(v.videoView() || !v.videoFailureText().isEmpty(), 20000);
        QVERIFY2(v.videoView(), qPrintable(v.videoFailureText()));
        QTRY_VERIFY_WITH_TIMEOUT(!v.videoView()->currentFrame().isNull(), 20000);
        QVERIFY2(!server.tailSent, "the video waited for its whole file");
        QVERIFY(std::abs(v.videoView()->player()->duration() - 12000) <= 200);
        server.released = true;
        QTRY_COMPARE_WITH_TIMEOUT(MediaCache::running(), 0, 20000);
        QVERIFY(v.videoFailureText().isEmpty());
    }

    // When every asker is gone the download stops and nothing is left running.
    void theLastAskerGoneStopsTheDownload()
    {
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        http.setHanging(QStringLiteral("/slow.mp4"));
        auto owner = std::make_unique<QObject>();
        auto task = MediaCache::localCopy(QUrl(http.url(QStringLiteral("/slow.mp4"))), owner.get());
        QTRY_COMPARE(http.requestedPaths.size(), 1);
        QCOMPARE(MediaCache::running(), 1);
        owner.reset();
        QVERIFY_THROWS_EXCEPTION(MediaFetchCancelled, runTask(std::move(task), 5000));
        QCOMPARE(MediaCache::running(), 0);
    }

    // ---- The viewer and the tile on the real backend

    // The measurement: the server holds the video until the GUI thread has ticked
    // after the request arrived. A window that stood still in the player's open would
    // let the server's own clock release it instead.
    void openingANetworkVideoKeepsTheWindowTurning()
    {
        GatedServer server(&ticks, video);
        server.start();
        server.listening.acquire();
        MediaFullscreenViewer v(server.url(QStringLiteral("/bars.mp4")), QStringLiteral("bars.mp4"),
                                QStringLiteral("video/mp4"));
        v.resize(800, 600);
        v.show();
        QVERIFY2(v.findChild<QWidget *>(QStringLiteral("mediaViewerVideoLoading"))->isVisible(),
                 "the page showed no spinner while the video loaded");
        QTRY_VERIFY_WITH_TIMEOUT(v.videoView() || !v.videoFailureText().isEmpty(), 30000);
        QVERIFY2(server.requested, "the video was never asked for");
        QVERIFY2(server.releasedByTicks, qPrintable(QStringLiteral("the event loop ticked %1 times while the server held "
                                                                   "the video")
                                                        .arg(server.ticksWhileHeld.load())));
        QVERIFY2(v.videoView(), qPrintable(v.videoFailureText()));
        // The page told how much had arrived while it waited.
        QCOMPARE(v.findChild<QLabel *>(QStringLiteral("mediaViewerVideoProgress"))->text(),
                 QStringLiteral("Loading video… 100 %"));
        QTRY_VERIFY_WITH_TIMEOUT(v.videoView()->player()->duration() > 0, 10000);
        QVERIFY(std::abs(v.videoView()->player()->duration() - 2000) <= 150);
    }

    void theTileTakesItsStillWithoutFreezing()
    {
        GatedServer server(&ticks, video);
        server.start();
        server.listening.acquire();
        VideoMessagePreview tile(server.url(QStringLiteral("/bars.mp4")), QStringLiteral("bars.mp4"), 200, 200, true);
        tile.show();
        QTRY_VERIFY_WITH_TIMEOUT(tile.ready() || tile.failed(), 30000);
        QVERIFY(server.releasedByTicks);
        QVERIFY(tile.ready());
        QCOMPARE(tile.frame().size(), QSize(320, 240));
        QCOMPARE(tile.durationText(), QStringLiteral("00:02"));
    }

    // The chat's seeded video as the stand-in serves it: the tile takes its still, the
    // viewer plays the very copy the tile made, and the inline audio note opens too.
    void theStandinsSeededMediaOpens()
    {
        testsupport::StandinFixture fx;
        QVERIFY(fx.isListening());
        fx.server().setHandler(std::make_shared<standin::StandinService>(standin::StandinService::demoSeed()));
        const QString videoUrl = fx.baseUrl() + QStringLiteral("/api/upload/files/seed/screen-recording.mp4");
        VideoMessagePreview tile(videoUrl, QStringLiteral("screen-recording.mp4"), 200, 200, false);
        QTRY_VERIFY_WITH_TIMEOUT(tile.ready() || tile.failed(), 20000);
        QVERIFY(tile.ready());
        QCOMPARE(tile.frame().size(), QSize(320, 180));
        QCOMPARE(tile.durationText(), QStringLiteral("00:04"));
        const int asked = int(fx->receivedRequests().size());
        MediaFullscreenViewer v(videoUrl, QStringLiteral("screen-recording.mp4"), QStringLiteral("video/mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(v.videoView() || !v.videoFailureText().isEmpty(), 20000);
        QVERIFY2(v.videoView(), qPrintable(v.videoFailureText()));
        QCOMPARE(int(fx->receivedRequests().size()), asked);

        QtMediaPlayer audio;
        audio.setSource(QUrl(fx.baseUrl() + QStringLiteral("/api/upload/files/seed/audio_1736931480000.m4a")));
        audio.play();
        QTRY_VERIFY_WITH_TIMEOUT(audio.duration() > 0, 20000);
    }

    // A signed-out app keeps no copy of the last user's attachments.
    void signingOutDropsTheCopies()
    {
        testsupport::ProgramStart start;
        start.size = QSize(1000, 700);
        startProgram(start);
        signIn(QStringLiteral("ueli.user"));
        const QString copy = runTask(MediaCache::localCopy(
            QUrl(fx->baseUrl() + QStringLiteral("/api/upload/files/seed/screen-recording.mp4")), nullptr));
        QVERIFY(QFileInfo::exists(copy));
        signOut();
        QVERIFY(!QFileInfo::exists(copy));
    }

    // The wall TV's film goes the same way.
    void theWallFilmOpensWithoutFreezing()
    {
        GatedServer server(&ticks, video);
        server.start();
        server.listening.acquire();
        auto film = createMultimediaFilmPlayer(nullptr);
        QSignalSpy initialised(film.get(), &FilmPlayer::initialised);
        QSignalSpy failed(film.get(), &FilmPlayer::failed);
        film->open(QUrl(server.url(QStringLiteral("/film.mp4"))));
        film->start();
        QTRY_VERIFY_WITH_TIMEOUT(!initialised.isEmpty() || !failed.isEmpty(), 30000);
        QVERIFY(server.releasedByTicks);
        QVERIFY(failed.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(film->duration() > 0, 10000);
    }

    // What went wrong reads as the user's text in place of the spinner; back and
    // download stay.
    void aFailedVideoSaysWhy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << QStringLiteral("/gone.mp4")
                                 << QStringLiteral("We couldn't find what you were looking for.");
        QTest::newRow("too slow") << QStringLiteral("/slow.mp4")
                                  << QStringLiteral("The server took too long to answer. Try again.");
        QTest::newRow("not a video") << QStringLiteral("/page.mp4") << QStringLiteral("This video cannot be played.");
    }

    void aFailedVideoSaysWhy()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        http.setReply(QStringLiteral("/page.mp4"), {200, "<html>Sign in</html>", "text/html"});
        http.setHanging(QStringLiteral("/slow.mp4"));
        MediaCache::setSilenceLimit(std::chrono::milliseconds(400));
        MediaFullscreenViewer v(http.url(path), QStringLiteral("clip.mp4"), QStringLiteral("video/mp4"));
        v.resize(800, 600);
        v.show();
        QTRY_VERIFY_WITH_TIMEOUT(!v.videoFailureText().isEmpty(), 10000);
        QCOMPARE(v.videoFailureText(), expected);
        auto *label = v.findChild<QLabel *>(QStringLiteral("mediaViewerVideoFailure"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), expected);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(v.downloadButton()->isVisible());
        QVERIFY(!v.videoView());
    }

    // Closing the page while the video is still on its way stops the download and
    // leaves nothing that would touch the page afterwards.
    void closingWhileLoadingCancels()
    {
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        http.setHanging(QStringLiteral("/slow.mp4"));
        QWidget window;
        window.resize(800, 600);
        window.show();
        QPointer<MediaFullscreenViewer> v =
            new MediaFullscreenViewer(http.url(QStringLiteral("/slow.mp4")), QStringLiteral("slow.mp4"),
                                      QStringLiteral("video/mp4"), &window);
        v->show();
        QTRY_COMPARE(http.requestedPaths.size(), 1);
        QCOMPARE(MediaCache::running(), 1);
        v->close();
        QTRY_VERIFY(!v);
        QTRY_COMPARE(MediaCache::running(), 0);
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }
};

QTEST_MAIN(TestMediaCache)
#include "tst_media_cache.moc"
