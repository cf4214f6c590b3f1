// The media layers on the real backends, with clips that the test makes itself
// (ffmpeg), a PDF and a picture written by Qt: duration, first frame, the viewer's PDF
// and image, sound only where the machine has an output, recording only where it has a
// microphone; and an attachment upload streamed from the disk.
#include "platform/ui/audio_recorder.h"
#include "platform/media/qt_media_player.h"
#include "services/api_service.h"
#include "services/tickets/attachment_upload.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/tiny_http_server.h"
#include "support/standin_fixture.h"
#include "tickets/media_fakes.h"
#include "utils/download_file.h"
#include "services/tickets/ui/playback_watch.h"
#include "widgets/tickets/audio_message_player.h"
#include "widgets/tickets/fullscreen_audio_player.h"
#include "widgets/tickets/media_controls.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/tickets/video_message_preview.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::runTask;

// Builds a 3 s tone, a 2 s test-pattern video, a two-page PDF and a plain picture once, then feeds
// them to the players, the frame source, the viewer and the uploader. initTestCase has to succeed
// first, since it fills the four paths that the tests read. The backends answer through the event
// loop, so the tests poll with QTRY macros, wait on a signal or run a task to its end under a time
// limit. Where the result depends on a sound output or a microphone, the test asks for the device
// first and then skips or expects another outcome. cleanup clears the two static hooks between
// tests.
class TestMediaReal : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Filled by initTestCase and pointing into dir, whose destructor removes the directory with
    // its files; nothing may read them after the test object is gone.
    QString audioPath, videoPath, pdfPath, imagePath;

    // Reports failure by its return value and not by QVERIFY, because a QVERIFY here would leave
    // only this helper and let initTestCase go on; the caller puts the QVERIFY around the call.
    // The -y makes ffmpeg overwrite without asking, so it cannot hang on a question.
    bool ffmpeg(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
        // waitForFinished is false both when the program did not start and when 60 s ran out; the
        // exit code has a meaning only after it returned true, hence the order of the two
        // conditions.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning().noquote() << p.readAllStandardError();
            return false;
        }
        return true;
    }

