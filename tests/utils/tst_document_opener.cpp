/*
 * Runs DocumentOpener::openDocument against a local HTTP server and checks three results: the
 * files handed to the opener, the files left on disk and the dialog shown in the window. The
 * server is filled once for the whole class, while init gives each test its own folder, fakes and
 * window. The folders, opener and time-out are set through static functions, so cleanup has to put
 * them back after each test. Most tests go through run, which waits for the download and for the
 * widgets it closed; those that look at the window during the download hold the task themselves.
 */
#include "l10n/l10n.h"
#include "platform/standard_folders.h"
#include "platform/ui/file_opener.h"
#include "services/session_files.h"
#include "services/ui/document_opener.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/tiny_http_server.h"
#include "widgets/common/overlay_dialogs.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

class TestDocumentOpener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void documentIsSavedWithoutQueryAndOpened();
    void onlyViewableTypesAreOpened_data();
    void onlyViewableTypesAreOpened();
    void notFoundShowsTheFailure();
    void openerRefusalShowsItsMessage();
    void silentServerTimesOut();
    void closedViewGetsNoDialog();
    void existingTemporaryFileIsKept();
    void collisionKeepsTheOpenedType();
    void documentsOverTheCapAreRefused_data();
    void documentsOverTheCapAreRefused();

private:
    QString messageOf(const char *dialogName) const;
    void run(const QString &url);

    // Shared by all tests, so a reply set in one of them stays for the next ones.
    fakes::TinyHttpServer m_server;
    // Holds both the fake standard folders and the session cache of one test, and removes them
    // from disk when it is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<fakes::FakeStandardFolders> m_folders;
    std::shared_ptr<fakes::FakeFileOpener> m_opener;
    // Owns the view. Dialogs are searched for from here and not from the view, so the search still
    // works once the view has been deleted.
    std::unique_ptr<QWidget> m_window;
    // Turns null by itself when the view is deleted, either with the window or directly by
    // closedViewGetsNoDialog.
    QPointer<QWidget> m_view;
};

void TestDocumentOpener::initTestCase()
{
    // If this check fails, Qt Test runs none of the test functions, since they all need the
    // server.
    QVERIFY(m_server.listen());
    m_server.setReply(QStringLiteral("/files/Report.PDF"), {200, "%PDF-1.4 test"});
    m_server.setReply(QStringLiteral("/files/tool.exe"), {200, "MZ"});
    m_server.setReply(QStringLiteral("/files/run.sh"), {200, "#!/bin/sh"});
    m_server.setReply(QStringLiteral("/files/app.desktop"), {200, "[Desktop Entry]"});
    m_server.setReply(QStringLiteral("/files/fix.bat"), {200, "echo"});
    m_server.setReply(QStringLiteral("/files/clip.mp4"), {200, "video"});
    m_server.setReply(QStringLiteral("/files/notes.txt"), {200, "notes"});
    m_server.setReply(QStringLiteral("/files/x%1y.pdf"), {200, "%PDF-1.4 percent"});
    m_server.setReply(QStringLiteral("/files/report.pdf"), {200, "%PDF-1.4 query"});
    m_server.setReply(QStringLiteral("/files/evil.sh"), {200, "#!/bin/sh"});
    // This path gets no answer, so a download from it ends only by its time-out or by being
    // stopped.
    m_server.setHanging(QStringLiteral("/files/slow.pdf"));
}

void TestDocumentOpener::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folders = std::make_shared<fakes::FakeStandardFolders>(m_dir->path());
    m_opener = std::make_shared<fakes::FakeFileOpener>();
    StandardFolders::setInstance(m_folders);
    SessionFiles::setCacheFolderForTesting(m_dir->path() + QStringLiteral("/cache"));
    FileOpener::setInstance(m_opener);
    // Long enough for the local server. Tests that want a time-out lower it to 30 ms themselves.
    DocumentOpener::setDownloadTimeout(5s);

    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_view = new QWidget(m_window.get());
    m_view->resize(800, 600);
    m_window->show();
}

void TestDocumentOpener::cleanup()
{
    // The widgets go first, while the fakes they may still reach are in place; this also clears
    // m_view.
    m_window.reset();
    StandardFolders::setInstance(nullptr);
    SessionFiles::setCacheFolderForTesting(std::nullopt);
    FileOpener::setInstance(nullptr);
    DocumentOpener::setDownloadTimeout(DocumentOpener::kDefaultDownloadTimeout);
}

// Gives the text of a visible dialog, or a marker in angle brackets when the dialog or its label
// is missing. A failed comparison then shows which of the two was absent, and a test can compare
// with "<no dialog>" to demand that none is open.
QString TestDocumentOpener::messageOf(const char *dialogName) const
{
    auto *dialog = m_window->findChild<OverlayDialog *>(QLatin1String(dialogName));
    if (!dialog || !dialog->isVisible())
        return QStringLiteral("<no dialog>");
    auto *label = dialog->findChild<QLabel *>(QStringLiteral("overlayMessage"));
    return label ? label->text() : QStringLiteral("<no message>");
}

