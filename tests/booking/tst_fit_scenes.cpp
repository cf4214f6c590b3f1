#include "platform/haptics.h"
#include "platform/reduced_motion.h"
#include "services/booking/fit_scenes.h"
#include "widgets/booking/booking_created_celebration.h"
#include "widgets/booking/fit_result_reveal.h"
#include "widgets/booking/flow_step_dots.h"
#include "widgets/common/capped_label.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QImage>
#include <QVariantAnimation>
#include <QtTest>
#include <numbers>

namespace {

class RecordingHaptics : public Haptics
{
public:
    QStringList calls;
    void selectionClick() override { calls << "selection"; }
    void lightImpact() override { calls << "light"; }
    void mediumImpact() override { calls << "medium"; }
    void heavyImpact() override { calls << "heavy"; }
};

class Motion_ : public ReducedMotion
{
public:
    explicit Motion_(bool reduced) : m_reduced(reduced) {}
    bool enabled() const override { return m_reduced; }
    bool m_reduced;
};

Scenes::Draw fixed(double v)
{
    return [v] { return v; };
}

QImage paintAt(QWidget &w, double t)
{
    if (auto *scene = qobject_cast<AnimatedScene *>(&w))
        scene->setProgress(t);
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    w.render(&img);
    return img;
}

// How close a pixel is to a colour, channel by channel.
int distance(QRgb a, const QColor &b)
{
    return std::max({qAbs(qRed(a) - b.red()), qAbs(qGreen(a) - b.green()), qAbs(qBlue(a) - b.blue())});
}

} // namespace

class TestFitScenes : public QObject
{
    Q_OBJECT

    std::shared_ptr<RecordingHaptics> haptics;

private Q_SLOTS:
    void init()
    {
        haptics = std::make_shared<RecordingHaptics>();
        Haptics::setInstance(haptics);
        Motion::setScale(1);
    }
    void cleanup()
    {
        Haptics::setInstance(nullptr);
        ReducedMotion::setInstance(nullptr);
        Motion::setScale(1);
    }

    // ---- ending: exactly once, at once under reduced motion

    void reducedMotionEndsRightAfterTheFirstFrame_data()
    {
        QTest::addColumn<bool>("reveal");
        QTest::newRow("celebration") << false;
        QTest::newRow("reveal") << true;
    }
    void reducedMotionEndsRightAfterTheFirstFrame()
    {
        QFETCH(bool, reveal);
        ReducedMotion::setInstance(std::make_shared<Motion_>(true));
        int done = 0;
        std::unique_ptr<AnimatedScene> scene;
        if (reveal)
            scene = std::make_unique<FitResultReveal>("RACE", 20, [&] { ++done; });
        else
            scene = std::make_unique<BookingCreatedCelebration>([&] { ++done; });
        QCOMPARE(done, 0);   // not before its first frame
        scene->resize(420, 300);
        scene->show();
        QTRY_COMPARE(done, 1);
        QVERIFY(!scene->running());
        QCOMPARE(scene->progress(), 0.0);   // it never ran
        QVERIFY(haptics->calls.isEmpty());
        scene->closeSession();
        QCOMPARE(done, 1);
    }

    void aSceneGoneBeforeItsFirstFrameNeverEnds()
    {
        int done = 0;
        {
            BookingCreatedCelebration c([&] { ++done; });
            c.show();
        }
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(done, 0);
    }

    void runsItsDurationAndEndsOnce_data()
    {
        QTest::addColumn<QString>("verdict");   // empty: the celebration
        QTest::addColumn<int>("ms");
        QTest::addColumn<QStringList>("haptics");
        QTest::newRow("celebration") << QString() << 1250 << QStringList{};
        QTest::newRow("championship") << "CHAMPIONSHIP" << 2400 << QStringList{"selection", "heavy"};
        QTest::newRow("race") << "RACE" << 2200 << QStringList{"selection", "heavy"};
        QTest::newRow("qualifying") << "QUALIFYING" << 2000 << QStringList{"selection", "medium"};
        QTest::newRow("not ready") << "NOT_READY" << 1800 << QStringList{"selection", "light"};
        QTest::newRow("unknown") << "PODIUM" << 1800 << QStringList{"selection", "light"};
    }
    void runsItsDurationAndEndsOnce()
    {
        QFETCH(QString, verdict);
        int done = 0;
        std::unique_ptr<AnimatedScene> scene;
        if (verdict.isEmpty())
            scene = std::make_unique<BookingCreatedCelebration>([&] { ++done; });
        else
            scene = std::make_unique<FitResultReveal>(verdict, 20, [&] { ++done; });
        QTEST(scene->durationMs(), "ms");
        scene->resize(420, 300);
        scene->show();
        QTRY_VERIFY(scene->running());
        QCOMPARE(done, 0);
        // Drive it by hand: the impact comes once, at half way, and the end once.
        scene->setProgress(0.49);
        scene->setProgress(0.5);
        scene->setProgress(0.7);
        scene->closeSession();
        scene->setProgress(1.0);
        scene->closeSession();
        QCOMPARE(done, 1);
        QVERIFY(!scene->running());
        QTEST(haptics->calls, "haptics");
    }

