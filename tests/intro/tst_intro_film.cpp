// The intro film's timing and picture, checked from the film time alone.
#include "services/intro/intro_film.h"
#include "widgets/intro/cinematic_scene.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace IntroFilm;

namespace {

QImage frameAt(double ms, QSize size = {640, 640}, double shorterSide = 640,
               QColor under = Qt::transparent)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(under);
    QPainter p(&image);
    CinematicScene::paint(p, QRectF(QPointF(0, 0), size), at(ms), shorterSide);
    return image;
}

// How many pixels of a rectangle are close to white.
int whitePixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 230 && c.green() > 230 && c.blue() > 230;
        }
    return n;
}

} // namespace

class TestIntroFilm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phases_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<double>("reveal");
        QTest::addColumn<double>("wordmark");
        QTest::addColumn<bool>("sweeping");
        QTest::addColumn<double>("veil");

        QTest::newRow("black stage") << 0.0 << 0.0 << 0.0 << false << 0.0;
        QTest::newRow("before the attack") << 59.0 << 0.0 << 0.0 << false << 0.0;
        QTest::newRow("impact") << 200.0 << 1.0 << 0.0 << false << 0.0;
        QTest::newRow("sweep under way") << 500.0 << 1.0 << -1.0 << true << 0.0;
        QTest::newRow("wordmark settled") << 560.0 << 1.0 << 1.0 << true << 0.0;
        QTest::newRow("sweep over") << 820.0 << 1.0 << 1.0 << false << 0.0;
        QTest::newRow("dissolve starts") << 2050.0 << 1.0 << 1.0 << false << 0.0;
        QTest::newRow("end") << 3110.0 << 1.0 << 1.0 << false << 1.0;
    }
    void phases()
    {
        QFETCH(double, ms);
        QFETCH(double, reveal);
        QFETCH(double, wordmark);
        QFETCH(bool, sweeping);
        QFETCH(double, veil);
        const Phases p = phasesAt(at(ms));
        QCOMPARE(p.r, reveal);
        if (wordmark >= 0)
            QCOMPARE(p.w, wordmark);
        else
            QVERIFY(p.w > 0 && p.w < 1);
        QCOMPARE(IntroFilm::sweeping(p), sweeping);
        QCOMPARE(p.v, veil);
    }

    // The flash peaks at the impact and has rung out by about 760 ms.
    void flashRisesAndRingsOut()
    {
        const Phases before = phasesAt(at(150));
        const Phases impact = phasesAt(at(200));
        const Phases after = phasesAt(at(761));
        QCOMPARE(before.k, 0.0);
        QCOMPARE(impact.k, 1.0);
        QCOMPARE(impact.g, 0.0);
        QCOMPARE(after.g, 1.0);
        QVERIFY(glowOpacity(impact) > glowOpacity(phasesAt(at(400))));
        QVERIFY(std::abs(glowOpacity(after) - 0.18) < 1e-9);
    }

    void stageBeforeTheAttack()
    {
        const Phases p = phasesAt(0);
        QCOMPARE(glowDiameter(p), 238.0);
        QVERIFY(std::abs(glowOpacity(p) - 0.05) < 1e-12);
        QCOMPARE(markOpacity(p), 0.0);
        QCOMPARE(blurSigma(p), 26.0);
        const Phases sharp = phasesAt(at(200));
        QCOMPARE(blurSigma(sharp), 0.0);
        QCOMPARE(markOpacity(sharp), 1.0);
        QCOMPARE(wordmarkLetterSpacing(phasesAt(at(200))), 9.0);
        QCOMPARE(wordmarkLetterSpacing(phasesAt(at(560))), 5.0);
    }

    void sizesFollowTheShorterSide_data()
    {
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("mark");
        QTest::addColumn<double>("font");
        QTest::newRow("lower bound") << 300.0 << 120.0 << 13.68;
        QTest::newRow("between") << 500.0 << 170.0 << 19.38;
        QTest::newRow("upper bound") << 1000.0 << 260.0 << 26.0;
        QTest::newRow("tiny window") << 100.0 << 120.0 << 13.68;
    }
    void sizesFollowTheShorterSide()
    {
        QFETCH(double, side);
        QFETCH(double, mark);
        QFETCH(double, font);
        QCOMPARE(markHeight(side), mark);
        QVERIFY(std::abs(wordmarkSize(markHeight(side)) - font) < 1e-9);
    }

    void pointerInputIsReleasedAtTheVeilsEnd()
    {
        QVERIFY(holdsInput(phasesAt(0)));
        QVERIFY(holdsInput(phasesAt(at(2700))));
        QVERIFY(!holdsInput(phasesAt(at(3080))));
        QVERIFY(!holdsInput(phasesAt(1.0)));
    }

    void dustIsFixedAndDriftsUpward()
    {
        const auto &motes = dust();
        QCOMPARE(&motes, &dust()); // made once
        for (const Mote &m : motes) {
            QVERIFY(m.x >= 0 && m.x < 1 && m.y >= 0 && m.y < 1);
            QVERIFY(m.radius >= 0.6 && m.radius <= 1.8);
            QVERIFY(m.speed >= 0.35 && m.speed <= 1.0);
            const MoteAt start = moteAt(m, 0, 0);
            const MoteAt end = moteAt(m, 1, 0);
            QVERIFY(end.y >= 0 && end.y < 1);
            const double rise = std::fmod(start.y - end.y + 1.0, 1.0);
            QVERIFY2(rise <= 0.16 + 1e-9, qPrintable(QString::number(rise)));
            QVERIFY(start.opacity <= 0.05 + 1e-12);
            QVERIFY(moteAt(m, 0, 1).opacity <= 0.21 + 1e-12);
        }
        // Brightest at mid-height, a fifth of that at the top and bottom edges.
        const Mote mid{0.5, 0.5, 1, 0.5};
        const Mote edge{0.5, 0.0, 1, 0.5};
        QVERIFY(std::abs(moteAt(mid, 0, 1).opacity - 0.21) < 1e-12);
        QVERIFY(std::abs(moteAt(edge, 0, 1).opacity - 0.2 * 0.21) < 1e-12);
    }

    // Before the attack: black, no mark; by 1 s the mark is sharp and white.
    void markComesOutOfTheDark()
    {
        const QImage stage = frameAt(30);
        const QImage shown = frameAt(1000);
        const QRect markArea(320 - 120, 120, 240, 240);
        QCOMPARE(whitePixels(stage, markArea), 0);
        QVERIFY(whitePixels(shown, markArea) > 1500);
        // The corner is the black stage.
        QCOMPARE(shown.pixelColor(2, 2).rgb(), QColor(Qt::black).rgb());
        QCOMPARE(shown.pixelColor(2, 2).alpha(), 255);
        // The centre glows orange, faintly, before anything else shows.
        const QColor centre = stage.pixelColor(320, 320);
        QVERIFY(centre.red() > centre.blue());
        QVERIFY(centre.red() < 40);
    }

    // Halfway through the reveal the mark is blurred: it spreads its light wider but
    // nothing of it is pure white yet.
    void revealIsBlurred()
    {
        const QImage blurred = frameAt(130);
        QCOMPARE(whitePixels(blurred, QRect(0, 0, 640, 640)), 0);
        const QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        QImage dot = image;
        dot.fill(Qt::transparent);
        {
            QPainter p(&dot);
            p.fillRect(QRect(15, 15, 10, 10), Qt::white);
        }
        const QImage soft = CinematicScene::blurred(dot, 4);
        QCOMPARE(soft.size(), QSize(40 + 2 * 12, 40 + 2 * 12));
        qint64 before = 0, after = 0;
        for (int y = 0; y < dot.height(); ++y)
            for (int x = 0; x < dot.width(); ++x)
                before += qAlpha(dot.pixel(x, y));
        for (int y = 0; y < soft.height(); ++y)
            for (int x = 0; x < soft.width(); ++x)
                after += qAlpha(soft.pixel(x, y));
        // The light is spread, not lost or gained.
        QVERIFY2(std::abs(after - before) < before / 50, qPrintable(QStringLiteral("%1 vs %2").arg(after).arg(before)));
        QVERIFY(qAlpha(soft.pixel(32, 32)) < 255);
    }

    // The band of light is laid on the mark only: its shape (alpha) never changes, its
    // orange dot gets lighter while the band crosses it, and outside the sweep the mark
    // is plain.
    void sweepStaysOnTheMark()
    {
        const QImage plain = CinematicScene::markWithSweep(200, 0.0);
        QCOMPARE(CinematicScene::markWithSweep(200, 1.0), plain);
        bool lighter = false;
        for (double s = 0.05; s < 1.0; s += 0.05) {
            const QImage swept = CinematicScene::markWithSweep(200, s);
            for (int y = 0; y < plain.height(); y += 2)
                for (int x = 0; x < plain.width(); x += 2) {
                    QCOMPARE(qAlpha(swept.pixel(x, y)), qAlpha(plain.pixel(x, y)));
                    lighter = lighter || qBlue(swept.pixel(x, y)) > qBlue(plain.pixel(x, y)) + 20;
                }
        }
        QVERIFY(lighter);
    }

    // The whole film fades as one over what lies beneath: mid-dissolve a white page
    // shows through the black stage evenly.
    void dissolveLetsThePageThrough()
    {
        const double ms = 2580;
        const double opacity = filmOpacity(phasesAt(at(ms)));
        QVERIFY(opacity > 0.2 && opacity < 0.8);
        const QImage frame = frameAt(ms, {300, 300}, 300, Qt::white);
        const int expected = int(std::lround(255 * (1 - opacity)));
        QVERIFY(std::abs(qRed(frame.pixel(3, 3)) - expected) <= 2);
        QVERIFY(std::abs(qRed(frame.pixel(296, 3)) - expected) <= 2);
        // At the end nothing is drawn at all.
        const QImage end = frameAt(3110, {100, 100}, 100, Qt::white);
        QCOMPARE(end.pixelColor(50, 50), QColor(Qt::white));
    }

    // In the GIF square the mark follows the window, not the square.
    void markFollowsTheWindowNotTheSquare()
    {
        const QImage small = frameAt(1000, {640, 640}, 300);
        const QImage large = frameAt(1000, {640, 640}, 1000);
        QVERIFY(whitePixels(large, QRect(0, 0, 640, 640)) > 2 * whitePixels(small, QRect(0, 0, 640, 640)));
    }
};

QTEST_MAIN(TestIntroFilm)
#include "tst_intro_film.moc"
