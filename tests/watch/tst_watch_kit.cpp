// The watch's visual kit: the day ring painted at chosen instants, the blur behind its
// glass, the chip, the dust, the intro film, the picker, the toast and the veil.
#include "services/watch/intro_sound.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_fixture.h"
#include "widgets/watch/aro_do_dia.h"
#include "widgets/watch/backdrop_blur.h"
#include "widgets/watch/watch_intro.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/janela_do_mostrador.h"
#include "widgets/watch/poeira_ambiente.h"
#include "widgets/watch/pulso_label.h"
#include "widgets/watch/watch_kit.h"
#include "widgets/watch/watch_overlays.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>
#include <qcorotimer.h>

#include <cmath>

using testsupport::runTask;

namespace {

// The side of the square test display in pixels. The ring probes derive their centre, 164, from
// it, and the gestures and overlay tests use it for their positions.
constexpr int kSide = 328;

// The picture starts out transparent, so the alpha of a pixel tells how much the ring painted
// there, with no background mixed in.
QImage paintRing(const AroDoDia &rim)
{
    QImage img(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintAroDoDia(p, QRectF(0, 0, kSide, kSide), rim);
    return img;
}

// The brightest pixel (by alpha) within 2 px of a ring place at `radiusOffset` from
// the ring.
QColor near(const QImage &img, double fraction, double radiusOffset = 0)
{
    // With a side of 328 the ring's radius is 164 − 6 = 158. An offset of 4 moves the probe out to
    // 162, past the ring's line but still inside the picture.
    const double r = kSide / 2.0 - 6 + radiusOffset;
    // angleOf() gives degrees while cos and sin take radians. Since y grows downwards in an image,
    // a growing angle moves clockwise.
    const double a = AroDoDia::angleOf(fraction) * M_PI / 180.0;
    const QPoint c(int(std::lround(kSide / 2.0 + r * std::cos(a))), int(std::lround(kSide / 2.0 + r * std::sin(a))));
    QColor best(0, 0, 0, 0);
    // Searching a 5 by 5 square absorbs the rounding of the position and the soft edges of
    // antialiased strokes, so a probe need not hit the line exactly.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c2 = img.pixelColor(c + QPoint(dx, dy));
            if (c2.alpha() > best.alpha())
                best = c2;
        }
    return best;
}

// Asks for a clear lead of red over the other two channels, which white and grey cannot have, and
// for enough alpha to shut out dim marks. Used on ring pictures and on the rendered chip alike.
bool orange(const QColor &c)
{
    return c.alpha() > 90 && c.red() > c.blue() + 60 && c.red() > c.green() + 30;
}

bool faint(const QColor &c)
{
    return c.alpha() < 40;
}

bool whiteTick(const QColor &c)
{
    return c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// Plays nothing and notes the calls in order, so a test can check not just that the sound was
// started and stopped but which came first.
class RecordingSound : public IntroSound
{
public:
    QStringList calls;
    void play(const QString &asset) override { calls << QStringLiteral("play ") + asset; }
    void stop() override { calls << QStringLiteral("stop"); }
};

} // namespace

// Lets a whole ring state be a column of the data table; as a macro for global scope it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(AroDoDia)

class TestWatchKit : public QObject
{
    Q_OBJECT
    std::shared_ptr<fakes::FakeReducedMotion> motion;
    // The tests keep their own handles to the fakes installed in init(), so they can switch
    // reduced motion on and read the recorded haptic calls afterwards.
    std::shared_ptr<fakes::FakeHaptics> haptics;

private slots:
    // Runs before each test and each data row, so a row never sees the reduced motion setting or
    // the haptic calls of the one before. The short notice time keeps the toast test from waiting
    // through the full 1900 ms.
    void init()
    {
        motion = std::make_shared<fakes::FakeReducedMotion>();
        haptics = std::make_shared<fakes::FakeHaptics>();
        ReducedMotion::setInstance(motion);
        Haptics::setInstance(haptics);
        setNoticeDuration(std::chrono::milliseconds(60));
    }
    // The instances and the notice time are process-wide. The intro sound is cleared here as well,
    // although init() does not set it, because the intro tests install their own.
    void cleanup()
    {
        ReducedMotion::setInstance(nullptr);
        Haptics::setInstance(nullptr);
        IntroSound::setInstance(nullptr);
        setNoticeDuration(std::chrono::milliseconds(1900));
    }

