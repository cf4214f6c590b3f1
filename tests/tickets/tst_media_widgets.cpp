// The players, the viewer, the video tile and the picker, on fakes of the media layers
// and a small HTTP answerQuestion for downloads.
#include "app_start.h"
#include "l10n/l10n.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/tiny_http_server.h"
#include "tickets/media_fakes.h"
#include "services/tickets/ui/playback_watch.h"
#include "utils/wake_gate.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/toast_notification.h"
#include "widgets/tickets/attachment_picker_dialog.h"
#include "widgets/tickets/audio_message_player.h"
#include "widgets/tickets/fullscreen_audio_player.h"
#include "widgets/tickets/media_controls.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/tickets/video_message_preview.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// A frame source that answers what the test set, or never answers.
class FakeFrameSource : public VideoFrameSource
{
public:
    // Must be set before a call that is to succeed: firstFrame reads it without a check, and
    // reading an empty optional is undefined. It stays set after use, so one source can serve
    // several tiles.
    std::optional<VideoStill> answer;
    // A non-empty text makes firstFrame throw and wins over answer, so a test can turn a working
    // source into a failing one without clearing the still it gave before.
    QString failure;
    // Read once, when the call starts. A call that has parked on the gate goes on when the gate
    // wakes, whatever this says by then.
    bool never = false;
    QList<QUrl> asked;
    // Lets a source that "never" answers answer at last, so no wait outlives its test.
    WakeGate gate;
    // The url is taken by value because the coroutine may suspend: its frame keeps its own copy,
    // where a reference could outlive the caller's string.
    QCoro::Task<VideoStill> firstFrame(QUrl url) override
    {
        asked << url;
        if (never)
            co_await gate;
        // Checked after the wait, not before it, so a test can still choose how a parked call ends
        // by setting failure just before it wakes the gate. The exception travels in the task and
        // comes out where the caller awaits it.
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        co_return VideoStill(*answer);
    }
};

// Collects the messages of the toasts anywhere below root, in the order of the object tree.
// Earlier toasts stay in the list, which is why tests that raise several look at last() or
// contains() and the others compare the whole list to prove that nothing else was said.
QStringList toastTexts(QWidget *root)
{
    QStringList out;
    for (auto *t : root->findChildren<ToastCard *>())
        out << t->message();
    return out;
}
} // namespace

