/*
 * Checks how URLs and raw names become file kinds, icons and names on disk, and how bytes are
 * saved without overwriting. The classification and naming checks are table-driven: a _data
 * function fills rows and the function of the same name runs once per row. The saving checks write
 * real files beneath a temporary directory, reached through a fake StandardFolders installed
 * globally. QtTest calls init and cleanup around each row, so files and the fake's settings never
 * carry over, and collision numbering starts afresh.
 */
#include "platform/standard_folders.h"
#include "support/fakes/fake_platform.h"
#include "utils/download_file.h"
#include "utils/file_utils.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

// Lets the enum be stored in and fetched from a QTest data column, which holds its values by meta
// type.
Q_DECLARE_METATYPE(FileUtils::Kind)

class TestFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void kind_data();
    void kind();
    void fileName_data();
    void fileName();

    void safeName_data();
    void safeName();
    void longNamesFitTheFileSystem_data();
    void longNamesFitTheFileSystem();
    void collisionKeepsPercentSigns_data();
    void collisionKeepsPercentSigns();
    void downloadNeverReplaces();
    void downloadFallsBackToDocuments();
    void downloadFailureReachesCaller();

private:
    // Owns the directory on disk; assigning a new one in init deletes the previous one with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept as the fake's own type, not the interface, so a test can change its switches after it
    // has been installed.
    std::shared_ptr<fakes::FakeStandardFolders> m_folders;
};

void TestFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folders = std::make_shared<fakes::FakeStandardFolders>(m_dir->path());
    StandardFolders::setInstance(m_folders);
}

void TestFiles::cleanup()
{
    // Withdraws the fake while its directory still exists; the next init deletes that directory.
    StandardFolders::setInstance(nullptr);
}

void TestFiles::kind_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<FileUtils::Kind>("kind");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<quint32>("color");
    QTest::newRow("capital PDF with query")
        << "https://x.example/files/Report.PDF?x=1" << FileUtils::Kind::pdf << "picture_as_pdf" << FileUtils::kPdfColor;
    QTest::newRow("jpeg") << "a/b/photo.jpeg" << FileUtils::Kind::image << "image" << FileUtils::kImageColor;
    QTest::newRow("webp") << "p.WEBP" << FileUtils::Kind::image << "image" << FileUtils::kImageColor;
    QTest::newRow("docx") << "brief.docx" << FileUtils::Kind::wordDocument << "description" << FileUtils::kWordColor;
    QTest::newRow("csv") << "list.csv?dl=1" << FileUtils::Kind::spreadsheet << "table_chart" << FileUtils::kSpreadsheetColor;
    QTest::newRow("xls") << "old.xls" << FileUtils::Kind::spreadsheet << "table_chart" << FileUtils::kSpreadsheetColor;
    QTest::newRow("zip") << "pack.zip" << FileUtils::Kind::other << "insert_drive_file" << FileUtils::kOtherColor;
    QTest::newRow("no extension") << "https://x.example/files/readme" << FileUtils::Kind::other
                                  << "insert_drive_file" << FileUtils::kOtherColor;
    // The only dot belongs to the host. Taking whatever follows the last dot of the whole URL
    // would yield "example/files" as an extension.
    QTest::newRow("dot only in host") << "https://x.example/files" << FileUtils::Kind::other
                                      << "insert_drive_file" << FileUtils::kOtherColor;
    // The part before the question mark has no extension, yet the row expects pdf, so here the
    // query counts. That differs from getFileName, where the query never supplies the name.
    QTest::newRow("extension hidden in query") << "f?name=a.pdf" << FileUtils::Kind::pdf
                                               << "picture_as_pdf" << FileUtils::kPdfColor;
}

void TestFiles::kind()
{
    QFETCH(QString, url);
    QFETCH(FileUtils::Kind, kind);
    QFETCH(QString, icon);
    QFETCH(quint32, color);
    QCOMPARE(FileUtils::kind(url), kind);
    // Comparing with an equality rather than testing for true checks both directions: a pdf row
    // also proves the other three predicates false, and an "other" row proves all four false.
    QCOMPARE(FileUtils::isImage(url), kind == FileUtils::Kind::image);
    QCOMPARE(FileUtils::isPdf(url), kind == FileUtils::Kind::pdf);
    QCOMPARE(FileUtils::isWordDocument(url), kind == FileUtils::Kind::wordDocument);
    QCOMPARE(FileUtils::isExcelDocument(url), kind == FileUtils::Kind::spreadsheet);
    QCOMPARE(FileUtils::getFileIcon(url), icon);
    QCOMPARE(FileUtils::getFileIconColor(url), color);
}

