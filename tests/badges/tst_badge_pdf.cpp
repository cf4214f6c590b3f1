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

QString tool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
        qFatal("%s is missing: install poppler-utils and zbar-tools (scripts/install-deps)", name);
    return path;
}

QByteArray run(const char *name, const QStringList &args)
{
    QProcess p;
    p.start(tool(name), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        qFatal("%s did not finish", name);
    if (p.exitCode() != 0)
        qWarning("%s exit %d: %s", name, p.exitCode(), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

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

} // namespace

class TestBadgePdf : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QByteArray &bytes, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        L10n::setLanguage(QStringLiteral("en"));
        L10n::applyDateLocale();
        AppTheme::installFonts();
        QVERIFY(m_dir.isValid());
    }

    void pageCarriesTextAndReadableCode()
    {
        const BadgeInfo b = badge();
        const QString pdf = write(BadgeDocument::buildPdfBytes(b), QStringLiteral("one.pdf"));

        const QString info = QString::fromUtf8(run("pdfinfo", {pdf}));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts"))),
                 qPrintable(info));

        // Only the front face's half: the back is upside down above the fold.
        const QString front = QString::fromUtf8(
            run("pdftotext", {"-layout", "-y", "421", "-H", "421", "-W", "596", "-x", "0", pdf, "-"}));
        for (const char *expected : {"Lena Ford", "Lakeside São", "CIO", "Mar 10", "2026",
                                     "10:30", "to 12:30", "2h", "Session", "#34567890", "VISITOR",
                                     "AUTHORIZED ACCESS"})
            QVERIFY2(front.contains(QString::fromUtf8(expected)), qPrintable(QStringLiteral("missing ") + QString::fromUtf8(expected)
                                                                              + QStringLiteral(" in:\n") + front));
        const QString all = QString::fromUtf8(run("pdftotext", {pdf, "-"}));
        QVERIFY2(all.contains(QStringLiteral("VISITOR INSTRUCTIONS")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Return badge upon")), qPrintable(all));

        const QString png = m_dir.filePath(QStringLiteral("one"));
        run("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, png});
        const QByteArray decoded = run("zbarimg", {"--raw", "-q", "-Sbinary", "-Sdisable", "-Sqrcode.enable", png + ".png"});
        QCOMPARE(decoded.trimmed(), BadgeRules::badgeData(b));
    }

    void frontSitsBelowTheFoldAndBackIsTurned()
    {
        const QString pdf = write(BadgeDocument::buildPdfBytes(badge()), QStringLiteral("layout.pdf"));
        const QString bbox = QString::fromUtf8(run("pdftotext", {"-bbox", pdf, "-"}));
        // Words of the front face lie between the fold and the page's lower margin.
        const QRegularExpression word(QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">AUTHORIZED"));
        const auto m = word.match(bbox);
        QVERIFY2(m.hasMatch(), qPrintable(bbox.left(2000)));
        QVERIFY(m.captured(1).toDouble() > BadgeDocument::kFrontTop);
        QVERIFY(m.captured(2).toDouble() < BadgeDocument::kFrontTop + BadgeDocument::kFaceHeight);
        // The back face's title is above the fold.
        const QRegularExpression back(QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">INSTRUCTIONS"));
        const auto n = back.match(bbox);
        QVERIFY2(n.hasMatch(), qPrintable(bbox.left(2000)));
        QVERIFY(n.captured(2).toDouble() < BadgeDocument::kFrontTop);
    }

    void batchHasOnePagePerAttendeeInOrder()
    {
        const Booking booking = Booking::fromJson(QJsonObject{
            {"id", "bk-1234567890"}, {"date", "2026-03-10T00:00:00.000Z"}, {"startTime", "14:00"},
            {"duration", "SIX_HOURS"}, {"status", "APPROVED"}, {"companyName", "Harbour Ltd"},
            {"createdById", "u-user"}, {"createdAt", "2026-01-01T00:00:00.000Z"},
            {"updatedAt", "2026-01-01T00:00:00.000Z"},
            {"attendees", QJsonArray{
                QJsonObject{{"id", "a-1"}, {"name", "Ann One"}, {"email", "a@x.example"}},
                QJsonObject{{"id", "a-2"}, {"name", "Ben Two"}, {"email", "b@x.example"}, {"role", "Guest"}},
                QJsonObject{{"id", "a-3"}, {"name", "Cai Three"}, {"email", "c@x.example"}, {"position", "CTO"}}}}});
        const QString pdf = write(BadgeDocument::buildBatchPdf(*booking.attendees(), booking), QStringLiteral("batch.pdf"));
        const QString info = QString::fromUtf8(run("pdfinfo", {pdf}));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
        const QStringList names = {"Ann One", "Ben Two", "Cai Three"};
        const QStringList positions = {"Visitor", "Guest", "CTO"};
        for (int page = 1; page <= 3; ++page) {
            const QString text = QString::fromUtf8(
                run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"}));
            QVERIFY2(text.contains(names[page - 1]), qPrintable(text));
            QVERIFY(text.contains(positions[page - 1]));
            for (const char *same : {"Harbour Ltd", "14:00", "to 20:00", "6h", "Full Day", "#34567890"})
                QVERIFY2(text.contains(QString::fromUtf8(same)), qPrintable(text));
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BadgeDocument::buildBatchPdf({}, booking));
    }
};

QTEST_MAIN(TestBadgePdf)
#include "tst_badge_pdf.moc"