    void motionScaleZeroPlaysToTheEndAtOnce()
    {
        Motion::setScale(0);
        int done = 0;
        BookingCreatedCelebration c([&] { ++done; });
        c.resize(420, 320);
        c.show();
        QTRY_COMPARE(done, 1);
        QCOMPARE(c.progress(), 1.0);
    }

    void aTapEndsTheRevealOnce()
    {
        int done = 0;
        FitResultReveal r("QUALIFYING", 12, [&] { ++done; });
        r.resize(420, 300);
        r.show();
        QTRY_VERIFY(r.running());
        QTest::mouseClick(&r, Qt::LeftButton);
        QCOMPARE(done, 1);
        QVERIFY(!r.running());
        QTest::mouseClick(&r, Qt::LeftButton);
        QCOMPARE(done, 1);
    }

    void theRevealOverlayClosesWhenTheSceneEnds()
    {
        QWidget window;
        window.resize(900, 700);
        window.show();
        FitRevealOverlay *o = FitRevealOverlay::openWindow(&window, "RACE", 19);
        QVERIFY(o);
        QSignalSpy finished(o, &ModalOverlay::finished);
        QCOMPARE(o->reveal()->width(), FitResultReveal::kMaxWidth);
        // A tap on the barrier does not close it.
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(finished.size(), 0);
        QTRY_VERIFY(o->reveal()->running());
        o->reveal()->closeSession();
        QTRY_COMPARE(finished.size(), 1);
    }

    // ---- painting chosen instants

    void celebrationFrames()
    {
        BookingCreatedCelebration c([] {}, nullptr, fixed(0.5));
        c.resize(460, 320);
        const QRectF box = c.canvas();
        const QPoint centre = box.center().toPoint();
        const QColor background(0x18, 0x18, 0x1B);
        const QColor green(0x10, 0xB9, 0x81);

        // t = 0: nothing but the background, not even the message.
        QImage img = paintAt(c, 0);
        QVERIFY(distance(img.pixel(centre), background) <= 1);
        QVERIFY(distance(img.pixel(centre.x(), int(box.bottom()) + 30), background) <= 1);

        // t = 0.5: the ripple sits at radius 57 around the centre, faint green.
        img = paintAt(c, 0.5);
        const QRgb ring = img.pixel(centre.x() + 57, centre.y());
        QVERIFY2(qGreen(ring) > qGreen(background.rgb()) + 20, qPrintable(QColor(ring).name()));
        QVERIFY(distance(img.pixel(centre.x() + 70, centre.y() - 3), background) <= 2);

        // t = 1: the check mark's long stroke is drawn in full green; the ring is gone.
        img = paintAt(c, 1.0);
        const QPoint onCheck = (box.center() + QPointF(6, 0)).toPoint();
        QVERIFY2(distance(img.pixel(onCheck), green) <= 10, qPrintable(QColor(img.pixel(onCheck)).name()));
        QVERIFY(distance(img.pixel(centre.x() + 57, centre.y()), background) <= 2);
    }