void TestFiles::fileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("keeps case, drops query") << "https://x.example/files/Report.PDF?x=1" << "Report.PDF";
    QTest::newRow("no slash") << "plain.txt" << "plain.txt";
    // An empty result is valid here; safeFileName is what turns an empty name into "download".
    QTest::newRow("trailing slash") << "https://x.example/files/" << "";
    // The query has to be cut before the last slash is looked for, otherwise this would give
    // "x.exe".
    QTest::newRow("slashes in the query") << "https://x.example/f/report.pdf?name=../../x.exe" << "report.pdf";
    QTest::newRow("extension in the fragment") << "https://x.example/f/evil.sh#.pdf" << "evil.sh";
    QTest::newRow("fragment and query") << "https://x.example/f/a.csv?x=/y.pdf#z/w.exe" << "a.csv";
    QTest::newRow("percent-encoded blank") << "https://x.example/f/My%20Report.pdf" << "My Report.pdf";
}

void TestFiles::fileName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(FileUtils::getFileName(url), name);
}

void TestFiles::safeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Report.PDF" << "Report.PDF";
    QTest::newRow("unix path") << "../../etc/passwd" << "passwd";
    QTest::newRow("windows path") << "..\\..\\boot.ini" << "boot.ini";
    QTest::newRow("dots only") << ".." << "download";
    QTest::newRow("empty") << "" << "download";
    QTest::newRow("hidden file") << ".bashrc" << "bashrc";
    QTest::newRow("double dots inside") << "a..b.txt" << "a.b.txt";
    // The hex escape ends at the dot because a dot is no hex digit; a letter from a to f there
    // would be swallowed into the escape.
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01.txt") << "abc.txt";
    QTest::newRow("trailing separator") << "folder/" << "download";
    QTest::newRow("blanks kept inside") << " my file.pdf " << "my file.pdf";
    QTest::newRow("dots and blanks only") << ". . ." << "download";
    QTest::newRow("dot blank dot around a name") << ". a.txt ." << "a.txt";
    // After U+202E the text is displayed reversed, so this name would look like "invexe.jpg"
    // although it ends in .exe.
    QTest::newRow("right-to-left override") << QStringLiteral("inv\u202Egpj.exe") << "invgpj.exe";
    QTest::newRow("zero-width characters") << QStringLiteral("re\u200Bpo\u200Drt\uFEFF.pdf") << "report.pdf";
    // These characters are dropped, not treated as separators: all five letters survive, where a
    // path split would leave only "e.pdf".
    QTest::newRow("look-alike slashes") << QStringLiteral("a\u2215b\u2044c\uFF0Fd\u29F8e.pdf") << "abcde.pdf";
    QTest::newRow("reserved device") << "CON" << "_CON";
    QTest::newRow("reserved device with extension") << "nul.txt" << "_nul.txt";
    // The reserved part is what precedes the first dot, "Com1", not the stem "Com1.tar" before the
    // last one.
    QTest::newRow("reserved device any case") << "Com1.tar.gz" << "_Com1.tar.gz";
    QTest::newRow("not reserved") << "console.txt" << "console.txt";
    QTest::newRow("percent signs kept") << "x%1y.pdf" << "x%1y.pdf";
    QTest::newRow("characters Windows refuses") << "a<b>c:d\"e|f?g*h.txt" << "abcdefgh.txt";
    QTest::newRow("Arabic letters") << QStringLiteral("b\u0635\u0648\u0631\u0629x.jpg") << QStringLiteral("b\u0635\u0648\u0631\u0629x.jpg");
    // Vowel signs and the virama are combining marks, not letters, so a filter keeping only
    // letters and digits would damage this name.
    QTest::newRow("Tamil with vowel signs") << QStringLiteral("\u0BAA\u0BC1\u0B95\u0BC8\u0BAA\u0BCD\u0BAA\u0B9F\u0BAE\u0BCD.png")
                                            << QStringLiteral("\u0BAA\u0BC1\u0B95\u0BC8\u0BAA\u0BCD\u0BAA\u0B9F\u0BAE\u0BCD.png");
    QTest::newRow("Devanagari digits") << QStringLiteral("\u0930\u093F\u092A\u094B\u0930\u094D\u091F \u0967\u0968.pdf")
                                       << QStringLiteral("\u0930\u093F\u092A\u094B\u0930\u094D\u091F \u0967\u0968.pdf");
}

void TestFiles::longNamesFitTheFileSystem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("ASCII") << QString(300, QLatin1Char('a')) + QStringLiteral(".pdf") << ".pdf";
    // 184 UTF-16 units but 544 bytes in UTF-8, so cutting to 180 units alone would still leave far
    // too many bytes.
    QTest::newRow("CJK, three bytes each") << QString(180, QChar(0x6587)) + QStringLiteral(".pdf") << ".pdf";
    // Each emoji takes two UTF-16 units and four UTF-8 bytes: 300 units and 600 bytes before the
    // extension, with a chance of cutting through a pair.
    QTest::newRow("emoji pairs") << QString::fromUcs4(std::u32string(150, U'\U0001F600').c_str()) + QStringLiteral(".txt")
                                 << ".txt";
    QTest::newRow("Tamil without extension") << QString(200, QChar(0x0BA8)) << "";
}