void TestDocumentOpener::run(const QString &url)
{
    // Runs the event loop until the task ends, so the server in this same process can answer
    // meanwhile.
    QCoro::waitFor(DocumentOpener::openDocument(m_view, url));
    // Widgets closed with deleteLater would still be found by findChild; this deletes them now,
    // before the test looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestDocumentOpener::documentIsSavedWithoutQueryAndOpened()
{
    // A QCoro task starts at once and runs up to its first wait, so the waiting dialog can be
    // checked before the loop runs.
    auto task = DocumentOpener::openDocument(m_view, m_server.url(QStringLiteral("/files/Report.PDF?x=1")));
    QCOMPARE(messageOf("documentWaitingDialog"), QStringLiteral("Downloading document..."));
    QCoro::waitFor(std::move(task));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(m_opener->openedFiles, QStringList{SessionFiles::folder() + QStringLiteral("/Report.PDF")});
    QFile saved(m_opener->openedFiles.value(0));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("%PDF-1.4 test"));
    // In the user's own cache, and nobody else may read it or look into its folder.
    QVERIFY(SessionFiles::folder().startsWith(m_dir->path() + QStringLiteral("/cache/")));
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Only the group and other bits are kept by the mask, so the result must be empty whatever the
    // owner may do.
    QCOMPARE(saved.permissions() & others, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(SessionFiles::folder()).permissions() & others, QFileDevice::Permissions());
    // Sign-out takes it away.
    SessionFiles::clear();
    QVERIFY(!QFileInfo::exists(m_opener->openedFiles.value(0)));
    QVERIFY(QDir(m_folders->temporary()).isEmpty());
    QVERIFY(!m_window->findChild<WaitingOverlay *>());
    QVERIFY(!m_window->findChild<MessageOverlay *>());
}

void TestDocumentOpener::onlyViewableTypesAreOpened_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("opened");
    QTest::newRow("exe") << "/files/tool.exe" << false;
    QTest::newRow("sh") << "/files/run.sh" << false;
    QTest::newRow("desktop") << "/files/app.desktop" << false;
    QTest::newRow("bat") << "/files/fix.bat" << false;
    QTest::newRow("mp4") << "/files/clip.mp4" << true;
    QTest::newRow("txt") << "/files/notes.txt" << true;
    // The type is judged by the path, "report.pdf"; the name in the query must count for nothing.
    QTest::newRow("name in the query") << "/files/report.pdf?name=../../x.exe" << true;
    // A fragment is not part of the path, so the file is "evil.sh" and the ".pdf" after the "#"
    // must not make it viewable.
    QTest::newRow("extension in the fragment") << "/files/evil.sh#.pdf" << false;
}

void TestDocumentOpener::onlyViewableTypesAreOpened()
{
    QFETCH(QString, path);
    QFETCH(bool, opened);
    run(m_server.url(path));
    // QUrl drops the query and the fragment, which gives the same name the saved file should have.
    const QString name = QUrl(path).fileName();
    if (opened) {
        QCOMPARE(m_opener->openedFiles.size(), 1);
        QCOMPARE(messageOf("documentSavedDialog"), QStringLiteral("<no dialog>"));
    } else {
        QVERIFY(m_opener->openedFiles.isEmpty());
        // Types that are not opened go to the user's downloads folder, and the dialog has to name
        // the full path so that the file can be found.
        const QString savedTo = *m_folders->downloads() + QLatin1Char('/') + name;
        QVERIFY(QFileInfo::exists(savedTo));
        // A saved script must not carry the owner's execute bit.
        QVERIFY(!(QFileInfo(savedTo).permissions() & QFileDevice::ExeUser));
        QVERIFY(messageOf("documentSavedDialog").contains(savedTo));
    }
    QVERIFY(!m_window->findChild<WaitingOverlay *>());
}

void TestDocumentOpener::notFoundShowsTheFailure()
{
    run(m_server.url(QStringLiteral("/files/missing.pdf")));
    QCOMPARE(messageOf("errorDialog"),
             QStringLiteral("Failed to open document: We couldn't find what you were looking for."));
    QVERIFY(m_opener->openedFiles.isEmpty());
    QVERIFY(!m_window->findChild<WaitingOverlay *>());

    auto *ok = m_window->findChild<QPushButton *>(QStringLiteral("overlayOkButton"));
    QVERIFY(ok);
    ok->click();
    // The click only closes the dialog; its deletion is still queued until this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window->findChild<MessageOverlay *>());
}