    void celebrationConfettiColours()
    {
        BookingCreatedCelebration c([] {}, nullptr, fixed(0));
        c.resize(460, 320);
        // With no spread, dot i flies straight along angle i/26 of a turn, launched at
        // 0.3. At t = 0.45 dot 0 (orange) is to the right, dot 13 (green) to the left.
        const QImage img = paintAt(c, 0.45);
        const QPointF centre = c.canvas().center();
        const double f = 0.15 / 0.6;
        const double d = 70 * Scenes::easeOut(f);
        const QPointF right = centre + QPointF(d, 12 * f * f);
        const QPointF left = centre + QPointF(-d, 12 * f * f);
        const QRgb orange = img.pixel(right.toPoint());
        const QRgb green = img.pixel(left.toPoint());
        QVERIFY2(qRed(orange) > 150 && qBlue(orange) < 80, qPrintable(QColor(orange).name()));
        QVERIFY2(qGreen(green) > 120 && qRed(green) < 80, qPrintable(QColor(green).name()));
    }

    // The dots that fly farthest are drawn all the way out, not cut at the canvas.
    void celebrationConfettiReachesItsFullFlight()
    {
        BookingCreatedCelebration c([] {}, nullptr, fixed(1.0));
        c.resize(460, 340);
        const QPointF centre = c.canvas().center();
        const Scenes::ScenePoint &dot = c.particles().first();
        QCOMPARE(dot.distancia, 130.0);
        // The first instant the dot is beyond 115 px of the centre.
        double t = 0.45;
        std::optional<Scenes::Flight> v;
        for (; t < 1; t += 0.01) {
            v = Celebration::confetti(dot, t, centre);
            if (v && QLineF(centre, v->centrePoint).length() > 115)
                break;
        }
        QVERIFY(v && t < 1);
        const QImage img = paintAt(c, t);
        const QRgb at = img.pixel(v->centrePoint.toPoint());
        QVERIFY2(distance(at, QColor(0x18, 0x18, 0x1B)) > 20, qPrintable(QColor(at).name()));
    }

