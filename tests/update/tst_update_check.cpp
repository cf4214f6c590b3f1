/*
 * Tests the update check from the version record on the local server to the dialog the user sees,
 * and compares version strings directly. A test puts a record into the service, starts
 * checkForUpdate() on a widget, then finds the dialog, its labels and its buttons by type or
 * object name below the window. A check lasts as long as its dialog is open, and the update
 * service is one shared instance, so each test must end its check before the next begins. The
 * installed version is fixed at 1.56.9, and the records are chosen around that number.
 */
#include "l10n/l10n.h"
#include "platform/ui/file_opener.h"
#include "services/api_service.h"
#include "services/ui/universal_update_service.h"
#include "standin_service.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_fixture.h"
#include "widgets/shell/update_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using fakes::FakeFileOpener;
using testsupport::runTask;

namespace {

UniversalUpdateService &updates()
{
    return UniversalUpdateService::instance();
}

// The default download of record() and also the URL the tests expect to be opened, so it has to
// stay an https address.
const QString kDownload = QStringLiteral("https://downloads.orvela.example/setup.exe");

// Builds a version record as the server would send it. An empty version or minVersion leaves the
// member out altogether, so record("", "9.0.0") stands for a record without a version, not one
// with an empty string.
QJsonObject record(const QString &version, const QString &minVersion, bool force = false, bool critical = false,
                   const QJsonObject &notes = {}, const QString &download = kDownload)
{
    QJsonObject r{{"forceUpdate", force}, {"critical", critical}, {"downloadUrl", QJsonObject{{"windows", download}}},
                  {"releaseNotes", notes}};
    if (!version.isEmpty())
        r.insert("version", version);
    if (!minVersion.isEmpty())
        r.insert("minVersion", minVersion);
    return r;
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> m_fixture;
    std::shared_ptr<standin::StandinService> m_service;
    // Shared with FileOpener, so a test can read which URLs the dialog's buttons asked to open.
    std::shared_ptr<FakeFileOpener> m_opener;
    std::unique_ptr<QWidget> m_window;

    QString text(const char *name) const
    {
        auto *label = m_window->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    // Runs before every test and every data row, so the server, the list of opened URLs and the
    // window start fresh each time.
    void init()
    {
        m_fixture = std::make_unique<testsupport::StandinFixture>();
        m_service = std::make_shared<standin::StandinService>();
        m_fixture->server().setHandler(m_service);
        m_opener = std::make_shared<FakeFileOpener>();
        FileOpener::setInstance(m_opener);
        UniversalUpdateService::setInstalledVersionSource([] { return QStringLiteral("1.56.9"); });
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        // The window has to be shown, because a dialog inside a hidden parent never counts as
        // visible.
        m_window->show();
    }
    void cleanup()
    {
        m_window.reset(); // also ends a dialog still shown, and with it its check
        // Waits for the shared service to become idle. A check left running would make the next
        // test's check return at once without a dialog.
        QTRY_VERIFY(!updates().isChecking());
        FileOpener::setInstance(nullptr);
        m_fixture.reset();
        // The language is global and dialogByRecord() changes it, so it is put back for the tests
        // that follow.
        L10n::setLanguage(QStringLiteral("en"));
    }

    void isNewerVersion_data();
    void isNewerVersion();
    void dialogByRecord_data();
    void dialogByRecord();
    void optionalDialogLaterClosesAndEndsCheck();
    void blockingDialogStaysAndSecondCheckShowsNothing();
    void onlyHttpsDownloadsOpen_data();
    void onlyHttpsDownloadsOpen();
    void hiddenContextShowsNothing();
};

// The rows fix the comparison rules: pieces compare as numbers from left to right, so 10 beats 9
// though it sorts lower as text. When the shared pieces are equal, the longer version is newer,
// even if its extra piece is 0.
void TestUpdateCheck::isNewerVersion_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("newer");
    QTest::newRow("numeric not textual") << "1.56.10" << "1.56.9" << true;
    QTest::newRow("minor wins") << "1.57" << "1.56.9" << true;
    QTest::newRow("shorter is not newer") << "1.56" << "1.56.9" << false;
    QTest::newRow("extra piece is newer") << "1.56.9.0" << "1.56.9" << true;
    QTest::newRow("equal") << "1.56.9" << "1.56.9" << false;
    QTest::newRow("older") << "1.55.99" << "1.56.9" << false;
    // "9+5" is not a number, so the piece is dropped and 1.56 remains, which is shorter than
    // 1.56.9 and so not newer.
    QTest::newRow("build suffix piece dropped") << "1.56.9+5" << "1.56.9" << false;
    // Without the "x" piece this reads as 1.56.1, and its third piece 1 beats 0.
    QTest::newRow("suffix drops the piece, not zero") << "1.56.x.1" << "1.56.0" << true;
}

void TestUpdateCheck::isNewerVersion()
{
    QFETCH(QString, candidate);
    QFETCH(QString, installed);
    QFETCH(bool, newer);
    QCOMPARE(UniversalUpdateService::_isNewerVersion(candidate, installed), newer);
}

// The rows follow one order of decisions. An installed version below minVersion gets the blocking
// dialog; otherwise a newer or forced version gets the optional one, and anything else gets none.
// "Later" is offered only when the record is neither forced nor critical.
void TestUpdateCheck::dialogByRecord_data()
{
    QTest::addColumn<QJsonObject>("rec");
    QTest::addColumn<QString>("dialog"); // objectName, or "" for none
    QTest::addColumn<bool>("hasLater");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("nowLabel"); // the update button, in the user's language
    const QJsonObject both{{"pt-BR", "Notas"}, {"en", "Notes"}};
    const QString en = QStringLiteral("en");
    // The offered 1.0.0 is older than the installed 1.56.9, yet the minimum of 1.57.0 alone is
    // enough to block.
    QTest::newRow("below minimum blocks whatever version says")
        << record("1.0.0", "1.57.0", false, false, both) << "blockingUpdateDialog" << false << "Notes" << en
        << "Update now";
    QTest::newRow("Portuguese user reads the pt-BR notes")
        << record("1.0.0", "1.57.0", false, false, both) << "blockingUpdateDialog" << false << "Notas" << "pt"
        << "Atualizar Agora";
    // With neither French nor English notes in the record, the notes that do exist are shown,
    // while the button stays French.
    QTest::newRow("French user, only pt-BR notes")
        << record("1.57.0", "1.50.0", false, false, QJsonObject{{"pt-BR", "Notas"}}) << "optionalUpdateDialog"
        << true << "Notas" << "fr" << "Mettre à jour";
    // 1.56.9 is not newer than itself, so only the force flag brings up this dialog. The record
    // has no notes, so the built-in text appears.
    QTest::newRow("forced same version, no Later")
        << record("1.56.9", "1.50.0", true) << "optionalUpdateDialog" << false << "A new version is available!" << en
        << "Update now";
    QTest::newRow("newer, not critical")
        << record("1.57.0", "1.50.0", false, false, QJsonObject{{"en", "Notes"}}) << "optionalUpdateDialog" << true
        << "Notes" << en << "Update now";
    QTest::newRow("newer, critical") << record("1.57.0", "1.50.0", false, true) << "optionalUpdateDialog" << false
                                     << "A new version is available!" << en << "Update now";
    QTest::newRow("blocking fallback notes") << record("1.57.0", "1.57.0") << "blockingUpdateDialog" << false
                                             << "Update to keep using the app." << en << "Update now";
    QTest::newRow("blocking fallback notes in Tamil")
        << record("1.57.0", "1.57.0") << "blockingUpdateDialog" << false
        << "செயலியைத் தொடர்ந்து பயன்படுத்த புதுப்பிக்கவும்." << "ta" << "இப்போது புதுப்பி";
    QTest::newRow("up to date") << record("1.56.9", "1.50.0") << "" << false << "" << en << "";
    // Without a minimum the record counts as unusable, so even 2.0.0 is not offered.
    QTest::newRow("no minVersion") << record("2.0.0", "") << "" << false << "" << en << "";
    QTest::newRow("no version") << record("", "9.0.0") << "" << false << "" << en << "";
    // "critical" is a string instead of a boolean, and that one wrong type rejects the whole
    // record, although 2.0.0 would be newer.
    QTest::newRow("wrong kind of member") << QJsonObject{{"version", "2.0.0"}, {"minVersion", "1.0.0"}, {"critical", "yes"}}
                                          << "" << false << "" << en << "";
}

void TestUpdateCheck::dialogByRecord()
{
    QFETCH(QJsonObject, rec);
    QFETCH(QString, dialog);
    QFETCH(bool, hasLater);
    QFETCH(QString, notes);
    QFETCH(QString, language);
    QFETCH(QString, nowLabel);
    L10n::setLanguage(language);
    m_service->setVersionRecord(rec);
    auto check = updates().checkForUpdate(m_window.get());
    // The check must have ended before looking for a dialog; looked for earlier, its absence would
    // prove nothing, as the reply might still be on its way.
    if (dialog.isEmpty()) {
        QTRY_VERIFY(!updates().isChecking());
        QVERIFY(!m_window->findChild<OverlayDialog *>());
        return;
    }
    QTRY_VERIFY(m_window->findChild<OverlayDialog *>(dialog));
    QVERIFY(m_window->findChild<OverlayDialog *>(dialog)->isVisible());
    QCOMPARE(text("updateCurrentVersion"), QStringLiteral("1.56.9"));
    QCOMPARE(text("updateNotes"), notes);
    // Without the option to wait, the button must not exist at all; a hidden one would fail here.
    QCOMPARE(m_window->findChild<QPushButton *>("updateLaterButton") != nullptr, hasLater);
    QCOMPARE(m_window->findChild<QPushButton *>("updateNowButton")->text(), nowLabel);
    // The check is still running because it ends with the dialog, not with the server's reply.
    QVERIFY(updates().isChecking());
}

// Awaits the check in a small coroutine, so that the flag shows when checkForUpdate() really
// returns to its caller, after "Later" and then after "Update now".
void TestUpdateCheck::optionalDialogLaterClosesAndEndsCheck()
{
    m_service->setVersionRecord(record("1.57.0", "1.50.0"));
    bool done = false;
    // What the coroutine uses is passed in, so it lives in the coroutine frame: a
    // capturing lambda called on the spot dies before its body resumes.
    const auto checkThenMark = [](QWidget *window, bool *flag) -> QCoro::Task<void> {
        co_await updates().checkForUpdate(window);
        *flag = true;
    };
    auto check = checkThenMark(m_window.get(), &done);
    QTRY_VERIFY(m_window->findChild<QPushButton *>("updateLaterButton"));
    QCOMPARE(text("updateNewVersion"), QStringLiteral("1.57.0"));
    QTest::mouseClick(m_window->findChild<QPushButton *>("updateLaterButton"), Qt::LeftButton);
    QTRY_VERIFY(done);
    QVERIFY(!updates().isChecking());
    QVERIFY(m_opener->openedUrls.isEmpty());

    // "Update now" opens the download and closes a non-critical offer.
    done = false;
    // A second check can show a dialog only because the first one has fully ended.
    auto again = checkThenMark(m_window.get(), &done);
    QTRY_VERIFY(m_window->findChild<QPushButton *>("updateNowButton"));
    QTest::mouseClick(m_window->findChild<QPushButton *>("updateNowButton"), Qt::LeftButton);
    QTRY_VERIFY(done);
    QCOMPARE(m_opener->openedUrls, QStringList{kDownload});
}

// 1.56.9 is below the minimum of 1.57.0, so this dialog can't be dismissed. While it is open, a
// second check has to finish without asking the server or adding another dialog.
void TestUpdateCheck::blockingDialogStaysAndSecondCheckShowsNothing()
{
    m_service->setVersionRecord(record("1.57.0", "1.57.0"));
    auto first = updates().checkForUpdate(m_window.get());
    QTRY_VERIFY(m_window->findChild<BlockingUpdateDialog *>());
    auto *dialog = m_window->findChild<BlockingUpdateDialog *>();

    // Counted after the first dialog is up, so the first check's own request is already included
    // and any increase would come from the second.
    const int before = int(m_fixture->server().receivedRequests().size());
    runTask(updates().checkForUpdate(m_window.get())); // returns at once
    QCOMPARE(int(m_fixture->server().receivedRequests().size()), before);
    QCOMPARE(m_window->findChildren<OverlayDialog *>().size(), 1);

    // Tries three ways out: Escape, a click near the dialog's corner and the update button. Only
    // the button has an effect, which is to open the download once.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(m_window->findChild<QPushButton *>("updateNowButton"), Qt::LeftButton);
    // Lets the event loop run, so a close that was merely queued would show up in the checks
    // below.
    QTest::qWait(20);
    QVERIFY(dialog->isVisible());
    QVERIFY(updates().isChecking());
    QCOMPARE(m_opener->openedUrls, QStringList{kDownload});
}

void TestUpdateCheck::onlyHttpsDownloadsOpen_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << kDownload << true;
    QTest::newRow("http") << "http://downloads.orvela.example/setup.exe" << false;
    QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << false;
    QTest::newRow("empty") << "" << false;
}

