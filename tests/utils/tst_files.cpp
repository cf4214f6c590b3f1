#include "platform/standard_folders.h"
#include "support/fakes/fake_platform.h"
#include "utils/download_file.h"
#include "utils/file_utils.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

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
    void downloadNeverReplaces();
    void downloadFallsBackToDocuments();
    void downloadFailureReachesCaller();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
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
    QTest::newRow("dot only in host") << "https://x.example/files" << FileUtils::Kind::other
                                      << "insert_drive_file" << FileUtils::kOtherColor;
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
    QTest::newRow("trailing slash") << "https://x.example/files/" << "";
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
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01.txt") << "abc.txt";
    QTest::newRow("trailing separator") << "folder/" << "download";
    QTest::newRow("blanks kept inside") << " my file.pdf " << "my file.pdf";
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
    auto save = [](const QString &name, const QByteArray &bytes) {
        return QCoro::waitFor(downloadFile(name, bytes));
    };

    QCOMPARE(save(QStringLiteral("report.pdf"), "one"), folder + QStringLiteral("/report.pdf"));
    QCOMPARE(save(QStringLiteral("report.pdf"), "two"), folder + QStringLiteral("/report (1).pdf"));
    QCOMPARE(save(QStringLiteral("report.pdf"), "three"), folder + QStringLiteral("/report (2).pdf"));
    QCOMPARE(save(QStringLiteral("notes"), "n1"), folder + QStringLiteral("/notes"));
    QCOMPARE(save(QStringLiteral("notes"), "n2"), folder + QStringLiteral("/notes (1)"));
    QCOMPARE(save(QStringLiteral("../escape.txt"), "e"), folder + QStringLiteral("/escape.txt"));
    QCOMPARE(save(QString(), "d"), folder + QStringLiteral("/download"));

    auto read = [&](const QString &name) {
        QFile f(folder + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    QCOMPARE(read(QStringLiteral("report.pdf")), QByteArray("one"));
    QCOMPARE(read(QStringLiteral("report (1).pdf")), QByteArray("two"));
    QCOMPARE(read(QStringLiteral("report (2).pdf")), QByteArray("three"));
    QVERIFY(!QFileInfo::exists(m_dir->path() + QStringLiteral("/escape.txt")));
}

void TestFiles::downloadFallsBackToDocuments()
{
    m_folders->hasDownloads = false;
    QCOMPARE(QCoro::waitFor(downloadFile(QStringLiteral("a.txt"), "x")),
             m_folders->documents() + QStringLiteral("/a.txt"));
}

void TestFiles::downloadFailureReachesCaller()
{
    // A plain file where the folder should be cannot hold anything.
    QFile blocker(m_dir->filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(FileSystemError,
                             writeNewFile(blocker.fileName(), QStringLiteral("a.txt"), "x"));
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
