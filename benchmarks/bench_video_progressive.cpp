// A long video on an ordinary link: a 300 MiB fast-start MP4 served on loopback at
// 2 MB/s (so the whole file takes about two and a half minutes), opened by the app's
// player. Prints how long until the first frame and the longest stall of the GUI thread
// from the open until some seconds of playback (a 5 ms timer measures the gaps).
// Targets: the first frame within 3 s, no stall over 50 ms.
#include "bench_support.h"
#include "platform/ui/media_player.h"
#include "services/media_cache.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

// Twice what the clip needs: it plays at 8 Mbit/s, which is 1 MB/s, so a player that streams has
// room to get ahead, while one that waits for the whole file cannot show a frame for over two
// minutes.
constexpr qint64 kRateBytesPerSecond = 2'000'000;
constexpr qint64 kChunk = 64 * 1024;
// Used only in the printed line. The real size follows from the bit rate and duration given to
// ffmpeg in `makeVideo`, so a change here has to be matched there.
constexpr qint64 kTargetBytes = qint64(300) * 1024 * 1024;
// Counted from the first frame, not from the open.
constexpr int kPlaySeconds = 12;

// Serves one file to each connection on its own thread, paced to the rate.
class PacedServer : public QThread
{
public:
    explicit PacedServer(QString path) : m_path(std::move(path)) {}
    ~PacedServer() override
    {
        // `run` looks at the flag between waits, so the join can take as long as one blocking
        // socket call, up to 5 s. The thread has to end before the members it reads are destroyed.
        m_stop = true;
        wait();
    }
    // Zero until the thread has bound its socket; `main` polls it before building the URL.
    std::atomic<quint16> port{0};

protected:
    void run() override
    {
        // Created inside `run` so that it belongs to this thread. No event loop runs here, so all
        // socket work goes through the blocking `waitFor...` calls.
        QTcpServer server;
        server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        port = server.serverPort();
        while (!m_stop) {
            if (!server.waitForNewConnection(100))
                continue;
            // Connections are served one after another. The pointer deletes the socket at the end
            // of each pass, before the server that is its parent goes away.
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            // Only the end of the headers matters: their content is not looked at, so a range
            // request also gets the whole file from its first byte.
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            QFile file(m_path);
            file.open(QIODevice::ReadOnly);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: "
                          + QByteArray::number(file.size()) + "\r\nConnection: close\r\n\r\n");
            QElapsedTimer clock;
            clock.start();
            qint64 sent = 0;
            while (!m_stop && socket->state() == QAbstractSocket::ConnectedState && !file.atEnd()) {
                // Never ahead of the rate.
                const qint64 due = sent * 1000 / kRateBytesPerSecond;
                // `due` is the time at which the bytes already sent should have taken this long:
                // after one chunk, 65536 * 1000 / 2000000 = 32 ms. It counts from the start of the
                // reply, so after a delay the chunks follow without pause until the average is
                // back at the rate.
                if (clock.elapsed() < due) {
                    // Slept in steps of at most 20 ms, here 20 and then 12, so that a stop request
                    // is noticed soon.
                    QThread::msleep(std::min<qint64>(due - clock.elapsed(), 20));
                    continue;
                }
                const QByteArray piece = file.read(kChunk);
                socket->write(piece);
                socket->waitForBytesWritten(5000);
                sent += piece.size();
            }
            socket->abort();
        }
    }

private:
    QString m_path;
    std::atomic<bool> m_stop{false};
};