// The record is critical, so the dialog stays after the click and can be checked in every row. For
// a URL that isn't https the click opens nothing.
void TestUpdateCheck::onlyHttpsDownloadsOpen()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    m_service->setVersionRecord(record("1.57.0", "1.50.0", false, true, {}, url));
    auto check = updates().checkForUpdate(m_window.get());
    QTRY_VERIFY(m_window->findChild<QPushButton *>("updateNowButton"));
    QTest::mouseClick(m_window->findChild<QPushButton *>("updateNowButton"), Qt::LeftButton);
    QCOMPARE(m_opener->openedUrls.size(), opened ? 1 : 0);
    // Critical: the offer stays open after the button.
    QVERIFY(m_window->findChild<OptionalUpdateDialog *>()->isVisible());
}

// The record would give a blocking dialog, since 1.57.0 is above 1.56.9, but its page is gone by
// then. The check must end quietly and not fall back to the window, which still exists.
void TestUpdateCheck::hiddenContextShowsNothing()
{
    m_service->setVersionRecord(record("1.57.0", "1.57.0"));
    auto *page = new QWidget(m_window.get());
    auto check = updates().checkForUpdate(page);
    // The event loop has not run since the check started, so the reply can't have been handled
    // yet. Deleting the child also removes it from the window, which therefore won't delete it
    // twice.
    delete page; // the screen left before the record arrived
    QTRY_VERIFY(!updates().isChecking());
    QVERIFY(!m_window->findChild<OverlayDialog *>());
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_update_check.moc"
