// Pictures fetched to be shown: a normal one arrives decoded no larger than it is shown,
// while a reply over the byte cap (announced or endless) or a few bytes claiming a
// gigantic picture are refused without being read whole, and every widget that shows
// pictures falls back to its failure state for them. None of it holds the window: a
// real PNG of 1.6 billion black pixels is refused from its header, a heavy one within
// the budget is decoded on a worker, and one address is loaded once for every row and
// bubble that shows it.
#include "config/api_config.h"
#include "screens/bookings/image_viewer_screen.h"
#include "services/api_exceptions.h"
#include "support/black_png.h"
#include "support/hostile_pictures.h"
#include "support/moving_gif.h"
#include "support/fakes/tiny_http_server.h"
#include "support/test_support.h"
#include "support/standin_fixture.h"
#include "utils/ui/picture_download.h"
#include "widgets/bookings/attachment_tile.h"
#include "widgets/common/user_avatar.h"
#include "widgets/tickets/chat_image.h"
#include "widgets/tickets/media_fullscreen_viewer.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include <png.h>
#include <time.h>

using testsupport::runTask;

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG signature and header that claim `side` x `side` pixels, with a few bytes
// of pixels: small to send, ruinous to decode blindly.
QByteArray giganticPng(quint32 side)
{
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        QByteArray out(4, Qt::Uninitialized);
        qToBigEndian(quint32(data.size()), out.data());
        const QByteArray body = type + data;
        QByteArray crc(4, Qt::Uninitialized);
        qToBigEndian(crc32(body), crc.data());
        return out + body + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian(side, header.data());
    qToBigEndian(side, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", QByteArray::fromHex("789c63000000010001"))
           + chunk("IEND", {});
}

// A PNG whose left half is red and right half blue, written row by row so the test
// never holds the picture either; its rows repeat, so the file is small.
QByteArray halvesPng(QSize size, bool interlaced)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 8, PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    QByteArray row(size.width() * 3, '\0');
    for (int x = 0; x < size.width(); ++x)
        row[x * 3 + (x < size.width() / 2 ? 0 : 2)] = char(255);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < size.height(); ++y)
            png_write_row(png, reinterpret_cast<png_const_bytep>(row.constData()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The most memory this process has held at once since the last reset, and the reset.
// Linux only; -1 where the counter cannot be reset.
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

QByteArray encoded(QSize size, const char *format, int quality = -1, bool progressive = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

QByteArray jpegOf(QSize size, bool progressive)
{
    return encoded(size, "JPEG", 80, progressive);
}

// A real BMP whose header is made to claim `size`.
QByteArray bmpClaiming(QSize size)
{
    QByteArray bmp = encoded(QSize(4, 4), "BMP");
    qToLittleEndian(qint32(size.width()), bmp.data() + 18);
    qToLittleEndian(qint32(size.height()), bmp.data() + 22);
    return bmp;
}

constexpr QSize kNormal(1200, 800);
// A valid picture of 1.6 billion pixels in 1.6 MB: minutes of work to decode.
constexpr QSize kHuge(40000, 40000);
// Within the budget but seconds of work: decoded smaller while read, on a worker.
constexpr QSize kHeavy(12000, 12000);

// How long a load may go on before the test calls it stuck. The heavy picture is seconds
// of decoding, several times that with the sanitizers on a busy machine; only a load
// that never ends comes near this.
constexpr int kLoadEndsMs = 120000;

// The most processor time the window's thread may spend without serving its events
// while pictures load: under what decoding the heavy picture on it takes (seconds), far
// over what a load costs it (milliseconds; up to about 200 with the sanitizers).
constexpr qint64 kMaxStallMs = 1000;

// The most processor time the window's thread spent between two runs of a 10 ms timer.
// Processor time, not time on the clock: a busy machine keeps a waiting thread waiting
// as long as it likes, but it does not lengthen the work the thread does between two
// events, and that work is what must stay short.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = threadCpuMs();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_last = threadCpuMs();
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longest, threadCpuMs() - m_last); }

private:
    // Read on the window's thread, which is the one it measures.
    static qint64 threadCpuMs()
    {
        timespec spent{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        return qint64(spent.tv_sec) * 1000 + spent.tv_nsec / 1000000;
    }

    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace

class TestPictureDownload : public QObject
{
    Q_OBJECT

    fakes::TinyHttpServer m_server;
    QString m_baseBefore;

    QUrl urlOf(const QString &path) const { return QUrl(m_server.url(path)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        m_server.setReply(QStringLiteral("/p/normal.png"), {200, testsupport::pngBytes(kNormal), "image/png", 0});
        // Four times the cap announced up front.
        m_server.setReply(QStringLiteral("/p/announced.png"),
                          {200, testsupport::pngBytes(QSize(8, 8)), "image/png", 4 * PictureDownload::kMaxBytes});
        m_server.setReply(QStringLiteral("/p/endless.png"), {200, testsupport::pngBytes(QSize(8, 8)), "image/png", -1});
        m_server.setReply(QStringLiteral("/p/gigantic.png"), {200, giganticPng(60000), "image/png", 0});
        m_server.setReply(QStringLiteral("/p/not-a-picture.png"), {200, "<html>hello</html>", "image/png", 0});
        m_server.setReply(QStringLiteral("/p/huge-black.png"), {200, testsupport::blackPng(kHuge), "image/png", 0});
        m_server.setReply(QStringLiteral("/p/heavy-black.png"), {200, testsupport::blackPng(kHeavy), "image/png", 0});
        // Real pictures over the pixel bound: a 48-megapixel phone photo and an A4 page
        // scanned at 600 dpi, made in formats that cost the test little memory.
        {
            QImage photo(8000, 6000, QImage::Format_Grayscale8);
            photo.fill(120);
            QByteArray jpeg;
            QBuffer out(&jpeg);
            out.open(QIODevice::WriteOnly);
            QVERIFY(photo.save(&out, "JPEG", 40));
            m_server.setReply(QStringLiteral("/p/phone-photo.jpg"), {200, jpeg, "image/jpeg", 0});
        }
        {
            QImage scan(4960, 7016, QImage::Format_Grayscale8);
            scan.fill(250);
            QByteArray jpeg, png;
            QBuffer out(&jpeg);
            out.open(QIODevice::WriteOnly);
            QVERIFY(scan.save(&out, "JPEG", 60));
            m_server.setReply(QStringLiteral("/p/scan.jpg"), {200, jpeg, "image/jpeg", 0});
            QBuffer outPng(&png);
            outPng.open(QIODevice::WriteOnly);
            QVERIFY(scan.save(&outPng, "PNG"));
            m_server.setReply(QStringLiteral("/p/scan.png"), {200, png, "image/png", 0});
        }
        // An interlaced PNG within the bound: read smaller row by row when at least
        // halved, by Qt's reader otherwise.
        m_server.setReply(QStringLiteral("/p/interlaced.png"), {200, halvesPng(QSize(1000, 800), true), "image/png", 0});
        // A picture of 26 MiB: over the old byte cap, within what the picker takes.
        m_server.setReply(QStringLiteral("/p/heavy.png"),
                          {200, testsupport::pngBytes(QSize(8, 8)), "image/png", 26 * 1024 * 1024});
        // The gigantic picture is a real header, so a refusal is for its size, not its bytes.
        QByteArray gigantic = giganticPng(60000);
        QBuffer header(&gigantic);
        header.open(QIODevice::ReadOnly);
        QCOMPARE(QImageReader(&header).size(), QSize(60000, 60000));
        m_baseBefore = ApiConfig::baseUrl();
        // The attachment tiles and viewer fetch only from the service's own address.
        ApiConfig::overrideBaseUrl(m_server.url(QString()));
    }

    void cleanupTestCase() { ApiConfig::overrideBaseUrl(m_baseBefore); }

    void init()
    {
        PictureDownload::clearCache();
        m_server.sentBytes.clear();
        m_server.abandonedPaths.clear();
    }

    void fetchKeepsWithinTheCaps_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("outcome"); // the size decoded, "too large" or "refused"
        QTest::addColumn<bool>("cutOff");     // the client closed the reply before its end

        QTest::newRow("full size") << "/p/normal.png" << QSize() << "1200x800" << false;
        QTest::newRow("shown small, covering") << "/p/normal.png" << QSize(100, 100) << "150x100" << false;
        QTest::newRow("shown larger than it is") << "/p/normal.png" << QSize(3000, 3000) << "1200x800" << false;
        QTest::newRow("announced over the cap") << "/p/announced.png" << QSize() << "too large" << true;
        QTest::newRow("endless") << "/p/endless.png" << QSize(56, 56) << "too large" << true;
        QTest::newRow("gigantic header") << "/p/gigantic.png" << QSize() << "refused" << false;
        QTest::newRow("gigantic header shown small") << "/p/gigantic.png" << QSize(56, 56) << "refused" << false;
        QTest::newRow("1.6 billion real pixels") << "/p/huge-black.png" << QSize(56, 56) << "refused" << false;
        QTest::newRow("heavy, within the budget") << "/p/heavy-black.png" << QSize(56, 56) << "56x56" << false;
        QTest::newRow("not a picture") << "/p/not-a-picture.png" << QSize() << "refused" << false;
        QTest::newRow("48 MP photo, halved while read") << "/p/phone-photo.jpg" << QSize() << "4000x3000" << false;
        QTest::newRow("48 MP photo shown small") << "/p/phone-photo.jpg" << QSize(200, 200) << "266x200" << false;
        QTest::newRow("600 dpi scan, halved while read") << "/p/scan.jpg" << QSize() << "2480x3508" << false;
        QTest::newRow("600 dpi scan as PNG, halved while read") << "/p/scan.png" << QSize() << "2480x3508" << false;
        QTest::newRow("600 dpi scan as PNG shown small") << "/p/scan.png" << QSize(200, 200) << "200x282" << false;
        QTest::newRow("interlaced PNG, shown small") << "/p/interlaced.png" << QSize(200, 200) << "250x200" << false;
        QTest::newRow("interlaced PNG, barely smaller") << "/p/interlaced.png" << QSize(700, 700) << "875x700" << false;
        QTest::newRow("26 MiB, as the picker allows") << "/p/heavy.png" << QSize() << "8x8" << false;
    }

    void fetchKeepsWithinTheCaps()
    {
        QFETCH(QString, path);
        QFETCH(QSize, shown);
        QFETCH(QString, outcome);
        QFETCH(bool, cutOff);

        PictureDownload::Request request;
        request.url = urlOf(path);
        request.shownSize = shown;
        QString got;
        try {
            const QImage image = runTask(PictureDownload::fetch(request), kLoadEndsMs);
            got = QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
        } catch (const DownloadTooLargeError &) {
            got = QStringLiteral("too large");
        } catch (const PictureRefused &) {
            got = QStringLiteral("refused");
        }
        QCOMPARE(got, outcome);
        if (cutOff) {
            // Stopped near the cap, not at the announced end or never: what the server
            // sent is bounded by the cap plus what the sockets buffer.
            QTRY_VERIFY(m_server.abandonedPaths.contains(path));
            QVERIFY2(m_server.sentBytes.value(path) < PictureDownload::kMaxBytes + 16 * 1024 * 1024,
                     qPrintable(QString::number(m_server.sentBytes.value(path))));
        }
    }

    // Pictures whose few bytes would cost a decoder gigabytes or minutes are refused from
    // their header, before any decoder reads them (so they cost the process no memory),
    // while their ordinary kin of every kind still show. Every format that is not judged
    // is not decoded at all.
    void headersAreJudgedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("outcome"); // the size decoded, or "refused"

        using namespace testsupport;
        const QSize avatar(56, 56);
        QTest::newRow("JPEG baseline, 3 components in scans of their own")
            << hostileJpeg(16384, 3, false) << avatar << "refused";
        QTest::newRow("JPEG baseline, 4 components in scans of their own")
            << hostileJpeg(16384, 4, false) << avatar << "refused";
        QTest::newRow("JPEG progressive, 3 components") << hostileJpeg(16384, 3, true) << avatar << "refused";
        QTest::newRow("JPEG progressive, 4 components") << hostileJpeg(16384, 4, true) << avatar << "refused";
        QTest::newRow("JPEG progressive, 4 components, whole") << hostileJpeg(16384, 4, true) << QSize() << "refused";
        QTest::newRow("JPEG baseline in one scan, large but read in one pass")
            << hostileJpeg(8192, 3, false, true) << avatar << "56x56";
        QTest::newRow("JPEG progressive, ordinary") << jpegOf(QSize(1200, 800), true) << QSize() << "1200x800";
        QTest::newRow("JPEG progressive, ordinary, shown small")
            << jpegOf(QSize(1200, 800), true) << QSize(150, 100) << "150x100";
        QTest::newRow("GIF frame beyond its screen")
            << gifFrameBeyondScreen(QSize(64, 64), QSize(60000, 60000), 20000) << avatar << "refused";
        QTest::newRow("GIF frame wider than its screen")
            << gifFrameBeyondScreen(QSize(64, 64), QSize(65, 64), 10) << QSize() << "refused";
        QTest::newRow("GIF frame within its screen")
            << gifFrameBeyondScreen(QSize(64, 64), QSize(64, 64), 10) << QSize() << "64x64";
        // 8000 x 8000 x 8 bytes: 512 MB of rows from about half a megabyte.
        QTest::newRow("16-bit PNG inflating past the budget") << deepPng(QSize(8000, 8000)) << avatar << "refused";
        QTest::newRow("16-bit PNG within the budget") << deepPng(QSize(2000, 1000)) << QSize() << "2000x1000";
        QTest::newRow("16-bit PNG within the budget, shown small")
            << deepPng(QSize(2000, 1000)) << avatar << "112x56";
        QTest::newRow("BMP") << encoded(QSize(300, 200), "BMP") << QSize() << "300x200";
        QTest::newRow("BMP claiming too many pixels") << bmpClaiming(QSize(60000, 60000)) << avatar << "refused";
        QTest::newRow("XPM, not judged") << encoded(QSize(30, 20), "XPM") << QSize() << "refused";
        QTest::newRow("SVG, not judged")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"/>") << QSize()
            << "refused";
        QTest::newRow("ICO, not judged") << encoded(QSize(32, 32), "ICO") << QSize() << "refused";
    }
    void headersAreJudgedBeforeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QFETCH(QString, outcome);
        QVERIFY(!bytes.isEmpty());
        const bool refused = outcome == u"refused";
        std::atomic<int> reads{0};
        PictureDownload::Testing::setDecoderReadObserver([&reads](qint64, qint64) { ++reads; });
        const auto forget = qScopeGuard([] { PictureDownload::Testing::setDecoderReadObserver({}); });

        QString path = QStringLiteral("/h/") + QString::fromLatin1(QTest::currentDataTag());
        for (QChar &c : path)
            if (!c.isLetterOrNumber() && c != u'/')
                c = u'-';
        m_server.setReply(path, {200, bytes, "image/png", 0});
        PictureDownload::Request request;
        request.url = urlOf(path);
        request.shownSize = shown;
        const bool measured = resetPeakResident();
        const qint64 before = peakResidentBytes();
        const auto sizeOf = [](const QImage &image) {
            return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
        };
        QString got;
        try {
            got = sizeOf(runTask(PictureDownload::fetch(request), kLoadEndsMs));
        } catch (const PictureRefused &) {
            got = QStringLiteral("refused");
        }
        QCOMPARE(got, outcome);
        // The same bytes handed to the decoder straight.
        QBuffer source(&bytes);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QImage direct = PictureDownload::decode(&source, shown);
        QCOMPARE(direct.isNull() ? QStringLiteral("refused") : sizeOf(direct), outcome);
        if (refused)
            QCOMPARE(reads.load(), 0);
        else
            QVERIFY(reads.load() > 0);
        if (!measured || before < 0)
            QSKIP("the peak memory of this process cannot be measured here");
        const qint64 grown = peakResidentBytes() - before;
        QVERIFY2(grown < 100 * 1024 * 1024, qPrintable(QStringLiteral("peak grew by %1 MB").arg(grown / 1048576)));
    }

    // A decode goes on while anyone waits for its picture and stops, mid-picture, once
    // every one of them has gone: it reads no further than where it stood.
    void aDecodeNobodyWaitsForStops_data()
    {
        QTest::addColumn<int>("owners");
        QTest::addColumn<int>("leaving");
        QTest::addColumn<bool>("avatars"); // the owners are avatars in a list, not plain objects
        QTest::newRow("its one owner gone") << 1 << 1 << false;
        QTest::newRow("both owners gone") << 2 << 2 << false;
        QTest::newRow("one of two owners gone") << 2 << 1 << false;
        QTest::newRow("its avatar gone") << 1 << 1 << true;
        QTest::newRow("one of two avatars gone") << 2 << 1 << true;
    }
    void aDecodeNobodyWaitsForStops()
    {
        QFETCH(int, owners);
        QFETCH(int, leaving);
        QFETCH(bool, avatars);
        // The decoder is held at its first read until the owners have left.
        QSemaphore carryOn;
        std::atomic<bool> started{false};
        std::atomic<qint64> furthest{0};
        std::atomic<qint64> total{0};
        PictureDownload::Testing::setDecoderReadObserver([&](qint64 read, qint64 of) {
            if (!started.exchange(true))
                carryOn.acquire();
            furthest = std::max(furthest.load(), read);
            total = of;
        });
        const auto forget = qScopeGuard([&] {
            carryOn.release(1000);
            PictureDownload::Testing::setDecoderReadObserver({});
        });

        std::vector<std::unique_ptr<QObject>> holders;
        int answered = 0;
        for (int i = 0; i < owners; ++i) {
            if (avatars) {
                // Decoded at the circle's size, as the requests below.
                auto avatar = std::make_unique<AvatarDoUsuario>(m_server.url(QStringLiteral("/p/heavy-black.png")),
                                                                QStringLiteral("Ana Souza"), 56);
                connect(avatar.get(), &AvatarDoUsuario::imageLoaded, this, [&answered] { ++answered; });
                holders.push_back(std::move(avatar));
                continue;
            }
            holders.push_back(std::make_unique<QObject>());
            PictureDownload::Request request;
            request.url = urlOf(QStringLiteral("/p/heavy-black.png"));
            request.shownSize = QSize(56, 56);
            request.owner = holders.back().get();
            PictureDownload::fetchThen(request, [&answered](const QImage &image) {
                QCOMPARE(image.size(), QSize(56, 56));
                ++answered;
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(started.load(), kLoadEndsMs);
        holders.erase(holders.begin(), holders.begin() + leaving);
        carryOn.release(1000);
        QTRY_COMPARE_WITH_TIMEOUT(PictureDownload::running(), 0, kLoadEndsMs);
        QCOMPARE(answered, owners - leaving);
        if (leaving == owners)
            QVERIFY2(furthest.load() < total.load() / 2,
                     qPrintable(QStringLiteral("read %1 of %2 bytes").arg(furthest.load()).arg(total.load())));
        else
            QVERIFY2(furthest.load() > total.load() / 2,
                     qPrintable(QStringLiteral("read %1 of %2 bytes").arg(furthest.load()).arg(total.load())));
        // Stopped is not refused: the next asker gets the picture.
        PictureDownload::Request again;
        again.url = urlOf(QStringLiteral("/p/heavy-black.png"));
        again.shownSize = QSize(56, 56);
        QCOMPARE(runTask(PictureDownload::fetch(again), kLoadEndsMs).size(), QSize(56, 56));
    }

    // A moving GIF asked for as such comes with every frame, each whole at the size
    // shown and with how long it stays; asked for still, or with frames that together
    // would be over the budget, it has its first frame only.
    void aMovingGifDecodesItsFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSize>("size");
        const QList<QColor> three{QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)};
        const QList<QColor> four{QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::white)};
        using testsupport::movingGif;
        QTest::newRow("three frames") << movingGif(QSize(40, 30), three, 5) << true << QSize() << 3 << QSize(40, 30);
        QTest::newRow("three frames, shown small")
            << movingGif(QSize(400, 300), three, 5) << true << QSize(40, 40) << 3 << QSize(53, 40);
        QTest::newRow("asked for still") << movingGif(QSize(40, 30), three, 5) << false << QSize() << 1 << QSize(40, 30);
        // Four frames of 36 MB each.
        QTest::newRow("frames over the budget")
            << movingGif(QSize(3000, 3000), four, 5) << true << QSize() << 1 << QSize(3000, 3000);
    }
    void aMovingGifDecodesItsFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, animated);
        QFETCH(QSize, shown);
        QFETCH(int, frames);
        QFETCH(QSize, size);
        QVERIFY(bytes.size() < PictureDownload::kMaxBytes);
        const QString path = QStringLiteral("/g/%1.gif").arg(QTest::currentDataTag()).replace(u' ', u'-').replace(u',', u'-');
        m_server.setReply(path, {200, bytes, "image/gif", 0});
        PictureDownload::Request request;
        request.url = urlOf(path);
        request.shownSize = shown;
        request.animated = animated;
        const PictureDownload::Frames got = runTask(PictureDownload::fetchFrames(request), kLoadEndsMs);
        QCOMPARE(got.images.size(), frames);
        QCOMPARE(got.delaysMs.size(), frames);
        const QList<QColor> colours{QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)};
        for (int i = 0; i < frames; ++i) {
            const QImage &frame = got.images[i];
            QCOMPARE(frame.size(), size);
            QCOMPARE(frame.pixelColor(frame.rect().center()), colours[i]);
            if (frames > 1)
                QCOMPARE(got.delaysMs[i], 50);
        }
        QCOMPARE(got.moving(), frames > 1);
        // The still picture of the same request is its first frame.
        QCOMPARE(PictureDownload::cached(request).size(), size);
    }

    // A 48-megapixel PNG is averaged down while its rows are read: it shows at the size
    // asked for, in its own colours, and the memory it takes at its peak is that of the
    // result, never that of the whole picture (192 MB here).
    void aLargePngIsDecodedSmallerWhileRead_data()
    {
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("whole, halved") << false << QSize() << QSize(4000, 3000);
        QTest::newRow("shown small") << false << QSize(200, 200) << QSize(266, 200);
        QTest::newRow("interlaced, halved") << true << QSize() << QSize(4000, 3000);
        QTest::newRow("interlaced, shown small") << true << QSize(200, 200) << QSize(266, 200);
    }
    void aLargePngIsDecodedSmallerWhileRead()
    {
        QFETCH(bool, interlaced);
        QFETCH(QSize, shown);
        QFETCH(QSize, expected);
        const QSize full(8000, 6000);
        const QByteArray bytes = halvesPng(full, interlaced);
        QVERIFY(!bytes.isEmpty());
        QVERIFY2(bytes.size() < 8 * 1024 * 1024, qPrintable(QString::number(bytes.size())));
        QBuffer source;
        source.setData(bytes);
        QVERIFY(source.open(QIODevice::ReadOnly));

        const bool measured = resetPeakResident();
        const qint64 before = peakResidentBytes();
        const QImage image = PictureDownload::decode(&source, shown);
        const qint64 peak = peakResidentBytes();
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.pixelColor(2, image.height() / 2), QColor(Qt::red));
        QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 1), QColor(Qt::blue));
        // The middle column takes from both halves, nothing else.
        QCOMPARE(image.pixelColor(image.width() / 2 - 1, 0).green(), 0);
        if (!measured || before < 0)
            QSKIP("the peak memory of this process cannot be measured here");
        const qint64 whole = qint64(full.width()) * full.height() * 4;
        const qint64 result = qint64(expected.width()) * expected.height() * 4;
        QVERIFY2(peak - before < result + whole / 8,
                 qPrintable(QStringLiteral("peak grew by %1 MB").arg((peak - before) / 1048576)));
    }

    // A picture about to be sent shows as it was taken (a photo held sideways stands up)
    // and a large one shows smaller instead of not at all.
    void aPictureAboutToBeSentShowsAsTaken_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("sideways photo") << "jpg" << QSize(400, 200) << QSize() << QSize(200, 400);
        QTest::newRow("sideways photo, thumbnail") << "jpg" << QSize(400, 200) << QSize(100, 100) << QSize(100, 200);
        QTest::newRow("48 MP photo") << "jpg" << QSize(8000, 6000) << QSize() << QSize(3000, 4000);
        QTest::newRow("48 MP png, thumbnail") << "png" << QSize(8000, 6000) << QSize(320, 320) << QSize(426, 320);
    }
    void aPictureAboutToBeSentShowsAsTaken()
    {
        QFETCH(QString, format);
        QFETCH(QSize, stored);
        QFETCH(QSize, shown);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.") + format);
        if (format == u"png") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(halvesPng(stored, false));
        } else {
            QImage photo(stored, QImage::Format_Grayscale8);
            photo.fill(128);
            QImageWriter writer(path);
            // The camera's orientation mark: turn a quarter clockwise to stand up.
            writer.setTransformation(QImageIOHandler::TransformationRotate90);
            QVERIFY2(writer.write(photo), qPrintable(writer.errorString()));
        }
        QCOMPARE(PictureDownload::decodeFile(path, shown).size(), expected);
    }

    // A refused Content-Length stops the download before any of its body is kept.
    void announcedLengthRefusesBeforeReading()
    {
        PictureDownload::Request request;
        request.url = urlOf(QStringLiteral("/p/announced.png"));
        qint64 kept = 0;
        request.progress = [&kept](qint64 received, qint64) { kept = received; };
        QVERIFY_THROWS_EXCEPTION(DownloadTooLargeError, runTask(PictureDownload::fetch(request), kLoadEndsMs));
        QCOMPARE(kept, 0);
        QTRY_VERIFY(m_server.abandonedPaths.contains(QStringLiteral("/p/announced.png")));
        QVERIFY(m_server.sentBytes.value(QStringLiteral("/p/announced.png")) < PictureDownload::kMaxBytes);
    }

    void localFilesKeepTheSameCaps()
    {
        QTemporaryDir dir;
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return QUrl::fromLocalFile(f.fileName());
        };
        PictureDownload::Request request;
        request.url = write(QStringLiteral("a.png"), testsupport::pngBytes(QSize(40, 30)));
        QCOMPARE(runTask(PictureDownload::fetch(request)).size(), QSize(40, 30));
        request.url = write(QStringLiteral("b.png"), giganticPng(60000));
        QVERIFY_THROWS_EXCEPTION(PictureRefused, runTask(PictureDownload::fetch(request)));
    }

    // Every widget that shows a fetched picture: the normal and the heavy one decoded at
    // the size it is drawn, the refused ones in the widget's own failure state, and the
    // window's thread never held up meanwhile.
    void widgetsShowTheirFailureState_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("decoded"); // invalid: the failure state

        const struct
        {
            const char *name;
            QSize normal;
            QSize heavy;
        } widgets[] = {
            {"chat image", QSize(600, 400), QSize(600, 600)},
            {"avatar", QSize(84, 56), QSize(56, 56)},
            {"attachment tile", QSize(600, 400), QSize(400, 400)},
            // Halved until within the budget.
            {"image viewer", kNormal, kHeavy / 4},
            {"full-screen viewer", kNormal, kHeavy / 4},
        };
        for (const auto &w : widgets) {
            QTest::addRow("%s, normal", w.name) << w.name << "/p/normal.png" << w.normal;
            QTest::addRow("%s, heavy", w.name) << w.name << "/p/heavy-black.png" << w.heavy;
            for (const char *bad : {"announced", "endless", "gigantic", "huge-black"})
                QTest::addRow("%s, %s", w.name, bad)
                    << w.name << QStringLiteral("/p/%1.png").arg(QLatin1String(bad)) << QSize();
        }
    }

    void widgetsShowTheirFailureState()
    {
        QFETCH(QString, widget);
        QFETCH(QString, path);
        QFETCH(QSize, decoded);

        const QString url = m_server.url(path);
        // Whether the widget has finished, whether it shows its failure, and the size of
        // the picture it holds.
        struct Seen
        {
            bool done = false;
            bool failed = false;
            QSize size;
        };
        const StallWatch stalls;
        std::unique_ptr<QWidget> shown;
        std::function<Seen()> look;
        if (widget == QLatin1String("chat image")) {
            auto *w = new ChatImage(url, QSize(200, 150), 12);
            shown.reset(w);
            look = [w] { return Seen{w->loaded() || w->failed(), w->failed(), w->pictureSize()}; };
        } else if (widget == QLatin1String("avatar")) {
            auto *w = new AvatarDoUsuario(url, QStringLiteral("Ana Souza"), 56);
            shown.reset(w);
            look = [w] { return Seen{true, !w->showingImage(), w->image().size()}; };
            QSignalSpy loaded(w, &AvatarDoUsuario::imageLoaded);
            QSignalSpy failed(w, &AvatarDoUsuario::imageFailed);
            QTRY_VERIFY_WITH_TIMEOUT(loaded.size() + failed.size() == 1, kLoadEndsMs);
            QCOMPARE(failed.size(), decoded.isValid() ? 0 : 1);
        } else if (widget == QLatin1String("attachment tile")) {
            auto *w = new BookingPanels::AttachmentTile(path, false);
            shown.reset(w);
            QCOMPARE(w->state(), BookingPanels::AttachmentTile::State::loading);
            look = [w] {
                return Seen{w->state() != BookingPanels::AttachmentTile::State::loading,
                            w->state() == BookingPanels::AttachmentTile::State::icon, w->pictureSize()};
            };
        } else if (widget == QLatin1String("image viewer")) {
            auto *w = new ImageViewerScreen({path}, 0);
            shown.reset(w);
            look = [w] {
                const auto &page = w->page(0);
                return Seen{page.loaded || page.failed, page.failed, page.image.size()};
            };
        } else {
            auto *w = new ZoomableImageView;
            shown.reset(w);
            QSignalSpy finished(w, &ZoomableImageView::finished);
            w->load(QUrl(url));
            QVERIFY(finished.wait(kLoadEndsMs));
            look = [w] { return Seen{true, w->failed(), w->image().size()}; };
        }
        QTRY_VERIFY_WITH_TIMEOUT(look().done, kLoadEndsMs);
        const Seen seen = look();
        QCOMPARE(seen.failed, !decoded.isValid());
        if (decoded.isValid())
            QCOMPARE(seen.size, decoded);
        QVERIFY2(stalls.longestMs() < kMaxStallMs,
                 qPrintable(QStringLiteral("the window's thread worked %1 ms without serving its events")
                                .arg(stalls.longestMs())));
    }

    // However many rows and bubbles show one address, it is downloaded once for each
    // size it is drawn at, and a list drawn again asks for nothing: the pictures come
    // from the shared cache at once, a refused one stays refused.
    void oneAddressIsLoadedOnceForAll_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shows");
        QTest::newRow("a picture") << "/p/normal.png" << true;
        QTest::newRow("a picture over the budget") << "/p/huge-black.png" << false;
    }
    void oneAddressIsLoadedOnceForAll()
    {
        QFETCH(QString, path);
        QFETCH(bool, shows);
        const QString url = m_server.url(path);
        const qsizetype askedBefore = m_server.requestedPaths.count(path);
        for (int round = 0; round < 2; ++round) {
            std::vector<std::unique_ptr<AvatarDoUsuario>> rows;
            std::vector<std::unique_ptr<ChatImage>> bubbles;
            int ended = 0;
            for (int i = 0; i < 50; ++i) {
                rows.push_back(std::make_unique<AvatarDoUsuario>(url, QStringLiteral("Requester %1").arg(i), 40));
                connect(rows.back().get(), &AvatarDoUsuario::imageLoaded, this, [&ended] { ++ended; });
                connect(rows.back().get(), &AvatarDoUsuario::imageFailed, this, [&ended] { ++ended; });
            }
            for (int i = 0; i < 3; ++i)
                bubbles.push_back(std::make_unique<ChatImage>(url, QSize(200, 150), 12));
            if (round == 0) {
                QTRY_COMPARE_WITH_TIMEOUT(ended, 50, kLoadEndsMs);
                QTRY_VERIFY_WITH_TIMEOUT(std::all_of(bubbles.begin(), bubbles.end(),
                                                     [](const auto &b) { return b->loaded() || b->failed(); }),
                                         kLoadEndsMs);
            } else {
                // Drawn again: already there, with nothing asked.
                QTRY_COMPARE(PictureDownload::running(), 0);
            }
            for (const auto &row : rows)
                QCOMPARE(row->showingImage(), shows);
            for (const auto &bubble : bubbles) {
                QCOMPARE(bubble->loaded(), shows);
                QCOMPARE(bubble->failed(), !shows);
            }
            // One download for the avatars' size and one for the bubbles'.
            QCOMPARE(m_server.requestedPaths.count(path) - askedBefore, 2);
        }
    }
};

QTEST_MAIN(TestPictureDownload)
#include "tst_picture_download.moc"