    // Each row paints the ring at one instant and probes places on it.
    void ringAtInstants_data()
    {
        QTest::addColumn<AroDoDia>("rim");
        QTest::addColumn<double>("place");
        QTest::addColumn<QString>("expect"); // orange, faint, tick, nothing

        // The base state is a fully opened ring with now half way round. The states below copy it
        // and change what their rows are about.
        AroDoDia open;
        open.abertura = 1;
        open.agora = 0.5;
        QTest::newRow("progress up to now") << open << 0.25 << "orange";
        QTest::newRow("only the track after now") << open << 0.8 << "faint";
        QTest::newRow("tick at now") << open << 0.5 << "tick";

        // With now at 0 the progress arc has no length, so a probe at 0.1 may find just the track,
        // while the tick still stands at the very start.
        AroDoDia early = open;
        early.agora = 0; // before 07:00
        QTest::newRow("before seven: no progress") << early << 0.1 << "faint";
        QTest::newRow("before seven: tick at the start") << early << 0.0 << "tick";

        // Now is held at the end of the ring, so a probe at 0.93, close to that end, must already
        // be covered by progress.
        AroDoDia late = open;
        late.agora = 1; // after 21:00
        QTest::newRow("after nine: all progress") << late << 0.93 << "orange";

        AroDoDia hidden = open;
        hidden.visibilidade = 0;
        QTest::newRow("a page away: nothing") << hidden << 0.25 << "nothing";

        // The coming item at 0.7 lies well past now at 0.2, so the orange found there can come
        // from the mark alone and not from the progress arc.
        AroDoDia mark = open;
        mark.agora = 0.2;
        mark.itens = {{0.7, false}, {0.1, true}};
        QTest::newRow("coming item is an orange dot") << mark << 0.7 << "orange";

        // At an opening of 0.1 the track is still growing. Place 0.9 is beyond what it has
        // reached, so neither track nor mark may show there yet, and the tick at now must also
        // wait.
        AroDoDia opening = open;
        opening.abertura = 0.1; // the track has grown about half way
        opening.itens = {{0.9, false}};
        QTest::newRow("opening: mark not yet reached") << opening << 0.9 << "nothing";
        QTest::newRow("opening: no tick yet") << opening << 0.5 << "no tick";
    }
    void ringAtInstants()
    {
        QFETCH(AroDoDia, rim);
        QFETCH(double, place);
        QFETCH(QString, expect);
        const QImage img = paintRing(rim);
        // Alpha below 8 counts as nothing, which leaves room for a trace of antialiasing.
        if (expect == u"nothing") {
            QVERIFY2(near(img, place).alpha() < 8, qPrintable(near(img, place).name(QColor::HexArgb)));
            // With visibility 0 the whole picture has to be blank, so it is sampled at each third
            // pixel both ways. The opening row also expects "nothing", but only at its place,
            // since part of its track is already drawn.
            if (rim.visibilidade == 0) {
                for (int y = 0; y < img.height(); y += 3)
                    for (int x = 0; x < img.width(); x += 3)
                        QCOMPARE(img.pixelColor(x, y).alpha(), 0);
            }
        } else if (expect == u"no tick") {
            // Probes 4 px outside the ring, where the tick would reach. On the ring itself the
            // growing track could be found at this place and be taken for the tick.
            QVERIFY2(near(img, place, 4).alpha() < 8, qPrintable(near(img, place, 4).name(QColor::HexArgb)));
        } else if (expect == u"orange") {
            QVERIFY2(orange(near(img, place)), qPrintable(near(img, place).name(QColor::HexArgb)));
        } else if (expect == u"faint") {
            QVERIFY2(faint(near(img, place)) && !orange(near(img, place)),
                     qPrintable(near(img, place).name(QColor::HexArgb)));
        } else if (expect == u"tick") {
            // The tick reaches 4 px outside the ring, where nothing else is drawn.
            QVERIFY2(whiteTick(near(img, place, 4)), qPrintable(near(img, place, 4).name(QColor::HexArgb)));
        }
    }

    // The dimness follows the mark's own flag and not its position: 0.6 lies after now at 0.05.
    // That position also keeps the progress arc from painting over the mark. The alpha range asks
    // for something visible yet weaker than a coming item.
    void passedMarkIsDim()
    {
        AroDoDia rim;
        rim.abertura = 1;
        rim.agora = 0.05;
        rim.itens = {{0.6, true}};
        const QColor c = near(paintRing(rim), 0.6);
        QVERIFY(!orange(c));
        QVERIFY(c.alpha() > 30 && c.alpha() < 140);
    }

    void energyAddsRunnerOnlyWhileRunning()
    {
        AroDoDia still;
        still.abertura = 1;
        still.agora = 0.6;
        AroDoDia running = still;
        running.energia = 0.5;
        // Without the loop the picture is the same at every moment.
        QCOMPARE(paintRing(still), paintRing(still));
        // The two states differ in energy alone, so any difference between the pictures comes from
        // the runner.
        QVERIFY(paintRing(still) != paintRing(running));
        // The runner's head sits half way to now and is brighter than the resting arc.
        const QColor head = near(paintRing(running), 0.3);
        // The head is at 0.5 × 0.6 = 0.3. Red is already the strongest channel of the orange arc,
        // so extra brightness is measured in green and blue, which rise as the colour moves
        // towards white.
        const QColor rest = near(paintRing(still), 0.3);
        QVERIFY(head.green() + head.blue() > rest.green() + rest.blue());
    }