void TestDocumentOpener::openerRefusalShowsItsMessage()
{
    // The opener's own message is expected alone, without the "Failed to open document: " that
    // precedes download failures.
    m_opener->answer = {false, QStringLiteral("No application for PDF")};
    run(m_server.url(QStringLiteral("/files/Report.PDF")));
    QCOMPARE(messageOf("errorDialog"), QStringLiteral("No application for PDF"));
}

void TestDocumentOpener::silentServerTimesOut()
{
    // Replaces the 5 s from init for this test only, as cleanup sets the default again.
    DocumentOpener::setDownloadTimeout(30ms);
    run(m_server.url(QStringLiteral("/files/slow.pdf")));
    QVERIFY(!m_window->findChild<WaitingOverlay *>());
    QVERIFY(messageOf("errorDialog").startsWith(QStringLiteral("Failed to open document: ")));
    QVERIFY(messageOf("errorDialog").contains(QStringLiteral("The server took too long to answer.")));
    QVERIFY(m_opener->openedFiles.isEmpty());
}

void TestDocumentOpener::closedViewGetsNoDialog()
{
    DocumentOpener::setDownloadTimeout(30ms);
    auto task = DocumentOpener::openDocument(m_view, m_server.url(QStringLiteral("/files/slow.pdf")));
    // The overlay is found under the window, so deleting the view alone does not take it away; the
    // task has to close it.
    QVERIFY(m_window->findChild<WaitingOverlay *>());
    delete m_view; // the screen is closed while the download runs; the window stays
    QCoro::waitFor(std::move(task));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_window->findChild<WaitingOverlay *>());
    QVERIFY(!m_window->findChild<MessageOverlay *>());
    // The download stopped with its view: neither the name it took nor a part is left.
    QCOMPARE(QDir(SessionFiles::folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestDocumentOpener::existingTemporaryFileIsKept()
{
    // Takes the name in the session folder before the download wants it.
    QFile existing(SessionFiles::folder() + QStringLiteral("/Report.PDF"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    run(m_server.url(QStringLiteral("/files/Report.PDF")));
    // The number goes before the extension, so the second file is still a PDF to the opener.
    QCOMPARE(m_opener->openedFiles,
             QStringList{SessionFiles::folder() + QStringLiteral("/Report (1).PDF")});
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("mine"));
}

// A name holding "%1" once turned into "x1y (.pdf)%3" on its second download, which
// was still handed to the opener.
void TestDocumentOpener::collisionKeepsTheOpenedType()
{
    // In a URL "%25" is a percent sign, so the name on disk is "x%1y.pdf", and "%1" is also what
    // QString::arg would replace.
    const QString url = m_server.url(QStringLiteral("/files/x%251y.pdf"));
    run(url);
    // The first run took the name, so this one has to find a free one.
    run(url);
    QCOMPARE(m_opener->openedFiles, (QStringList{SessionFiles::folder() + QStringLiteral("/x%1y.pdf"),
                                                 SessionFiles::folder() + QStringLiteral("/x%1y (1).pdf")}));
}

void TestDocumentOpener::documentsOverTheCapAreRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("opened");
    QTest::newRow("at the cap") << DocumentOpener::kMaxDownloadBytes << true;
    // The cap itself is still allowed: the limit is inclusive, and a single byte more is refused.
    QTest::newRow("one byte over") << DocumentOpener::kMaxDownloadBytes + 1 << false;
}

// Documents come with the same cap as the previews: one larger is neither kept in
// memory nor written, and the user is told why.
void TestDocumentOpener::documentsOverTheCapAreRefused()
{
    QFETCH(qint64, size);
    QFETCH(bool, opened);
    const QString path = QStringLiteral("/files/big-%1.pdf").arg(size);
    // The size is part of the path, so the two rows do not share a reply.
    m_server.setReply(path, {200, QByteArray(size, 'x')});
    run(m_server.url(path));
    QVERIFY(!m_window->findChild<WaitingOverlay *>());
    if (opened) {
        QCOMPARE(m_opener->openedFiles.size(), 1);
        QCOMPARE(QFileInfo(m_opener->openedFiles.first()).size(), size);
        // Puts an empty reply in place of the large body, which the shared server would otherwise
        // keep for the remaining tests.
        m_server.setReply(path, {});
        return;
    }
    QVERIFY(m_opener->openedFiles.isEmpty());
    QCOMPARE(messageOf("errorDialog"),
             QStringLiteral("Failed to open document: The document is larger than 20 MB, so it was not downloaded."));
    QVERIFY(QDir(SessionFiles::folder()).entryList(QDir::Files).isEmpty());
    // The refused document must not end up in the downloads folder either, where files that are
    // not opened go.
    QVERIFY(QDir(*m_folders->downloads()).entryList(QDir::Files).isEmpty());
    m_server.setReply(path, {});
}

QTEST_MAIN(TestDocumentOpener)
#include "tst_document_opener.moc"
