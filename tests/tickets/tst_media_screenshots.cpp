// Renders the support media controls into PNGs (wide and narrow, dark and light,
// English and Tamil) for a look by eye, into $ORVELA_SCREENSHOT_DIR or next to the test
// program; checks that every glyph they draw exists in the icon font.
#include "app_start.h"
#include "l10n/l10n.h"
#include "support/fakes/fake_platform.h"
#include "tickets/media_fakes.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"
#include "widgets/tickets/attachment_picker_dialog.h"
#include "widgets/tickets/audio_message_player.h"
#include "widgets/tickets/audio_recording_button.h"
#include "widgets/tickets/fullscreen_audio_player.h"
#include "widgets/tickets/media_controls.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/tickets/ticket_reference_chip.h"
#include "widgets/tickets/video_message_preview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Puts the chat pieces, the full screen viewer and the attachment picker into chosen states and
// saves a PNG of each row of a table. Players are fakes that the tests drive by hand with state,
// length and position, and video stills come from a fixed source, so the pictures need no network
// or decoder; the image and the PDF are real local files. initTestCase sets up what lasts for the
// whole run, init makes new fakes for each row, and cleanup waits for open tasks before it drops
// them. The pictures are not compared with anything: a row fails on its checks or when saving
// fails.
class StillSource : public VideoFrameSource
{
public:
    // Must be set before the source is handed to VideoFrameSource; each still returns a copy of
    // it.
    QImage frame;
    // Ignores the address and returns at once, so a made-up URL gives a ready tile. 83'000 ms is 1
    // min 23 s.
    QCoro::Task<VideoStill> firstFrame(QUrl) override { co_return VideoStill{frame, 83'000}; }
};

// The gradient covers each pixel, which is needed because a new QImage holds undefined content.
// The circle shows stretching at a glance: for 640x360 it has a radius of 90 around (320, 180),
// and a wrong aspect ratio would make it an oval.
QImage testPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(0x1e, 0x3a, 0x8a));
    g.setColorAt(1, QColor(0xf5, 0x9e, 0x0b));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(Qt::white, 6));
    p.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.height() / 4, size.height() / 4);
    return image;
}
} // namespace