    // Checks the two things that a change test rests on: the widget holds the state it was given,
    // and comparing two states sees a difference in the list of marks, not just in the plain
    // numbers.
    void ringRepaintsOnlyOnChange()
    {
        AroDoDiaWidget w;
        AroDoDia a;
        a.agora = 0.3;
        w.setRim(a);
        QCOMPARE(w.rim().agora, 0.3);
        AroDoDia b = a;
        QVERIFY(a == b);
        b.itens << RimMark{0.4, false};
        QVERIFY(!(a == b));
    }

    // A white block of 3 by 3 pixels in the middle of a black square is blurred with a sigma of 3.
    // The block is at least 18 px, six sigmas, from each edge, so practically no light should be
    // lost over the border.
    void blurSpreadsAndKeepsTotal()
    {
        QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        img.setPixelColor(20, 20, Qt::white);
        for (int x = 19; x <= 21; ++x)
            for (int y = 19; y <= 21; ++y)
                img.setPixelColor(x, y, Qt::white);
        const QImage blurred = blur(img, 3);
        QCOMPARE(blurred.size(), img.size());
        QVERIFY(blurred.pixelColor(20, 20).red() < 255);
        // Columns 25 and 15 lie four pixels outside the block, on either side, so light there can
        // have come only from the blur.
        QVERIFY(blurred.pixelColor(25, 20).red() > 0);
        QVERIFY(blurred.pixelColor(15, 20).red() > 0);
        // Symmetric.
        QVERIFY(std::abs(blurred.pixelColor(25, 20).red() - blurred.pixelColor(15, 20).red()) <= 1);
        long before = 0, after = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                before += img.pixelColor(x, y).red();
                after += blurred.pixelColor(x, y).red();
            }
        // The nine white pixels add up to 9 × 255 = 2295, so the total may drift by less than 114.
        // That allows for rounding to whole values but catches a kernel whose weights do not sum
        // to one.
        QVERIFY(std::abs(after - before) < before / 20);
        // A tiny sigma changes nothing.
        QCOMPARE(blur(img, 0.2), img);
    }

