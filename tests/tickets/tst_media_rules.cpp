// Rules of the chat's media: times, the waveform, the viewer's kinds and the picker's limits.
#include "services/tickets/media_rules.h"
#include "widgets/tickets/attachment_picker_dialog.h"
#include "widgets/tickets/fullscreen_audio_player.h"

#include <QtTest>

using media::PickKind;
using media::ViewerKind;
// Checks the fixed rules of chat media as plain function calls, with no window, player or file
// involved. Most tests come in pairs: a _data function fills a table, and Qt Test calls the
// function of the same name once per row, which fetches the columns and compares. The remaining
// tests state single facts about the waveform, the file patterns and seeking. The two enums are
// declared as metatypes because they travel through table columns, which addColumn and QFETCH
// need. No state is shared, so the order of the tests does not matter.
Q_DECLARE_METATYPE(ViewerKind)
Q_DECLARE_METATYPE(PickKind)

class TestMediaRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatDuration_data()
    {
        // The numbers in the rows are cast because the type pushed into a row must match its
        // column exactly; a bare int does not fit a qint64 column.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("65 s") << qint64(65'000) << "01:05";
        QTest::newRow("75 s") << qint64(75'000) << "01:15";
        // 1999 ms is cut to 1 s, not rounded to 2.
        QTest::newRow("part seconds drop") << qint64(1'999) << "00:01";
        // 3'700'000 ms is 61 min 40 s; the minutes start again at 60, so 61 shows as 01 and the
        // hour is lost.
        QTest::newRow("hours are dropped") << qint64(3'700'000) << "01:40";
        // Gives the same text as the 65 s row, so the text cannot be turned back into a length.
        QTest::newRow("61 min 5 s") << qint64((61 * 60 + 5) * 1000) << "01:05";
        QTest::newRow("negative is zero") << qint64(-5'000) << "00:00";
    }

    void formatDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(media::formatDuration(ms), text);
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("expected");
        QTest::newRow("half") << qint64(500) << qint64(1000) << 0.5;
        // A length of zero stands for not known yet and must give 0.0, not a division by zero.
        QTest::newRow("no duration") << qint64(500) << qint64(0) << 0.0;
        // 3000 / 1000 stays 3.0, so code that draws the value cannot count on it being at most 1.
        QTest::newRow("wrong short duration is not clamped") << qint64(3000) << qint64(1000) << 3.0;
    }

    void progress()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a tiny relative difference, but next to an expected 0.0 that
        // leaves practically no room.
        QCOMPARE(media::progress(position, duration), expected);
    }

    void seedFollowsTheRule()
    {
        // h = h * 31 + c: "ab" = 97 * 31 + 98.
        QCOMPARE(media::waveformSeed(QStringLiteral("ab")), qint64(97 * 31 + 98));
        QCOMPARE(media::waveformSeed(QString()), qint64(0));
        // A long name overflows and wraps; the seed is never negative.
        const QString longName = QString(200, QLatin1Char('z')) + QStringLiteral(".m4a");
        // Worked out unsigned, where overflow wraps modulo 2^64 by the rules of the language; the
        // same sum in a signed type would be undefined behaviour.
        quint64 h = 0;
        for (QChar c : longName)
            h = h * 31u + c.unicode();
        // Read as signed, the wrapped value can be negative, and the expected seed is then its
        // opposite.
        const qint64 s = qint64(h);
        QCOMPARE(media::waveformSeed(longName), s < 0 ? -s : s);
        QVERIFY(media::waveformSeed(longName) >= 0);
    }

    void heightsAreStablePerNameAndInRange()
    {
        const qint64 seed = media::waveformSeed(QStringLiteral("meeting notes.mp3"));
        // The same seed must give the same bars on a second call, so a voice message looks alike
        // whenever it is drawn; another name must give other bars.
        const QList<double> a = media::waveformHeights(seed, 40);
        QCOMPARE(a, media::waveformHeights(seed, 40));
        QCOMPARE(a.size(), 40);
        // The lower bound of 0.15 keeps a quiet bar visible; 1.0 is the full height.
        for (double v : a)
            QVERIFY(v >= 0.15 && v <= 1.0);
        QVERIFY(a != media::waveformHeights(media::waveformSeed(QStringLiteral("other.mp3")), 40));
        // Not a flat line: the bars vary.
        QVERIFY(*std::max_element(a.begin(), a.end()) - *std::min_element(a.begin(), a.end()) > 0.2);
    }

    void viewerKind_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("name");
        QTest::addColumn<ViewerKind>("kind");
        QTest::newRow("jpeg") << "image/jpeg" << "a.jpg" << ViewerKind::image;
        QTest::newRow("type in capitals") << "IMAGE/PNG" << "a" << ViewerKind::image;
        // Starts with image/ like the others and is still left out, so a test for that prefix
        // alone would break this row.
        QTest::newRow("svg is not an image here") << "image/svg+xml" << "a.svg" << ViewerKind::other;
        // For pictures the name does not help when the type says nothing, unlike for audio and
        // PDF, where the rows below are decided by the ending.
        QTest::newRow("image name without type") << "application/octet-stream" << "a.png" << ViewerKind::other;
        QTest::newRow("mp4") << "video/mp4" << "a.mp4" << ViewerKind::video;
        QTest::newRow("quicktime") << "video/quicktime" << "a.mov" << ViewerKind::video;
        QTest::newRow("audio by type") << "audio/mpeg" << "x" << ViewerKind::audio;
        QTest::newRow("m4a by name") << "application/octet-stream" << "voice.M4A" << ViewerKind::audio;
        QTest::newRow("pdf name in capitals") << "application/x-unknown" << "REPORT.PDF" << ViewerKind::pdf;
        QTest::newRow("pdf type") << "application/pdf" << "report" << ViewerKind::pdf;
        QTest::newRow("type containing pdf") << "application/x-pdf" << "r" << ViewerKind::pdf;
        // Type and name disagree here: the image type has to be looked at before the .pdf ending.
        QTest::newRow("image type wins over pdf name") << "image/png" << "a.pdf" << ViewerKind::image;
        QTest::newRow("other") << "application/zip" << "a.zip" << ViewerKind::other;
    }

    void viewerKind()
    {
        QFETCH(QString, mime);
        QFETCH(QString, name);
        QFETCH(ViewerKind, kind);
        QCOMPARE(media::viewerKind(mime, name), kind);
    }

    void fileIcon_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("icon");
        QTest::newRow("excel") << "application/vnd.ms-excel" << "table_chart";
        // Matching the icon respects case, while viewerKind above accepts IMAGE/PNG; the two
        // functions differ in this on purpose of the rule, so they cannot share one lowered
        // string.
        QTest::newRow("Excel with a capital is not matched") << "application/vnd.ms-Excel" << "insert_drive_file";
        QTest::newRow("word") << "application/msword" << "description";
        QTest::newRow("openxml document") << "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
                                          << "description";
        QTest::newRow("powerpoint") << "application/vnd.ms-powerpoint" << "slideshow";
        // This type contains both document and presentation, so the order of the tests in
        // viewerFileIcon decides; swapping them would turn it into slideshow.
        QTest::newRow("document wins over presentation") << "application/vnd.oasis.opendocument.presentation"
                                                         << "description";
        QTest::newRow("zip") << "application/zip" << "folder_zip";
        QTest::newRow("audio") << "audio/flac" << "audio_file";
        QTest::newRow("other") << "text/plain" << "insert_drive_file";
    }

    void fileIcon()
    {
        QFETCH(QString, mime);
        QFETCH(QString, icon);
        QCOMPARE(media::viewerFileIcon(mime), icon);
    }

    void pickLimits_data()
    {
        QTest::addColumn<PickKind>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("shownMiB");
        // Each kind at its limit and one byte over; the number is what the refusal shows.
        constexpr qint64 MiB = 1048576;
        // The limit in bytes and the number shown are written separately, so a slip in one is
        // caught by the other: 314572800 is 300 * 1048576 and 1073741824 is 1024 * 1048576.
        const struct
        {
            const char *name;
            PickKind kind;
            qint64 limit;
            int shownMiB;
        } kinds[] = {{"image", PickKind::image, 30 * MiB, 30},
                     {"video", PickKind::video, 314572800, 300},
                     {"audio", PickKind::audio, 30 * MiB, 30},
                     {"document", PickKind::document, 20 * MiB, 20},
                     {"files", PickKind::files, 1073741824, 1024}};
        // Five kinds with two rows each make ten rows. The limit itself is still accepted; limit +
        // 1 is the first size refused.
        for (const auto &k : kinds) {
            QTest::addRow("%s at its limit", k.name) << k.kind << k.limit << true << k.shownMiB;
            QTest::addRow("%s one byte over", k.name) << k.kind << k.limit + 1 << false << k.shownMiB;
        }
        // Files take any file, so a kind's own limit does not bind it there.
        QTest::newRow("51 MiB video") << PickKind::video << 51 * MiB << true << 300;
        // The same 25 MiB is refused here and accepted through Files in the next row: the way the
        // file was picked sets the limit, not what it is.
        QTest::newRow("25 MiB document") << PickKind::document << 25 * MiB << false << 20;
        QTest::newRow("25 MiB through Files") << PickKind::files << 25 * MiB << true << 1024;
        QTest::newRow("31 MiB image") << PickKind::image << 31 * MiB << false << 30;
        QTest::newRow("300 MiB through Files") << PickKind::files << 300 * MiB << true << 1024;
        // There is no lower bound; a file of 0 bytes is accepted.
        QTest::newRow("empty file") << PickKind::document << qint64(0) << true << 20;
    }

    void pickLimits()
    {
        QFETCH(PickKind, kind);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        QFETCH(int, shownMiB);
        // The check and the number in the refusal come from two functions; testing both on each
        // row keeps the message in step with the limit really applied.
        QCOMPARE(AttachmentPickerDialog::withinLimit(kind, size), accepted);
        QCOMPARE(media::pickLimitMiB(kind), shownMiB);
    }

    void documentsAskForTheFixedList()
    {
        // Lists are compared item by item, so the order counts as well as the patterns.
        QCOMPARE(media::pickPatterns(PickKind::document),
                 (QStringList{"*.pdf", "*.doc", "*.docx", "*.xls", "*.xlsx", "*.ppt", "*.pptx", "*.txt", "*.csv"}));
        // An empty list means that no pattern narrows the choice.
        QVERIFY(media::pickPatterns(PickKind::files).isEmpty());
    }

    void seekTargetRoundsHalvesAway()
    {
        // Both ends must be hit exactly: 1.0 gives the full length and 0.0 the start, with no
        // millisecond lost to rounding.
        QCOMPARE(FullscreenAudioPlayer::seekTarget(90'000, 1.0), qint64(90'000));
        QCOMPARE(FullscreenAudioPlayer::seekTarget(3, 0.5), qint64(2)); // 1.5 rounds up
        QCOMPARE(FullscreenAudioPlayer::seekTarget(90'000, 0.0), qint64(0));
    }
};

QTEST_MAIN(TestMediaRules)
#include "tst_media_rules.moc"
