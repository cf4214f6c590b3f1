// The intro film as a widget: when it runs, sounds, skips, lets input through and
// reports its end; and the start-up plays it once per installed version.
#include "app_start.h"
#include "platform/reduced_motion.h"
#include "providers/start_up_prefs.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/intro/intro_film.h"
#include "services/sign_in/biometric_service.h"
#include "services/token_storage.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/fake_sound_player.h"
#include "support/standin_fixture.h"
#include "widgets/intro/cinematic_intro.h"
#include "widgets/intro/film_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantAnimation>
#include <QtTest>

using fakes::FakeSoundPlayer;

namespace {

const QString kPlay = QStringLiteral("play:sounds/intro-reveal.wav");

// Ends the clock's current run as if its time had passed.
void finishRun(FilmClock *clock)
{
    QVERIFY(clock->animation());
    clock->animation()->setCurrentTime(clock->animation()->duration());
}

} // namespace

class TestCinematicIntro : public QObject
{
    Q_OBJECT

    std::shared_ptr<fakes::SoundLog> sound;
    std::shared_ptr<fakes::FakeReducedMotion> motion;
    std::unique_ptr<QWidget> window;
    int done = 0;

    CinematicIntro *show(FilmClock *controller = nullptr, bool mute = false)
    {
        auto *film = new CinematicIntro([this] { ++done; }, controller, mute, window.get());
        film->setGeometry(window->rect());
        film->show();
        return film;
    }

private Q_SLOTS:
    void init()
    {
        sound = FakeSoundPlayer::install();
        motion = std::make_shared<fakes::FakeReducedMotion>();
        ReducedMotion::setInstance(motion);
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        done = 0;
    }
    void cleanup()
    {
        window.reset();
        SoundPlayer::setFactory({});
        ReducedMotion::setInstance(nullptr);
    }

    // Its own film starts after the first frame with the sound, runs 3110 ms, ends
    // once, and then draws nothing and takes no input.
    void playsOnceToItsEnd()
    {
        CinematicIntro *film = show();
        QVERIFY(film->controllerIsOurs());
        QTRY_VERIFY(film->filme()->isAnimating());
        QCOMPARE(film->filme()->animation()->duration(), IntroFilm::kDurationMs);
        QCOMPARE(sound->calls, QStringList{kPlay});
        QVERIFY(film->holdsInput());
        QVERIFY(!film->testAttribute(Qt::WA_TransparentForMouseEvents));
        finishRun(film->filme());
        QCOMPARE(done, 1);
        QVERIFY(film->closed());
        QVERIFY(film->testAttribute(Qt::WA_TransparentForMouseEvents));
        QTest::mouseClick(film, Qt::LeftButton);
        QCOMPARE(done, 1);
        QCOMPARE(sound->count(QStringLiteral("stop")), 0); // an ended film does not skip
        delete film;
        QCOMPARE(sound->calls.last(), QStringLiteral("release"));
    }

    void muteAndMissingSound_data()
    {
        QTest::addColumn<bool>("mute");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("sound") << false << false << QStringList{kPlay};
        QTest::newRow("mute") << true << false << QStringList{};
        QTest::newRow("no audio output") << false << true << QStringList{kPlay};
    }
    // Without sound (muted, or a machine that cannot play it) the picture runs the same.
    void muteAndMissingSound()
    {
        QFETCH(bool, mute);
        QFETCH(bool, failing);
        QFETCH(QStringList, calls);
        sound->failing = failing;
        CinematicIntro *film = show(nullptr, mute);
        QTRY_VERIFY(film->filme()->isAnimating());
        QCOMPARE(sound->calls, calls);
        QTest::mouseClick(film, Qt::LeftButton); // a failing stop is ignored too
        finishRun(film->filme());
        QCOMPARE(done, 1);
    }

    // With animations off the film does not run and reports its end after one frame.
    void reducedMotionEndsAtOnce()
    {
        motion->value = true;
        CinematicIntro *film = show();
        QTRY_COMPARE(done, 1);
        QVERIFY(!film->filme()->isAnimating());
        QVERIFY(sound->calls.isEmpty());
    }