// Equal minimum, maximum and target rates with CBR padding make the size predictable: 8,000,000 /
// 8 * 315 = 315,000,000 bytes, about 300.4 MiB. Returns false if ffmpeg cannot be started, fails
// or needs over ten minutes.
bool makeVideo(const QString &path)
{
    // About 8 Mbit/s of constant rate for 315 s: 300 MiB, index first.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=640x360:rate=25:duration=315", "-c:v", "libx264", "-preset", "ultrafast", "-b:v",
                  "8M", "-minrate", "8M", "-maxrate", "8M", "-bufsize", "2M", "-x264-params", "nal-hrd=cbr",
                  "-pix_fmt", "yuv420p", "-movflags", "+faststart", path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the application object is made, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ensureMediaBackend();
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("long.mp4"));
    std::printf("video progressive: making a 300 MiB video (this takes a while)...\n");
    std::fflush(stdout);
    if (!makeVideo(clip)) {
        return BenchSupport::cannotMeasure("ffmpeg is needed to make the video");
    }
    const qint64 size = QFileInfo(clip).size();
    std::printf("  %.1f MiB (target %lld MiB), served at %.1f MB/s: the whole file takes %lld s\n",
                double(size) / 1048576.0, static_cast<long long>(kTargetBytes / 1048576),
                double(kRateBytesPerSecond) / 1e6, static_cast<long long>(size / kRateBytesPerSecond));

    PacedServer server(clip);
    server.start();
    while (server.port == 0)
        QThread::msleep(5);
    const QUrl url(QStringLiteral("http://127.0.0.2:%1/long.mp4").arg(server.port.load()));

    // The backend's own first start (loading FFmpeg) is kept out of the figures.
    {
        // Plays the local file, so the paced server sees no connection from this run. It ends at
        // the first frame or after 20 s.
        auto *warm = MediaPlayer::create(nullptr);
        bool framed = false;
        QObject::connect(warm, &MediaPlayer::frame, [&](const QImage &) { framed = true; });
        warm->setSource(QUrl::fromLocalFile(clip));
        warm->play();
        QElapsedTimer t;
        t.start();
        while (!framed && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        delete warm;
    }

    auto *player = MediaPlayer::create(nullptr);
    // Stays -1 while no frame has arrived.
    qint64 firstFrame = -1;
    qint64 longestStall = 0;
    qint64 stallAt = 0;
    qint64 frames = 0;
    QString failure;
    QElapsedTimer clock;
    QObject::connect(player, &MediaPlayer::frame, [&](const QImage &) {
        ++frames;
        if (firstFrame < 0)
            firstFrame = clock.elapsed();
    });
    QObject::connect(player, &MediaPlayer::failed, [&](const QString &message) { failure = message; });
    qint64 lastTick = 0;
    QTimer tick;
    tick.setInterval(5);
    // A blocked event loop delivers the tick late: if one comes at 100 ms and the next at 170 ms,
    // the stall is 70 ms and `stallAt` is 170, the end of the gap.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now - lastTick > longestStall) {
            longestStall = now - lastTick;
            stallAt = now;
        }
        lastTick = now;
    });
    // Started before `setSource`, with `lastTick` at 0, so time that the open itself blocks this
    // thread counts towards the first gap.
    clock.start();
    tick.start();
    player->setSource(url);
    player->play();
    // With a first frame at 800 ms the loop ends just after 12,800 ms; the 60 s limit holds even
    // if the first frame came late.
    while (clock.elapsed() < 60000 && failure.isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (firstFrame >= 0 && clock.elapsed() > firstFrame + kPlaySeconds * 1000)
            break;
    }
    // Read before the player is deleted.
    const qint64 position = player->position();
    delete player;
    tick.stop();

    if (!failure.isEmpty())
        std::printf("  the video failed: %s\n", qPrintable(failure));
    if (firstFrame < 0)
        std::printf("  first frame: none within 60 s\n");
    else
        std::printf("  first frame after %lld ms (target under 3000 ms)\n", static_cast<long long>(firstFrame));
    std::printf("  longest GUI stall %lld ms, at %lld ms (target at most 50 ms)\n",
                static_cast<long long>(longestStall), static_cast<long long>(stallAt));
    std::printf("  %lld frames shown; position %lld ms after %d s of playback\n", static_cast<long long>(frames),
                static_cast<long long>(position), kPlaySeconds);
    std::printf("  ratio first frame / target: %.2f; longest stall / target: %.2f\n", double(firstFrame) / 3000.0,
                double(longestStall) / 50.0);
    MediaCache::clear();
    BenchSupport::Verdict verdict;
    if (!failure.isEmpty())
        verdict.notMeasured("the video failed");
    verdict.below("first frame ms", double(firstFrame), 3000);
    verdict.atMost("longest GUI stall ms", double(longestStall), 50);
    return verdict.finish();
}
