// The printed badge read back by real tools: the text layer by pdftotext, the QR code
// from the rasterised page by zbarimg. A missing tool fails the test: skipping would
// hide an unchecked document.
#include "l10n/l10n.h"
#include "models/booking.h"
#include "services/badges/badge_rules.h"
#include "services/badges/ui/badge_document.h"
#include "widgets/common/theme.h"

#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks the program up on PATH and hands run() a full path that is never empty: qFatal ends the
// whole test process, not just the running test function.
QString tool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qFatal("%s is missing: install poppler-utils and zbar-tools (scripts/install-deps)", name);
    return path;
}

// Blocks until the program ends and returns its standard output alone. A program that cannot
// finish stops the process, while a non-zero exit only warns: the output still goes back, and the
// caller's own check on it decides the test.
QByteArray run(const char *name, const QStringList &args)
{
    QProcess p;
    p.start(tool(name), args);
    // waitForFinished also returns false when the program could not be started, so this covers a
    // failed start, a run over 60 seconds and a crash. The exit code below means something only
    // after a normal exit.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        qFatal("%s did not finish", name);
    if (p.exitCode() != 0)
        qWarning("%s exit %d: %s", name, p.exitCode(), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// The assertions are worked out from these values, so change both together: 10:30 plus TWO_HOURS
// prints "to 12:30" and "2h", the end of the booking id prints as "#34567890", and the ã in the
// company shows that text outside ASCII survives the PDF.
BadgeInfo badge()
{
    BadgeInfo b;
    b.name = QStringLiteral("Lena Ford");
    b.position = QStringLiteral("CIO");
    b.attendeeId = QStringLiteral("a-1");
    b.shortCode = QStringLiteral("K7Q2");
    b.company = QStringLiteral("Lakeside São");
    b.date = QDate(2026, 3, 10);
    b.startTime = QStringLiteral("10:30");
    b.duration = QStringLiteral("TWO_HOURS");
    b.bookingId = QStringLiteral("bk-1234567890");
    return b;
}

// The text stays as the markup has it, with entities not decoded, so compare it with words that
// hold no ampersand or angle bracket.
struct Word
{
    QRectF box;
    QString text;
};

// The words of a page as pdftotext places them (page points, top-left origin).
QList<Word> wordsOf(const QByteArray &bboxHtml)
{
    // Depends on the attribute order xMin, yMin, xMax, yMax that pdftotext writes: groups 1 to 4
    // are the two corners and group 5 is the text up to the closing tag. Being static, it is
    // compiled once.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> out;
    auto it = word.globalMatch(QString::fromUtf8(bboxHtml));
    while (it.hasNext()) {
        const auto m = it.next();
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        // The rectangle is made from two corners, not from a corner and a size: (100, 430) and
        // (150, 450) give a box 50 wide and 20 high.
        out << Word{QRectF(a, b), m.captured(5)};
    }
    return out;
}

} // namespace

// Each document test builds a PDF in memory, saves it with write() and checks what the command
// line tools read from the file. The tests share m_dir, so every document needs its own file name,
// and they share the global language, so a test that changes it must put English back.
// longNameShrinksBeforeItIsCut alone makes no file and calls the line-breaking code directly.
class TestBadgePdf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QByteArray &bytes, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // A local object, so the file is flushed and closed on return; the tools that are given
        // the path afterwards find the whole document.
        QFile f(path);
        // A short write counts as a failure too: write() returns the number of bytes it took, or
        // -1 on an error.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        // A copy for a look by eye when a folder is named.
        const QString keep = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (!keep.isEmpty()) {
            // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
            // Neither result is checked: a folder that cannot be written must not fail a test.
            QFile::remove(QDir(keep).filePath(name));
            QFile::copy(path, QDir(keep).filePath(name));
        }
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before the other slots. The expected texts, such as "Mar 10" and
    // "VISITOR", are English, and the fonts must be in place before the first page is laid out.
    void initTestCase()
    {
        L10n::setLanguage(QStringLiteral("en"));
        L10n::applyDateLocale();
        AppTheme::installFonts();
        // When this check fails, Qt Test runs none of the test functions, so write() is not
        // reached without a folder.
        QVERIFY(m_dir.isValid());
    }

    void pageCarriesTextAndReadableCode()
    {
        const BadgeInfo b = badge();
        const QString pdf = write(BadgeDocument::buildPdfBytes(b), QStringLiteral("one.pdf"));

        const QString info = QString::fromUtf8(run("pdfinfo", {pdf}));
        // The line break in the pattern matters: without it, "Pages: 1" would also match a
        // document of 10 pages.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        // A4 is 595.28 x 841.89 points, so the height may be reported as 841 or 842, with or
        // without decimals. The crop below starts at 421, half of 842.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts"))),
                 qPrintable(info));

        // Only the front face's half: the back is upside down above the fold.
        const QString front = QString::fromUtf8(
            run("pdftotext", {"-layout", "-y", "421", "-H", "421", "-W", "596", "-x", "0", pdf, "-"}));
        // Several of these are derived: the date 2026-03-10 is looked for as "Mar 10" and "2026",
        // 10:30 plus two hours gives "to 12:30", and the last eight characters of bk-1234567890
        // give the reference.
        for (const char *expected : {"Lena Ford", "Lakeside São", "CIO", "Mar 10", "2026",
                                     "10:30", "to 12:30", "2h", "Session", "#34567890", "VISITOR",
                                     "AUTHORIZED ACCESS"})
            QVERIFY2(front.contains(QString::fromUtf8(expected)), qPrintable(QStringLiteral("missing ") + QString::fromUtf8(expected)
                                                                              + QStringLiteral(" in:\n") + front));
        // Read again without the crop, because the instructions stand on the back face, which the
        // cropped text leaves out.
        const QString all = QString::fromUtf8(run("pdftotext", {pdf, "-"}));
        QVERIFY2(all.contains(QStringLiteral("VISITOR INSTRUCTIONS")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Return badge upon")), qPrintable(all));

        // No suffix here: pdftoppm adds ".png" itself, and -singlefile keeps it from adding a page
        // number. The file zbarimg must open is therefore png + ".png".
        const QString png = m_dir.filePath(QStringLiteral("one"));
        run("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, png});
        // The order of the -S options counts: "disable" turns every code type off, then QR alone
        // is turned on again. --raw drops the type prefix, and "binary" keeps zbarimg from
        // converting the bytes to text.
        const QByteArray decoded = run("zbarimg", {"--raw", "-q", "-Sbinary", "-Sdisable", "-Sqrcode.enable", png + ".png"});
        // trimmed() removes a line break after the decoded data. The payload is a JSON object that
        // begins and ends with a brace, so trimming takes nothing from it.
        QCOMPARE(decoded.trimmed(), BadgeRules::badgeData(b));
    }

    // The code's size grows with the payload (a larger QR version each step); whatever
    // the size, the printed code must read back as the exact payload.
    void codeReadsBackAtEverySize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("company");
        // The row names give the QR version the texts are meant to reach, but only the read-back
        // is checked. A version has 17 + 4 x version modules a side: 45 for version 7, 53 for 9
        // and 69 for 13.
        QTest::newRow("version 7") << QStringLiteral("Priya Nair") << QStringLiteral("Head of Digital")
                                   << QStringLiteral("Granite Consulting");
        QTest::newRow("version 9") << QStringLiteral("Maria Fernanda Albuquerque") << QStringLiteral("Head of Digital Channels")
                                   << QStringLiteral("Granite Consulting and Partners");
        QTest::newRow("version 13") << QStringLiteral("Maria Fernanda de Albuquerque Cavalcanti Souza")
                                    << QStringLiteral("Vice President of Digital Transformation and Channels")
                                    << QStringLiteral("Granite Consulting, Advisory and Technology Partners Ltd.");
    }

    void codeReadsBackAtEverySize()
    {
        QFETCH(QString, name);
        QFETCH(QString, position);
        QFETCH(QString, company);
        BadgeInfo b = badge();
        b.name = name;
        b.position = position;
        b.company = company;
        // The tag keeps the rows' files apart in the shared folder: "version 7" becomes
        // "size-version7", used for both the PDF and the image.
        const QString file = QStringLiteral("size-%1").arg(QString::fromLatin1(QTest::currentDataTag()).remove(u' '));
        const QString pdf = write(BadgeDocument::buildPdfBytes(b), file + QStringLiteral(".pdf"));
        const QString png = m_dir.filePath(file);
        run("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, png});
        const QByteArray decoded = run("zbarimg", {"--raw", "-q", "-Sbinary", "-Sdisable", "-Sqrcode.enable", png + ".png"});
        QCOMPARE(decoded.trimmed(), BadgeRules::badgeData(b));
    }

    void frontSitsBelowTheFoldAndBackIsTurned()
    {
        const QString pdf = write(BadgeDocument::buildPdfBytes(badge()), QStringLiteral("layout.pdf"));
        // These coordinates grow downwards from the top of the page, so "below the fold" means a
        // larger y than kFrontTop.
        const QString bbox = QString::fromUtf8(run("pdftotext", {"-bbox", pdf, "-"}));
        // Words of the front face lie between the fold and the page's lower margin.
        const QRegularExpression word(QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">AUTHORIZED"));
        const auto m = word.match(bbox);
        // The excerpt is cut to 2,000 characters to keep the failure message readable.
        QVERIFY2(m.hasMatch(), qPrintable(bbox.left(2000)));
        QVERIFY(m.captured(1).toDouble() > BadgeDocument::kFrontTop);
        QVERIFY(m.captured(2).toDouble() < BadgeDocument::kFrontTop + BadgeDocument::kFaceHeight);
        // The back face's title is above the fold.
        const QRegularExpression back(QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">INSTRUCTIONS"));
        const auto n = back.match(bbox);
        QVERIFY2(n.hasMatch(), qPrintable(bbox.left(2000)));
        // Testing the lower edge is enough: it has the larger y, so if it is above the fold the
        // whole word is.
        QVERIFY(n.captured(2).toDouble() < BadgeDocument::kFrontTop);
    }

    // Tamil and Malayalam run longer than English: every word stays whole and inside its
    // face, clear of the punch holes by the fold, and no two words overlap.
    void everyTextStaysInsideItsBox_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("company");
        QTest::newRow("ta") << "ta" << QStringLiteral("அருள்மொழி வர்மன் சுந்தரலிங்கம்")
                            << QStringLiteral("தமிழ்நாடு தொழில்நுட்ப நிறுவனம்");
        QTest::newRow("ml") << "ml" << QStringLiteral("ശ്രീലക്ഷ്മി ഉണ്ണികൃഷ്ണൻ")
                            << QStringLiteral("കേരള സാങ്കേതിക സ്ഥാപനം");
        // Names that take a third line at the designed size, set smaller into two.
        QTest::newRow("ta long name") << "ta" << QStringLiteral("அருள்மொழி வர்மன் சுந்தரலிங்கம் இராஜேந்திரன்")
                                      << QStringLiteral("தமிழ்நாடு தொழில்நுட்ப நிறுவனம்");
        QTest::newRow("ml long name") << "ml" << QStringLiteral("ശ്രീലക്ഷ്മി ഉണ്ണികൃഷ്ണൻ നായർ പത്മനാഭൻ")
                                      << QStringLiteral("കേരള സാങ്കേതിക സ്ഥാപനം");
        // This row and the next go through the whole-word check at the end as well, with French
        // and English translations.
        QTest::newRow("fr") << "fr" << QStringLiteral("Marie-Claire Dubois") << QStringLiteral("Société Générale");
        QTest::newRow("en") << "en" << QStringLiteral("Lena Ford") << QStringLiteral("Lakeside São");
    }

    void everyTextStaysInsideItsBox()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, company);
        L10n::setLanguage(language);
        L10n::applyDateLocale();
        // The language is global. A failed QVERIFY and the early return for Tamil and Malayalam
        // both leave the function midway, and the guard restores English on those paths too;
        // without it, later tests would look for English in translated text.
        const auto restore = qScopeGuard([] {
            L10n::setLanguage(QStringLiteral("en"));
            L10n::applyDateLocale();
        });
        BadgeInfo b = badge();
        b.name = name;
        b.company = company;
        b.position.reset(); // the translated "Visitor" fills the position
        b.duration = QStringLiteral("SIX_HOURS");
        const QString pdf = write(BadgeDocument::buildPdfBytes(b),
                                  QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral("-box.pdf"));
        const QList<Word> words = wordsOf(run("pdftotext", {"-bbox", pdf, "-"}));
        // With few or no words extracted, the loops below would find no problem and the test would
        // pass without having checked anything.
        QVERIFY(words.size() > 20);

        using namespace BadgeDocument;
        const qreal punch = 26, border = 1;
        // The strip by the fold is at the bottom of the back face and at the top of the front
        // face. So the back loses 26 from its height, while the front starts 26 lower, and both
        // end up 27 shorter than the face, border included.
        const QRectF back(kFaceLeft + border, kBackTop + border, kFaceWidth - 2 * border,
                          kFaceHeight - punch - border);
        const QRectF front(kFaceLeft + border, kFrontTop + punch, kFaceWidth - 2 * border,
                           kFaceHeight - punch - border);
        // Misplaced words are gathered rather than failed one by one, so a single run lists them
        // all.
        QStringList problems;
        for (const Word &w : words) {
            // pdftotext boxes a word by its font's ascent and descent, taller than the
            // line; the ink sits in the middle of that box.
            const QRectF ink = w.box.adjusted(0.5, w.box.height() * 0.25, -0.5, -w.box.height() * 0.25);
            // A word must lie wholly in one face; one that crosses the fold is in neither. Of a
            // box 20 points high, the middle 10 are tested.
            if (!back.contains(ink) && !front.contains(ink))
                problems << QStringLiteral("%1 at %2,%3-%4,%5 leaves its face")
                                .arg(w.text)
                                .arg(w.box.left())
                                .arg(w.box.top())
                                .arg(w.box.right())
                                .arg(w.box.bottom());
        }
        for (int i = 0; i < words.size(); ++i) {
            // Starting at i + 1 compares each pair once and no word with itself.
            for (int j = i + 1; j < words.size(); ++j) {
                // Takes 30 percent off the top and bottom, more than the face check does, so of a
                // 20-point box the middle 8 remain. Closely set lines whose font boxes overlap
                // then do not count as colliding.
                const QRectF a = words[i].box.adjusted(0.5, words[i].box.height() * 0.3, -0.5,
                                                       -words[i].box.height() * 0.3);
                const QRectF c = words[j].box.adjusted(0.5, words[j].box.height() * 0.3, -0.5,
                                                       -words[j].box.height() * 0.3);
                if (a.intersects(c))
                    problems << QStringLiteral("%1 overlaps %2").arg(words[i].text, words[j].text);
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        // Words come out whole: the translated "Visitor" and every word of the name and
        // of the last instruction (the one the back used to lose). Only Latin text reads
        // back letter for letter: the text layer of joined Tamil and Malayalam syllables
        // comes out in pieces, so those languages are held to the boxes above.
        if (language == QLatin1String("ta") || language == QLatin1String("ml"))
            return;
        // Used in the failure message only; the comparison below works on the words of the -bbox
        // output.
        const QString text = QString::fromUtf8(run("pdftotext", {"-raw", pdf, "-"})).simplified();
        QStringList expected = name.split(QLatin1Char(' '));
        // Translated while the row's language is still set, so the expected words are in the same
        // language as the page.
        expected << L10n::tr(QStringLiteral("Visitor"))
                 << L10n::tr(QStringLiteral("Return badge upon departure")).split(QLatin1Char(' '));
        for (const QString &part : std::as_const(expected)) {
            bool whole = false;
            // Needs an exact match: a word broken across two lines comes out as two pieces, and
            // neither equals it.
            for (const Word &w : words)
                whole = whole || w.text == part;
            QVERIFY2(whole, qPrintable(QStringLiteral("\"%1\" is not one word in:\n%2").arg(part, text)));
        }
    }

    // A name that needs a third line at the designed size shrinks into two, whole; only
    // a name too long even at the smallest size is cut, after the second line.
    void longNameShrinksBeforeItIsCut_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::newRow("ta") << QStringLiteral("அருள்மொழி வர்மன் சுந்தரலிங்கம் இராஜேந்திரன்") << true;
        QTest::newRow("ml") << QStringLiteral("ശ്രീലക്ഷ്മി ഉണ്ണികൃഷ്ണൻ നായർ പത്മനാഭൻ") << true;
        // The four words of the first row followed by four more, too long for two lines even at
        // the smallest size.
        QTest::newRow("far too long") << QStringLiteral("அருள்மொழி வர்மன் சுந்தரலிங்கம் இராஜேந்திரன் "
                                                         "பாலசுப்பிரமணியம் கந்தசாமி அருணாசலம் வேங்கடேசன்")
                                      << false;
    }
    void longNameShrinksBeforeItIsCut()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        using namespace BadgePaint;
        const QFont f = displayFont(23, QFont::Medium);
        const qreal width = BadgeDocument::kFaceWidth - 40;
        // Laid out at its designed size alone, the name takes more than two lines.
        QVERIFY(wrappedLines(width, name, f, 10).size() > 2);
        int px = 0;
        const QStringList lines = wrappedLines(width, name, f, 2, 1.15, &px);
        QCOMPARE(lines.size(), 2);
        // The size must have dropped from the designed 23, but not below 14, the smallest the test
        // allows.
        QVERIFY(px < 23 && px >= 14);
        // Joining the lines with single blanks gives back the name only if no word was lost or
        // split, so equality stands for "whole".
        QCOMPARE(lines.join(QLatin1Char(' ')) == name, whole);
        QCOMPARE(lines.last().endsWith(QChar(0x2026)), !whole);
        // The height must follow the size chosen, not the designed one: two lines at 20 px take 2
        // x 20 x 1.15 = 46, where 23 px would take 52.9.
        QCOMPARE(wrappedHeight(width, name, f, 2, 1.15), 2 * px * 1.15);
    }

    void batchHasOnePagePerAttendeeInOrder()
    {
        // The three attendees differ on purpose: one has neither role nor position, one has a role
        // and one a position. That gives "Visitor", "Guest" and "CTO" in the list below.
        const Booking booking = Booking::fromJson(QJsonObject{
            {"id", "bk-1234567890"}, {"date", "2026-03-10T00:00:00.000Z"}, {"startTime", "14:00"},
            {"duration", "SIX_HOURS"}, {"status", "APPROVED"}, {"companyName", "Harbour Ltd"},
            {"createdById", "u-user"}, {"createdAt", "2026-01-01T00:00:00.000Z"},
            {"updatedAt", "2026-01-01T00:00:00.000Z"},
            {"attendees", QJsonArray{
                QJsonObject{{"id", "a-1"}, {"name", "Ann One"}, {"email", "a@x.example"}},
                QJsonObject{{"id", "a-2"}, {"name", "Ben Two"}, {"email", "b@x.example"}, {"role", "Guest"}},
                QJsonObject{{"id", "a-3"}, {"name", "Cai Three"}, {"email", "c@x.example"}, {"position", "CTO"}}}}});
        // attendees() is dereferenced without a check, so the JSON above must keep its attendees
        // array.
        const QString pdf = write(BadgeDocument::buildBatchPdf(*booking.attendees(), booking), QStringLiteral("batch.pdf"));
        const QString info = QString::fromUtf8(run("pdfinfo", {pdf}));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
        const QStringList names = {"Ann One", "Ben Two", "Cai Three"};
        const QStringList positions = {"Visitor", "Guest", "CTO"};
        for (int page = 1; page <= 3; ++page) {
            // Equal -f and -l values extract a single page. Pages count from 1 and the lists from
            // 0, hence page - 1; a swapped order would put a name on the wrong page and fail.
            const QString text = QString::fromUtf8(
                run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"}));
            QVERIFY2(text.contains(names[page - 1]), qPrintable(text));
            QVERIFY(text.contains(positions[page - 1]));
            // These come from the booking and must be on every page: 14:00 plus six hours gives
            // "to 20:00".
            for (const char *same : {"Harbour Ltd", "14:00", "to 20:00", "6h", "Full Day", "#34567890"})
                QVERIFY2(text.contains(QString::fromUtf8(same)), qPrintable(text));
        }
        // An empty attendee list is an error, not a document without pages.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BadgeDocument::buildBatchPdf({}, booking));
    }
};

// Creates a GUI application object, which loading fonts and painting text need.
QTEST_MAIN(TestBadgePdf)
#include "tst_badge_pdf.moc"