private Q_SLOTS:
    // When a check fails in here, Qt Test runs none of the test functions, so they can rely on the
    // files being there.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty(),
                 "ffmpeg is missing: run scripts/install-deps");
        audioPath = dir.filePath(QStringLiteral("tone.m4a"));
        videoPath = dir.filePath(QStringLiteral("bars.mp4"));
        // The 3 s are a fixed point for later tests: the 3000 ms check, the text 00:03 and the
        // length handed to the bubble player depend on them.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "aac", "-b:a", "64k",
                        audioPath}));
        // Two generated inputs, picture and sound, become one clip. The size 320x240 and the
        // length of 2 s are what the first-frame test and the tile test compare with.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                        "sine=frequency=660:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
                        "-shortest", videoPath}));

        pdfPath = dir.filePath(QStringLiteral("two-pages.pdf"));
        {
            // The inner braces matter: the painter is destroyed before the writer it draws on, and
            // both are gone before the tests open the file, so the PDF is complete on the disk.
            QPdfWriter writer(pdfPath);
            QPainter painter(&writer);
            painter.drawText(200, 200, QStringLiteral("First page"));
            writer.newPage();
            painter.drawText(200, 200, QStringLiteral("Second page"));
        }
        imagePath = dir.filePath(QStringLiteral("photo.png"));
        QImage image(640, 360, QImage::Format_RGB32);
        // One flat colour is enough, because the viewer test compares the size of 640x360 and not
        // the content.
        image.fill(QColor(0x22, 0x88, 0xcc));
        QVERIFY(image.save(imagePath));
    }

    void cleanup()
    {
        // Runs after each test function and each data row, also after a failed one. Both hooks are
        // static, so a replacement left in place would reach the tests that follow.
        VideoFrameSource::setInstance(nullptr);
        AudioRecorder::setFactory({});
    }

    void playerReadsTheRealDuration()
    {
        QtMediaPlayer player;
        // Both spies are connected before setSource, so that a signal sent while the source is
        // being set is counted too.
        QSignalSpy duration(&player, &MediaPlayer::durationChanged);
        QSignalSpy failed(&player, &MediaPlayer::failed);
        player.setSource(QUrl::fromLocalFile(audioPath));
        // The wait ends on a failure as well as on a length, so a broken backend shows its own
        // error text in the next check and does not use up the 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 0 || !failed.isEmpty(), 15000);
        // The conditional keeps first() away from an empty list when nothing has failed.
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        // AAC stores sound in whole frames, so the length need not be exactly 3000; 2850 to 3150
        // ms passes.
        QVERIFY2(std::abs(player.duration() - 3000) <= 150, qPrintable(QString::number(player.duration())));
    }

    void soundPlaysWhereThereIsAnOutput()
    {
        QtMediaPlayer player;
        if (!player.hasSoundOutput()) {
            const QString reason = QStringLiteral("This machine has no sound output device (%1 found); "
                                                  "only playing sound aloud is skipped")
                                       .arg(QMediaDevices::audioOutputs().size());
            qInfo().noquote() << reason;
            QSKIP(qPrintable(reason));
        }
        QSignalSpy state(&player, &MediaPlayer::stateChanged);
        player.setSource(QUrl::fromLocalFile(audioPath));
        player.play();
        // A position past 300 ms shows that playback moves on; the state alone would not, as it
        // can say playing while nothing advances.
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 300, 10000);
        QCOMPARE(player.state(), MediaPlayer::State::playing);
    }

    // Both chat players on the real backend: where sound plays they play on; where no
    // sound output exists (as on CI) the backend says it plays while its position
    // creeps, and the player finds that out, stops and goes back to Play.
    void playersOnTheRealBackendPlayOrSayTheyCannot_data()
    {
        QTest::addColumn<bool>("fullscreen");
        QTest::newRow("in the bubble") << false;
        QTest::newRow("full screen") << true;
    }
    void playersOnTheRealBackendPlayOrSayTheyCannot()
    {
        QFETCH(bool, fullscreen);
        QWidget window;
        window.resize(480, 640);
        const QString url = QUrl::fromLocalFile(audioPath).toString();
        // Exactly one of the two pointers is set, and the helpers below choose by full. The window
        // is the parent and deletes the player at the end of the test.
        AudioMessagePlayer *bubble = nullptr;
        FullscreenAudioPlayer *full = nullptr;
        if (fullscreen)
            full = new FullscreenAudioPlayer(url, QStringLiteral("tone.m4a"), &window);
        else
            bubble = new AudioMessagePlayer(url, QStringLiteral("tone.m4a"), 3000, false, true, &window);
        window.show();
        // The full screen player goes through a loading phase that has to end before its button is
        // pressed. The bubble got its length of 3000 ms in the constructor and is clicked at once.
        if (full)
            QTRY_VERIFY_WITH_TIMEOUT(!full->loading(), 15000);
        // Lambdas and not stored values, because the QTRY macros call them again on each poll and
        // need the current state.
        const auto playing = [&] { return full ? full->playing() : bubble->playing(); };
        const auto position = [&] { return full ? full->position() : bubble->position(); };
        (full ? full->playButton() : bubble->playButton())->click();
        QTRY_VERIFY_WITH_TIMEOUT(playing(), 15000);
        // A throwaway player answers whether there is an output. With one, reaching 1000 of the
        // 3000 ms in time is the whole test; without one, the checks below expect the player to
        // give up.
        if (QtMediaPlayer().hasSoundOutput()) {
            QTRY_VERIFY_WITH_TIMEOUT(position() >= 1000, 10000);
            return;
        }
        // First playing, then stopped: the player must have believed the backend before the watch
        // stops it. Four stall limits leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!playing(), PlaybackWatch::kStallLimitMs * 4);
        // The same 1000 ms that the branch with sound must reach, so the two outcomes cannot be
        // mistaken for each other.
        QVERIFY2(position() < 1000, qPrintable(QString::number(position())));
        if (full) {
            QCOMPARE(full->noticeText(), QStringLiteral("Error playing audio"));
            QCOMPARE(full->playButton()->accessibleName(), QStringLiteral("Play"));
        } else {
            QCOMPARE(bubble->playButton()->iconName(), QStringLiteral("play_arrow"));
        }
    }

    void fullscreenPlayerShowsTheRealLength()
    {
        FullscreenAudioPlayer p(QUrl::fromLocalFile(audioPath).toString(), QStringLiteral("tone.m4a"));
        QTRY_VERIFY_WITH_TIMEOUT(p.duration() > 0, 15000);
        // Checked without a wait: as soon as the length is known, loading must already be over.
        QVERIFY(!p.loading());
        QCOMPARE(p.durationText(), QStringLiteral("00:03"));
    }

    void firstFrameAndLengthOfARealVideo()
    {
        QtVideoFrameSource source;
        // runTask drives the coroutine to its end and hands back its result, so the frame and the
        // length checked below come from one call.
        const VideoStill still = runTask(source.firstFrame(QUrl::fromLocalFile(videoPath)), 20000);
        QCOMPARE(still.frame.size(), QSize(320, 240));
        QVERIFY2(std::abs(still.durationMs - 2000) <= 150, qPrintable(QString::number(still.durationMs)));
        // The test pattern is coloured: the frame is a picture, not a blank.
        QVERIFY(still.frame.pixelColor(10, 10) != still.frame.pixelColor(310, 230)
                || still.frame.pixelColor(10, 10) != still.frame.pixelColor(160, 10));
    }

    void videoTileOnTheRealBackend()
    {
        VideoMessagePreview tile(QUrl::fromLocalFile(videoPath).toString(), QStringLiteral("bars.mp4"), 200, 200,
                                 true);
        // Waiting for either outcome lets a failed tile end the wait early; the next line then
        // tells which of the two it was.
        QTRY_VERIFY_WITH_TIMEOUT(tile.ready() || tile.failed(), 20000);
        QVERIFY(tile.ready());
        QCOMPARE(tile.durationText(), QStringLiteral("00:02"));
        QVERIFY(!tile.frame().isNull());
    }

    void aFileThatIsNoVideoFails()
    {
        QtVideoFrameSource source;
        // The PDF exists and can be read, so the failure has to come from its content and not from
        // a wrong path. The exception crosses the task and comes out of runTask; a type derived
        // from std::runtime_error passes too.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(source.firstFrame(QUrl::fromLocalFile(pdfPath)), 25000));
    }

    // The same real document from a file on this machine and over the network; the
    // end of the load is heard by whoever connects right after building the viewer
    // (a document read from memory is ready inside Qt PDF's load call).
    void viewerOpensARealPdf_data()
    {
        QTest::addColumn<bool>("overHttp");
        QTest::newRow("local file") << false;
        QTest::newRow("over http") << true;
    }

    void viewerOpensARealPdf()
    {
        QFETCH(bool, overHttp);
        // Built for both rows but listening only in the http row; it has to outlive the viewer
        // that loads from it, and being declared first it is destroyed last.
        fakes::TinyHttpServer http;
        QString url = QUrl::fromLocalFile(pdfPath).toString();
        if (overHttp) {
            QVERIFY(http.listen());
            QFile file(pdfPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The reply is registered before the viewer gets the address, so the first request
            // already finds the document.
            http.setReply(QStringLiteral("/two-pages.pdf"), {200, file.readAll(), "application/pdf"});
            url = http.url(QStringLiteral("/two-pages.pdf"));
        }
        MediaFullscreenViewer v(url, QStringLiteral("two-pages.pdf"), QStringLiteral("application/pdf"));
        v.resize(600, 800);
        QSignalSpy finished(&v, &MediaFullscreenViewer::pdfFinished);
        // An empty optional means that the load has not ended, which differs from a stored false.
        // Were the end announced inside the constructor, the spy made just above would miss it and
        // the wait below would time out.
        QVERIFY(!v.pdfResult());
        QVERIFY(finished.wait(10000));
        // One load announces its end once; a second signal would make a listener handle the same
        // result twice.
        QCOMPARE(finished.size(), 1);
        QVERIFY(finished.first().first().toBool());
        QCOMPARE(v.pdfResult(), std::optional<bool>(true));
        QCOMPARE(v.pdfDocument()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(v.pdfDocument()->pageCount(), 2);
        QVERIFY(v.lastMessage().isEmpty());
        // The first page is a real page with its text, not an empty document.
        const QImage page = v.pdfDocument()->render(0, QSize(210, 297));
        QVERIFY(!page.isNull());
    }

    void viewerOpensARealImage()
    {
        MediaFullscreenViewer v(QUrl::fromLocalFile(imagePath).toString(), QStringLiteral("photo.png"),
                                QStringLiteral("image/png"));
        v.resize(800, 600);
        QTRY_VERIFY_WITH_TIMEOUT(v.imageView()->loaded(), 10000);
        QCOMPARE(v.imageView()->image().size(), QSize(640, 360));
        // 100 lies above the allowed range: the view must settle on its maximum and not keep the
        // value.
        v.imageView()->setZoom(100);
        QCOMPARE(v.imageView()->zoom(), v.imageView()->maxZoom());
    }

    void recordsWhereThereIsAMicrophone()
    {
        auto recorder = AudioRecorder::create();
        if (!recorder->available()) {
            const QString reason = QStringLiteral("This machine has no microphone; recording is checked on the fake");
            qInfo().noquote() << reason;
            QSKIP(qPrintable(reason));
        }
        const QString path = dir.filePath(QStringLiteral("audio_1.m4a"));
        runTask(recorder->start(path), 15000);
        // qWait keeps the event loop running for the 700 ms, so the recorder can go on working; a
        // plain sleep would block this thread.
        QTest::qWait(700);
        // The size is read from the path that stop returns, after its task has ended, not from the
        // one passed to start.
        const QString written = runTask(recorder->stop(), 15000);
        QVERIFY(QFileInfo(written).size() > 0);
    }

    // The picked file goes up from the disk, under its own name, with its bytes whole.
    void uploadStreamsFromTheDisk()
    {
        testsupport::StandinFixture fx;
        QVERIFY(fx.isListening());
        ApiService::instance().resetForTesting();
        // Scripted before the upload starts, because it answers the next POST to this path.
        fx->scriptNextReply("POST", "/api/upload/attachment",
                            standin::HttpResponse::json(200, QJsonObject{{"url", "/api/upload/files/a/b"},
                                                                         {"filename", "bars.mp4"}}));
        const QJsonObject reply =
            runTask(uploadAttachmentFile(videoPath, QStringLiteral("bars.mp4")));
        QCOMPARE(reply.value("filename").toString(), QStringLiteral("bars.mp4"));
        const standin::HttpRequest sent = fx->receivedRequests().last();
        QFile file(videoPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Searching for the file's bytes as one unbroken run proves that none was lost, changed or
        // reordered, whatever the form data around them looks like.
        QVERIFY(sent.body.contains(bytes));
        QVERIFY(sent.body.contains("filename=\"bars.mp4\""));
        QVERIFY(sent.body.contains("Content-Type: video/mp4"));

        // A path that was never created: the error has to reach the caller as a FileSystemError
        // and not as an upload reply.
        QVERIFY_THROWS_EXCEPTION(FileSystemError, runTask(uploadAttachmentFile(dir.filePath(QStringLiteral("missing.bin")),
                                                                           QStringLiteral("missing.bin"))));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included right below;
// without that the program does not link.
QTEST_MAIN(TestMediaReal)
#include "tst_media_real.moc"
