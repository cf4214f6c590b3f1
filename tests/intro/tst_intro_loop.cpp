// The intro loop page: laps, pause, replay and the GIF export to the downloads folder.
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "platform/standard_folders.h"
#include "screens/intro/intro_loop_screen.h"
#include "services/intro/intro_film.h"
#include "services/intro/landing_rules.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/fake_sound_player.h"
#include "widgets/intro/cinematic_intro.h"
#include "widgets/intro/film_clock.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include <QScopeGuard>
#include <QtTest>

#include <gif_lib.h>

// Shows a real IntroLoopScreen in a window and drives it with clicks, keys and jumps of its film
// clock, then reads back its lap count, ruler line, status text and exported file. init() puts a
// fake folder tree in a new temporary directory and a sound log in place before a test opens its
// page; cleanup() takes them out again. Tests get their page from open() and look for the export
// through exported(). The language is global to the program, so a test that changes it sets it
// back to English.
class TestIntroLoop : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<fakes::FakeStandardFolders> folders;
    std::shared_ptr<fakes::SoundLog> sound;

    // Gives back null when the window does not appear in time, so callers check the page before
    // they use it. The pause between laps is set to zero before the page is shown, which lets a
    // lap follow the end of a film without a real wait.
    std::unique_ptr<IntroLoopScreen> open(QSize size = {1000, 800})
    {
        auto page = std::make_unique<IntroLoopScreen>();
        page->setPauseBetweenLaps(std::chrono::milliseconds(0));
        page->resize(size);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            return nullptr;
        return page;
    }

    // Finds the button by object name, whatever its depth in the page. findChild() gives null for
    // an unknown name, so the names used here must match those the page sets.
    static QAbstractButton *button(QWidget *page, const char *name)
    {
        return page->findChild<QAbstractButton *>(QLatin1String(name));
    }

    // Built from the fake root on each call, so it follows the directory of the running test and
    // needs init() to have run.
    QString exported() const { return folders->root + QStringLiteral("/downloads/orvela-intro.gif"); }

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer deletes the previous directory with its files, so each test and
        // each data row starts without an earlier export.
        dir = std::make_unique<QTemporaryDir>();
        folders = std::make_shared<fakes::FakeStandardFolders>(dir->path());
        StandardFolders::setInstance(folders);
        sound = fakes::FakeSoundPlayer::install();
    }
    void cleanup()
    {
        StandardFolders::setInstance(nullptr);
        SoundPlayer::setFactory({});
        ReducedMotion::setInstance(nullptr);
    }

    // Every lap, replay and resume shows a fresh film from the start, and the ruler
    // counts it.
    // A screen reader names the page in the user's language, like everything it shows.
    void namedInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("Tamil") << "ta";
        QTest::newRow("French") << "fr";
    }
    void namedInTheUsersLanguage()
    {
        QFETCH(QString, language);
        L10n::setLanguage(language);
        auto page = open();
        // Set back before the first check that can leave the function, so a page that fails to
        // open does not carry its language into the next row.
        L10n::setLanguage(QStringLiteral("en"));
        QVERIFY(page);
        const QString source = QStringLiteral("Intro loop");
        // The expected name comes from the translation table, so a reworded translation needs no
        // change here. English is the source text and is compared as it stands.
        QCOMPARE(page->accessibleName(), language == u"en" ? source : L10n::translation(language, source));
    }

    void lapsCountUp()
    {
        auto page = open();
        QVERIFY(page);
        // The ruler counts from 1 while lap() counts from 0: "volta 1" is lap 0, and "volta 2"
        // below goes with lap() == 1.
        QCOMPARE(page->rulerLine(), QStringLiteral("volta 1 · total 3110 ms · U grava GIF"));
        // Each lap has its own film widget. The QPointer turns null when this one is deleted,
        // which is how the test sees that the old film is gone and not merely hidden.
        QPointer<CinematicIntro> first = page->loopIntro();
        QVERIFY(first);
        QCOMPARE(first->geometry(), page->rect());
        QTRY_VERIFY(first->filme()->isAnimating());
        QCOMPARE(sound->count(QStringLiteral("play:sounds/intro-reveal.wav")), 1);

        // Its natural end: a black pause, then lap 2.
        first->filme()->animation()->setCurrentTime(IntroFilm::kDurationMs);
        QTRY_COMPARE(page->lap(), 1);
        QTRY_VERIFY(!first);
        QVERIFY(page->loopIntro());
        QCOMPARE(page->rulerLine(), QStringLiteral("volta 2 · total 3110 ms · U grava GIF"));

        // The click is handled before it returns, so the lap is compared at once, without waiting.
        button(page.get(), "introLoopReplayButton")->click();
        QCOMPARE(page->lap(), 2);

        // Paused: black, nothing runs; the replay button restarts at once.
        button(page.get(), "introLoopPauseButton")->click();
        QVERIFY(page->paused());
        QVERIFY(!page->loopIntro());
        QCOMPARE(button(page.get(), "introLoopPauseButton")->toolTip(), QStringLiteral("Retomar"));
        // Replay ends the pause as well as starting a film, and counts as a lap: 2 becomes 3.
        button(page.get(), "introLoopReplayButton")->click();
        QVERIFY(!page->paused());
        QCOMPARE(page->lap(), 3);
        QVERIFY(page->loopIntro());

        button(page.get(), "introLoopPauseButton")->click();
        button(page.get(), "introLoopPauseButton")->click(); // resume
        // Of the two clicks before this, only the resume counts: pausing leaves lap 3, resuming
        // makes it 4.
        QCOMPARE(page->lap(), 4);
        QCOMPARE(button(page.get(), "introLoopPauseButton")->toolTip(), QStringLiteral("Pausar"));

        // Pausing during the black stage after a lap keeps the page paused.
        page->setPauseBetweenLaps(std::chrono::milliseconds(40));
        QTRY_VERIFY(page->loopIntro()->filme()->isAnimating());
        page->loopIntro()->filme()->animation()->setCurrentTime(IntroFilm::kDurationMs);
        // Clicked before the event loop runs again, so the pause falls inside the 40 ms of black
        // before the next lap.
        button(page.get(), "introLoopPauseButton")->click();
        // Three times the 40 ms pause: a next lap that was still pending would have started by now
        // and made the count 5.
        QTest::qWait(120);
        QCOMPARE(page->lap(), 4);
        QVERIFY(page->paused());
        QVERIFY(!page->loopIntro());
    }

    // U twice starts one recording: 62 frames, buttons off, progress to 100 %, then
    // the file in the downloads folder, the outcome line and a fresh lap.
    void recordsTheGif()
    {
        auto page = open();
        QVERIFY(page);
        QList<double> progress;
        QTest::keyClick(page.get(), Qt::Key_U);
        QVERIFY(page->isRecording());
        // The second key arrives while the first recording runs and must change nothing.
        QTest::keyClick(page.get(), Qt::Key_U);
        QVERIFY(page->frameWidget());
        QCOMPARE(page->frameWidget()->size(), QSize(640, 640));
        QCOMPARE(page->frameWidget()->geometry().center(), page->rect().center());
        QVERIFY(!page->loopIntro());
        QCOMPARE(page->rulerLine(), QStringLiteral("recording · 62 frames · 3100 ms"));
        for (const char *name : {"introLoopPauseButton", "introLoopReplayButton", "introLoopRecordButton"})
            QVERIFY(!button(page.get(), name)->isEnabled());
        auto *status = page->findChild<QWidget *>(QStringLiteral("introLoopStatus"));
        QVERIFY(status);
        // Samples the progress until the recording ends. The wait of 1 ms runs the event loop,
        // which the recording needs to move on, and repeated values are stored once.
        while (page->isRecording()) {
            if (progress.isEmpty() || progress.last() != page->progresso())
                progress << page->progresso();
            // The spoken text follows the progress at each sample, rounded to a whole percent:
            // 0.254 reads "recording 25%".
            QCOMPARE(status->accessibleName(),
                     QStringLiteral("recording %1%").arg(std::lround(page->progresso() * 100)));
            QTest::qWait(1);
        }
        // The first sample is taken before the loop's first wait, so it still sees the start
        // value.
        QCOMPARE(progress.first(), 0.0);
        // Sampling can miss steps, so this asks for 20 different readings and not for one per
        // frame.
        QVERIFY(progress.size() >= 20);

        QVERIFY(QFile::exists(exported()));
        QCOMPARE(QDir(folders->root + QStringLiteral("/downloads")).entryList(QDir::Files).size(), 1);
        const qint64 size = QFileInfo(exported()).size();
        // The size is read from the file on disk and formatted by the same function as in the
        // page's message. A missing message becomes an empty text and fails the comparison.
        QCOMPARE(page->mensagem().value_or(QString()),
                 QStringLiteral("orvela-intro.gif downloaded · %1 MB").arg(IntroExport::megabytes(size)));
        QCOMPARE(status->accessibleName(), page->mensagem().value_or(QString()));
        // The recording interrupted lap 0; the film that starts afterwards is counted as the next
        // lap.
        QCOMPARE(page->lap(), 1);
        QVERIFY(page->loopIntro());
        QVERIFY(!page->frameWidget());
        QVERIFY(!page->recording());
        QVERIFY(button(page.get(), "introLoopRecordButton")->isEnabled());
        // The recorded film was silent and never ended by itself.
        QTRY_COMPARE(sound->count(QStringLiteral("play:sounds/intro-reveal.wav")), 2); // laps 1 and 2

        int error = 0;
        GifFileType *gif = DGifOpenFileName(exported().toLocal8Bit().constData(), &error);
        QVERIFY(gif);
        // Opening reads only the header of the GIF. ImageCount is right only after DGifSlurp() has
        // read all the images.
        QCOMPARE(DGifSlurp(gif), GIF_OK);
        QCOMPARE(gif->ImageCount, 62);
        QCOMPARE(gif->SWidth, 640);
        DGifCloseFile(gif, &error);
    }

    // A second export replaces the first file of that name (nothing else is left
    // beside it) and says so in the user's language.
    void aSecondExportReplacesTheFirst()
    {
        QFile old(exported());
        // Opening a file for writing does not create its folder, so the path is made first.
        QVERIFY(QDir().mkpath(QFileInfo(exported()).path()));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older export");
        old.close();
        L10n::setLanguage(QStringLiteral("pt"));
        auto page = open();
        QVERIFY(page);
        QTest::keyClick(page.get(), Qt::Key_U);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isRecording(), 20000);
        L10n::setLanguage(QStringLiteral("en"));
        // Hidden files are listed too, so a leftover temporary file or a second, numbered name
        // would show up here.
        QCOMPARE(QDir(folders->root + QStringLiteral("/downloads")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("orvela-intro.gif")});
        const qint64 size = QFileInfo(exported()).size();
        // The planted file has 15 bytes, so a size over 1000 proves that its content was replaced.
        QVERIFY(size > 1000);
        QCOMPARE(page->mensagem().value_or(QString()),
                 QStringLiteral("orvela-intro.gif baixado · %1 MB").arg(IntroExport::megabytes(size)));
    }

    // A window smaller than the square cuts it: no 640 × 640 frame, a failure line,
    // and the loop goes on. What the export says, its progress and the reason it
    // failed, is in the user's language.
    void smallWindowFails_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("message");
        QTest::newRow("English") << "en" << "recording 0%"
                                 << "Failed: the window cuts the frame to 500 × 500 px; 640 × 640 are needed";
        QTest::newRow("French") << "fr" << "enregistrement 0%"
                                << "Échec : la fenêtre coupe l'image à 500 × 500 px ; il faut 640 × 640";
        QTest::newRow("Tamil") << "ta" << "பதிவாகிறது 0%"
                               << "தோல்வி: சாளரம் சட்டகத்தை 500 × 500 px ஆக வெட்டுகிறது; 640 × 640 தேவை";
    }
    void smallWindowFails()
    {
        QFETCH(QString, language);
        QFETCH(QString, progress);
        QFETCH(QString, message);
        L10n::setLanguage(language);
        // Runs on every way out of the function, including a failed check, so the next row starts
        // in English.
        const auto english = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        auto page = open({500, 500});
        QVERIFY(page);
        QTest::keyClick(page.get(), Qt::Key_U);
        auto *status = page->findChild<QWidget *>(QStringLiteral("introLoopStatus"));
        QVERIFY(status);
        // Read straight after the key, before the event loop runs: the recording has begun at 0%
        // and its failure has not been reported yet.
        QCOMPARE(status->accessibleName(), progress);
        QTRY_VERIFY(!page->isRecording());
        QCOMPARE(page->mensagem().value_or(QString()), message);
        QVERIFY(!QFile::exists(exported()));
        QVERIFY(page->loopIntro());
        // A failed recording also gives way to a new film, so the lap goes from 0 to 1.
        QCOMPARE(page->lap(), 1);
    }

    // A capture square that disappears ends the recording without a message.
    void lostSquareEndsSilently()
    {
        auto page = open();
        QVERIFY(page);
        QTest::keyClick(page.get(), Qt::Key_U);
        // Waits until the recording is under way, so the square is lost in the middle and not
        // before the start.
        QTRY_VERIFY(page->progresso() > 0);
        delete page->frameWidget();
        QTRY_VERIFY(!page->isRecording());
        // Unlike the window that is too small, this end leaves no failure line.
        QVERIFY(!page->mensagem());
        QVERIFY(!QFile::exists(exported()));
        QVERIFY(page->loopIntro());
    }

    // Closing the page mid-recording stops it at its next frame.
    void closingStopsTheRecording()
    {
        auto page = open();
        QVERIFY(page);
        QTest::keyClick(page.get(), Qt::Key_U);
        QTRY_VERIFY(page->progresso() > 0);
        page.reset();
        // Lets work that was queued before the page was destroyed run now, while the test can
        // still see a crash or a written file.
        QTest::qWait(50);
        QVERIFY(!QFile::exists(exported()));
    }

    void screenshots()
    {
        const QString folder = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("ORVELA_SCREENSHOT_DIR is not set");
        auto page = open({1280, 820});
        QVERIFY(page);
        for (int ms : {0, 120, 200, 500, 1400, 2600}) {
            // Sets the film to a fixed moment and grabs it at once, with no wait between, so the
            // running clock does not move the picture on. The file name pads the time to four
            // digits: 120 gives intro_frame_0120ms.png.
            page->loopIntro()->filme()->setValue(IntroFilm::at(ms));
            QVERIFY(page->grab().save(folder + QStringLiteral("/intro_frame_%1ms.png").arg(ms, 4, 10, QLatin1Char('0'))));
        }
        QTest::keyClick(page.get(), Qt::Key_U);
        QTRY_VERIFY(page->progresso() > 0.4);
        QVERIFY(page->grab().save(folder + QStringLiteral("/intro_loop_recording.png")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isRecording(), 60000);
        QVERIFY(page->grab().save(folder + QStringLiteral("/intro_loop_done.png")));
        QFile::copy(exported(), folder + QStringLiteral("/orvela-intro.gif"));
    }
};

// Creates the application object and runs the slots. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestIntroLoop)
#include "tst_intro_loop.moc"