void TestFiles::longNamesFitTheFileSystem()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    const QString safe = safeFileName(name);
    QVERIFY(safe.size() <= 180);
    // File systems commonly limit a name to 255 bytes, not characters. Stopping at 248 leaves room
    // for a collision suffix; the " (1)" checked below needs four bytes.
    QVERIFY2(QFile::encodeName(safe).size() <= 255 - 7, qPrintable(QString::number(QFile::encodeName(safe).size())));
    QVERIFY(safe.endsWith(extension));
    for (qsizetype i = 0; i < safe.size(); ++i) { // no half of a pair alone
        if (safe.at(i).isHighSurrogate())
            QVERIFY(i + 1 < safe.size() && safe.at(i + 1).isLowSurrogate());
        if (safe.at(i).isLowSurrogate())
            QVERIFY(i > 0 && safe.at(i - 1).isHighSurrogate());
    }
    // It can be written, and written again beside itself.
    const QString first = writeNewFile(m_dir->path(), name, "1");
    const QString second = writeNewFile(m_dir->path(), name, "2");
    // The raw name was passed to writeNewFile, so equality shows that it applies the same cleaning
    // as safeFileName.
    QCOMPARE(QFileInfo(first).fileName(), safe);
    QVERIFY(QFileInfo(second).fileName().endsWith(QStringLiteral(" (1)") + extension));
}

void TestFiles::collisionKeepsPercentSigns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("second");
    // Building the name with chained QString::arg calls could replace the %1 that belongs to the
    // name itself, so such markers must come through literally.
    QTest::newRow("%1 in the stem") << "x%1y.pdf" << "x%1y (1).pdf";
    QTest::newRow("%3 as the stem") << "%3.pdf" << "%3 (1).pdf";
    QTest::newRow("%2 in the extension") << "a.p%2f" << "a (1).p%2f";
    QTest::newRow("no extension") << "%1%2%3" << "%1%2%3 (1)";
}

void TestFiles::collisionKeepsPercentSigns()
{
    QFETCH(QString, name);
    QFETCH(QString, second);
    QCOMPARE(QFileInfo(writeNewFile(m_dir->path(), name, "1")).fileName(), name);
    QCOMPARE(QFileInfo(writeNewFile(m_dir->path(), name, "2")).fileName(), second);
}

void TestFiles::safeName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(safeFileName(name), safe);
}

void TestFiles::downloadNeverReplaces()
{
    const QString folder = *m_folders->downloads();
    // waitFor runs an event loop until the coroutine ends, so each save finishes before the next
    // looks for a free name.
    auto save = [](const QString &name, const QByteArray &bytes) {
        return QCoro::waitFor(downloadFile(name, bytes));
    };

    QCOMPARE(save(QStringLiteral("report.pdf"), "one"), folder + QStringLiteral("/report.pdf"));
    QCOMPARE(save(QStringLiteral("report.pdf"), "two"), folder + QStringLiteral("/report (1).pdf"));
    QCOMPARE(save(QStringLiteral("report.pdf"), "three"), folder + QStringLiteral("/report (2).pdf"));
    QCOMPARE(save(QStringLiteral("notes"), "n1"), folder + QStringLiteral("/notes"));
    QCOMPARE(save(QStringLiteral("notes"), "n2"), folder + QStringLiteral("/notes (1)"));
    QCOMPARE(save(QStringLiteral("../escape.txt"), "e"), folder + QStringLiteral("/escape.txt"));
    // A null name takes the same "download" fallback as an empty one.
    QCOMPARE(save(QString(), "d"), folder + QStringLiteral("/download"));

    auto read = [&](const QString &name) {
        QFile f(folder + QLatin1Char('/') + name);
        // The marker keeps a file that cannot be opened distinct from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The returned paths alone would not show that earlier files kept their bytes, so the contents
    // are read back too.
    QCOMPARE(read(QStringLiteral("report.pdf")), QByteArray("one"));
    QCOMPARE(read(QStringLiteral("report (1).pdf")), QByteArray("two"));
    QCOMPARE(read(QStringLiteral("report (2).pdf")), QByteArray("three"));
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/escape.txt")));
}

void TestFiles::downloadFallsBackToDocuments()
{
    // Needs no resetting, since init builds a new fake for the next test.
    m_folders->hasDownloads = false;
    QCOMPARE(QCoro::waitFor(downloadFile(QStringLiteral("a.txt"), "x")),
             m_folders->documents() + QStringLiteral("/a.txt"));
}

void TestFiles::downloadFailureReachesCaller()
{
    // A plain file where the folder should be cannot hold anything.
    QFile blocker(m_dir->filePath(QStringLiteral("blocked")));
    // Opening for writing creates the file, which makes its path exist as something other than a
    // directory.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(FileSystemError,
                             writeNewFile(blocker.fileName(), QStringLiteral("a.txt"), "x"));
}

// Needs no display, but still creates the application object that the event loop in waitFor relies
// on.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