class TestMediaWidgets : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Time for the widgets under test moves only by advance(), so a limit of seconds is checked to
    // the millisecond without waiting for it.
    std::unique_ptr<fakes::ManualClock> clock;
    // Hands out the fake players and keeps them in made. last() is the newest one, so a test has
    // to fetch it right after the step that creates it and before another widget makes its own.
    std::unique_ptr<fakes::FakePlayers> players;
    // Parent of the widgets that tests allocate with new, and the place where their toasts are
    // looked up. Resetting it deletes them all, so those tests need no clean-up of their own.
    std::unique_ptr<QWidget> window;

    // Only builds the path and creates nothing. It has to agree with the folder that
    // FakeStandardFolders derives from the same temporary directory, or the file checks would look
    // in the wrong place.
    QString downloads() const { return dir->path() + QStringLiteral("/downloads"); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts with a new folder, clock, player layer and window.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // Downloads are sent into the temporary directory, so a run never writes to the real
        // folders of whoever starts it, and a name such as "song (1).mp3" depends only on files
        // the test made itself.
        StandardFolders::setInstance(std::make_shared<fakes::FakeStandardFolders>(dir->path()));
        clock = std::make_unique<fakes::ManualClock>();
        players = std::make_unique<fakes::FakePlayers>();
        // The scheduler drops each callback it is given, so nothing a toast plans for later ever
        // runs. Toasts therefore stay in the tree for toastTexts, however long a test takes.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
    }

    // Runs after every test, also after one that returned early at a failed check. This is why
    // tests may replace the global instances or the language and leave them so.
    void cleanup()
    {
        // The order matters. The widgets go first, since they still use the players and the clock;
        // then the detached tasks get time to end; only then are the fakes they might touch
        // destroyed and the global instances taken away.
        window.reset();
        // A task still waiting when the program ends is leaked with all it holds: the
        // closed windows end their panels and loads, and those tasks finish here.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        players.reset();
        clock.reset();
        StandardFolders::setInstance(nullptr);
        VideoFrameSource::setInstance(nullptr);
        FilePicker::setInstance(nullptr);
        ToastNotification::setScheduler({});
        // Some tests switch to "pt" or "ta" and do not switch back. Without this line the ones
        // after them would compare English texts with translated ones.
        L10n::setLanguage(QStringLiteral("en"));
    }

    // ---- Inline audio player

    void downloadButtonOnlyForAttachedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasDownload");
        // Only a name that begins with "audio_" loses the button. The last row has the same
        // letters further in and keeps it, so a plain search for the text would be wrong.
        QTest::newRow("voice recording") << "audio_1712345678901.m4a" << false;
        QTest::newRow("song") << "song.mp3" << true;
        QTest::newRow("audio_ elsewhere") << "my_audio_1.m4a" << true;
    }

    void downloadButtonOnlyForAttachedFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasDownload);
        AudioMessagePlayer p(QStringLiteral("http://127.0.0.2:1/x"), name, 5000, true, false);
        QCOMPARE(p.downloadButton() != nullptr, hasDownload);
    }

    // Walks one player through start, progress, pause and completion. The widget's clicks are
    // checked in the fake's list of calls, and the events the fake sends are checked in the
    // widget; the two directions are kept apart because a click alone must not change what is
    // shown.
    void playsThroughTheLayerAndFollowsItsEvents()
    {
        auto *p = new AudioMessagePlayer(QStringLiteral("http://127.0.0.2:1/a.mp3"), QStringLiteral("a.mp3"), 10'000,
                                         false, true, window.get());
        window->show();
        // The player is made at the first click, not with the widget, so a list of many messages
        // does not open a player for each. players->last() has nothing for this widget before that
        // click.
        QVERIFY(!p->player());
        QCOMPARE(p->playButton()->accessibleName(), QStringLiteral("Play"));
        p->playButton()->click();
        auto *fake = players->last();
        QVERIFY(fake);
        QCOMPARE(fake->source, QUrl(QStringLiteral("http://127.0.0.2:1/a.mp3")));
        QCOMPARE(fake->calls, (QStringList{"setSource", "play"}));
        // The button shows pause only once the player says it plays.
        QVERIFY(!p->playing());
        fake->emitState(MediaPlayer::State::playing);
        QVERIFY(p->playing());
        QCOMPARE(p->playButton()->iconName(), QStringLiteral("pause"));
        fake->emitPosition(5'000);
        QCOMPARE(p->positionText(), QStringLiteral("00:05"));
        // 5,000 of 10,000 ms is 0.5. The bar on the boundary counts as played: at 0.5 bar 20 is
        // filled and bar 21 is not, and at 0 bar 0 is filled while bar 1 is not.
        QCOMPARE(p->waveform()->progress(), 0.5);
        QVERIFY(p->waveform()->barIsPlayed(20));
        QVERIFY(!p->waveform()->barIsPlayed(21));
        p->playButton()->click();
        QCOMPARE(fake->calls.last(), QStringLiteral("pause"));
        // Completion goes back to the start.
        fake->emitState(MediaPlayer::State::completed);
        // The test sends no position event after completion, so the text and the bars have to be
        // reset by the handling of the completed state. The seek puts the player itself back, so
        // that the next play starts from the beginning.
        QCOMPARE(fake->calls.last(), QStringLiteral("seek:0"));
        QCOMPARE(p->positionText(), QStringLiteral("00:00"));
        QVERIFY(!p->playing());
        QVERIFY(p->waveform()->barIsPlayed(0));
        QVERIFY(!p->waveform()->barIsPlayed(1));
        // Play, pause and completion all went through one player; a second one would mean that the
        // widget made a new one on a later click.
        QCOMPARE(players->made.size(), 1);
    }

    // The length comes with the message and can be absent or too small. Without one there is
    // nothing to divide by, so the progress stays at the start although the position moves. With
    // one that is too small the progress stops at the end.
    void missingOrWrongDuration()
    {
        AudioMessagePlayer none(QStringLiteral("http://127.0.0.2:1/a.mp3"), QStringLiteral("a.mp3"), std::nullopt,
                                false, false);
        none.playButton()->click();
        players->last()->emitPosition(4'000);
        QCOMPARE(none.durationText(), QStringLiteral("00:00"));
        QVERIFY(none.waveform()->barIsPlayed(0));
        QVERIFY(!none.waveform()->barIsPlayed(1));

        AudioMessagePlayer wrong(QStringLiteral("http://127.0.0.2:1/b.mp3"), QStringLiteral("b.mp3"), 1'000, false,
                                 false);
        wrong.playButton()->click();
        players->last()->emitPosition(3'000);
        QCOMPARE(wrong.positionText(), QStringLiteral("00:03"));
        QCOMPARE(wrong.durationText(), QStringLiteral("00:01"));
        // 3,000 of 1,000 ms would be a progress of 3. The last bar is played and the length still
        // reads 00:01, so the widget keeps the length it was given even when the position runs
        // past it.
        QVERIFY(wrong.waveform()->barIsPlayed(AudioMessagePlayer::kBars - 1));
    }

    void sameNameSameWaveform()
    {
        // The address, the length and both flags differ and only the name is the same, so equal
        // heights show that none of those others feeds the waveform. The same note then looks the
        // same wherever it is drawn.
        AudioMessagePlayer a(QStringLiteral("http://x/1"), QStringLiteral("memo.m4a"), 1, true, true);
        AudioMessagePlayer b(QStringLiteral("http://y/2"), QStringLiteral("memo.m4a"), 9, false, false);
        QCOMPARE(a.waveform()->heights(), b.waveform()->heights());
    }

    void waveformRepaintsOnlyOnProgress()
    {
        WaveformView w(7, 40, 2.0);
        w.resize(200, 32);
        w.show();
        // The first paints come with the exposure of the window. They have to be over before the
        // count is taken, or they would be blamed on setProgress.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        const int before = w.repaints();
        // The view already stands at 0, so setting 0 again must not cause a paint. Position events
        // arrive often, and many of them change nothing that can be seen.
        w.setProgress(0.0);
        QCoreApplication::processEvents();
        QCOMPARE(w.repaints(), before);
        w.setProgress(0.25);
        QTRY_VERIFY(w.repaints() > before);
        // The bars' places follow the rule: i * ((W - N t) / (N - 1) + t) + t / 2.
        QCOMPARE(w.barX(0, 200), 1.0);
        // With 40 bars of width 2 in 200 pixels, 80 go to the bars and 120 to the 39 gaps. Bar 39
        // then has its middle at 39 * (120 / 39 + 2) + 1 = 199, and its right edge at 200, exactly
        // the end of the view.
        QCOMPARE(w.barX(39, 200), 39 * ((200.0 - 80) / 39 + 2) + 1);
    }

    void playbackFailureIsToasted()
    {
        auto *p = new AudioMessagePlayer(QStringLiteral("http://127.0.0.2:1/a.mp3"), QStringLiteral("a.mp3"), 1000,
                                         false, true, window.get());
        window->show();
        p->playButton()->click();
        // The reason given by the media layer, "unsupported", does not reach the user: the toast
        // has one fixed text, which can be translated.
        Q_EMIT players->last()->failed(QStringLiteral("unsupported"));
        // The English screen reads English; the other languages keep their own.
        QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("Error playing audio")});
        QVERIFY(!p->playing());
        L10n::setLanguage(QStringLiteral("pt"));
        QCOMPARE(L10n::tr(QStringLiteral("Error playing audio")), QStringLiteral("Erro ao reproduzir áudio"));
    }

    // Where no sound server runs the player says it plays and never moves, or creeps a
    // millisecond per update: both players say they cannot play and stop it, and the
    // button goes back to Play. A player that plays in step with the clock, pauses and
    // seeks included, is left alone.
    void aPlayerThatNeverMovesIsStoppedAndSaid()
    {
        window->show();
        auto *inline_ = new AudioMessagePlayer(QStringLiteral("http://127.0.0.2:1/a.mp3"), QStringLiteral("a.mp3"),
                                               60'000, false, true, window.get());
        inline_->playButton()->click();
        auto *fake = players->last();
        fake->emitState(MediaPlayer::State::playing);
        qint64 position = 0;
        fake->emitPosition(position);
        // Plays wallMs of clock time in steps of 100 ms and reports a position after each. With
        // soundPerUpdate 100 the sound keeps step with the clock, with 1 it runs at a hundredth of
        // the speed. position is captured by reference, so a later call goes on from where the
        // last one stopped.
        const auto play = [&](qint64 wallMs, qint64 soundPerUpdate) {
            for (qint64 t = 0; t < wallMs; t += 100) {
                clock->advance(100);
                position += soundPerUpdate;
                fake->emitPosition(position);
            }
        };
        // Twice the limit in step with the clock: the length of a playback alone must not set off
        // the watch.
        play(PlaybackWatch::kStallLimitMs * 2, 100);
        fake->emitPosition(position += 20'000); // a seek forward, then on in step
        play(PlaybackWatch::kStallLimitMs, 100);
        QVERIFY(toastTexts(window.get()).isEmpty());
        QVERIFY(!fake->calls.contains(QStringLiteral("stop")));
        // Creeping: the position moves at every update, a millisecond at a time.
        play(PlaybackWatch::kStallLimitMs * 2, 1);
        QCOMPARE(fake->calls.last(), QStringLiteral("stop"));
        // The creeping goes on for twice the limit, yet there is exactly one toast and no call
        // after the stop, so the failure is handled once and not again at each later update.
        QCOMPARE(toastTexts(window.get()), QStringList{QStringLiteral("Error playing audio")});
        QVERIFY(!inline_->playing());
        QCOMPARE(inline_->playButton()->iconName(), QStringLiteral("play_arrow"));

        // A paused player is not stuck.
        fake->calls.clear();
        inline_->playButton()->click();
        fake->emitState(MediaPlayer::State::playing);
        fake->emitState(MediaPlayer::State::paused);
        clock->advance(PlaybackWatch::kStallLimitMs * 2);
        QVERIFY(!fake->calls.contains(QStringLiteral("stop")));

        auto *full = new FullscreenAudioPlayer(QStringLiteral("http://127.0.0.2:1/b.m4a"), QStringLiteral("b.m4a"),
                                               window.get());
        // Unlike the inline player, the full-screen one makes its player in the constructor, so
        // last() is already the right one before any click.
        auto *big = players->last();
        big->emitDuration(30'000);
        full->playButton()->click();
        big->emitState(MediaPlayer::State::playing);
        // No position is ever reported here, so the watch must act on the clock alone and not wait
        // for an update. Reaching the limit exactly is enough.
        clock->advance(PlaybackWatch::kStallLimitMs);
        QCOMPARE(big->calls.last(), QStringLiteral("stop"));
        QVERIFY(!full->playing());
        QCOMPARE(full->noticeText(), QStringLiteral("Error playing audio"));
        QCOMPARE(full->playButton()->accessibleName(), QStringLiteral("Play"));
    }

    // A note still being copied from the network shows that it is on its way.
    void aNoteOnItsWayShowsWaiting()
    {
        auto *p = new AudioMessagePlayer(QStringLiteral("http://127.0.0.2:1/n.m4a"), QStringLiteral("n.m4a"), 3000,
                                         false, true, window.get());
        p->playButton()->click();
        Q_EMIT players->last()->loadingProgress(4096, 65536);
        QVERIFY(p->fetching());
        QCOMPARE(p->playButton()->iconName(), QStringLiteral("hourglass_empty"));
        QCOMPARE(p->playButton()->accessibleName(), QStringLiteral("Loading"));
        // The playing state by itself ends the waiting look. The copy was reported at 4096 of
        // 65536 and no later progress event came, so the widget must not wait for a last one.
        players->last()->emitState(MediaPlayer::State::playing);
        QVERIFY(!p->fetching());
        QCOMPARE(p->playButton()->iconName(), QStringLiteral("pause"));
    }

    // The file keeps a safe form of the sender's name and never replaces another file;
    // a refused download is said instead of passing in silence.
    void audioDownloadSavesSafelyAndSaysFailures()
    {
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        http.setReply(QStringLiteral("/song.mp3"), {200, QByteArray("ID3 song bytes"), "audio/mpeg"});
        http.setReply(QStringLiteral("/gone.mp3"), {404, QByteArray("missing"), "text/plain"});
        QDir().mkpath(downloads());
        // Takes the name the download would like to have, with content that can be told apart, so
        // that both an overwritten file and a wrongly named one would show.
        QFile existing(downloads() + QStringLiteral("/song.mp3"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();

        // The sender's name tries to climb two folders up. Its folder part has to be dropped,
        // which leaves song.mp3; that is taken, so the file becomes "song (1).mp3" in the download
        // folder.
        auto *p = new AudioMessagePlayer(http.url(QStringLiteral("/song.mp3")), QStringLiteral("../../song.mp3"),
                                         1000, false, false, window.get());
        window->show();
        p->downloadButton()->click();
        // Checked before the event loop runs again: the click itself has to set the state, so that
        // no moment is left in which a second click could start another download.
        QVERIFY(p->downloading());
        QTRY_VERIFY(!p->downloading());
        QFile kept(downloads() + QStringLiteral("/song.mp3"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("mine"));
        QFile saved(downloads() + QStringLiteral("/song (1).mp3"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("ID3 song bytes"));
        // The toast names the file written, not the sender's name.
        QCOMPARE(toastTexts(window.get()).last(), QStringLiteral("Downloading song (1).mp3"));

        auto *gone = new AudioMessagePlayer(http.url(QStringLiteral("/gone.mp3")), QStringLiteral("gone.mp3"), 1000,
                                            false, false, window.get());
        gone->downloadButton()->click();
        QTRY_VERIFY(!gone->downloading());
        // A refused request leaves nothing under the name, neither an empty file nor the text the
        // server sent with its 404.
        QVERIFY(!QFile::exists(downloads() + QStringLiteral("/gone.mp3")));
        QVERIFY(toastTexts(window.get()).last().startsWith(QLatin1String("Failed to download audio")));
    }

    // ---- Full-screen audio player

    void fullscreenShowsTheCardAfterTwoSecondsWithoutDuration()
    {
        FullscreenAudioPlayer p(QStringLiteral("http://127.0.0.2:1/a.m4a"), QStringLiteral("a.m4a"));
        QVERIFY(p.loading());
        QCOMPARE(players->last()->calls, QStringList{"setSource"}); // never starts by itself
        clock->advance(1'999);
        QVERIFY(p.loading());
        // The wait for a length ends at 2,000 ms exactly, one millisecond after the check above.
        // From then on the card is shown with a length of zero, and the seek bar and the waveform
        // stand at the start instead of dividing by it.
        clock->advance(1);
        QVERIFY(!p.loading());
        QCOMPARE(p.durationText(), QStringLiteral("00:00"));
        QCOMPARE(p.seekBar()->value(), 0.0);
        QVERIFY(p.waveform()->barIsPlayed(0));
        QVERIFY(!p.waveform()->barIsPlayed(1));
    }

    void fullscreenSeeksAndCompletes()
    {
        FullscreenAudioPlayer p(QStringLiteral("http://127.0.0.2:1/a.m4a"), QStringLiteral("a.m4a"));
        auto *fake = players->last();
        fake->emitDuration(90'000);
        QVERIFY(!p.loading());
        QCOMPARE(p.durationText(), QStringLiteral("01:30"));
        p.seekBar()->setFocus();
        // End asks for the full length, 1.0 * 90,000 ms. The request goes to the player as a seek.
        QTest::keyClick(p.seekBar(), Qt::Key_End);
        QCOMPARE(fake->calls.last(), QStringLiteral("seek:90000"));
        // The bar does not move the position itself; the player's event does.
        QCOMPARE(p.position(), qint64(0));
        fake->emitPosition(45'000);
        // 45,000 of 90,000 ms. The bar follows the reported position, so it cannot run ahead of a
        // player that is slow to seek or refuses to.
        QCOMPARE(p.seekBar()->value(), 0.5);
        p.playButton()->click();
        QCOMPARE(fake->calls.last(), QStringLiteral("play"));
        fake->emitState(MediaPlayer::State::playing);
        QCOMPARE(p.playButton()->accessibleName(), QStringLiteral("Pause"));
        fake->emitState(MediaPlayer::State::completed);
        // As in the inline player, completion resets the time and the button by itself; no
        // position event of 0 is sent here.
        QCOMPARE(p.positionText(), QStringLiteral("00:00"));
        QCOMPARE(p.playButton()->iconName(), QStringLiteral("play_arrow"));
    }

    void fullscreenFailedSourceShowsTheCard()
    {
        FullscreenAudioPlayer p(QStringLiteral("http://127.0.0.2:1/a.m4a"), QStringLiteral("a.m4a"));
        // A failure ends the loading at once. The clock is not moved in this test, so the card
        // cannot have come from the two-second limit.
        Q_EMIT players->last()->failed(QStringLiteral("no"));
        QVERIFY(!p.loading());
        QCOMPARE(p.positionText(), QStringLiteral("00:00"));
    }

    // However tall the viewer, the card keeps its fixed gaps and its own height, in the
    // middle; in a low one it still fits.
    void fullscreenCardKeepsItsGaps_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("tall viewer") << 1400;
        QTest::newRow("low viewer") << 480;
    }
    void fullscreenCardKeepsItsGaps()
    {
        QFETCH(int, height);
        FullscreenAudioPlayer p(QStringLiteral("http://127.0.0.2:1/a.m4a"), QStringLiteral("a.m4a"));
        p.resize(448, height);
        p.show();
        // The length ends the loading state and brings up the card; until then there is no visible
        // card to measure.
        players->last()->emitDuration(1000);
        auto *card = p.findChild<QWidget *>(QStringLiteral("fullscreenAudioCard"));
        auto *title = p.findChild<QLabel *>(QStringLiteral("fullscreenAudioTitle"));
        QTRY_VERIFY(card->isVisible());
        QTRY_COMPARE(card->height(), card->sizeHint().height());
        QVERIFY2(card->geometry().bottom() < p.height() && card->y() >= 0, qPrintable(QString::number(card->y())));
        // QRect::bottom() is the last row inside the rectangle, so the space below is the height
        // minus bottom minus 1. One pixel of difference is allowed because an odd remainder cannot
        // be split evenly.
        QVERIFY(std::abs(card->y() - (p.height() - card->geometry().bottom() - 1)) <= 1);
        // The same correction for a gap: a title whose last row is 139 and a button that starts at
        // 172 are 172 - 139 - 1 = 32 apart. The comparison needs the widgets to share one parent,
        // since y() is relative to it.
        QCOMPARE(p.playButton()->y() - title->geometry().bottom() - 1, 32);
        QCOMPARE(p.waveform()->y() - p.playButton()->geometry().bottom() - 1, 32);
        QCOMPARE(p.seekBar()->y() - p.waveform()->geometry().bottom() - 1, 16);
    }

    // A long name takes two lines at most, the second cut with an ellipsis, whether it
    // has spaces or not; a short one stays whole on one line.
    void fullscreenTitleTakesTwoLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "memo.m4a" << 1 << false;
        QTest::newRow("long with spaces") << QString(QStringLiteral("board meeting ")).repeated(20) + "x.m4a" << 2 << true;
        QTest::newRow("long without spaces") << QString(QStringLiteral("recording_")).repeated(30) + ".m4a" << 2 << true;
    }

    void fullscreenTitleTakesTwoLines()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        FullscreenAudioPlayer p(QStringLiteral("http://127.0.0.2:1/a.m4a"), name);
        p.resize(448, 500);
        p.show();
        players->last()->emitDuration(1000);
        const QString shown = p.titleText();
        // The title puts its own line break into the text it shows, so the lines can be counted
        // and measured one by one here.
        const QStringList parts = shown.split(QLatin1Char('\n'));
        QCOMPARE(parts.size(), lines);
        QCOMPARE(shown.endsWith(QChar(0x2026)), cut);
        const QFontMetrics fm(p.findChild<QLabel *>(QStringLiteral("fullscreenAudioTitle"))->font());
        // Measured with the label's own font, so the limit holds whichever font the machine has.
        // The name without spaces matters most: it has no place to wrap and must be broken inside
        // the word.
        for (const QString &line : parts)
            QVERIFY2(fm.horizontalAdvance(line) <= 400, qPrintable(line));
        if (!cut)
            QCOMPARE(shown, name);
    }

    // Screen readers hear the times by their values, the seek bar as a slider with its
    // value (which they can set), and the viewer's picture as a picture.
    void screenReadersHearValuesAndRoles()
    {
        FullscreenAudioPlayer p(QStringLiteral("http://127.0.0.2:1/a.m4a"), QStringLiteral("a.m4a"));
        auto *fake = players->last();
        fake->emitDuration(65'000);
        fake->emitPosition(13'000);
        QAccessibleInterface *elapsed =
            QAccessible::queryAccessibleInterface(p.findChild<QLabel *>(QStringLiteral("fullscreenAudioPosition")));
        QVERIFY(elapsed);
        // The accessible name carries the time itself and the description says what it is. With
        // the label as the name, a reader would announce "Elapsed time" and leave out the value.
        QCOMPARE(elapsed->text(QAccessible::Name), QStringLiteral("00:13"));
        QCOMPARE(elapsed->text(QAccessible::Description), QStringLiteral("Elapsed time"));
        QAccessibleInterface *total =
            QAccessible::queryAccessibleInterface(p.findChild<QLabel *>(QStringLiteral("fullscreenAudioDuration")));
        QCOMPARE(total->text(QAccessible::Name), QStringLiteral("01:05"));

        QAccessibleInterface *seek = QAccessible::queryAccessibleInterface(p.seekBar());
        QVERIFY(seek);
        QCOMPARE(seek->role(), QAccessible::Slider);
        QCOMPARE(seek->text(QAccessible::Name), QStringLiteral("Playback position"));
        QCOMPARE(seek->text(QAccessible::Value), QStringLiteral("00:13 / 01:05"));
        QAccessibleValueInterface *value = seek->valueInterface();
        QVERIFY(value);
        // Position 13,000 of 65,000 ms is 20 on a scale of 0 to 100. The text value gives the
        // times instead, because a percentage says little about a recording.
        QCOMPARE(value->currentValue().toDouble(), 20.0);
        QCOMPARE(value->maximumValue().toDouble(), 100.0);
        // Setting 50 through the accessibility interface asks for 0.5 * 65,000 = 32,500 ms from
        // the player, the same kind of seek that the keyboard causes.
        value->setCurrentValue(50.0);
        QCOMPARE(fake->calls.last(), QStringLiteral("seek:32500"));

        MediaFullscreenViewer v(QStringLiteral("http://127.0.0.2:1/p.png"), QStringLiteral("p.png"),
                                QStringLiteral("image/png"));
        // The picture has its role and name as soon as the viewer is built; no image has been
        // loaded at this point.
        QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(v.imageView());
        QVERIFY(picture);
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Picture: p.png"));
    }

    // ---- Viewer

    void viewerPicksItsContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("card");
        // The first two rows have a MIME type that says nothing, so the ending of the name has to
        // decide, in any case of letters. In the last row the type begins with image/ and the file
        // still gets the card with the download button, not the picture view.
        QTest::newRow("m4a by name") << "voice.m4a" << "application/x-whatever" << true << false << false;
        QTest::newRow("PDF in capitals") << "REPORT.PDF" << "application/x-whatever" << false << true << false;
        QTest::newRow("svg gets the card") << "logo.svg" << "image/svg+xml" << false << false << true;
    }

    void viewerPicksItsContent()
    {
        QFETCH(QString, name);
        QFETCH(QString, mime);
        QFETCH(bool, audio);
        QFETCH(bool, pdf);
        QFETCH(bool, card);
        MediaFullscreenViewer v(QStringLiteral("http://127.0.0.2:1/f"), name, mime);
        QCOMPARE(v.audioPlayer() != nullptr, audio);
        QCOMPARE(v.pdfView() != nullptr, pdf);
        QCOMPARE(v.downloadFileButton() != nullptr, card);
        QVERIFY(!v.backButton()->accessibleName().isEmpty());
        QVERIFY(!v.downloadButton()->accessibleName().isEmpty());
    }

    // The sender chose the name: a direction override or isolate in it cannot make it
    // read as another type of file anywhere the viewer shows or names it, while letters
    // of any script stay as they are.
    void viewerShowsTheSendersNameWithoutDirectionControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // A right-to-left override makes the rest read backwards: "photo", the override and
        // "gnp.exe" appear as "photoexe.png", a program that looks like a picture. With the
        // control removed the true ending is visible.
        QTest::newRow("right-to-left override") << QStringLiteral("photo\u202Egnp.exe") << "photognp.exe";
        QTest::newRow("embedding and its end") << QStringLiteral("\u202Bnotes\u202C.txt.exe") << "notes.txt.exe";
        QTest::newRow("isolates and marks")
            << QStringLiteral("\u2067invoice\u2069\u200F\u200E\u061C.pdf\u2066.js") << "invoice.pdf.js";
        QTest::newRow("a line break") << QStringLiteral("report\n.zip") << "report.zip";
        QTest::newRow("Arabic letters stay") << QStringLiteral("\u062A\u0642\u0631\u064A\u0631.zip")
                                             << QStringLiteral("\u062A\u0642\u0631\u064A\u0631.zip");
        // The zero-width joiner is an invisible format character too, but it holds this emoji
        // together. The filter must therefore name the characters it removes and not drop the
        // whole class.
        QTest::newRow("emoji joiner stays") << QStringLiteral("team \U0001F469\u200D\U0001F4BB.zip")
                                            << QStringLiteral("team \U0001F469\u200D\U0001F4BB.zip");
    }

    void viewerShowsTheSendersNameWithoutDirectionControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // This type leads to the card, so the same name can be checked in four places: title,
        // tooltip, card and accessible name. A place that used the raw name would differ from the
        // others.
        MediaFullscreenViewer v(QStringLiteral("http://127.0.0.2:1/f"), name, QStringLiteral("application/octet-stream"));
        v.resize(900, 600);
        v.show();
        auto *title = v.findChild<QLabel *>(QStringLiteral("mediaViewerTitle"));
        auto *card = v.findChild<QLabel *>(QStringLiteral("mediaViewerFileName"));
        QVERIFY(title && card);
        QCOMPARE(title->toolTip(), shown);
        // The tooltip is compared at once but the title is waited for, since its text may settle
        // only after the layout. At 900 pixels the short names of the rows fit without being cut.
        QTRY_COMPARE(title->text(), shown);
        QCOMPARE(card->text(), shown);
        QCOMPARE(v.accessibleName(), QStringLiteral("Attachment: ") + shown);
    }

    void viewerCardIconDependsOnTheTypeAsGiven()
    {
        MediaFullscreenViewer excel(QStringLiteral("http://x/f"), QStringLiteral("a.xls"),
                                    QStringLiteral("application/vnd.ms-excel"));
        QCOMPARE(excel.findChild<QLabel *>(QStringLiteral("mediaViewerFileIcon"))->property("iconName").toString(),
                 QStringLiteral("table_chart"));
        // Same file name, and a type that differs only in one capital letter. The generic icon
        // shows that the type is compared with its case and that the .xls ending does not help.
        MediaFullscreenViewer capital(QStringLiteral("http://x/f"), QStringLiteral("a.xls"),
                                      QStringLiteral("application/vnd.ms-Excel"));
        QCOMPARE(capital.findChild<QLabel *>(QStringLiteral("mediaViewerFileIcon"))->property("iconName").toString(),
                 QStringLiteral("insert_drive_file"));
    }

    void viewerDownloads()
    {
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        http.setReply(QStringLiteral("/doc.zip"), {200, QByteArray("PK zip"), "application/zip"});
        http.setReply(QStringLiteral("/denied.zip"), {403, QByteArray("no"), "text/plain"});
        window->show();
        auto *v = new MediaFullscreenViewer(http.url(QStringLiteral("/doc.zip")), QStringLiteral("doc.zip"),
                                            QStringLiteral("application/zip"), window.get());
        v->resize(window->size());
        v->show();
        QSignalSpy done(v, &MediaFullscreenViewer::downloadFinished);
        v->downloadFileButton()->click();
        // These checks run before the event loop does, so they see the state the click itself
        // sets. The disabled button on the card and the hidden one in the bar keep a second
        // download from starting beside the first.
        QVERIFY(v->downloading());
        QVERIFY(!v->downloadFileButton()->isEnabled());
        QVERIFY(v->downloadButton()->isHidden());
        QVERIFY(done.wait(5000));
        QVERIFY(done.first().first().toBool());
        QCOMPARE(v->lastMessage(), QStringLiteral("Downloaded: doc.zip"));
        // The test never creates the download folder, so saving has to create it when it is
        // absent.
        QVERIFY(QFile::exists(downloads() + QStringLiteral("/doc.zip")));
        QVERIFY(v->downloadFileButton()->isEnabled());
        // Again: a new file beside the first, and the message names it.
        v->downloadFileButton()->click();
        QVERIFY(done.wait(5000));
        QCOMPARE(v->lastMessage(), QStringLiteral("Downloaded: doc (1).zip"));
        QVERIFY(QFile::exists(downloads() + QStringLiteral("/doc (1).zip")));

        auto *denied = new MediaFullscreenViewer(http.url(QStringLiteral("/denied.zip")),
                                                 QStringLiteral("denied.zip"), QStringLiteral("application/zip"),
                                                 window.get());
        QSignalSpy refused(denied, &MediaFullscreenViewer::downloadFinished);
        // Uses the button in the bar, while the downloads above used the one on the card; both
        // lead to the same downloadFinished signal, whose first argument says whether it worked.
        denied->downloadButton()->click();
        QVERIFY(refused.wait(5000));
        QVERIFY(!refused.first().first().toBool());
        QVERIFY(denied->lastMessage().startsWith(QLatin1String("Download failed: ")));
        QVERIFY(!QFile::exists(downloads() + QStringLiteral("/denied.zip")));

        // Closing the viewer while its download is on the way stops it and leaves no
        // file, neither the name it took nor the bytes so far.
        http.setHanging(QStringLiteral("/slow.zip"));
        QPointer<MediaFullscreenViewer> closing = new MediaFullscreenViewer(
            http.url(QStringLiteral("/slow.zip")), QStringLiteral("slow.zip"), QStringLiteral("application/zip"),
            window.get());
        closing->downloadButton()->click();
        QTRY_VERIFY(http.requestedPaths.contains(QStringLiteral("/slow.zip")));
        // The file exists before any content has come: the name is taken first, so that two
        // downloads cannot choose the same one. This is also why stopping has something to remove.
        QVERIFY(QFile::exists(downloads() + QStringLiteral("/slow.zip")));
        delete closing;
        // The removal may finish after the destructor, so the list is polled. Hidden files are
        // included to catch a partial file under a dotted name, and the exact list also rules out
        // a leftover of the denied download.
        QTRY_COMPARE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{QStringLiteral("doc (1).zip"), QStringLiteral("doc.zip")}));
    }

    void viewerSaysWhenAPdfFails()
    {
        fakes::TinyHttpServer http;
        QVERIFY(http.listen());
        // Status and content type are both right and only the bytes are wrong, so the failure has
        // to come from reading the document and not from the transfer.
        http.setReply(QStringLiteral("/bad.pdf"), {200, QByteArray("this is not a pdf"), "application/pdf"});
        window->show();
        auto *v = new MediaFullscreenViewer(http.url(QStringLiteral("/bad.pdf")), QStringLiteral("bad.pdf"),
                                            QStringLiteral("application/pdf"), window.get());
        QSignalSpy finished(v, &MediaFullscreenViewer::pdfFinished);
        // The load starts with the viewer itself; nothing is clicked, and the viewer is never
        // shown.
        QVERIFY(finished.wait(5000));
        QVERIFY(!finished.first().first().toBool());
        QCOMPARE(v->lastMessage(), QStringLiteral("Failed to load PDF: This file cannot be shown as a PDF document."));
        QVERIFY(SnackBar::current(v));
    }

    void viewerVideoStartsAtOnceWithoutLooping()
    {
        MediaFullscreenViewer v(QStringLiteral("http://127.0.0.2:1/v.mp4"), QStringLiteral("v.mp4"),
                                QStringLiteral("video/mp4"));
        auto *fake = players->last();
        // There is no video view and no play call until the length is known. The duration event
        // then brings up both, in the order setSource, play.
        QVERIFY(!v.videoView());
        QCOMPARE(fake->calls, QStringList{"setSource"});
        fake->emitDuration(4'000);
        QVERIFY(v.videoView());
        QCOMPARE(fake->calls, (QStringList{"setSource", "play"}));
        fake->emitState(MediaPlayer::State::completed);
        // Still the one play from the start: completion must not start the video again.
        QCOMPARE(fake->calls.count(QStringLiteral("play")), 1);
    }

    // A stream that never tells its length (0) plays once it is open instead of keeping
    // its spinner; a failure while it plays is said in place of the picture.
    void viewerPlaysAVideoOfUnknownLengthAndSaysAFailure()
    {
        MediaFullscreenViewer v(QStringLiteral("http://127.0.0.2:1/live.webm"), QStringLiteral("live.webm"),
                                QStringLiteral("video/webm"));
        auto *fake = players->last();
        // Only the opened event is sent, never a duration, so a viewer that waited for the length
        // would stay on its spinner here.
        fake->emitOpened();
        QVERIFY(v.videoView());
        QCOMPARE(fake->calls, (QStringList{"setSource", "play"}));
        fake->emitState(MediaPlayer::State::playing);
        fake->emitPosition(3'000);
        QVERIFY(v.videoFailureText().isEmpty());
        Q_EMIT fake->failed(QStringLiteral("decoder gave up"));
        QCOMPARE(v.videoFailureText(), QStringLiteral("This video cannot be played."));
    }

    // The keyboard starts on the content (Space plays the video rather than pressing
    // Back) and goes back to the control that opened the viewer when it closes.
    void viewerKeyboardStartsOnTheContentAndReturns()
    {
        auto *opener = new QPushButton(QStringLiteral("Open"), window.get());
        window->show();
        // Qt gives keyboard focus only within the active window, so the focus checks below mean
        // something only after this wait.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        opener->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), opener);
        MediaFullscreenViewer::show(opener, QStringLiteral("http://127.0.0.2:1/v.mp4"), QStringLiteral("v.mp4"),
                                    QStringLiteral("video/mp4"));
        auto *viewer = window->findChild<MediaFullscreenViewer *>();
        QVERIFY(viewer);
        // The video view does not exist yet, so the focus is elsewhere for a moment. It must not
        // be on Back, or a Space pressed this early would close the viewer.
        QVERIFY(QApplication::focusWidget() != viewer->backButton());
        auto *fake = players->last();
        fake->emitDuration(4'000);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(viewer->videoView()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // The first play is the automatic start and the second comes from Space. It is play and
        // not pause because the fake never reported that it was playing, and the view goes by the
        // reported state.
        QCOMPARE(fake->calls.count(QStringLiteral("play")), 2);
        QVERIFY(viewer->isVisible());
        viewer->backButton()->click();
        QTRY_COMPARE(QApplication::focusWidget(), opener);
        // The viewer is deleted some time after it closes. It has to be gone before the next one
        // opens, or findChild could return the old one.
        QTRY_VERIFY(!window->findChild<MediaFullscreenViewer *>());

        MediaFullscreenViewer::show(opener, QStringLiteral("http://127.0.0.2:1/f.zip"), QStringLiteral("f.zip"),
                                    QStringLiteral("application/zip"));
        QPointer<MediaFullscreenViewer> card = window->findChild<MediaFullscreenViewer *>();
        QTRY_VERIFY(card && card->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card->downloadFileButton()));
        QTest::keyClick(card, Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), opener);
    }

    void escapeClosesTheViewer()
    {
        window->show();
        auto *v = new MediaFullscreenViewer(QStringLiteral("http://x/f"), QStringLiteral("f.bin"),
                                            QStringLiteral("application/octet-stream"), window.get());
        QPointer<MediaFullscreenViewer> guard(v);
        QSignalSpy closed(v, &MediaFullscreenViewer::closed);
        v->show();
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        // The closed signal comes with the key press, the deletion only later from the event loop,
        // hence one plain check and one that polls.
        QTRY_VERIFY(!guard);
    }

    // ---- Video tile

    void videoTileStates()
    {
        auto source = std::make_shared<FakeFrameSource>();
        QImage frame(320, 180, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        source->answer = VideoStill{frame, 65'000};
        VideoFrameSource::setInstance(source);
        VideoMessagePreview own(QStringLiteral("http://127.0.0.2:1/v.mov"), QStringLiteral("v.mov"), 200, 200, true);
        QTRY_VERIFY(own.ready());
        QCOMPARE(own.durationText(), QStringLiteral("01:05"));
        QCOMPARE(own.squareCorner(), Qt::BottomRightCorner);
        // The tile keeps the size it was given although the frame is 320 by 180; the still has to
        // fit the tile, not the other way round.
        QCOMPARE(own.size(), QSize(200, 200));

        // The answer is still set, but a failure text takes precedence in the source. The first
        // tile already has its frame and is not affected.
        source->failure = QStringLiteral("cannot decode");
        VideoMessagePreview other(QStringLiteral("http://127.0.0.2:1/w.mp4"), QStringLiteral("w.mp4"), 200, 200,
                                  false);
        QTRY_VERIFY(other.failed());
        QVERIFY(!other.ready());
        QCOMPARE(other.squareCorner(), Qt::BottomLeftCorner);
    }

    // The ready tile's play mark: a black circle at 60 % of 64 pixels in the middle,
    // holding a white play triangle the size of a 40-pixel icon's glyph, with rounded
    // tips (the corners a sharp triangle would fill stay clear).
    void videoTilePlayMarkIsARoundedTriangleInADarkCircle()
    {
        auto source = std::make_shared<FakeFrameSource>();
        QImage frame(320, 320, QImage::Format_RGB32);
        // A plain green without any red or blue. It makes the darkening easy to compute and lets
        // the red channel alone tell the white mark from everything around it.
        frame.fill(QColor(0, 200, 0));
        source->answer = VideoStill{frame, 0};
        VideoFrameSource::setInstance(source);
        VideoMessagePreview tile(QStringLiteral("http://127.0.0.2:1/v.mp4"), QStringLiteral("v.mp4"), 200, 200, true);
        QTRY_VERIFY(tile.ready());
        // The picture is read in pixels and the positions are in widget units, so the two agree
        // only at a device pixel ratio of 1.
        const QImage shot = tile.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint c(100, 100);
        // A tolerance of 8 per channel allows for rounding when the circle is blended or the still
        // is scaled, and is far smaller than the step from 200 to 80 that is being tested.
        const auto near = [](QColor got, QColor want) {
            return std::abs(got.red() - want.red()) <= 8 && std::abs(got.green() - want.green()) <= 8
                && std::abs(got.blue() - want.blue()) <= 8;
        };
        // The circle: the still darkened to 40 % inside, untouched outside.
        for (const QPoint off : {QPoint(0, 28), QPoint(0, -28), QPoint(-28, 0), QPoint(22, 18)})
            QVERIFY2(near(shot.pixelColor(c + off), QColor(0, 80, 0)),
                     qPrintable(shot.pixelColor(c + off).name() + QLatin1Char(' ') + QString::number(off.x())));
        // The circle has a radius of 32, so points 36 away from the middle must show the plain
        // still, while those at about 28 above are inside: black at 60 % leaves 200 * 0.4 = 80 of
        // the green.
        for (const QPoint off : {QPoint(0, 36), QPoint(36, 0), QPoint(-36, 0)})
            QVERIFY(near(shot.pixelColor(c + off), QColor(0, 200, 0)));
        // The white mark and its bounds.
        QRect mark;
        // Grows a rectangle around each pixel with strong red in the 65 by 65 square that holds
        // the circle. Uniting with the empty rectangle gives the pixel itself, so the first hit
        // needs no special case.
        for (int y = c.y() - 32; y <= c.y() + 32; ++y)
            for (int x = c.x() - 32; x <= c.x() + 32; ++x)
                if (shot.pixelColor(x, y).red() > 200)
                    mark |= QRect(x, y, 1, 1);
        QVERIFY(!mark.isEmpty());
        QVERIFY(near(shot.pixelColor(c), Qt::white));
        QVERIFY2(mark.width() >= 16 && mark.width() <= 26 && mark.height() >= 16 && mark.height() <= 26,
                 qPrintable(QStringLiteral("%1x%2").arg(mark.width()).arg(mark.height())));
        QVERIFY(std::abs(mark.center().x() - c.x()) <= 4 && std::abs(mark.center().y() - c.y()) <= 2);
        // It points right: its left edge is a full column, its right end a tip.
        int left = 0, right = 0;
        // Counts the white pixels in a column at each end. The left one is taken a pixel inside
        // the bounds, where the edge is no longer half blended, and it must hold more than twice
        // as many as the right one.
        for (int y = mark.top(); y <= mark.bottom(); ++y) {
            left += shot.pixelColor(mark.left() + 1, y).red() > 200;
            right += shot.pixelColor(mark.right(), y).red() > 200;
        }
        QVERIFY2(left > 2 * right, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        // Rounded: the corners of its bounds, where a sharp triangle has its two left
        // tips, are not white.
        QVERIFY(shot.pixelColor(mark.topLeft()).red() < 128);
        QVERIFY(shot.pixelColor(mark.bottomLeft()).red() < 128);
    }

    void videoTileOpensTheViewerAsVideoInAnyState()
    {
        auto source = std::make_shared<FakeFrameSource>();
        // Keeps the tile in its waiting state, neither ready nor failed, which is the state where
        // opening the viewer is most easily forgotten.
        source->never = true;
        VideoFrameSource::setInstance(source);
        window->show();
        auto *tile = new VideoMessagePreview(QStringLiteral("http://127.0.0.2:1/clip.webm"),
                                             QStringLiteral("clip.webm"), 200, 200, false, window.get());
        QVERIFY(!tile->ready() && !tile->failed());
        // The progress circle turns while the video is prepared.
        const double angle = tile->spinnerAngle();
        QTRY_VERIFY(tile->spinnerAngle() != angle);
        tile->setFocus();
        QTest::keyClick(tile, Qt::Key_Space);
        auto *viewer = window->findChild<MediaFullscreenViewer *>();
        QVERIFY(viewer);
        QCOMPARE(viewer->kind(), media::ViewerKind::video);
        viewer->close();
        // The source fails at last, so the tile's wait ends before the test does.
        source->failure = QStringLiteral("stopped");
        source->gate.wake();
        QTRY_VERIFY(tile->failed());
    }

    // ---- Picker

    void pickerHandsOverThePathOrRefuses()
    {
        QDir().mkpath(dir->path() + QStringLiteral("/in"));
        const QString big = dir->path() + QStringLiteral("/in/big.pdf");
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sparse: the size counts, the bytes are never read.
        QVERIFY(f.resize(qint64(25) * 1048576));
        f.close();
        auto picker = std::make_shared<fakes::FakeFilePicker>();
        FilePicker::setInstance(picker);
        QList<PickedFile> picked;
        window->show();
        auto *dialog = new AttachmentPickerDialog([&picked](const PickedFile &p) { picked << p; }, true, window.get());
        dialog->show();

        picker->answer = std::nullopt; // cancelled
        qobject_cast<QAbstractButton *>(dialog->optionButton(media::PickKind::document))->click();
        // Gives the picker's task time to finish, so that the empty lists below show that a
        // cancelled dialog is silent and not merely that nothing has happened yet.
        QCoreApplication::processEvents();
        QVERIFY(picked.isEmpty());
        QVERIFY(toastTexts(window.get()).isEmpty());

        picker->answer = big;
        qobject_cast<QAbstractButton *>(dialog->optionButton(media::PickKind::document))->click();
        QTRY_COMPARE(toastTexts(window.get()), QStringList{QStringLiteral("File too large. Maximum size is 20MB")});
        QVERIFY(picked.isEmpty());
        QCOMPARE(picker->asked.last(), media::pickPatterns(media::PickKind::document));

        // The same file passes through the "files" choice, so the limit belongs to the kind that
        // was chosen and not to the picker as a whole. What is handed over is path, name and size,
        // not the content.
        qobject_cast<QAbstractButton *>(dialog->optionButton(media::PickKind::files))->click();
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked.first().path, big);
        QCOMPARE(picked.first().fileName, QStringLiteral("big.pdf"));
        QCOMPARE(picked.first().size, qint64(25) * 1048576);

        picker->failure = QStringLiteral("portal went away");
        qobject_cast<QAbstractButton *>(dialog->optionButton(media::PickKind::image))->click();
        // Looks with contains because the toast about the size is still there. The text of the
        // failure is appended to the message here.
        QTRY_VERIFY(toastTexts(window.get()).contains(QStringLiteral("Error picking file: portal went away")));
    }

    // A file dialog that fails after the picker was closed says nothing over the page.
    void pickerClosedMeanwhileSaysNoError()
    {
        auto picker = std::make_shared<fakes::FakeFilePicker>();
        FilePicker::setInstance(picker);
        // Keeps the file dialog open until release(), which makes it possible to close the picker
        // while its task is still waiting.
        picker->hold = true;
        picker->failure = QStringLiteral("portal went away");
        window->show();
        auto *dialog = new AttachmentPickerDialog([](const PickedFile &) {}, true, window.get());
        dialog->show();
        qobject_cast<QAbstractButton *>(dialog->optionButton(media::PickKind::image))->click();
        QCOMPARE(picker->asked.size(), 1);
        dialog->hide();
        // The held request now ends with the failure. In the test above the same failure is
        // toasted, so the silence here can only come from the picker having been closed.
        picker->release();
        QCoreApplication::processEvents();
        QVERIFY(toastTexts(window.get()).isEmpty());
    }

    // The keyboard starts on the picker's first choice, and goes back to the control that
    // opened the picker, whether it closes with Cancel or with a picked file.
    void pickerGivesTheKeyboardBack()
    {
        QDir().mkpath(dir->path() + QStringLiteral("/in"));
        const QString small = dir->path() + QStringLiteral("/in/small.png");
        QFile f(small);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png");
        f.close();
        auto picker = std::make_shared<fakes::FakeFilePicker>();
        FilePicker::setInstance(picker);
        auto *opener = new QPushButton(QStringLiteral("Attach"), window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Cancel runs first and needs no answer from the fake picker; the second pass sets one.
        // Each pass starts again from the opener, so the return of the focus is proved for both
        // ways out.
        for (const bool pick : {false, true}) {
            opener->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), opener);
            int picked = 0;
            AttachmentPickerDialog::open(opener, [&picked](const PickedFile &) { ++picked; }, false);
            AttachmentPickerDialog *dialog = nullptr;
            // The dialog is looked up again at each try, because it may not exist or not be
            // visible when open() returns. The assignment inside the condition keeps the one that
            // was found for the steps below.
            QTRY_VERIFY((dialog = window->findChild<AttachmentPickerDialog *>()) && dialog->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), dialog->optionButton(media::PickKind::image));
            if (pick) {
                picker->answer = small;
                qobject_cast<QAbstractButton *>(dialog->optionButton(media::PickKind::image))->click();
                QTRY_COMPARE(picked, 1);
            } else {
                qobject_cast<QAbstractButton *>(dialog->cancelButton())->click();
            }
            QTRY_VERIFY(!window->findChild<AttachmentPickerDialog *>() || !window->findChild<AttachmentPickerDialog *>()->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), opener);
            // The dialog has to be deleted, not only hidden, before the pass ends: its callback
            // holds a reference to this pass's picked counter, and the next lookup must not find
            // the old dialog.
            QTRY_VERIFY(!window->findChild<AttachmentPickerDialog *>());
        }
    }

    void pickerControlsAreNamedAndTranslated()
    {
        // Set before the dialog is built, so that its texts are made in this language. cleanup()
        // goes back to English.
        L10n::setLanguage(QStringLiteral("ta"));
        AttachmentPickerDialog dialog([](const PickedFile &) {}, false);
        for (auto kind : {media::PickKind::image, media::PickKind::video, media::PickKind::audio,
                          media::PickKind::document, media::PickKind::files}) {
            QWidget *b = dialog.optionButton(kind);
            QVERIFY(!b->objectName().isEmpty());
            QVERIFY(!b->accessibleName().isEmpty());
            // StrongFocus accepts both Tab and a click, so every choice can be reached without a
            // mouse.
            QCOMPARE(b->focusPolicy(), Qt::StrongFocus);
        }
        // Compared with the word itself and not with tr(), so a missing translation cannot pass by
        // being equal to its own fallback.
        QCOMPARE(dialog.optionButton(media::PickKind::image)->accessibleName(), QStringLiteral("படம்"));
        QCOMPARE(dialog.cancelButton()->text(), L10n::tr(QStringLiteral("Cancel")));
    }
};

// Provides main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMediaWidgets)
#include "tst_media_widgets.moc"
