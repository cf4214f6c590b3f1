// Exporting the intro loop to GIF as the loop page does: 62 frames of the film at
// 640 × 640, each painted from its film time, quantised to its own palette with error
// diffusion and compressed. Prints the time per frame (paint and encode, then encode
// alone) and the file's size; the target is under 40 ms per frame.
#include "bench_support.h"
#include "services/intro/gif_encoder.h"
#include "services/intro/landing_rules.h"
#include "widgets/intro/cinematic_scene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {

QImage frame(int i)
{
    QImage image(IntroExport::kSize, IntroExport::kSize, QImage::Format_RGBA8888);
    image.fill(Qt::black);
    QPainter p(&image);
    // The app's default window (1280 × 820): the mark follows its shorter side.
    CinematicScene::paint(p, QRectF(0, 0, IntroExport::kSize, IntroExport::kSize),
                          IntroExport::frameTime(i), 820);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    constexpr int kRounds = 3;
    double bestTotal = 1e9;
    double bestEncode = 1e9;
    qint64 size = 0;
    for (int round = 0; round < kRounds; ++round) {
        GifEncoder encoder;
        double encodeNs = 0;
        QElapsedTimer total;
        total.start();
        for (int i = 0; i < IntroExport::kFrames; ++i) {
            const QImage picture = frame(i);
            QElapsedTimer t;
            t.start();
            encoder.addFrame(picture.constBits(), picture.width(), picture.height(),
                             IntroExport::kDelayCentiseconds);
            encodeNs += double(t.nsecsElapsed());
        }
        QElapsedTimer t;
        t.start();
        const auto file = encoder.finish();
        encodeNs += double(t.nsecsElapsed());
        const double totalMs = double(total.nsecsElapsed()) / 1e6;
        size = file ? file->size() : 0;
        bestTotal = std::min(bestTotal, totalMs / IntroExport::kFrames);
        bestEncode = std::min(bestEncode, encodeNs / 1e6 / IntroExport::kFrames);
    }
    std::printf("intro GIF export: %d frames of %d x %d, best of %d rounds\n", IntroExport::kFrames,
                IntroExport::kSize, IntroExport::kSize, kRounds);
    std::printf("per frame (paint + encode): %.1f ms (target < 40 ms)\n", bestTotal);
    std::printf("per frame (encode only):    %.1f ms\n", bestEncode);
    std::printf("file size: %lld bytes (%s MB)\n", static_cast<long long>(size),
                qPrintable(IntroExport::megabytes(size)));
    BenchSupport::Verdict verdict;
    if (size <= 0)
        verdict.notMeasured("no GIF written");
    verdict.below("ms per frame", bestTotal, 40.0);
    return verdict.finish();
}
