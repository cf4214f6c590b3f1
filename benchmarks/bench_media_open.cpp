// Opening a network video: how long the GUI thread stands still at most, and how long
// until the first frame, when the server waits before it answers and then sends slowly.
// The same address is opened the way the app does (a local copy first, then the
// player) and, for comparison, straight through Qt Multimedia, whose backend opens the
// stream on the calling thread. A 5 ms timer on the GUI thread measures the stalls.
// Target, the app's way: a first frame, and no GUI stall over 50 ms (the direct way is
// the comparison, not judged).
#include "bench_support.h"
#include "platform/ui/media_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVideoSink>

#include <atomic>
#include <cstdio>
#include <functional>

namespace {

constexpr int kDelayMs = 1500;          // before the server says anything
constexpr int kChunk = 64 * 1024;        // then the body in chunks...
constexpr int kChunkPauseMs = 20;        // ...with a pause between them

// Serves one file to every connection on its own thread, late and slowly.
class SlowServer : public QThread
{
public:
    explicit SlowServer(QByteArray body) : m_body(std::move(body)) {}
    ~SlowServer() override
    {
        m_stop = true;
        wait();
    }
    std::atomic<quint16> port{0};

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        port = server.serverPort();
        while (!m_stop) {
            if (!server.waitForNewConnection(100))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            QThread::msleep(kDelayMs);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
                          + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n");
            for (qsizetype at = 0; at < m_body.size() && !m_stop; at += kChunk) {
                socket->write(m_body.mid(at, kChunk));
                socket->waitForBytesWritten(5000);
                QThread::msleep(kChunkPauseMs);
            }
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState)
                socket->waitForDisconnected(2000);
        }
    }

private:
    QByteArray m_body;
    std::atomic<bool> m_stop{false};
};

struct Figures
{
    qint64 longestStallMs = 0;
    qint64 firstFrameMs = -1;
    QByteArray firstFrame() const
    {
        return firstFrameMs < 0 ? QByteArray("none within 60 s") : QByteArray::number(firstFrameMs) + " ms";
    }
};

// Runs `open` and turns the event loop until `frameShown` says a frame is there (or
// 60 s pass), timing the gaps between ticks of a 5 ms timer.
Figures measure(const std::function<void()> &open, const std::function<bool()> &frameShown)
{
    Figures f;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        f.longestStallMs = std::max(f.longestStallMs, now - lastTick);
        lastTick = now;
    });
    clock.start();
    tick.start();
    open();
    // The call itself may have held the thread.
    f.longestStallMs = std::max(f.longestStallMs, clock.elapsed() - lastTick);
    lastTick = clock.elapsed();
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (frameShown()) {
            f.firstFrameMs = clock.elapsed();
            break;
        }
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ensureMediaBackend();
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=1280x720:rate=25:duration=8", "-c:v", "libx264", "-b:v", "2M", "-pix_fmt", "yuv420p",
                  "-movflags", "+faststart", clip});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        return BenchSupport::cannotMeasure("ffmpeg is needed to make the clip");
    }
    QFile file(clip);
    file.open(QIODevice::ReadOnly);
    const QByteArray body = file.readAll();

    SlowServer server(body);
    server.start();
    while (server.port == 0)
        QThread::msleep(5);
    const auto url = [&](const char *path) {
        return QUrl(QStringLiteral("http://127.0.0.2:%1/%2").arg(server.port.load()).arg(QLatin1String(path)));
    };

    std::printf("media open: a %lld KiB clip, the server waits %d ms, then sends %d KiB every %d ms\n",
                static_cast<long long>(body.size() / 1024), kDelayMs, kChunk / 1024, kChunkPauseMs);

    // The backend's own start (loading FFmpeg, probing decoders) happens once per run
    // whichever way a video is opened; a local open first keeps it out of both figures.
    {
        QMediaPlayer warm;
        QVideoSink sink;
        warm.setVideoSink(&sink);
        bool framed = false;
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &) { framed = true; });
        const Figures f = measure(
            [&] {
                warm.setSource(QUrl::fromLocalFile(clip));
                warm.play();
            },
            [&] { return framed; });
        std::printf("  a local file (the backend's first start): longest GUI stall %lld ms\n",
                    static_cast<long long>(f.longestStallMs));
        warm.stop();
    }

    BenchSupport::Verdict verdict;
    // The app's way: the player copies the file, probes it, then opens the copy.
    {
        auto *player = MediaPlayer::create(nullptr);
        bool framed = false;
        QObject::connect(player, &MediaPlayer::frame, [&](const QImage &) { framed = true; });
        const Figures f = measure(
            [&] {
                player->setSource(url("copied.mp4"));
                player->play();
            },
            [&] { return framed; });
        std::printf("  through the local copy: longest GUI stall %lld ms, first frame after %s\n",
                    static_cast<long long>(f.longestStallMs), f.firstFrame().constData());
        verdict.atMost("first frame ms through the local copy", double(f.firstFrameMs), 60000);
        verdict.atMost("longest GUI stall ms through the local copy", double(f.longestStallMs), 50);
        delete player;
    }

    // Straight into Qt Multimedia with the network address.
    {
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        bool framed = false;
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &) { framed = true; });
        const Figures f = measure(
            [&] {
                player.setSource(url("direct.mp4"));
                player.play();
            },
            [&] { return framed; });
        std::printf("  straight from the network: longest GUI stall %lld ms, first frame after %s\n",
                    static_cast<long long>(f.longestStallMs), f.firstFrame().constData());
        player.stop();
    }
    return verdict.finish();
}
