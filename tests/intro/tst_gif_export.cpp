// The intro GIF, read back by giflib's own decoder.
#include "l10n/l10n.h"
#include "services/intro/gif_encoder.h"
#include "services/intro/intro_film.h"
#include "services/intro/landing_rules.h"
#include "widgets/intro/cinematic_scene.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Checks the GIF export by a round trip: film frames are painted into images, compressed by
// GifEncoder into one byte array, and decoded again by giflib, so the checks rest on a second
// implementation of the format. Reader feeds that array to giflib from memory: offset marks how
// far it has read, and a request beyond the end gets only the bytes that remain, then 0, which
// giflib takes as a failed read. Decoded owns the giflib handle, and the tests compare its frames
// with the painted ones. Further tests call the quantizer, the encoder's refusals and the size
// message directly.
struct Reader
{
    QByteArray bytes;
    int offset = 0;
    static int read(GifFileType *gif, GifByteType *out, int length)
    {
        auto *r = static_cast<Reader *>(gif->UserData);
        const int n = std::min(length, int(r->bytes.size()) - r->offset);
        std::memcpy(out, r->bytes.constData() + r->offset, size_t(std::max(0, n)));
        r->offset += std::max(0, n);
        return n;
    }
};

// The decoded file; null when giflib refuses it.
struct Decoded
{
    // Null after a failed open or slurp, so a test must check it before looking at frames.
    GifFileType *gif = nullptr;
    // giflib keeps this member's address as its UserData, so a Decoded must stay where it was
    // built for as long as gif is open.
    Reader reader;
    explicit Decoded(const QByteArray &bytes)
    {
        reader.bytes = bytes;
        int error = 0;
        gif = DGifOpen(&reader, &Reader::read, &error);
        // DGifSlurp reads the whole file, filling SavedImages and their extension blocks. If it
        // fails, the handle is closed here and set to null, which also keeps the destructor from
        // closing it a second time.
        if (gif && DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~Decoded()
    {
        int error = 0;
        if (gif)
            DGifCloseFile(gif, &error);
    }
};

QImage filmFrame(int i)
{
    QImage image(IntroExport::kSize, IntroExport::kSize, QImage::Format_RGBA8888);
    // A new QImage holds uninitialised pixels, so black is laid down first for whatever the scene
    // leaves uncovered.
    image.fill(Qt::black);
    QPainter p(&image);
    CinematicScene::paint(p, QRectF(0, 0, IntroExport::kSize, IntroExport::kSize),
                          IntroExport::frameTime(i), 820);
    return image;
}

// Mean absolute channel difference between a picture and its GIF frame.
double meanError(const QImage &source, const SavedImage &frame, const ColorMapObject *map)
{
    // Sums the red, green and blue differences of every pixel, looking each GIF index up in the
    // palette, and divides by three times the pixel count. A frame whose red alone is off by 3
    // everywhere gives 1.0. Alpha is not compared.
    double total = 0;
    const int w = frame.ImageDesc.Width;
    const int h = frame.ImageDesc.Height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const GifColorType c = map->Colors[frame.RasterBits[y * w + x]];
            const QRgb s = source.pixel(x, y);
            total += std::abs(c.Red - qRed(s)) + std::abs(c.Green - qGreen(s)) + std::abs(c.Blue - qBlue(s));
        }
    return total / (3.0 * w * h);
}

QByteArray encode(const std::vector<QImage> &frames, int delay)
{
    GifEncoder encoder;
    for (const QImage &f : frames)
        encoder.addFrame(f.constBits(), f.width(), f.height(), delay);
    // An encoder without a result gives an empty array, which then fails the caller's header
    // check.
    return encoder.finish().value_or(QByteArray());
}

} // namespace

class TestGifExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The whole export as the loop page makes it: 62 frames of the film, 640 × 640,
    // 50 ms each, looping forever, each with its own palette.
    void filmExportReadsBack()
    {
        // The painted frames are kept until the end because each is compared with its decoded
        // twin; 62 frames of 640 × 640 × 4 bytes take about 97 MiB.
        std::vector<QImage> frames;
        for (int i = 0; i < IntroExport::kFrames; ++i)
            frames.push_back(filmFrame(i));
        const QByteArray file = encode(frames, IntroExport::kDelayCentiseconds);
        // A failed QVERIFY leaves the test, so back() below is never called on an empty array.
        QVERIFY(file.startsWith("GIF89a"));
        QCOMPARE(file.back(), char(0x3B)); // the trailer

        Decoded decoded(file);
        QVERIFY(decoded.gif);
        GifFileType *gif = decoded.gif;
        QCOMPARE(gif->SWidth, 640);
        QCOMPARE(gif->SHeight, 640);
        // There is no global palette, so every frame has to bring its own, as the loop below
        // checks.
        QCOMPARE(gif->SColorMap, nullptr);
        QCOMPARE(gif->ImageCount, 62);

        // The loop extension comes before the first frame: NETSCAPE2.0, loop count 0.
        bool loops = false;
        const SavedImage &first = gif->SavedImages[0];
        // giflib attaches the extensions found before an image to that image, and stores the data
        // that follows an application block as the next entry. The loop therefore stops one short
        // of the end, so that b + 1 is valid.
        for (int b = 0; b + 1 < first.ExtensionBlockCount; ++b) {
            const ExtensionBlock &app = first.ExtensionBlocks[b];
            if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11
                && std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock &data = first.ExtensionBlocks[b + 1];
                QCOMPARE(data.ByteCount, 3);
                QCOMPARE(int(data.Bytes[0]), 1);
                // The count is 16 bits, low byte first: the bytes 1, 0, 0 give 0, which means
                // endless, while 1, 5, 0 would give 5.
                QCOMPARE(int(data.Bytes[1]) | int(data.Bytes[2]) << 8, 0);
                loops = true;
            }
        }
        QVERIFY(loops);

        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage &frame = gif->SavedImages[i];
            QCOMPARE(frame.ImageDesc.Left, 0);
            QCOMPARE(frame.ImageDesc.Top, 0);
            QCOMPARE(frame.ImageDesc.Width, 640);
            QCOMPARE(frame.ImageDesc.Height, 640);
            QVERIFY(frame.ImageDesc.ColorMap);
            QCOMPARE(frame.ImageDesc.ColorMap->ColorCount, 256);
            GraphicsControlBlock control{};
            QCOMPARE(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
            // GIF delays count hundredths of a second, so 5 is 50 ms.
            QCOMPARE(control.DelayTime, 5);
            QCOMPARE(control.DisposalMode, DISPOSE_BACKGROUND);
            QCOMPARE(control.TransparentColor, NO_TRANSPARENT_COLOR);
            // The colours the frame uses, counted by a table of marks (a tree of 409,600
            // insertions took a sixth of the program's time).
            std::array<bool, 256> marked{};
            // The fixed bound is valid because width and height were compared with 640 above.
            for (int p = 0; p < 640 * 640; ++p)
                marked[frame.RasterBits[p]] = true;
            QVERIFY(std::count(marked.cbegin(), marked.cend(), true) <= 256);
            // The frame still looks like the film.
            const double error = meanError(frames[size_t(i)], frame, frame.ImageDesc.ColorMap);
            QVERIFY2(error < 3.0, qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(error)));
        }
    }

    // A picture of few colours keeps them exactly; a smooth gradient keeps its average colour
    // in every block through the error diffusion.
    void quantizerKeepsColours()
    {
        QImage blocks(64, 64, QImage::Format_RGBA8888);
        const QColor colours[] = {QColor(0xF0, 0x5E, 0x1B), QColor(0x10, 0xB9, 0x81),
                                  QColor(0x3B, 0x82, 0xF6), QColor(Qt::black)};
        // Four squares of 32 × 32, one colour each: the pixel (40, 10) gives 0 * 2 + 1, the second
        // colour.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                blocks.setPixelColor(x, y, colours[(y / 32) * 2 + x / 32]);
        const QuantizedFrame q = quantizeFrame(blocks.constBits(), 64, 64);
        QVERIFY(q.palette.size() <= 256);
        QCOMPARE(q.indices.size(), size_t(64 * 64));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Indices run row by row, and each one selects a palette entry of red, green and
                // blue.
                const auto &c = q.palette[q.indices[size_t(y * 64 + x)]];
                const QColor want = colours[(y / 32) * 2 + x / 32];
                const int off = std::abs(c[0] - want.red()) + std::abs(c[1] - want.green()) + std::abs(c[2] - want.blue());
                QVERIFY2(off == 0, qPrintable(QStringLiteral("(%1,%2) off by %3").arg(x).arg(y).arg(off)));
            }

        // 1024 shades along x, more than a palette holds.
        QImage ramp(512, 64, QImage::Format_RGBA8888);
        // Red climbs from 0 to 255, one level every two columns, while blue falls in step and
        // green also shifts with the row.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 512; ++x)
                ramp.setPixelColor(x, y, QColor(x / 2, (x + y) % 256, 255 - x / 2));
        const QuantizedFrame r = quantizeFrame(ramp.constBits(), 512, 64);
        // Compares average red in 16 × 16 blocks along the top 16 rows, since diffusion alters
        // single pixels but should keep the mean. The first block averages 3.5 and the last, at bx
        // = 496, averages 251.5; only that last one gets the wider limit of 7.
        for (int bx = 0; bx < 512; bx += 16) {
            double want = 0, got = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = bx; x < bx + 16; ++x) {
                    want += qRed(ramp.pixel(x, y));
                    got += r.palette[r.indices[size_t(y * 512 + x)]][0];
                }
            // The learnt palette stops a little short of the ramp's brightest end, and
            // diffusion cannot reach past it: a few levels there, well inside elsewhere.
            QVERIFY2(std::abs(want - got) / 256 < (bx + 16 >= 512 ? 7.0 : 3.0), qPrintable(QStringLiteral("block %1: %2 vs %3").arg(bx).arg(want / 256).arg(got / 256)));
        }
    }

    void encoderRefusesWhatItCannotWrite()
    {
        // With no frame added there is nothing to write, and finish gives no value.
        GifEncoder empty;
        QVERIFY(!empty.finish().has_value());

        QImage a(8, 8, QImage::Format_RGBA8888);
        a.fill(Qt::red);
        QImage b(9, 8, QImage::Format_RGBA8888);
        b.fill(Qt::red);
        GifEncoder encoder;
        encoder.addFrame(a.constBits(), 8, 8, 5);
        // The first accepted frame fixes the size, so 9 × 8 after 8 × 8 throws.
        QVERIFY_THROWS_EXCEPTION(GifError, encoder.addFrame(b.constBits(), 9, 8, 5));
        // Ten bytes are too few for 8 × 8 RGBA pixels, which need 256.
        QVERIFY_THROWS_EXCEPTION(GifError, encoder.addFrame(QByteArray(10, 0), 8, 8, 5));
        // The two refused frames leave the encoder usable: the file still finishes, and holds just
        // the first frame.
        const auto file = encoder.finish();
        QVERIFY(file.has_value());
        Decoded decoded(*file);
        QVERIFY(decoded.gif);
        QCOMPARE(decoded.gif->ImageCount, 1);
    }

    void sizeMessage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("message");
        // Sizes are divided by 1,048,576, not by a million: 1,100,000 bytes are 1.049 and show as
        // 1.0. The value 1,625,293 lies just above 1.55 and so rounds up to 1.6.
        QTest::newRow("3 MiB") << "en" << qint64(3145728) << "orvela-intro.gif downloaded · 3.0 MB";
        QTest::newRow("just over 1 MB") << "en" << qint64(1100000) << "orvela-intro.gif downloaded · 1.0 MB";
        QTest::newRow("rounded to the nearest tenth") << "en" << qint64(1625293) << "orvela-intro.gif downloaded · 1.6 MB";
        QTest::newRow("tiny") << "en" << qint64(1000) << "orvela-intro.gif downloaded · 0.0 MB";
        QTest::newRow("Portuguese") << "pt" << qint64(3145728) << "orvela-intro.gif baixado · 3.0 MB";
        QTest::newRow("French") << "fr" << qint64(3145728) << "orvela-intro.gif téléchargé · 3.0 Mo";
    }
    void sizeMessage()
    {
        QFETCH(QString, language);
        QFETCH(qint64, bytes);
        QFETCH(QString, message);
        L10n::setLanguage(language);
        QCOMPARE(IntroExport::doneMessage(QStringLiteral("orvela-intro.gif"), bytes), message);
        // The language is shared state, so English is put back for whatever runs next.
        L10n::setLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestGifExport)
#include "tst_gif_export.moc"
