// The hold-to-talk button against a recording session on the recorder fake, with the
// timers and the clock run by hand.
#include "l10n/l10n.h"
#include "platform/media/qt_audio_recorder.h"
#include "services/session_files.h"
#include "services/tickets/ui/media_timers.h"
#include "services/tickets/ui/voice_recording.h"
#include "support/fakes/fake_platform.h"
#include "tickets/media_fakes.h"
#include "widgets/tickets/audio_recording_button.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QtTest>

// Drives a hold-to-talk button with synthetic mouse and key events and checks what it asks of a
// recording session. The button's three callbacks note their name in actions and call start,
// finish or cancel on the session; the session's signals come back through setRecording and
// setElapsed, so the wired button shows a recording only when the session reports one. Hold times
// pass only when a test advances the manual clock, settle() then lets queued events run, and the
// icon and arrow animations are awaited in real time with QTRY. Every test gets a new window,
// button, session and recorder log from init(), and cleanup() takes the global fakes away again.
class TestRecordingButton : public QObject
{
    Q_OBJECT

    std::unique_ptr<fakes::ManualClock> clock;
    std::shared_ptr<fakes::FakeHaptics> haptics;
    // Shared with each fake recorder the factory makes, so a test can set holdStart or failStart
    // before any recorder exists and read the calls afterwards. It tells what reached the
    // recorder, while actions tells what the button asked for.
    std::shared_ptr<fakes::FakeRecorder::Log> log;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QWidget> window;
    // The button and the session are children of the window, which deletes them; both pointers
    // dangle from cleanup() until the next init().
    AudioRecordingButton *button = nullptr;
    VoiceRecording *session = nullptr;
    QStringList actions;
    // One entry for each finished signal: the file's path, its name and the length in
    // milliseconds.
    QList<QVariantList> sent;

    // The hold time comes from the platform's style hints and differs between systems, so tests
    // advance by this value and never by a fixed number.
    int longPress() const { return QGuiApplication::styleHints()->mousePressAndHoldInterval(); }

