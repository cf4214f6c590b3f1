#include "platform/ui/audio_recorder.h"
#include "platform/ui/document_printer.h"
#include "platform/ui/media_module.h"
#include "platform/ui/media_player.h"
#include "platform/ui/sound_player.h"
#include "support/standin_fixture.h"
#include "widgets/kiosk/film_player.h"
#include "widgets/tickets/media_fullscreen_viewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The media module (Qt Multimedia, Qt PDF, Qt PrintSupport) is loaded on first use from
// the folder of the binary that holds the loader. Found, it makes the real layers; missing
// or refused, every feature takes its failure path without a crash.
class TestMediaModule : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;

    // Points the loader at `path` and drops every layer made earlier, so the next use
    // asks the loader again.
    void useModuleAt(const QString &path)
    {
        MediaModule::setPathForTesting(path);
        MediaPlayer::setFactory({});
        AudioRecorder::setFactory({});
        SoundPlayer::setFactory({});
        FilmPlayer::setFactory({});
        DocumentPrinter::setInstance(nullptr);
        VideoFrameSource::setInstance(nullptr);
    }

    // A file that is not a shared library, named as the module.
    QString notALibrary()
    {
        const QString path = folder.filePath(QString::fromLatin1(MediaModule::kFileName));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("this is not a library");
        return path;
    }

    QString onePagePdf()
    {
        const QString path = folder.filePath(QStringLiteral("one.pdf"));
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter(&writer).drawText(QPointF(100, 100), QStringLiteral("page"));
        return path;
    }

private Q_SLOTS:
    void cleanup() { useModuleAt({}); }

    // The build puts the module beside the app's library, where the loader looks.
    void theModuleBesideTheAppLoads()
    {
        useModuleAt({});
        QVERIFY2(MediaModule::available(), qPrintable(MediaModule::errorString()));
        QVERIFY(QFileInfo(MediaModule::path()).isAbsolute());
        QCOMPARE(QFileInfo(MediaModule::path()).fileName(), QString::fromLatin1(MediaModule::kFileName));
        std::unique_ptr<MediaPlayer> player(MediaPlayer::create(nullptr));
        QVERIFY(player);
        QVERIFY(player->metaObject()->inherits(&MediaPlayer::staticMetaObject));
        QVERIFY(AudioRecorder::create());
        QVERIFY(DocumentPrinter::instance());
    }

    void aModuleThatCannotLoadLeavesEveryFeatureItsFailurePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/folder/liborvela_media.so");
        QTest::newRow("not a library") << QString();
        QTest::newRow("relative path") << QStringLiteral("liborvela_media.so");
    }

    void aModuleThatCannotLoadLeavesEveryFeatureItsFailurePath()
    {
        QFETCH(QString, path);
        if (path.isEmpty())
            path = notALibrary();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Media\\] the media module")));
        useModuleAt(path);
        QVERIFY(!MediaModule::available());
        QVERIFY(!MediaModule::errorString().isEmpty());

        // A player: the source fails, with a cause the page turns into its text.
        std::unique_ptr<MediaPlayer> player(MediaPlayer::create(nullptr));
        QVERIFY(player);
        QSignalSpy failed(player.get(), &MediaPlayer::failed);
        player->setSource(QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.mp4"))));
        player->play();
        QVERIFY(failed.wait(2000));
        QVERIFY(player->failure());
        QCOMPARE(player->duration(), 0);

        // A chat tile's still: the wait fails.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 testsupport::runTask(VideoFrameSource::instance()->firstFrame(
                                     QUrl::fromLocalFile(folder.filePath(QStringLiteral("clip.mp4"))))));

        // The recorder: unavailable, as on a machine without a microphone.
        auto recorder = AudioRecorder::create();
        QVERIFY(recorder);
        QVERIFY(!recorder->available());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 testsupport::runTask(recorder->start(folder.filePath(QStringLiteral("v.m4a")))));

        // The printer: the job fails and nothing is painted.
        bool painted = false;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 testsupport::runTask(DocumentPrinter::instance()->print(
                                     nullptr, QStringLiteral("job"),
                                     [&painted](QPagedPaintDevice &) { painted = true; })));
        QVERIFY(!painted);

        // A sound: its play fails (callers treat sound as optional), its stop does nothing.
        auto sound = SoundPlayer::create();
        QVERIFY(sound);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, sound->play(QStringLiteral("sounds/intro-reveal.wav")));
        sound->stop();

        // The wall's film: it fails to open.
        std::unique_ptr<FilmPlayer> film(FilmPlayer::create(nullptr));
        QVERIFY(film);
        QSignalSpy filmFailed(film.get(), &FilmPlayer::failed);
        film->open(QUrl::fromLocalFile(folder.filePath(QStringLiteral("film.mp4"))));
        film->start();
        QVERIFY(filmFailed.wait(2000));
        QVERIFY(film->frame().isNull());

        // A PDF attachment: the viewer says the file cannot be shown, and keeps its keys.
        MediaFullscreenViewer viewer(QUrl::fromLocalFile(onePagePdf()).toString(), QStringLiteral("one.pdf"),
                                     QStringLiteral("application/pdf"));
        if (!viewer.pdfResult()) {
            QSignalSpy finished(&viewer, &MediaFullscreenViewer::pdfFinished);
            QVERIFY(finished.wait(5000));
        }
        QCOMPARE(viewer.pdfResult(), std::optional<bool>(false));
        QVERIFY(!viewer.pdfView());
        QVERIFY(!viewer.pdfDocument());
        QCOMPARE(viewer.lastMessage(),
                 QStringLiteral("Failed to load PDF: This file cannot be shown as a PDF document."));
        QCOMPARE(viewer.initialFocus(), &viewer);
    }

    // With the module back, the same viewer shows the document.
    void theViewerShowsAPdfThroughTheModule()
    {
        useModuleAt({});
        MediaFullscreenViewer viewer(QUrl::fromLocalFile(onePagePdf()).toString(), QStringLiteral("one.pdf"),
                                     QStringLiteral("application/pdf"));
        if (!viewer.pdfResult()) {
            QSignalSpy finished(&viewer, &MediaFullscreenViewer::pdfFinished);
            QVERIFY(finished.wait(5000));
        }
        QCOMPARE(viewer.pdfResult(), std::optional<bool>(true));
        QVERIFY(viewer.pdfView());
        QVERIFY(viewer.pdfDocument());
        QCOMPARE(viewer.initialFocus(), viewer.findChild<QWidget *>(QStringLiteral("mediaViewerPdf")));
    }
};

QTEST_MAIN(TestMediaModule)
#include "tst_media_module.moc"
