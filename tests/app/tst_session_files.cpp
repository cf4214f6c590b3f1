// Files the program writes for a session (here a booking's calendar file) are the
// user's own, in the user's cache, and leave with the session; so do the pictures of
// the chat it keeps decoded in memory.
#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/ui/file_opener.h"
#include "services/session_files.h"
#include "support/fakes/fake_platform.h"
#include "support/program_fixture.h"
#include "support/test_support.h"
#include "utils/ui/picture_download.h"
#include "widgets/bookings/add_to_calendar_sheet.h"
#include "widgets/tickets/chat_image.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::runTask;

namespace {

// And-ed with a file's permissions, this mask keeps only what group and others may do, so an empty
// result means the owner alone has access.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

class TestSessionFiles : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> cache;
    std::shared_ptr<fakes::FakeFileOpener> opener;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
    }
    void init()
    {
        // A fresh folder for each test gives the emptiness check after sign-out its meaning:
        // nothing in it can stem from an earlier test.
        cache = std::make_unique<QTemporaryDir>();
        SessionFiles::setCacheFolderForTesting(cache->path());
        opener = std::make_shared<fakes::FakeFileOpener>();
        FileOpener::setInstance(opener);
    }
    void cleanup()
    {
        // The program stops first, then its detached tasks run out, and only then are the opener
        // and the cache folder taken away, so a late task still meets the fakes.
        if (view)
            stopProgram();
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        FileOpener::setInstance(nullptr);
        SessionFiles::setCacheFolderForTesting(std::nullopt);
    }

    void signingOutLeavesNoFileOfTheSession()
    {
        startProgram();
        signIn(QStringLiteral("mira.multi"));
        const std::optional<QString> problem = runTask(abrirIcsDoBooking(window.get(), QStringLiteral("b-approved")));
        // The task returns a text only when something went wrong, and that text becomes the
        // failure message.
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
        QCOMPARE(opener->openedFiles.size(), 1);
        const QString path = opener->openedFiles.first();
        QCOMPARE(QFileInfo(path).absolutePath(), SessionFiles::folder());
        QVERIFY(path.startsWith(cache->path() + QLatin1Char('/')));
        QCOMPARE(QFileInfo(path).permissions() & kOthers, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).permissions() & kOthers, QFileDevice::Permissions());

        signOut();
        QVERIFY(!QFileInfo::exists(path));
        // Stricter than the line before: the session's own folder must go as well, not just the
        // file in it.
        QVERIFY(QDir(cache->path()).isEmpty());
    }

    void signingOutForgetsTheChatsPictures()
    {
        startProgram();
        service->setPublicUpload(QStringLiteral("screenshot.png"), QStringLiteral("image/png"),
                                 testsupport::pngBytes(QSize(40, 30)));
        signIn(QStringLiteral("ueli.user"));
        const QString address = fx->baseUrl() + QStringLiteral("/uploads/screenshot.png");
        {
            // The inner scope destroys this bubble before the next one is made, so the second
            // cannot owe its picture to a living widget.
            ChatImage bubble(address, QSize(200, 150), 12);
            QTRY_VERIFY_WITH_TIMEOUT(bubble.loaded(), 20000);
        }
        // A bubble drawn again takes the picture from memory, without a download.
        const qsizetype asked = requestCount();
        {
            ChatImage again(address, QSize(200, 150), 12);
            // Asked without a turn of the event loop in between, so only a picture already held in
            // memory can pass.
            QVERIFY(again.loaded());
        }
        QVERIFY2(!sentSince(asked).join(u' ').contains(u"screenshot.png"), qPrintable(sentSince(asked).join(u' ')));
        QVERIFY(PictureDownload::cachedCount() > 0);

        signOut();
        QCOMPARE(PictureDownload::cachedCount(), 0);
        ChatImage afterwards(address, QSize(200, 150), 12);
        QVERIFY(!afterwards.loaded());
        // Either outcome will do, as the point was that the picture was not there at once; the
        // wait lets the new attempt end before the bubble goes.
        QTRY_VERIFY_WITH_TIMEOUT(afterwards.loaded() || afterwards.failed(), 20000);
    }
};

QTEST_MAIN(TestSessionFiles)
#include "tst_session_files.moc"