    // The first row sets both the mark and the arrow, to show that the mark takes the place at the
    // end of the chip when both are asked for.
    void chipShowsWhatItCarries_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<bool>("tappable");
        QTest::newRow("chosen wins over chevron") << true << true << true;
        QTest::newRow("chevron") << false << true << true;
        QTest::newRow("inert") << false << false << false;
    }
    void chipShowsWhatItCarries()
    {
        QFETCH(bool, checked);
        QFETCH(bool, arrow);
        QFETCH(bool, tappable);
        int taps = 0;
        ChipDoPulso::Fields c;
        c.rotulo = QStringLiteral("Agile Space");
        c.detalhe = QStringLiteral("11:00");
        c.cor = OrvelaWatch::green();
        c.icone = QStringLiteral("bolt");
        c.marcado = checked;
        c.seta = arrow;
        // A chip without a callback must be inert throughout: it takes no press, no tap and no
        // focus, as the checks below expect from the same flag.
        if (tappable)
            c.aoTocar = [&taps] { ++taps; };
        ChipDoPulso chip(c);
        chip.resize(240, chip.sizeHint().height());
        chip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chip));
        QTest::mousePress(&chip, Qt::LeftButton, {}, chip.rect().center());
        // Checked between press and release, since the pressed state exists only while the button
        // is down.
        QCOMPARE(chip.isPressed(), tappable);
        QTest::mouseRelease(&chip, Qt::LeftButton, {}, chip.rect().center());
        // Polls instead of comparing at once, so the tap may also be delivered a moment after the
        // release.
        QTRY_COMPARE(taps, tappable ? 1 : 0);
        QCOMPARE(chip.focusPolicy() == Qt::NoFocus, !tappable);
        QCOMPARE(chip.accessibleName(), QStringLiteral("Agile Space, 11:00"));
        // The check mark is orange; the chevron is faint white; only one of them shows.
        QImage img(chip.size(), QImage::Format_ARGB32_Premultiplied);
        // On an opaque black ground the chip's translucent parts blend into solid pixels, so
        // orange() decides by colour alone.
        img.fill(Qt::black);
        chip.render(&img);
        bool orangeAtEnd = false;
        // Scans columns 210 to 231 of the 240 px wide chip, where the mark or chevron sits, and
        // leaves out 6 px at top and bottom to stay clear of the border. The chip's own colour is
        // green, so orange found here is the check mark.
        for (int x = chip.width() - 30; x < chip.width() - 8; ++x)
            for (int y = 6; y < chip.height() - 6; ++y)
                orangeAtEnd = orangeAtEnd || orange(img.pixelColor(x, y));
        QCOMPARE(orangeAtEnd, checked);
    }

    void dustStaysStillAndOffUnderReducedMotion()
    {
        // Both images share their data until the first fill, which gives each its own copy. They
        // must be filled before painting because a new QImage holds undefined pixels.
        QImage a(200, 200, QImage::Format_ARGB32_Premultiplied), b = a;
        a.fill(Qt::transparent);
        b.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is compared.
            QPainter p(&a);
            paintDust(p, a.size(), 0.3);
        }
        {
            QPainter p(&b);
            paintDust(p, b.size(), 0.3);
        }
        QCOMPARE(a, b); // re-seeded: the same motes every paint

        // Switched on before the widget is built, so the result is the same whether the setting is
        // read on construction or on painting. With a phase set by hand the dust must still leave
        // the image untouched.
        motion->value = true;
        PoeiraAmbiente dust;
        dust.resize(200, 200);
        QImage shot(200, 200, QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        dust.setPhase(0.3);
        dust.render(&shot);
        QImage empty(200, 200, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        QCOMPARE(shot, empty);
    }

    void introUnderReducedMotionEndsAtOnceSilently()
    {
        // Has to be set before the intro is shown, which is when it would start. The end callback
        // must still run, or whoever waits for the intro would wait for good.
        motion->value = true;
        auto sound = std::make_shared<RecordingSound>();
        IntroSound::setInstance(sound);
        int ended = 0;
        WatchIntro intro([&ended] { ++ended; });
        intro.resize(kSide, kSide);
        intro.show();
        QTRY_COMPARE(ended, 1);
        QVERIFY(!sound->calls.contains(QStringLiteral("play sounds/intro-reveal.wav")));
        // Once over, the intro lets the mouse through to what lies beneath it, even if the widget
        // itself has not been removed yet.
        QVERIFY(intro.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // The sound the intro names is one the program carries.
    void introSoundIsShipped()
    {
        // Looks the name up among the embedded resources, so a renamed or forgotten sound file
        // fails here and not silently at run time.
        QVERIFY(QFile::exists(QStringLiteral(":/assets/") + QLatin1String(WatchIntro::kSoundAsset)));
    }

    void introSkipRunsTheEndOnce()
    {
        auto sound = std::make_shared<RecordingSound>();
        IntroSound::setInstance(sound);
        int ended = 0;
        WatchIntro intro([&ended] { ++ended; });
        intro.resize(kSide, kSide);
        intro.show();
        // Waits until the animation is really under way; a click before that would not test a skip
        // from the middle.
        QTRY_VERIFY(intro.valor() > 0.05);
        // value(0) gives an empty string when nothing was recorded, so a missing call shows up as
        // a failed comparison and not as an index out of range.
        QCOMPARE(sound->calls.value(0), QStringLiteral("play sounds/intro-reveal.wav"));
        QVERIFY(!intro.testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::mouseClick(&intro, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(sound->calls.value(1), QStringLiteral("stop"));
        // A skip silences the sound at once but does not jump to the end: the intro still runs its
        // short way out, and the callback has to wait for that.
        QCOMPARE(ended, 0);
        // 260 ms to the end, not the rest of 2.8 s.
        QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 1000);
        // A second skip after the end must not run the callback again. The wait that follows gives
        // a late second call the time to show itself.
        intro.skip();
        QTest::qWait(50);
        QCOMPARE(ended, 1);
        QVERIFY(intro.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Samples a corner pixel at three moments: fully black half way through, partly clear at 0.86
    // and gone at 1.0. The middle check asks just for a value between the two ends, so the exact
    // curve of the fade stays free.
    void introFadesOutAtTheEnd()
    {
        QImage mid(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        mid.fill(Qt::transparent);
        {
            QPainter p(&mid);
            paintIntro(p, mid.size(), 0.5);
        }
        QCOMPARE(mid.pixelColor(5, 5).alpha(), 255); // black over the faces
        QImage fading(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        fading.fill(Qt::transparent);
        {
            QPainter p(&fading);
            paintIntro(p, fading.size(), 0.86);
        }
        QVERIFY(fading.pixelColor(5, 5).alpha() < 255 && fading.pixelColor(5, 5).alpha() > 0);
        QImage done(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        done.fill(Qt::transparent);
        {
            QPainter p(&done);
            paintIntro(p, done.size(), 1.0);
        }
        QCOMPARE(done.pixelColor(5, 5).alpha(), 0);
    }

    void pickerReturnsChoiceOrNothing_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QVariant>("result");
        // Tapping the second option must yield its own value, "b". The other gestures close the
        // picker without a choice, which is reported as an invalid QVariant.
        QTest::newRow("tap an option") << "option" << QVariant(QStringLiteral("b"));
        QTest::newRow("back chevron") << "back" << QVariant();
        QTest::newRow("tap outside the options") << "outside" << QVariant();
        QTest::newRow("escape") << "escape" << QVariant();
        QTest::newRow("fast right swipe") << "fast right" << QVariant();
    }
    void pickerReturnsChoiceOrNothing()
    {
        // With reduced motion the page stands at its final size at once, so the positions used by
        // the gestures are right from the start.
        motion->value = true;
        QFETCH(QString, gesture);
        QFETCH(QVariant, result);
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        // Two levels of nothing: an empty optional means that the picker has not answered yet, an
        // optional holding an invalid QVariant means that it was closed without a choice.
        std::optional<QVariant> got;
        QList<OpcaoDoPulso> options;
        OpcaoDoPulso a;
        a.valor = QVariant(QStringLiteral("a"));
        a.rotulo = QStringLiteral("Alpha");
        // The second option carries a detail, a mark and an arrow to check that these fields reach
        // its chip; the first stays plain.
        OpcaoDoPulso b;
        b.valor = QVariant(QStringLiteral("b"));
        b.rotulo = QStringLiteral("Beta");
        b.detalhe = QStringLiteral("x");
        b.marcado = true;
        b.seta = true;
        options << a << b;
        // The closure holds the captures the coroutine reads after it resumes, so it
        // must outlive the task, not end with the statement that starts it.
        auto run = [&]() -> QCoro::Task<void> {
            got = co_await abrirSeletor(&display, options, QStringLiteral("Pick"), QStringLiteral("context line"));
        };
        // A QCoro task starts running when it is called and returns at its first suspension, so
        // the page can be looked up right after this line.
        auto task = run();
        auto *page = display.findChild<SelectionScreen *>();
        QVERIFY(page);
        QCOMPARE(page->geometry(), display.rect());
        const auto chips = page->findChildren<ChipDoPulso *>();
        QCOMPARE(chips.size(), 2);
        QVERIFY(chips[1]->fieldValues().marcado && chips[1]->fieldValues().seta);
        if (gesture == u"option") {
            QTest::mouseClick(chips[1], Qt::LeftButton, {}, chips[1]->rect().center());
        } else if (gesture == u"back") {
            auto *back = page->findChild<QAbstractButton *>(QStringLiteral("watchPickerBack"));
            QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        } else if (gesture == u"outside") {
            // Near the top edge and centred, above the options, so the click lands on the page
            // itself and not on a chip.
            QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(kSide / 2, 12));
        } else if (gesture == u"escape") {
            QTest::keyClick(page, Qt::Key_Escape);
        } else {
            // Moves 100 px to the right and 4 px down within about 30 ms: long, fast and almost
            // level. The moves on the way let the page see a drag and not just two distant points.
            QTest::mousePress(page, Qt::LeftButton, {}, QPoint(60, 20));
            QTest::mouseMove(page, QPoint(90, 22), 10);
            QTest::mouseMove(page, QPoint(160, 24), 10);
            QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(160, 24), 10);
        }
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, result);
        // A real choice gives haptic feedback.
        if (gesture == u"option")
            QVERIFY(haptics->calls.contains(QStringLiteral("selectionClick")));
        // Polls because the answer may arrive before the page has been deleted.
        QTRY_VERIFY(!display.findChild<SelectionScreen *>());
    }

    // "Drag to scroll" with a mouse: a drag that starts on an option scrolls the list
    // and chooses nothing.
    void dragOnAnOptionScrollsThePicker()
    {
        motion->value = true;
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QList<OpcaoDoPulso> options;
        // Twelve options are more than the display can show, which the scroll range check below
        // confirms; without a range the drag could prove nothing.
        for (int i = 0; i < 12; ++i) {
            OpcaoDoPulso o;
            o.valor = i;
            o.rotulo = QStringLiteral("Option %1").arg(i);
            options << o;
        }
        std::optional<QVariant> got;
        // The closure holds the captures the coroutine reads after it resumes, so it
        // must outlive the task, not end with the statement that starts it.
        auto run = [&]() -> QCoro::Task<void> { got = co_await abrirSeletor(&display, options, QStringLiteral("Pick")); };
        auto task = run();
        auto *page = display.findChild<SelectionScreen *>();
        QVERIFY(page);
        auto *area = page->findChild<JanelaDoMostrador *>();
        QVERIFY(area && area->verticalScrollBar()->maximum() > 0);
        ChipDoPulso *chip = nullptr;
        // Takes the first visible chip whose top lies below y = 164 − 40 = 124, so the drag starts
        // on an option around the middle of the display and has room to go up.
        for (auto *c : page->findChildren<ChipDoPulso *>())
            if (c->isVisible() && c->mapTo(page, QPoint(0, 0)).y() > kSide / 2 - 40) {
                chip = c;
                break;
            }
        QVERIFY(chip);
        const QPoint start = chip->rect().center();
        QTest::mousePress(chip, Qt::LeftButton, {}, start);
        // Goes up in five steps of 20 px, sent to the chip because that is where the press began;
        // the list has to scroll all the same.
        for (int dy = 20; dy <= 100; dy += 20)
            QTest::mouseMove(chip, start - QPoint(0, dy), 5);
        QTest::mouseRelease(chip, Qt::LeftButton, {}, start - QPoint(0, 100), 5);
        QVERIFY(area->verticalScrollBar()->value() > 0);
        // Lets a queued tap arrive first, so the check that nothing was chosen cannot pass merely
        // by being early.
        QCoreApplication::processEvents();
        QVERIFY(!got.has_value());
        // Closes the page so that the waiting coroutine finishes while the locals it refers to
        // still exist.
        page->sair();
        QTRY_VERIFY(got.has_value());
    }

    // Mirrors the closing swipe: the same 100 px and nearly level, but to the left. The picker is
    // opened without options and with its own empty text, which must replace the default dash.
    void leftSwipeKeepsPicker()
    {
        motion->value = true;
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        bool done = false;
        // The closure holds the captures the coroutine reads after it resumes, so it
        // must outlive the task, not end with the statement that starts it.
        auto run = [&]() -> QCoro::Task<void> {
            co_await abrirSeletor(&display, {}, QStringLiteral("Pick"), std::nullopt, QStringLiteral("No bookings"));
            done = true;
        };
        auto task = run();
        auto *page = display.findChild<SelectionScreen *>();
        auto *empty = page->findChild<PulsoLabel *>(QStringLiteral("watchPickerEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("No bookings"));
        // Left.
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(200, 20));
        QTest::mouseMove(page, QPoint(150, 22), 10);
        QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(100, 22), 10);
        // Gives a wrongly triggered close the time to take effect before the flag is read.
        QTest::qWait(20);
        QVERIFY2(!done, "a left swipe closed the picker");
        page->sair();
        QTRY_VERIFY(done);
    }

    void emptyPickerShowsDash()
    {
        motion->value = true;
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        // Neither a context line nor an empty text is passed, so the picker has to fall back to a
        // dash. The answer is not used, so the task is not awaited.
        auto task = abrirSeletor(&display, {}, QStringLiteral("Pick"));
        auto *page = display.findChild<SelectionScreen *>();
        QCOMPARE(page->findChild<PulsoLabel *>(QStringLiteral("watchPickerEmpty"))->text(), QStringLiteral("—"));
        page->sair();
    }

    // The picker comes in over 300 ms and leaves over 180 ms along the entrance curve: at
    // that opacity, and scaled about its centre from 0.92 to 1.0, so mid-way the faces
    // show through it and its edges leave the display's corners bare. It answers at
    // once; its fading picture takes no touches.
    void pickerFadesAndGrowsInAndOut()
    {
        // The one picker test with motion on. It moves the animations by hand to chosen times and
        // compares real pixels with the blend that the opacity predicts.
        motion->value = false;
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        // On a white display, brightness measures the cover: 255 means that the picker has painted
        // nothing there, and lower values mean more of its dark background.
        QPalette white = display.palette();
        white.setColor(QPalette::Window, Qt::white);
        display.setPalette(white);
        display.setAutoFillBackground(true);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        QList<OpcaoDoPulso> options;
        for (const char *label : {"Alpha", "Beta"}) {
            OpcaoDoPulso o;
            o.valor = QString::fromLatin1(label);
            o.rotulo = QString::fromLatin1(label);
            options << o;
        }
        std::optional<QVariant> got;
        auto run = [&]() -> QCoro::Task<void> { got = co_await abrirSeletor(&display, options, QStringLiteral("Pick")); };
        auto task = run();
        auto *page = display.findChild<SelectionScreen *>();
        QVERIFY(page);
        // Above the options: the darkened background only.
        const QPoint veil(kSide / 2, 40);
        auto grey = [&display](QPoint at) { return display.grab().toImage().pixelColor(at).red(); };

        QVariantAnimation *in = page->entry();
        QVERIFY(in);
        QCOMPARE(in->duration(), SelectionScreen::kEntryMs);
        // 30 ms into the 300 ms entry is a tenth of the way, hence entryCurve(0.1). Setting the
        // time directly frees the check from the speed of the machine.
        in->setCurrentTime(30);
        const qreal early = OrvelaWatch::entryCurve(0.1);
        // Guards the test itself: the blend check means little if the curve is almost at one end
        // at this time.
        QVERIFY(early > 0.3 && early < 0.7);
        QCOMPARE(page->visible(), early);
        QCOMPARE(SelectionScreen::scaleIn(early), 0.92 + 0.08 * early);
        QVERIFY(page->graphicsEffect());
        // Both pixels are read now, while the page is part way in, and judged further down, since
        // the expected blend needs the resting value that is measured later.
        const int cornerIn = grey(QPoint(1, 1));
        const int veilIn = grey(veil);
        in->setCurrentTime(SelectionScreen::kEntryMs);
        QVERIFY(!page->entry());
        QVERIFY(!page->graphicsEffect()); // at rest the page draws itself
        QCOMPARE(page->visible(), 1.0);
        const int veilAtRest = grey(veil);
        QVERIFY2(veilAtRest < 110, qPrintable(QString::number(veilAtRest)));
        QVERIFY(grey(QPoint(1, 1)) < 110);
        QCOMPARE(cornerIn, 255); // not yet covered: the page is smaller than the display
        // A plain mix of white and the resting colour by opacity. With a resting value of 55 and
        // an opacity of 0.5, for example, it gives 255 − 0.5 × 200 = 155. The tolerance of 8
        // covers rounding and scaling.
        const int expected = int(std::lround(255 - early * (255 - veilAtRest)));
        QVERIFY2(std::abs(veilIn - expected) <= 8, qPrintable(QStringLiteral("%1 %2").arg(veilIn).arg(expected)));

        // The answer must arrive and the page must go without waiting for the fade. What fades out
        // is a separate widget, looked up by its own name, that takes neither clicks nor focus.
        page->sair();
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, QVariant());
        QTRY_VERIFY(!display.findChild<SelectionScreen *>());
        auto *leaving = display.findChild<QWidget *>(QStringLiteral("watchPickerLeaving"));
        QVERIFY(leaving);
        QVERIFY(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(leaving->focusPolicy(), Qt::NoFocus);
        auto *out = leaving->findChild<QVariantAnimation *>();
        QVERIFY(out);
        QCOMPARE(out->duration(), SelectionScreen::kExitMs);
        // At 160 of 180 ms about 0.11 of the way is left, and the exit follows the entrance curve
        // backwards: entryCurve(1 − 160/180).
        out->setCurrentTime(160);
        const qreal late = OrvelaWatch::entryCurve(1.0 - 160.0 / SelectionScreen::kExitMs);
        QVERIFY(std::abs(leaving->property("visivel").toReal() - late) < 1e-9);
        QCOMPARE(grey(QPoint(1, 1)), 255);
        const int veilOut = grey(veil);
        const int expectedOut = int(std::lround(255 - late * (255 - veilAtRest)));
        QVERIFY2(std::abs(veilOut - expectedOut) <= 8, qPrintable(QStringLiteral("%1 %2").arg(veilOut).arg(expectedOut)));
        // The pointer turns null when the widget is deleted, so the check below sees a real
        // deletion and not just a hidden picture.
        QPointer<QWidget> gone(leaving);
        out->setCurrentTime(SelectionScreen::kExitMs);
        QTRY_VERIFY(!gone);
        QCOMPARE(grey(veil), 255);
    }

    // Under reduced motion the picker stands at once and is gone at once.
    void pickerStandsAndGoesAtOnceUnderReducedMotion()
    {
        // The checks read the page straight after opening and straight after sair(), so neither an
        // entry animation nor a fading picture may be created even briefly.
        motion->value = true;
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        auto task = abrirSeletor(&display, {}, QStringLiteral("Pick"));
        auto *page = display.findChild<SelectionScreen *>();
        QVERIFY(page);
        QVERIFY(!page->entry());
        QVERIFY(!page->graphicsEffect());
        QCOMPARE(page->visible(), 1.0);
        page->sair();
        QVERIFY(!display.findChild<QWidget *>(QStringLiteral("watchPickerLeaving")));
        QTRY_VERIFY(!display.findChild<SelectionScreen *>());
    }

    void toastStaysThenGoes_data()
    {
        QTest::addColumn<bool>("ok");
        // Both outcomes go through the same steps; the flag has to reach the card as its "ok"
        // property.
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }
    void toastStaysThenGoes()
    {
        QFETCH(bool, ok);
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        bool done = false;
        // The closure holds the captures the coroutine reads after it resumes, so it
        // must outlive the task, not end with the statement that starts it.
        auto run = [&]() -> QCoro::Task<void> {
            co_await avisoRapido(&display, QStringLiteral("Booked"), ok);
            done = true;
        };
        auto task = run();
        // The card must exist as soon as the call has suspended, with no turn of the event loop in
        // between.
        QWidget *card = display.findChild<QWidget *>(QStringLiteral("watchToast"));
        QVERIFY(card);
        QCOMPARE(card->property("ok").toBool(), ok);
        QCOMPARE(card->accessibleName(), QStringLiteral("Booked"));
        QCOMPARE(card->width(), 152);
        QVERIFY(card->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTRY_VERIFY(done);
        // Not polled: by the time the awaiting caller goes on, the card must already be gone.
        QVERIFY(!display.findChild<QWidget *>(QStringLiteral("watchToast")));
    }

    // Under the veil no key reaches the display, even on a chip that kept the focus:
    // Space there would start a second action.
    // The faded bands hold only content scrolled beyond them: at rest the title at the
    // top is clear, and the bands deepen as the content moves under them.
    void edgeFadesFollowTheScroll_data()
    {
        QTest::addColumn<int>("valor");
        QTest::addColumn<int>("maxValue");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("bottom");
        QTest::newRow("fits") << 0 << 0 << 0.0 << 0.0;
        QTest::newRow("at the top") << 0 << 200 << 0.0 << 1.0;
        // With a band of 40 px, 20 px scrolled gives 20 / 40 = 0.5 at the top. At the bottom 180
        // px remain, more than a full band, so the value is capped at 1.
        QTest::newRow("half a band down") << 20 << 200 << 0.5 << 1.0;
        QTest::newRow("in the middle") << 100 << 200 << 1.0 << 1.0;
        // Nothing remains below the end, so the bottom fade goes to 0 while the top one is full.
        QTest::newRow("at the end") << 200 << 200 << 1.0 << 0.0;
    }
    void edgeFadesFollowTheScroll()
    {
        QFETCH(int, valor);
        QFETCH(int, maxValue);
        QFETCH(qreal, top);
        QFETCH(qreal, bottom);
        // The pair comes back as top first, then bottom.
        const auto [t, b] = JanelaDoMostrador::intensities(valor, maxValue, 40);
        QCOMPARE(t, top);
        QCOMPARE(b, bottom);
    }

    void titleStandsClearAtRest()
    {
        // A black host with a white title on see-through content: any darkening of the title by
        // the fade shows up as a loss of lightness.
        QWidget host;
        host.resize(200, 200);
        QPalette black = host.palette();
        black.setColor(QPalette::Window, Qt::black);
        host.setPalette(black);
        host.setAutoFillBackground(true);
        auto *window = new JanelaDoMostrador(0.2, &host);
        window->setGeometry(0, 0, 200, 200);
        auto *content = new QWidget;
        content->setAttribute(Qt::WA_TranslucentBackground);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto *title = new QWidget;
        // Taller than the 10 px scrolled below, so the probe at y = 2 then falls on row 12 of the
        // title, which is still white. The darkening can therefore come only from the fade.
        title->setFixedHeight(20);
        title->setAutoFillBackground(true);
        QPalette white = title->palette();
        white.setColor(QPalette::Window, Qt::white);
        title->setPalette(white);
        column->addWidget(title);
        auto *filler = new QWidget;
        // Makes the content 620 px high in a window of 200 px, which gives the scroll bar a range
        // to move in.
        filler->setFixedHeight(600);
        column->addWidget(filler);
        window->setWidget(content);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(host.grab().toImage().pixelColor(100, 2), QColor(Qt::white));
        // Scrolled a little, what passes under the top edge darkens.
        window->verticalScrollBar()->setValue(10);
        QVERIFY(host.grab().toImage().pixelColor(100, 2).lightness() < 255);
    }

    void veilHoldsKeysAndTouches()
    {
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        int taps = 0;
        ChipDoPulso::Fields fieldValues;
        fieldValues.rotulo = QStringLiteral("Room now");
        fieldValues.aoTocar = [&taps] { ++taps; };
        auto *chip = new ChipDoPulso(fieldValues, &display);
        chip->setGeometry(20, 100, 280, 56);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        chip->setFocus();
        // A control run before the veil: it proves that Space does trigger this chip, so the
        // silence afterwards is the veil's doing.
        QTest::keyClick(chip, Qt::Key_Space);
        QTRY_COMPARE(taps, 1);
        QWidget *veil = showVeil(&display);
        QVERIFY(veil);
        chip->setFocus(); // focus may come back to it under the veil
        // Tries both activation keys and a click while the chip holds the focus; none of them may
        // get through.
        QTest::keyClick(chip, Qt::Key_Space);
        QTest::keyClick(chip, Qt::Key_Return);
        QTest::mouseClick(chip, Qt::LeftButton);
        // Flushes queued events first, so a tap that was merely delayed would still be counted
        // against the veil.
        QCoreApplication::processEvents();
        QCOMPARE(taps, 1);
        // Deleting the veil is all it takes to give the display its input back; the chip needs no
        // resetting.
        delete veil;
        QTest::keyClick(chip, Qt::Key_Space);
        QTRY_COMPARE(taps, 2);
    }

    void veilGoesBeforeTheCallerSeesTheOutcome()
    {
        QWidget display;
        display.setProperty("watchDisplay", true);
        display.resize(kSide, kSide);
        // Stands for a request that takes 30 ms and then either returns 7 or throws. The pause
        // makes sure that the caller really suspends, so the veil has a time in which to be seen.
        auto slow = [](bool fail) -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(30));
            if (fail)
                throw std::runtime_error("no");
            co_return 7;
        };
        bool veilDuring = false;
        // Starts as the opposite of what is expected, so the test fails if the line that sets it
        // is never reached.
        bool veilAfter = true;
        auto run = [&](bool fail) -> QCoro::Task<int> {
            // The task is started here but awaited further down, which leaves a moment to check
            // that the veil is up as soon as the call returns.
            auto t = comEspera(&display, slow(fail));
            veilDuring = display.findChild<QWidget *>(QStringLiteral("watchBusyVeil")) != nullptr;
            try {
                const int v = co_await std::move(t);
                // Read first thing after resuming: a caller that shows a toast or another page
                // next must not find the veil still in place. The catch branch checks the same for
                // a failure.
                veilAfter = display.findChild<QWidget *>(QStringLiteral("watchBusyVeil")) != nullptr;
                co_return int(v);
            } catch (...) {
                veilAfter = display.findChild<QWidget *>(QStringLiteral("watchBusyVeil")) != nullptr;
                // Passes the failure on, so the test can also check that the wrapper does not
                // swallow it.
                throw;
            }
        };
        QCOMPARE(runTask(run(false)), 7);
        QVERIFY(veilDuring);
        QVERIFY(!veilAfter);
        // Reset because the first run left it false, which would let the failure case pass without
        // having been checked.
        veilAfter = true;
        QVERIFY(testsupport::failureOf(run(true)));
        QVERIFY(!veilAfter);
    }
};

// Creates the QApplication and runs the tests as a program of its own, separate from the watch
// face tests. The moc include below belongs to the Q_OBJECT class defined above.
QTEST_MAIN(TestWatchKit)
#include "tst_watch_kit.moc"