    void revealFrames_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("race") << "RACE" << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("championship") << "CHAMPIONSHIP" << QColor(0xFA, 0xCC, 0x15);
        QTest::newRow("qualifying") << "QUALIFYING" << QColor(0xF0, 0x5E, 0x1B);
        QTest::newRow("not ready") << "NOT_READY" << QColor(0xEF, 0x44, 0x44);
        QTest::newRow("unknown is grey") << "PODIUM" << QColor(0x9C, 0xA3, 0xAF);
    }
    void revealFrames()
    {
        QFETCH(QString, verdict);
        QFETCH(QColor, colour);
        FitResultReveal r(verdict, 20, [] {}, nullptr, fixed(0.5));
        r.resize(440, 300);
        // The card's border takes the verdict colour: it sits much closer to it than
        // the card's faintly tinted inside does.
        const QImage img = paintAt(r, 0.2);
        const QRgb border = img.pixel(r.width() / 2, 0);
        const QRgb inside = img.pixel(30, 40);
        QVERIFY2(distance(border, colour) + 40 < distance(inside, colour),
                 qPrintable(QColor(border).name() + " " + QColor(inside).name()));
        // The tint is the verdict's too, however faint.
        const QColor tint(inside);
        QCOMPARE(tint.red() > tint.blue() + 1, colour.red() > colour.blue() + 30);
    }

    // At the height of the first swing the shock wave's right edge sits where the shaken
    // impact put it, not where the impact was.
    void shockWaveShakesWithTheScene()
    {
        FitResultReveal r("CHAMPIONSHIP", 20, [] {}, nullptr, fixed(0.5));
        r.resize(440, 300);
        const double t = 0.5 + std::numbers::pi / 84;
        const double shift = Reveal::tremor(Reveal::tremorAmplitude("CHAMPIONSHIP"), t);
        QVERIFY(shift > 3);
        const auto wave = Reveal::waveAt(t, r.width());
        QVERIFY(wave);
        const QImage img = paintAt(r, t);
        const int y = int(std::lround(r.height() * 0.38));
        const QRgb card = img.pixel(r.width() - 12, y);
        const double edge = r.width() / 2.0 + wave->raio;
        int brightest = -1;
        int best = -1;
        for (int x = int(edge) - 6; x <= int(edge) + 8; ++x) {
            const int d = distance(img.pixel(x, y), QColor(card));
            if (d > best) {
                best = d;
                brightest = x;
            }
        }
        QVERIFY2(std::abs(brightest - (edge + shift)) <= 1.5,
                 qPrintable(QStringLiteral("ring at %1, edge %2, shift %3").arg(brightest).arg(edge).arg(shift)));
    }

    // The step's own segment turns green over 240 ms as the step comes in; the earlier
    // ones are green already, the later ones faint. Under reduced motion it is at once.
    void stepSegmentBlendsIn_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void stepSegmentBlendsIn()
    {
        QFETCH(bool, reduced);
        ReducedMotion::setInstance(std::make_shared<Motion_>(reduced));
        FlowStepDots dots(2, 5);
        dots.resize(300, 16);
        dots.show();
        const QColor green(0x10, 0xB9, 0x81);
        QCOMPARE(dots.segmentColour(0).rgb(), green.rgb());
        QVERIFY(dots.segmentColour(2).alpha() < 40);
        if (reduced) {
            QVERIFY(!dots.anim(1));
            QCOMPARE(dots.segmentColour(1).rgb(), green.rgb());
            return;
        }
        QVariantAnimation *a = dots.anim(1);
        QVERIFY(a);
        QCOMPARE(a->duration(), FlowStepDots::kColourMs);
        a->setCurrentTime(0);
        QVERIFY(dots.segmentColour(1).alpha() < 40);
        a->setCurrentTime(120);
        const QColor middle = dots.segmentColour(1);
        QVERIFY(middle.alpha() > 100 && middle.alpha() < 255);
        a->setCurrentTime(240);
        QCOMPARE(dots.segmentColour(1).rgb(), green.rgb());
        QCOMPARE(dots.segmentColour(1).alpha(), 255);
    }

    // Title and subtitle of a step take two lines at most; the rest ends in an
    // ellipsis and the whole text stays readable.
    void cappedLabelKeepsTwoLines()
    {
        const QString longText = QStringLiteral("Tell us about the organisation that is coming, what it does, who will attend "
                                                "and what they hope to take away from their day with us");
        CappedLabel label(longText, 2);
        label.resize(180, 200);
        label.show();
        QVERIFY(label.cut());
        QCOMPARE(label.text().count(u'\n'), 1);
        QVERIFY(label.text().endsWith(QChar(0x2026)));
        QCOMPARE(label.accessibleName(), longText);
        QCOMPARE(label.toolTip(), longText);
        QCOMPARE(label.textFormat(), Qt::PlainText);
        label.resize(4000, 200);
        QVERIFY(!label.cut());
        QCOMPARE(label.text(), longText);
        QVERIFY(label.toolTip().isEmpty());
    }

    void startLightsComeOnLeftToRightAndAlwaysRed()
    {
        // The lamps are red whatever the verdict; at t = 0.3 the first three are lit.
        FitResultReveal r("RACE", 20, [] {}, nullptr, fixed(0.5));
        r.resize(440, 300);
        const QPointF c = r.canvas().center();
        QImage img = paintAt(r, 0.3);
        auto lamp = [&](int i) { return img.pixel((c + QPointF((i - 2) * 42, -22)).toPoint()); };
        for (int i = 0; i < 3; ++i)
            QVERIFY2(distance(lamp(i), QColor(0xEF, 0x44, 0x44)) < 12, qPrintable(QString::number(i)));
        for (int i = 3; i < 5; ++i)
            QVERIFY2(qRed(lamp(i)) < 60, qPrintable(QString::number(i)));
        // Lights out at 0.6.
        img = paintAt(r, 0.65);
        for (int i = 0; i < 5; ++i)
            QVERIFY2(qRed(img.pixel((c + QPointF((i - 2) * 42, -22)).toPoint())) < 90, qPrintable(QString::number(i)));
    }

    void pitBoardLampsFadeInOneAfterAnother()
    {
        FitResultReveal r("NOT_READY", 5, [] {}, nullptr, fixed(0.5));
        r.resize(440, 300);
        const QPointF board = r.canvas().center() + QPointF(0, -18);
        // At t = 0.40 lamp 0 is mostly lit, lamp 2 (from 0.56) not at all. The board
        // has settled but swings slightly; the lamps' centres move less than a pixel.
        const QImage img = paintAt(r, 0.40);
        const QRgb first = img.pixel((board + QPointF(-50, 0)).toPoint());
        const QRgb last = img.pixel((board + QPointF(50, 0)).toPoint());
        QVERIFY2(qRed(first) > 120, qPrintable(QColor(first).name()));
        QVERIFY2(qRed(last) < 60, qPrintable(QColor(last).name()));
    }
};

QTEST_MAIN(TestFitScenes)
#include "tst_fit_scenes.moc"