class TestMediaScreenshots : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString imagePath, pdfPath;
    // Renewed by init for each row, so that last() means a player made by the current row and not
    // one left from the row before.
    std::unique_ptr<fakes::FakePlayers> players;
    std::unique_ptr<fakes::ManualClock> clock;

    // Falls back to the program's directory when the variable is unset or empty; that path needs
    // the application object, so this is called from running tests and not from static set-up.
    static QString outDir()
    {
        const QString env = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
    }

    // Several rounds of events let layouts and repaints settle, as handling one event can post
    // another. A failed QVERIFY here marks the test as failed but returns only from this helper,
    // so the callers make it their last step.
    static void save(QWidget *w, const QString &name)
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QDir().mkpath(outDir());
        QVERIFY(w->grab().save(outDir() + QLatin1Char('/') + name));
    }

    // Used for the row name and for the file name alike, such as dark_wide_en, so a failing row
    // leads straight to its picture.
    static QString tag(bool dark, bool wide, const QString &lang)
    {
        return QStringLiteral("%1_%2_%3").arg(dark ? "dark" : "light", wide ? "wide" : "narrow", lang);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the first widget, so that sizes are measured with the fonts that are drawn
        // later.
        AppTheme::installFonts();
        // The scheduler drops the callback it is given, so nothing that a toast puts off can run
        // in the middle of a picture.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        imagePath = dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(testPicture(QSize(1200, 800)).save(imagePath));
        pdfPath = dir.filePath(QStringLiteral("report.pdf"));
        QPdfWriter writer(pdfPath);
        QPainter painter(&writer);
        QFont f = painter.font();
        f.setPointSize(28);
        painter.setFont(f);
        // Coordinates are dots of the writer, whose resolution is far above a screen's; that is
        // why a title line gets a height of 1600.
        painter.drawText(QRect(0, 0, writer.width(), 1600), Qt::AlignCenter, QStringLiteral("Quarterly report"));
        painter.drawRect(400, 2000, writer.width() - 800, 3000);
        writer.newPage();
        painter.drawText(QRect(0, 0, writer.width(), 1600), Qt::AlignCenter, QStringLiteral("Page two"));
        // Closes the document explicitly, since painter and writer share one scope here and the
        // viewer rows read the file later.
        painter.end();
        auto source = std::make_shared<StillSource>();
        source->frame = testPicture(QSize(640, 360));
        // Stays in place for the whole run; cleanup leaves it alone, so each row with a video tile
        // gets the same still.
        VideoFrameSource::setInstance(source);
    }

    void init()
    {
        players = std::make_unique<fakes::FakePlayers>();
        clock = std::make_unique<fakes::ManualClock>();
    }

    void cleanup()
    {
        // A task still waiting when the program ends is leaked with all it holds: the
        // closed windows end their panels and loads, and those tasks finish here.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        // Released only after the wait above, because a task that is still running may hold a
        // player or the clock.
        players.reset();
        clock.reset();
        // The language is global; without this a row in Tamil would carry over into the next test.
        L10n::setLanguage(QStringLiteral("en"));
    }

    void glyphsExist()
    {
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        for (const char *n : {"play_arrow", "pause", "download", "arrow_back", "broken_image", "videocam", "mic",
                              "mic_none", "content_copy", "image", "music_note", "description", "folder_zip",
                              "table_chart", "slideshow", "audio_file", "insert_drive_file", "picture_as_pdf",
                              "volume_up", "volume_off"}) {
            const QString g = Icon::glyph(QString::fromLatin1(n));
            // At size 24 a single icon stays below an advance of 40, so a wider result means that
            // something other than one glyph would be drawn. The name is the message, which tells
            // the missing icon.
            QVERIFY2(!g.isEmpty() && fm.horizontalAdvance(g) < 40, n);
        }
    }

    void chatPieces_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("lang");
        // Two schemes, two widths and two languages make 8 rows, each with its own picture.
        for (bool dark : {true, false})
            for (bool wide : {true, false})
                for (const char *lang : {"en", "ta"})
                    QTest::newRow(qPrintable(tag(dark, wide, QString::fromLatin1(lang))))
                        << dark << wide << QString::fromLatin1(lang);
    }

    // The inline pieces as the chat shows them: players, the video tile, the chip and the
    // recording button (resting, recording, cancelling).
    void chatPieces()
    {
        QFETCH(bool, dark);
        QFETCH(bool, wide);
        QFETCH(QString, lang);
        // Set before the widgets are built, so that texts made in their constructors are in this
        // language too.
        L10n::setLanguage(lang);
        QWidget page;
        page.resize(wide ? 900 : 380, 760);
        // The rule names the object page, so the background stays off the child widgets, which a
        // bare QWidget rule would colour as well.
        page.setStyleSheet(QStringLiteral("QWidget#page { background: %1; }").arg(dark ? "#111113" : "#F4F4F5"));
        page.setObjectName(QStringLiteral("page"));
        auto *col = new QVBoxLayout(&page);
        col->setContentsMargins(16, 16, 16, 16);
        col->setSpacing(14);
        auto *chipRow = new QHBoxLayout;
        chipRow->addWidget(new TicketReferenceChip(QStringLiteral("ORV-2026-000123"), dark, &page));
        chipRow->addWidget(new TicketReferenceChip(QStringLiteral("TK-12345"), dark, &page));
        chipRow->addStretch();
        col->addLayout(chipRow);
        // Left unpressed, so the picture shows a resting player next to the playing one below.
        auto *own = new AudioMessagePlayer(QStringLiteral("http://x/a"), QStringLiteral("audio_1712345678901.m4a"),
                                           42'000, true, dark, &page);
        own->setMaximumWidth(320);
        col->addWidget(own, 0, Qt::AlignRight);
        auto *other = new AudioMessagePlayer(QStringLiteral("http://x/b"), QStringLiteral("meeting notes.mp3"),
                                             185'000, false, dark, &page);
        other->setMaximumWidth(320);
        col->addWidget(other, 0, Qt::AlignLeft);
        // The click comes before the two signals, as they must reach a player that this message
        // listens to. At 71'000 of 185'000 ms about 38 % of the waveform is played.
        other->playButton()->click();
        players->last()->emitState(MediaPlayer::State::playing);
        players->last()->emitPosition(71'000);
        auto *tiles = new QHBoxLayout;
        auto *tileA = new VideoMessagePreview(QStringLiteral("http://x/v.mp4"), QStringLiteral("v.mp4"), 200, 200,
                                              false, &page);
        auto *tileB = new VideoMessagePreview(QStringLiteral("http://x/w.mp4"), QStringLiteral("w.mp4"), 150, 150,
                                              true, &page);
        tiles->addWidget(tileA);
        tiles->addStretch();
        tiles->addWidget(tileB);
        col->addLayout(tiles);

        auto *bar = new QWidget(&page);
        // The fixed height keeps a growing button from moving the rows above it, and the stretch
        // holds it at the right edge.
        bar->setFixedHeight(64);
        auto *barRow = new QHBoxLayout(bar);
        barRow->addStretch();
        auto *resting = new AudioRecordingButton(bar);
        resting->setDark(dark);
        barRow->addWidget(resting);
        col->addWidget(bar);

        auto *recBar = new QWidget(&page);
        recBar->setFixedHeight(64);
        auto *recRow = new QHBoxLayout(recBar);
        recRow->addStretch();
        auto *recording = new AudioRecordingButton(recBar);
        recording->setDark(dark);
        recRow->addWidget(recording);
        col->addWidget(recBar);

        auto *cancelBar = new QWidget(&page);
        cancelBar->setFixedHeight(64);
        auto *cancelRow = new QHBoxLayout(cancelBar);
        cancelRow->addStretch();
        auto *cancelling = new AudioRecordingButton(cancelBar);
        cancelling->setDark(dark);
        cancelRow->addWidget(cancelling);
        col->addWidget(cancelBar);
        col->addStretch();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The stills arrive through a task, so a picture taken right after showing the page could
        // catch empty tiles.
        QTRY_VERIFY(tileA->ready() && tileB->ready());

        // Time and state are set directly, so no microphone is involved and the text shows the
        // same 75 s on each run.
        recording->setElapsed(75'000);
        recording->setRecording(true);
        cancelling->setElapsed(3'000);
        cancelling->setRecording(true);
        // The press has to start before the move. Dragging 170 to the left must pass the point of
        // cancelling, and the check after it makes sure that the picture really shows that state.
        cancelling->_onLongPressStart();
        cancelling->_onLongPressMoveUpdate(QPointF(-170, 20));
        QVERIFY(cancelling->cancelling());
        QTest::qWait(260); // the pill's 200 ms change of colour and size
        save(&page, QStringLiteral("media_chat_%1.png").arg(tag(dark, wide, lang)));
    }

    void viewers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("lang");
        // Seven kinds, two widths and two languages make 28 rows; the three video kinds share one
        // address and differ in what the fake player reports.
        for (const char *k : {"image", "pdf", "audio", "video", "videoloading", "videofailed", "other"})
            for (bool wide : {true, false})
                for (const char *lang : {"en", "ta"})
                    QTest::newRow(qPrintable(QStringLiteral("%1_%2_%3").arg(k, wide ? "wide" : "narrow", lang)))
                        << QString::fromLatin1(k) << wide << QString::fromLatin1(lang);
    }

    void viewers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, wide);
        QFETCH(QString, lang);
        L10n::setLanguage(lang);
        QWidget window;
        window.resize(wide ? 1280 : 400, wide ? 800 : 760);
        QString url, name, mime;
        // Only the picture and the PDF lead to files that exist; the other addresses are names for
        // the viewer to show, while the fake player supplies the events.
        if (kind == QLatin1String("image")) {
            url = QUrl::fromLocalFile(imagePath).toString();
            name = QStringLiteral("photo.png");
            mime = QStringLiteral("image/png");
        } else if (kind == QLatin1String("pdf")) {
            url = QUrl::fromLocalFile(pdfPath).toString();
            name = QStringLiteral("report.pdf");
            mime = QStringLiteral("application/pdf");
        } else if (kind == QLatin1String("audio")) {
            url = QStringLiteral("http://x/interview with the venue team.m4a");
            name = QStringLiteral("interview with the venue team.m4a");
            mime = QStringLiteral("audio/mp4");
        } else if (kind.startsWith(QLatin1String("video"))) {
            url = QStringLiteral("http://x/walkthrough.mp4");
            name = QStringLiteral("walkthrough.mp4");
            mime = QStringLiteral("video/mp4");
        } else {
            // A type that is no image, video, audio or PDF, to show the view for other files, with
            // a long name for the narrow window.
            url = QStringLiteral("http://x/budget.xlsx");
            name = QStringLiteral("budget 2026 final version.xlsx");
            mime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        }
        auto *v = new MediaFullscreenViewer(url, name, mime, &window);
        // The window has no layout, so the viewer is fitted by hand; it is not resized again
        // afterwards.
        v->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (kind == QLatin1String("image")) {
            QTRY_VERIFY(v->imageView()->loaded());
        } else if (kind == QLatin1String("pdf")) {
            // While the load runs the optional is empty, and after a failure it holds false;
            // neither equals true, so a failed load shows up as a time-out here.
            QTRY_COMPARE_WITH_TIMEOUT(v->pdfResult(), std::optional<bool>(true), 10000);
            QTest::qWait(400); // the view renders its pages on a worker thread
        } else if (kind == QLatin1String("audio")) {
            // The length is sent before the position, so 61'000 can be drawn as a share of
            // 154'000, about 40 %.
            auto *fake = players->last();
            fake->emitDuration(154'000);
            fake->emitState(MediaPlayer::State::playing);
            fake->emitPosition(61'000);
        } else if (kind == QLatin1String("video")) {
            auto *fake = players->last();
            fake->emitDuration(83'000);
            // Written into the fake without a signal, and before the frame and the state, so that
            // a viewer asking for the position on either of them reads 21'000 of 83'000 ms.
            fake->pos = 21'000;
            Q_EMIT fake->frame(testPicture(QSize(1280, 720)));
            fake->emitState(MediaPlayer::State::playing);
        } else if (kind == QLatin1String("videoloading")) {
            // 35 of 100 million bytes, a load that stands at 35 %.
            Q_EMIT players->last()->loadingProgress(35'000'000, 100'000'000);
        } else if (kind == QLatin1String("videofailed")) {
            Q_EMIT players->last()->failed(QStringLiteral("unsupported"));
            // Makes sure that the failure text is there, so the saved picture cannot be of a
            // viewer that ignored the signal.
            QVERIFY(!v->videoFailureText().isEmpty());
        }
        save(&window, QStringLiteral("media_viewer_%1_%2_%3.png").arg(kind, wide ? "wide" : "narrow", lang));
    }

    void picker_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("lang");
        for (bool dark : {true, false})
            for (const char *lang : {"en", "ta"})
                QTest::newRow(qPrintable(QStringLiteral("%1_%2").arg(dark ? "dark" : "light", lang)))
                    << dark << QString::fromLatin1(lang);
    }

    void picker()
    {
        QFETCH(bool, dark);
        QFETCH(QString, lang);
        L10n::setLanguage(lang);
        // The callback does nothing, because the dialog is only shown and no file is picked.
        AttachmentPickerDialog dialog([](const PickedFile &) {}, dark);
        // The width is fixed and the height follows the size hint, which is asked for after the
        // language is set, so longer Tamil texts get their room.
        dialog.resize(400, dialog.sizeHint().height());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(&dialog, QStringLiteral("media_picker_%1_%2.png").arg(dark ? "dark" : "light", lang));
    }
};

QTEST_MAIN(TestMediaScreenshots)
#include "tst_media_screenshots.moc"