    // A click stops the sound and runs to the end in 420 ms; a second click during that
    // run stops the sound again and restarts the 420 ms from where the film stands.
    // The end is still reported once.
    void skipRunsToTheEndOnce()
    {
        CinematicIntro *film = show();
        QTRY_VERIFY(film->filme()->isAnimating());
        film->filme()->animation()->setCurrentTime(1000);
        const double before = film->filme()->value();
        QTest::mouseClick(film, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(sound->count(QStringLiteral("stop")), 1);
        QVariantAnimation *skip = film->filme()->animation();
        QVERIFY(skip);
        QCOMPARE(skip->duration(), IntroFilm::kSkipMs);
        QCOMPARE(skip->startValue().toDouble(), before);
        skip->setCurrentTime(210);
        const double halfway = film->filme()->value();
        QVERIFY(halfway > before && halfway < 1.0);
        QTest::mouseClick(film, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(sound->count(QStringLiteral("stop")), 2);
        QVariantAnimation *again = film->filme()->animation();
        QVERIFY(again && again != skip);
        QCOMPARE(again->duration(), IntroFilm::kSkipMs);
        QCOMPARE(again->startValue().toDouble(), halfway);
        QCOMPARE(done, 0);
        finishRun(film->filme());
        QCOMPARE(done, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(done, 1);
    }

    // Escape skips as a click does, wherever the keyboard focus is in the window.
    void escapeSkips()
    {
        auto *field = new QLineEdit(window.get());
        field->show();
        field->setFocus();
        CinematicIntro *film = show();
        QTRY_VERIFY(film->filme()->isAnimating());
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(sound->count(QStringLiteral("stop")), 1);
        QCOMPARE(film->filme()->animation()->duration(), IntroFilm::kSkipMs);
        QTest::keyClick(field, Qt::Key_A);
        QCOMPARE(field->text(), QStringLiteral("a")); // other keys reach the page
    }

    // Near the end of the dissolve the page below gets the clicks.
    void inputPassesThroughAtTheEnd_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<bool>("holds");
        QTest::newRow("mark") << 1000.0 << true;
        QTest::newRow("dissolving") << 2600.0 << true;
        QTest::newRow("all but gone") << 3100.0 << false;
    }
    void inputPassesThroughAtTheEnd()
    {
        QFETCH(double, ms);
        QFETCH(bool, holds);
        auto *below = new QPushButton(QStringLiteral("below"), window.get());
        below->setGeometry(10, 10, 100, 40);
        below->show();
        QSignalSpy clicked(below, &QPushButton::clicked);
        FilmClock clock(IntroFilm::kDurationMs);
        CinematicIntro *film = show(&clock);
        clock.setValue(IntroFilm::at(ms));
        QCOMPARE(film->holdsInput(), holds);
        QTest::mouseClick(window->childAt(50, 30), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(clicked.count(), holds ? 0 : 1);
        delete film;
    }

    // Driven by a controller it runs nothing, plays nothing and never reports an end;
    // a click still runs the given controller to its end.
    void controllerDrivesItFromOutside()
    {
        FilmClock clock(IntroFilm::kDurationMs);
        CinematicIntro *film = show(&clock, true);
        QTest::qWait(20);
        QVERIFY(!clock.isAnimating());
        QCOMPARE(clock.value(), 0.0);
        clock.setValue(0.5);
        clock.setValue(1.0);
        QCOMPARE(done, 0);
        clock.setValue(0.3);
        QTest::mouseClick(film, Qt::LeftButton);
        QVERIFY(clock.isAnimating());
        QCOMPARE(clock.animation()->duration(), IntroFilm::kSkipMs);
        finishRun(&clock);
        QCOMPARE(clock.value(), 1.0);
        QCOMPARE(done, 0);
        QVERIFY(sound->calls.isEmpty() || !sound->calls.contains(kPlay));
        delete film;
        QCOMPARE(clock.value(), 1.0); // a given clock outlives the film
    }
};

// The start-up: the film covers the first page once per installed version.
class TestIntroOncePerVersion : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<InMemoryStartUpPrefs> prefs;
    std::shared_ptr<fakes::SoundLog> sound;

private Q_SLOTS:
    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        fx->server().setHandler(std::make_shared<standin::StandinService>());
        ApiService::instance().resetForTesting();
        BiometricService::instance().setSwitchReader({});
        prefs = std::make_shared<InMemoryStartUpPrefs>();
        StartUpPrefs::setInstance(prefs);
        sound = FakeSoundPlayer::install();
    }
    void cleanup()
    {
        StartUpPrefs::setInstance({});
        SoundPlayer::setFactory({});
        fx.reset();
    }

    void playsOncePerInstalledVersion()
    {
        const QString version = AppStart::installedVersion();
        QVERIFY(StartUp::deveTocarIntro(true, version));
        {
            // The film as the program makes it.
            auto makeFilm = [](QWidget *parent, std::function<void()> done) -> QWidget * {
                return new CinematicIntro(std::move(done), nullptr, false, parent);
            };
            RootView view(true, nullptr, nullptr, nullptr, makeFilm);
            view.resize(900, 700);
            view.show();
            QTRY_VERIFY(view.navigator());
            auto *film = qobject_cast<CinematicIntro *>(view.introOverlay());
            QVERIFY(film);
            QCOMPARE(film->geometry(), view.rect());
            QTRY_VERIFY(film->filme()->isAnimating());
            QCOMPARE(sound->count(QStringLiteral("play:sounds/intro-reveal.wav")), 1);
            QVERIFY(prefs->values.isEmpty()); // not seen while it plays
            QTest::mouseClick(film, Qt::LeftButton);
            finishRun(film->filme());
            QVERIFY(!view.showIntro());
            QVERIFY(!view.introOverlay());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(prefs->values.value(QLatin1String(StartUpPrefs::kIntroSeenKey)).toString(), version);
        // The same version again: no film. Another installed version: the film again.
        QVERIFY(!StartUp::deveTocarIntro(true, version));
        QVERIFY(StartUp::deveTocarIntro(true, version + QStringLiteral(".1")));
        QVERIFY(StartUp::deveTocarIntro(false, version));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestCinematicIntro t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestIntroOncePerVersion t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_cinematic_intro.moc"