    // Positions are in the button's own coordinates. Slides are measured from its left edge at x =
    // 0, not from the point pressed, so a later move to x = -60 is a slide of 60.
    void press() { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(24, 24)); }
    void moveTo(int x, int y = 24)
    {
        // A move has no button that caused it, hence NoButton, but it must carry LeftButton as
        // still held to count as a drag. Sending it straight to the button also delivers positions
        // far outside its rectangle.
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), button->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &e);
    }
    // Takes x so that a slide can end where its last move was; y is back at 24, as only the
    // sideways distance decides the outcome.
    void release(int x = 24) { QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(x, 24)); }
    void settle()
    {
        // Several passes, because an event handled in one may post another that only a later pass
        // delivers. None of them moves the manual clock.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        // The fakes go in before the button and the session are built, so whatever those look up
        // while being constructed is already the fake.
        clock = std::make_unique<fakes::ManualClock>();
        haptics = std::make_shared<fakes::FakeHaptics>();
        Haptics::setInstance(haptics);
        dir = std::make_unique<QTemporaryDir>();
        StandardFolders::setInstance(std::make_shared<fakes::FakeStandardFolders>(dir->path()));
        SessionFiles::setCacheFolderForTesting(dir->path() + QStringLiteral("/cache"));
        log = std::make_shared<fakes::FakeRecorder::Log>();
        AudioRecorder::setFactory([l = log] { return std::make_unique<fakes::FakeRecorder>(l); });
        window = std::make_unique<QWidget>();
        window->resize(480, 120);
        button = new AudioRecordingButton(window.get());
        button->move(400, 40);
        session = new VoiceRecording(window.get());
        actions.clear();
        sent.clear();
        button->setActions(
            [this] {
                actions << QStringLiteral("start");
                session->start();
            },
            [this] {
                actions << QStringLiteral("finish");
                session->finish();
            },
            [this] {
                actions << QStringLiteral("cancel");
                session->cancel();
            });
        // These two connections close the loop: the callbacks above only ask, and the button's
        // recording state and elapsed text follow from what the session answers.
        connect(session, &VoiceRecording::runningChanged, button, &AudioRecordingButton::setRecording);
        connect(session, &VoiceRecording::elapsedChanged, button, &AudioRecordingButton::setElapsed);
        connect(session, &VoiceRecording::finished, this,
                [this](const QString &path, const QString &name, qint64 ms) { sent << QVariantList{path, name, ms}; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // Cleared here as well as in the test that sets it, since a failed check returns from that
        // test before its own reset. The window goes next, so that the button and the session are
        // destroyed while the fake recorder, haptics and folders are still installed. The language
        // is put back because slideStates() changes it for the whole process.
        VoiceRecording::setWallClockForTesting({});
        window.reset();
        AudioRecorder::setFactory({});
        Haptics::setInstance(nullptr);
        StandardFolders::setInstance(nullptr);
        SessionFiles::setCacheFolderForTesting(std::nullopt);
        clock.reset();
        L10n::setLanguage(QStringLiteral("en"));
    }

    void holdRecordsAndReleaseSends()
    {
        // The wall clock moves with the test's: the name tells when the message was
        // finished, not when it was begun.
        const qint64 epoch = 1'797'000'000'000;
        const qint64 steadyStart = MediaTimers::now();
        // Wall time is the epoch plus whatever the manual clock has moved since this line. At the
        // release that is the long press, 100 ms and 75,000 ms after the epoch, which sets the
        // finishing time clearly apart from the starting time in the file name.
        VoiceRecording::setWallClockForTesting([epoch, steadyStart] { return epoch + MediaTimers::now() - steadyStart; });
        press();
        clock->advance(longPress());
        QVERIFY(button->held());
        QCOMPARE(haptics->calls, QStringList{"mediumImpact"});
        QVERIFY(actions.isEmpty()); // the start waits 100 ms
        clock->advance(100);
        settle();
        QCOMPARE(actions, QStringList{"start"});
        QCOMPARE(log->calls, QStringList{"start"});
        QVERIFY(button->recording());
        QVERIFY(button->pillVisible());
        QCOMPARE(button->buttonColour(), QColor(0xFFF44336));
        QCOMPARE(button->iconName(), QStringLiteral("mic"));
        // The pill stands left of the button, its right edge 60 px left of the button's.
        QCOMPARE(button->pill()->geometry().right(), button->geometry().right() - 60);

        // 75,000 ms is one minute and fifteen seconds, hence 01:15. The signal is emitted by hand
        // with the session's own figure, so the text is compared at exactly this moment.
        clock->advance(75'000);
        session->elapsedChanged(session->elapsedMs());
        QCOMPARE(button->elapsedText(), QStringLiteral("01:15"));

        release();
        settle();
        QCOMPARE(actions, (QStringList{"start", "finish"}));
        QCOMPARE(log->calls, (QStringList{"start", "stop"}));
        QCOMPARE(sent.size(), 1);
        QVERIFY(QFileInfo::exists(sent[0][0].toString()));
        // The manual clock has not moved since the release, so the expression gives the same
        // instant the session used for the name.
        QCOMPARE(sent[0][1].toString(), VoiceRecording::fileNameFor(epoch + MediaTimers::now() - steadyStart));
        // The length counts from the running recorder: the long press and the 100 ms wait before
        // the start are not part of it.
        QCOMPARE(sent[0][2].toLongLong(), qint64(75'000));
        VoiceRecording::setWallClockForTesting({});
        QVERIFY(!button->recording());
        QVERIFY(!button->pillVisible());
        QCOMPARE(haptics->calls.last(), QStringLiteral("mediumImpact"));
    }

    // The real recorder is set to write a voice message as the service expects it.
    void theRecorderWritesVoiceAsAgreed()
    {
        // Only the settings are read; no recording is begun.
        QtAudioRecorder recorder;
        const QtAudioRecorder::Settings applied = recorder.settings();
        QVERIFY(applied.aacInMpeg4);
        QCOMPARE(applied.bitRate, 128000);
        QCOMPARE(applied.sampleRate, 44100);
        QCOMPARE(applied.channels, 2);
        QVERIFY(applied.constantBitRate);
    }

    void shortTapAndEarlyReleaseCallNothing()
    {
        press();
        // Half the interval is too short for a hold. The advance after the release goes well past
        // the full interval, so a hold timer left running would fire there and fail the checks.
        clock->advance(longPress() / 2);
        release();
        clock->advance(longPress() + 500);
        QVERIFY(!button->held());
        QVERIFY(actions.isEmpty());

        // Released within the 100 ms after the long press was recognised.
        press();
        // 50 ms into the 100 ms wait: the hold is recognised but the start is not yet due. The
        // next 500 ms would let a start that was not called off through.
        clock->advance(longPress() + 50);
        release();
        clock->advance(500);
        settle();
        QVERIFY(actions.isEmpty());
        QVERIFY(log->calls.isEmpty());
    }

    // The new icon scales in when a recording starts and again when it stops.
    void iconScalesInOnEveryChange()
    {
        QCOMPARE(button->iconScale(), 1.0);
        button->setRecording(true);
        // Read before any event runs, so the animation still stands near its beginning.
        // setRecording() is called directly here, without the session.
        QVERIFY(button->iconScale() < 1.0);
        QTRY_COMPARE(button->iconScale(), 1.0);
        button->setRecording(false);
        QVERIFY(button->iconScale() < 1.0);
        QTRY_COMPARE(button->iconScale(), 1.0);
    }

    void disabledButtonDoesNothing()
    {
        button->setRecordingDisabled(true);
        QCOMPARE(button->buttonColour(), QColor(0xFF9E9E9E));
        // Not recording: a white icon on the light theme, a black one on the dark.
        QCOMPARE(button->iconColour(), QColor(Qt::white));
        button->setDark(true);
        QCOMPARE(button->buttonColour(), QColor(0xFF9E9E9E));
        QCOMPARE(button->iconColour(), QColor(Qt::black));
        press();
        // Long enough for both the hold and the wait after it. With no haptic call either, the
        // press was ignored from the outset and not merely stopped before the start.
        clock->advance(longPress() + 200);
        release();
        QVERIFY(haptics->calls.isEmpty());
        QVERIFY(actions.isEmpty());
    }

    void slideToCancel_data()
    {
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QString>("endAction");
        QTest::addColumn<int>("heavyTaps");
        // The x values are slides from the left edge: -152 is 152 px, just past the limit of 150.
        // The heavy tap marks the crossing and is not taken back, so sliding back to 100 px still
        // counts one tap but sends. A single jump to 300 px cancels without a tap, so cancelling
        // must not be made to depend on it.
        QTest::newRow("past 150 cancels") << QList<QPoint>{{-60, 24}, {-152, 24}} << "cancel" << 1;
        QTest::newRow("back right of 150 sends") << QList<QPoint>{{-152, 24}, {-100, 24}} << "finish" << 1;
        QTest::newRow("up never cancels") << QList<QPoint>{{24, -400}} << "finish" << 0;
        QTest::newRow("right never cancels") << QList<QPoint>{{500, 24}} << "finish" << 0;
        QTest::newRow("a jump far past gives no tap") << QList<QPoint>{{-300, 24}} << "cancel" << 0;
    }

    void slideToCancel()
    {
        QFETCH(QList<QPoint>, moves);
        QFETCH(QString, endAction);
        QFETCH(int, heavyTaps);
        press();
        clock->advance(longPress() + 100);
        settle();
        QVERIFY(button->recording());
        for (const QPoint &p : moves)
            moveTo(p.x(), p.y());
        QCOMPARE(int(haptics->calls.count(QStringLiteral("heavyImpact"))), heavyTaps);
        release(moves.last().x());
        settle();
        QCOMPARE(actions.last(), endAction);
        QCOMPARE(sent.size(), endAction == QLatin1String("finish") ? 1 : 0);
        // A recording is the session's: in its folder of the user's cache, which leaves
        // at sign-out with every recording a failed upload kept.
        if (!sent.isEmpty())
            QCOMPARE(QFileInfo(sent.first().first().toString()).absolutePath(), SessionFiles::folder());
        if (endAction == QLatin1String("cancel")) {
            QCOMPARE(haptics->calls.last(), QStringLiteral("lightImpact"));
            // Nothing of a thrown-away recording stays on the disk.
            QVERIFY(QDir(dir->path()).entryList({QStringLiteral("audio_*")}, QDir::Files).isEmpty());
        }
        // Both outcomes must leave the slide at rest, or the next press would begin with an old
        // distance.
        QCOMPARE(button->slideDistance(), 0.0);
        QVERIFY(!button->cancelling());
    }

    void slideStates()
    {
        press();
        clock->advance(longPress() + 100);
        settle();
        // 60 px left of the button's left edge: the arrow shows, still grey.
        moveTo(-60);
        QCOMPARE(button->slideDistance(), 60.0);
        QVERIFY(button->arrowShown());
        QVERIFY(!button->cancelling());
        QVERIFY(button->dotShown());
        // The arrow fades in to half strength, then to full once cancelling.
        QVERIFY(button->arrowOpacity() < 0.5);
        QTRY_COMPARE(button->arrowOpacity(), 0.5);
        // One pixel past the limit is enough to switch to cancelling.
        moveTo(-151);
        QVERIFY(button->arrowOpacity() < 1.0);
        QTRY_COMPARE(button->arrowOpacity(), 1.0);
        QVERIFY(button->cancelling());
        QVERIFY(!button->dotShown());
        QCOMPARE(haptics->calls.count(QStringLiteral("heavyImpact")), 1);
        L10n::setLanguage(QStringLiteral("ta"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(button, &change);
        // The time reads 00:00 because the manual clock has stood still since the recording began.
        QCOMPARE(button->accessibleName(),
                 L10n::trArgs(QStringLiteral("Recording %s. Release to send"), {QStringLiteral("00:00")}));
        // Guards the check above: with no translation for this text, both of its sides would be
        // the same English words and it would pass for nothing.
        QVERIFY(button->accessibleName() != QStringLiteral("Recording 00:00. Release to send"));
        release(-151);
        settle();
    }

    // Let go after the start was asked for but before the recorder runs: the
    // recording ends (and is thrown away) the moment it runs, instead of going on with
    // nobody holding the button.
    void releaseWhileStartingEndsTheRecording()
    {
        // Must be set before the press. The recorder then logs its start but does not report
        // running until releaseStart(), which keeps the session in its starting phase.
        log->holdStart = true;
        press();
        clock->advance(longPress() + 100);
        settle();
        QCOMPARE(actions, QStringList{"start"});
        QCOMPARE(session->phase(), VoiceRecording::Phase::starting);
        release();
        settle();
        QCOMPARE(actions, QStringList{"start"});
        fakes::releaseStart(*log);
        settle();
        QCOMPARE(log->calls, (QStringList{"start", "stop"}));
        QCOMPARE(session->phase(), VoiceRecording::Phase::idle);
        QVERIFY(!button->recording());
        QVERIFY(sent.isEmpty());
        QVERIFY(QDir(dir->path()).entryList({QStringLiteral("audio_*")}, QDir::Files).isEmpty());
    }

    void keyboardHoldAndEscape()
    {
        button->setFocus();
        QTest::keyPress(button, Qt::Key_Space);
        clock->advance(longPress() + 100);
        settle();
        QVERIFY(button->recording());
        // Escape cancels while the space bar is still down. The later key release must then call
        // nothing, and the second hold shows that the button works again after a cancel.
        QTest::keyPress(button, Qt::Key_Escape);
        settle();
        QCOMPARE(actions, (QStringList{"start", "cancel"}));
        QTest::keyRelease(button, Qt::Key_Space);
        settle();
        QCOMPARE(actions, (QStringList{"start", "cancel"}));
        QVERIFY(sent.isEmpty());

        QTest::keyPress(button, Qt::Key_Space);
        clock->advance(longPress() + 100);
        settle();
        QTest::keyRelease(button, Qt::Key_Space);
        settle();
        QCOMPARE(actions.last(), QStringLiteral("finish"));
        QCOMPARE(sent.size(), 1);
    }

    void recorderThatCannotStartSaysSo()
    {
        // The start is asked for once and fails, so the button never enters the recording state
        // and the release has nothing to finish or cancel.
        log->failStart = QStringLiteral("No microphone was found");
        QSignalSpy failed(session, &VoiceRecording::failed);
        press();
        clock->advance(longPress() + 100);
        settle();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("No microphone was found"));
        QVERIFY(!button->recording());
        release();
        settle();
        QCOMPARE(actions, QStringList{"start"});
    }
};

QTEST_MAIN(TestRecordingButton)
#include "tst_recording_button.moc"
