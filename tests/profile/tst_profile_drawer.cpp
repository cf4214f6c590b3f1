#include "sign_in/sign_in_test_support.h"

#include "l10n/l10n.h"
#include "platform/ui/image_picker.h"
#include "services/navigation_service.h"
#include "support/fakes/fake_image_picker.h"
#include "widgets/profile/entry_card.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/profile/profile_drawer.h"
#include "widgets/profile/profile_exit_section.h"
#include "widgets/profile/profile_role_switcher.h"
#include "widgets/profile/watch_pairing_dialog.h"
#include "widgets/profile/avatar_group.h"
#include "widgets/profile/field.h"
#include "widgets/profile/section.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include "widgets/profile/profile_notification_status.h"

#include <QtTest>

using testsupport::runTask;
using Id = ProfileDrawer::SectionId;

namespace {

// An account with a single role, so its drawer has no role switcher; mira.multi is used where
// several roles are needed.
const QString kUser = QStringLiteral("ueli.user");

// The eight-byte PNG signature followed by filler up to exactly `size` bytes: 2048 gives 8 + 2040.
// It is no picture that could be decoded, and size must be at least 8.
QByteArray pngOfSize(qint64 size)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(QByteArray(size - bytes.size(), 'x'));
    return bytes;
}

// A body that is not a JSON object comes out empty, so a comparison with the expected fields fails
// instead of crashing.
QJsonObject bodyOf(const standin::HttpRequest &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

class TestProfileDrawer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignInWorld> w;
    // Shared with ImagePicker, so a test can still set the answer, hold it back or count calls
    // after the drawer has asked.
    std::shared_ptr<fakes::FakeImagePicker> picker;
    // The navigator is attached under this object. cleanup() destroys it before w, which holds the
    // navigator.
    std::unique_ptr<QObject> navOwner;
    QTemporaryDir dir;

    // Lets posted work finish without waiting for a condition. processEvents() alone may leave
    // deleteLater() objects alive, so their deletion is sent explicitly; the rounds repeat because
    // handling one event can post another.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void signIn(const QString &login = kUser)
    {
        runTask(w->auth->login(login, w->passwordOf(login)));
        QVERIFY(w->auth->currentUser());
    }
    // Opens the panel the way the header does, in a window of the given size.
    ProfileDrawer *open(QSize size = {1280, 820})
    {
        // The size is set before the drawer exists, because the drawer picks the narrow or wide
        // form and the opened sections from the window it opens in.
        w->window->resize(size);
        w->window->show();
        settle();
        AuthProvider *auth = w->auth.get();
        // The panel calls this function to make its content. It captures the bare provider
        // pointer, which is valid while w lives.
        AdaptivePanel::openSideSheet(
            w->window.get(), [auth]() -> QWidget * { return new ProfileDrawer(auth); }, 380);
        settle();
        return w->window->findChild<ProfileDrawer *>();
    }
    // Gives null when no child has that name or when the child is of another type, so T must fit
    // the named widget.
    template<typename T = QWidget>
    T *find(ProfileDrawer *d, const char *name)
    {
        return d->findChild<T *>(QString::fromLatin1(name));
    }
    // Writes each toast as "kind: text", so one comparison checks kind, wording and number. A kind
    // no test expects becomes "other" and makes the comparison fail.
    QStringList toasts()
    {
        QStringList out;
        for (ToastCard *t : w->window->findChildren<ToastCard *>())
            out << QStringLiteral("%1: %2").arg(t->type() == ToastType::success ? "success"
                                                 : t->type() == ToastType::error ? "error"
                                                                                 : "other",
                                                 t->message());
        return out;
    }
    // Matches on the path alone, whatever the method. It returns copies, so the list stays as it
    // was while the server goes on receiving.
    QList<standin::HttpRequest> requestsTo(const QString &path)
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : w->fx->server().receivedRequests())
            if (r.path() == path)
                out << r;
        return out;
    }
    // Returns the full path for the picker to answer with, or an empty string if the file could
    // not be opened. The bytes are flushed when f closes on return.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return f.fileName();
    }
    // Presses on `handle`, moves it `dy` pixels and lets go.
    void dragBy(QWidget *handle, int dy)
    {
        // The press lands in the middle of the handle. A positive dy pulls down and makes the
        // sheet lower, a negative one makes it taller.
        const QPointF local(handle->width() / 2.0, handle->height() / 2.0);
        // Taken once, before anything moves: the handle travels with the sheet, while the
        // pointer's path on the screen must not depend on that.
        const QPointF global = handle->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &press);
        const QPointF moved(0, dy);
        // A move names no button as its cause but reports the left one as held, which is how Qt
        // describes a drag.
        QMouseEvent move(QEvent::MouseMove, local + moved, global + moved, Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + moved, global + moved, Qt::LeftButton,
                            Qt::NoButton, {});
        QCoreApplication::sendEvent(handle, &release);
        settle();
    }
    void setPasswords(ProfileDrawer *d, const QString &current, const QString &next, const QString &confirm)
    {
        find<QLineEdit>(d, "profileCurrentPasswordEdit")->setText(current);
        find<QLineEdit>(d, "profileNewPasswordEdit")->setText(next);
        find<QLineEdit>(d, "profileConfirmPasswordEdit")->setText(confirm);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations take no time, so sizes and states can be compared straight after the action
        // that changes them.
        Motion::setScale(0);
        // The callbacks handed to this scheduler are dropped, so no step delayed through it can
        // remove a toast before a test reads it.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }
    void init()
    {
        w = std::make_unique<SignInWorld>();
        picker = std::make_shared<fakes::FakeImagePicker>();
        ImagePicker::setInstance(picker);
        navOwner = std::make_unique<QObject>();
        NavigationService::instance().attach(navOwner.get(), &w->navigator);
    }
    void cleanup()
    {
        // Goes first, while the navigator it was attached with still exists in w.
        navOwner.reset();
        ImagePicker::setInstance(nullptr);
        picker.reset();
        w.reset();
        L10n::setLanguage(QStringLiteral("en"));
        // Runs the deletions that tearing down the window left behind, so they do not fall into
        // the next test.
        settle();
    }
    void cleanupTestCase() { ToastNotification::setScheduler({}); }

    void strengthClasses_data();
    void strengthClasses();
    void identityCard();
    void accountExpansionByWindow_data();
    void accountExpansionByWindow();
    void narrowSheetFollowsSections();
    void nameChange_data();
    void nameChange();
    void nameReplyWithoutUserIsAFailure();
    void avatarLimit_data();
    void avatarLimit();
    void avatarStoredByService();
    void passwordRules_data();
    void passwordRules();
    void passwordSuccessUpdatesBiometricSignIn_data();
    void passwordSuccessUpdatesBiometricSignIn();
    void roleSwitchLanding_data();
    void roleSwitchLanding();
    void myWatchClosesAndPushes();
    void watchEntriesShowTheirWholeSubtitle_data();
    void watchEntriesShowTheirWholeSubtitle();
    void sectionsAreWiredIn();
    void nothingResultsAfterClosing();
    void glyphsExist();
    void screenshots_data();
    void screenshots();
};

void TestProfileDrawer::strengthClasses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("strong");
    QTest::newRow("all four") << "Abcdef1!" << true;
    // Four characters are enough here: this check looks at the kinds of character only, and the
    // minimum length is a separate rule in the password form.
    QTest::newRow("each listed special") << "Aa1@" << true;
    QTest::newRow("hash") << "Aa1#" << true;
    QTest::newRow("hyphen is not special") << "Abcdef1-" << false;
    QTest::newRow("underscore is not special") << "Abcdef1_" << false;
    // Only A to Z count as capitals. The É is the sole capital in the text, so the capital is
    // missing.
    QTest::newRow("accented capital is no capital") << QStringLiteral("Ébcdef1!") << false;
    QTest::newRow("no digit") << "Abcdefg!" << false;
    QTest::newRow("no small letter") << "ABCDEF1!" << false;
    // The Arabic-Indic one is a digit in Unicode, but only 0 to 9 count.
    QTest::newRow("non-ASCII digit") << QStringLiteral("Abcdef١!") << false;
}

void TestProfileDrawer::strengthClasses()
{
    QFETCH(QString, text);
    QFETCH(bool, strong);
    QCOMPARE(ProfileDrawer::_isPasswordStrong(text), strong);
}

void TestProfileDrawer::identityCard()
{
    signIn();
    ProfileDrawer *d = open();
    QVERIFY(d);
    QCOMPARE(find<QLabel>(d, "profileName")->text(), QStringLiteral("Ueli User"));
    QCOMPARE(find<QLabel>(d, "profileLogin")->text(), QStringLiteral("ueli.user"));
    QCOMPARE(find<QLabel>(d, "profileRoleBadge")->text(), QStringLiteral("USER"));
    QCOMPARE(find<QLabel>(d, "profileEmailValue")->text(), QStringLiteral("ueli.user"));
    QCOMPARE(find<QLineEdit>(d, "profileNameFieldEdit")->text(), QStringLiteral("Ueli User"));
    // The e-mail is shown, never edited.
    QVERIFY(d->findChildren<QLineEdit *>().size() == 4);
    // The drag handle belongs to the narrow sheet; in this wide window it exists but stays hidden.
    QVERIFY(!find<QWidget>(d, "profileDragHandle")->isVisible());
    find<QAbstractButton>(d, "profileClose")->click();
    // The panel may already be deleted or may still be on its way out, and either counts as
    // closed.
    auto *panel = w->window->findChild<AdaptivePanel *>();
    QVERIFY(!panel || panel->isClosing());
}

void TestProfileDrawer::accountExpansionByWindow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("1280x820") << QSize(1280, 820) << true;
    QTest::newRow("1280x650") << QSize(1280, 650) << false;
    // The smallest size in the table that opens the account section. One pixel less in height
    // leaves it folded, and so does the 420-pixel window, although that one is 800 high.
    QTest::newRow("600x700 is enough") << QSize(600, 700) << true;
    QTest::newRow("600x699") << QSize(600, 699) << false;
    QTest::newRow("narrow 420x800") << QSize(420, 800) << false;
}

void TestProfileDrawer::accountExpansionByWindow()
{
    QFETCH(QSize, size);
    QFETCH(bool, expanded);
    signIn();
    ProfileDrawer *d = open(size);
    QVERIFY(d);
    QCOMPARE(d->isExpanded(Id::account), expanded);
    // Checks the section widget as well as the drawer's own record, since the two could disagree.
    QCOMPARE(find<profile::Section>(d, "profileAccount")->bodyShown(), expanded);
    QVERIFY(!d->isExpanded(Id::notifications));
    QVERIFY(!d->isExpanded(Id::security));
}

void TestProfileDrawer::narrowSheetFollowsSections()
{
    signIn();
    ProfileDrawer *d = open({420, 800});
    QVERIFY(d);
    QVERIFY(d->isNarrow());
    QVERIFY(find<QWidget>(d, "profileDragHandle")->isVisible());
    auto *sheet = w->window->findChild<AdaptivePanel *>()->surface();
    QCOMPARE(d->sheetFactor(), ProfileDrawer::kSheetCollapsed);
    // 62 percent of the 800-pixel window, which is 496 pixels.
    QCOMPARE(sheet->height(), qRound(800 * 0.62));
    // QRect::bottom() is top + height - 1, so 799 means that the sheet stands on the lower edge of
    // the window. It must do so at every height.
    QCOMPARE(sheet->geometry().bottom(), 799);
    // Opening Notifications alone does not raise the sheet; only Account and Security do.
    d->toggleSection(Id::notifications);
    QCOMPARE(d->sheetFactor(), ProfileDrawer::kSheetCollapsed);
    d->toggleSection(Id::account);
    QCOMPARE(d->sheetFactor(), ProfileDrawer::kSheetExpanded);
    // 82 percent of 800, which is 656 pixels.
    QCOMPARE(sheet->height(), qRound(800 * 0.82));
    QCOMPARE(sheet->geometry().bottom(), 799);
    // With both sections open, folding Account must not lower the sheet.
    d->toggleSection(Id::security);
    d->toggleSection(Id::account);
    QCOMPARE(d->sheetFactor(), ProfileDrawer::kSheetExpanded);   // Security still open
    d->toggleSection(Id::security);
    QCOMPARE(d->sheetFactor(), ProfileDrawer::kSheetCollapsed);   // Notifications do not count

    // The handle drags the sheet between 40 % and 90 %; pulled well below, it closes.
    auto *handle = find<QWidget>(d, "profileDragHandle");
    // From 496 pixels, 400 upwards would be 896, more than the window has. The factor stops at
    // 0.90, which is 720 pixels.
    dragBy(handle, -400);
    QCOMPARE(d->sheetFactor(), 0.90);
    QCOMPARE(sheet->height(), qRound(800 * 0.90));
    QCOMPARE(sheet->geometry().bottom(), 799);
    // 720 less 400 leaves 320 pixels, exactly the 0.40 bound.
    dragBy(handle, 400);
    QCOMPARE(d->sheetFactor(), 0.40);
    // Opening a section sets the height anew, so the factor left by dragging gives way to the
    // expanded one.
    d->toggleSection(Id::account);
    QCOMPARE(d->sheetFactor(), ProfileDrawer::kSheetExpanded);
    // Turns null when the drawer is deleted, which is how the end of the closing is seen below
    // without touching a dead object.
    QPointer<ProfileDrawer> dragged(d);
    // About 416 pixels down from 0.82 points at 0.30, one tenth under the lower bound.
    dragBy(handle, 800 * (0.82 - 0.40 + 0.10));   // still open: not far enough below 40 %
    QVERIFY(!w->window->findChild<AdaptivePanel *>()->isClosing());
    // The last drag left the sheet at the 0.40 bound, so the way is counted from there: 160 pixels
    // point at 0.20, and that closes it.
    dragBy(handle, 800 * (0.40 - 0.40 + 0.20));
    auto *closing = w->window->findChild<AdaptivePanel *>();
    QVERIFY(!closing || closing->isClosing());
    QTRY_VERIFY(!dragged);

    // Wide windows have no sheet to size.
    ProfileDrawer *wide = open({1280, 820});
    QVERIFY(wide && !wide->isNarrow());
    wide->toggleSection(Id::security);
    // The same toggle would raise a narrow sheet; here the target stays where it was.
    QCOMPARE(wide->sheetTarget(), ProfileDrawer::kSheetCollapsed);
}

void TestProfileDrawer::nameChange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");   // empty: nothing may be sent
    // Blanks are trimmed before the check, so this row must end like the empty one.
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("trimmed") << "  Ueli Novo  " << "Ueli Novo";
}

void TestProfileDrawer::nameChange()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    signIn();
    ProfileDrawer *d = open();
    QVERIFY(d && d->isExpanded(Id::account));
    // Requests from signing in and opening are dropped, so the counts below cover the click alone.
    w->fx->server().clearReceivedRequests();
    find<QLineEdit>(d, "profileNameFieldEdit")->setText(typed);
    find<QAbstractButton>(d, "profileSaveName")->click();
    auto *field = find<profile::Field>(d, "profileNameField");
    if (sent.isEmpty()) {
        // Gives a request sent by mistake the chance to show up before the test looks for it.
        settle();
        QCOMPARE(field->error(), std::optional<QString>(QStringLiteral("Name cannot be empty")));
        QCOMPARE(toasts(), QStringList{"error: Name cannot be empty"});
        QVERIFY(requestsTo("/api/auth/me/profile").isEmpty());
        QVERIFY(d->isExpanded(Id::account));
        return;
    }
    // Busy while the request runs: the field and the button are off.
    QVERIFY(d->isSaving());
    // Read before the event loop runs again, so the reply cannot have arrived yet and the busy
    // state is certain to be seen.
    QVERIFY(!find<QAbstractButton>(d, "profileSaveName")->isEnabled());
    QVERIFY(!field->edit()->isEnabled());
    QTRY_VERIFY(!d->isSaving());
    const auto requests = requestsTo("/api/auth/me/profile");
    QCOMPARE(requests.size(), 1);
    // The whole body is compared: the trimmed name and no other field.
    QCOMPARE(bodyOf(requests.first()), (QJsonObject{{"name", sent}}));
    QCOMPARE(w->auth->currentUser()->name(), sent);
    QCOMPARE(find<QLabel>(d, "profileName")->text(), sent);
    QCOMPARE(toasts(), QStringList{"success: Profile updated successfully!"});
    // A saved name folds the section; after an error it stays open, as the branch above checks.
    QVERIFY(!d->isExpanded(Id::account));
    QVERIFY(field->edit()->isEnabled());
}

void TestProfileDrawer::nameReplyWithoutUserIsAFailure()
{
    signIn();
    ProfileDrawer *d = open();
    // The status says success, but the body brings no user to take over. The drawer must report an
    // error rather than trust the status alone.
    w->fx->server().scriptNextReply("PATCH", "/api/auth/me/profile",
                                    standin::HttpResponse::json(200, QJsonObject{{"ok", true}}));
    find<QLineEdit>(d, "profileNameFieldEdit")->setText("Someone Else");
    find<QAbstractButton>(d, "profileSaveName")->click();
    QTRY_VERIFY(!d->isSaving());
    // Only the number and the kind of toast are fixed here, not its wording.
    QCOMPARE(toasts().size(), 1);
    QVERIFY(toasts().first().startsWith("error: "));
    // The typed name stays in the field for another try, while the name held by the provider is
    // unchanged.
    QCOMPARE(find<QLineEdit>(d, "profileNameFieldEdit")->text(), QStringLiteral("Someone Else"));
    QCOMPARE(w->auth->currentUser()->name(), QStringLiteral("Ueli User"));
    QVERIFY(d->isExpanded(Id::account));
}

void TestProfileDrawer::avatarLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QJsonObject>("reply");   // empty: no request may be made
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("changed");
    const QJsonObject stored{{"url", "/api/upload/files/abc/me.png"}};
    // 10 * 1048576 bytes is 10485760, and the limit itself is still allowed.
    QTest::newRow("exactly 10 MiB is sent") << qint64(10485760) << stored
                                             << "success: Avatar updated successfully!" << true;
    // 10485761 / 1048576 rounds to 10.0, so the message shows the same figure as the limit
    // although the file is over it.
    QTest::newRow("one byte over")
        << qint64(10485761) << QJsonObject() << "error: Image must be less than 10MB (10.0 MB)" << false;
    QTest::newRow("15 MiB") << qint64(15 * 1048576) << QJsonObject()
                            << "error: Image must be less than 10MB (15.0 MB)" << false;
    // The service stored the picture even when it names no address: success, and the
    // address held stays until the profile is read again.
    QTest::newRow("reply without url")
        << qint64(2048) << QJsonObject{{"ok", true}} << "success: Avatar updated successfully!" << false;
    QTest::newRow("reply with empty url")
        << qint64(2048) << QJsonObject{{"url", ""}} << "success: Avatar updated successfully!" << false;
}

void TestProfileDrawer::avatarLimit()
{
    QFETCH(qint64, size);
    QFETCH(QJsonObject, reply);
    QFETCH(QString, toast);
    QFETCH(bool, changed);
    signIn();
    ProfileDrawer *d = open();
    // The rows whose reply names no address expect this value again at the end.
    const auto before = w->auth->currentUser()->avatarUrl();
    picker->answer = writeFile("me.png", pngOfSize(size));
    // Nothing is scripted for the rows that must be refused before any request.
    if (!reply.isEmpty())
        w->fx->server().scriptNextReply("POST", "/api/upload/avatar",
                                        standin::HttpResponse::json(200, reply));
    w->fx->server().clearReceivedRequests();
    // Read while the request is handled: a large body's file is gone once it is answered.
    QByteArray uploadStart;
    // The connection ends with this object. Being declared after uploadStart, it is destroyed
    // first, so the handler cannot write to a buffer that is gone.
    QObject listening;
    connect(&w->fx->server(), &standin::StandinServer::requestReceived, &listening,
            [&uploadStart](const standin::HttpRequest &r) {
                // The file name stands in the part header ahead of the picture's bytes, so the
                // first 4096 bytes are enough to find it.
                if (r.path() == u"/api/upload/avatar")
                    uploadStart = r.bodyStart(4096);
            });
    find<QAbstractButton>(d, "profileAvatarUpload")->click();
    // Ten mebibytes through the stand-in take seconds on a busy or sanitized build: the
    // wait ends on the toast, bounded only by the test's own time limit.
    QTRY_COMPARE_WITH_TIMEOUT(toasts(), QStringList{toast}, 600 * 1000);
    QVERIFY(!d->isUploading());
    const auto uploads = requestsTo("/api/upload/avatar");
    // An oversized picture must be stopped in the drawer, so the service sees no request at all.
    QCOMPARE(uploads.size(), reply.isEmpty() ? 0 : 1);
    if (!uploads.isEmpty()) {
        QVERIFY(uploads.first().bodySize() > size);   // the whole file in the multipart body
        QVERIFY(uploadStart.contains("filename=\"me.png\""));
    }
    // A changed address must be the one from the reply; otherwise the earlier value has to be
    // untouched, even if it was unset.
    QCOMPARE(w->auth->currentUser()->avatarUrl(),
             changed ? std::optional<QString>(reply.value("url").toString()) : before);
}

void TestProfileDrawer::avatarStoredByService()
{
    signIn();
    ProfileDrawer *d = open();
    const QByteArray png = pngOfSize(4096);
    picker->answer = writeFile("face.png", png);
    find<QAbstractButton>(d, "profileAvatarUpload")->click();
    // Checked right after the click, before the event loop can deliver the reply, so the upload is
    // still under way.
    QVERIFY(d->isUploading());
    QVERIFY(find<QWidget>(d, "profileAvatarUploading")->isVisible());
    QVERIFY(!find<QAbstractButton>(d, "profileAvatarUpload")->isEnabled());
    QTRY_VERIFY(!d->isUploading());
    QCOMPARE(toasts(), QStringList{"success: Avatar updated successfully!"});
    const QString url = w->auth->currentUser()->avatarUrl().value_or(QString());
    QVERIFY2(url.startsWith("/api/upload/files/"), qPrintable(url));
    // Only the end is compared, as the widget's address may have more in front of the path that
    // the service returned.
    QCOMPARE(find<profile::AvatarGroup>(d, "profileAvatarGroup")->avatarUrl().endsWith(url), true);
    // The service keeps it for the account too.
    runTask(w->auth->checkAuth(true));
    QCOMPARE(w->auth->currentUser()->avatarUrl(), std::optional<QString>(url));

    // Backing out of the chooser says nothing.
    picker->answer.reset();
    find<QAbstractButton>(d, "profileAvatarUpload")->click();
    settle();
    // Still the one toast from the upload above: cancelling adds neither a success nor an error.
    QCOMPARE(toasts().size(), 1);
}

void TestProfileDrawer::passwordRules_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("errorField");   // object name; empty when the request goes out
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("toast");
    // The account's real current password. The rows that use it either fail in the drawer's own
    // checks or succeed at the service.
    const QString ok = "User#2025xy";
    const QString strongToast = "error: Password must contain at least one uppercase letter, one "
                                "lowercase letter, one number, and one special character";
    // All three fields are empty, yet only the first is reported: the checks stop at the first
    // failure.
    QTest::newRow("current first") << "" << "" << "" << "profileCurrentPassword"
                                   << "Please enter your current password"
                                   << "error: Please enter your current password";
    QTest::newRow("new empty") << ok << "" << "x" << "profileNewPassword"
                               << "Please enter a new password" << "error: Please enter a new password";
    QTest::newRow("7 characters with every class")
        << ok << "Abc12!x" << "Abc12!x" << "profileNewPassword"
        << "New password must be at least 8 characters"
        << "error: New password must be at least 8 characters";
    // Both texts are eight long, they differ, and the new one also lacks a capital, a digit and a
    // special character. The row fixes which fault is named.
    QTest::newRow("mismatch before strength")
        << ok << "abcdefgh" << "abcdefgX" << "profileConfirmPassword" << "Passwords do not match"
        << "error: Passwords do not match";
    // Every other demand is met, so the hyphen alone decides.
    QTest::newRow("hyphen is not special")
        << ok << "Abcdefg1-" << "Abcdefg1-" << "profileNewPassword"
        << "Must include uppercase, lowercase, number, and special character" << strongToast;
    QTest::newRow("underscore is not special")
        << ok << "Abcdefg1_" << "Abcdefg1_" << "profileNewPassword"
        << "Must include uppercase, lowercase, number, and special character" << strongToast;
    QTest::newRow("accented capital is not a capital")
        << ok << QStringLiteral("Ébcdefg1!") << QStringLiteral("Ébcdefg1!") << "profileNewPassword"
        << "Must include uppercase, lowercase, number, and special character" << strongToast;
    // Passwords are taken as typed: blanks around them are part of them.
    QTest::newRow("blanks are kept, so the copies differ")
        << ok << " Abcd12!x " << "Abcd12!x" << "profileConfirmPassword" << "Passwords do not match"
        << "error: Passwords do not match";
    // No field is named here: the blanks pass the drawer's checks as a typed password, and the
    // refusal comes from the service.
    QTest::newRow("blanks only is not empty")
        << "   " << "Abcd12!x" << "Abcd12!x" << "" << "" << "error: Current password is incorrect";
    QTest::newRow("wrong current password")
        << "Wrong#2025x" << "Abcd12!x" << "Abcd12!x" << "" << "" << "error: Current password is incorrect";
    // The shortest length allowed, one more than the refused seven-character row.
    QTest::newRow("8 characters with every class")
        << ok << "Abcd12!x" << "Abcd12!x" << "" << "" << "success: Password changed successfully!";
    // Nine characters with the two blanks but only seven without them, so the row passes only if
    // the blanks are counted.
    QTest::newRow("inner and outer blanks count")
        << ok << " Ab d12!x" << " Ab d12!x" << "" << "" << "success: Password changed successfully!";
}

void TestProfileDrawer::passwordRules()
{
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(QString, confirm);
    QFETCH(QString, errorField);
    QFETCH(QString, error);
    QFETCH(QString, toast);
    signIn();
    ProfileDrawer *d = open();
    d->toggleSection(Id::security);
    setPasswords(d, current, next, confirm);
    w->fx->server().clearReceivedRequests();
    find<QAbstractButton>(d, "profileChangePassword")->click();
    const QStringList fields{"profileCurrentPassword", "profileNewPassword", "profileConfirmPassword"};
    if (!errorField.isEmpty()) {
        settle();
        // Exactly one field may carry an error. The others must have none at all, which differs
        // from an empty text.
        for (const QString &f : fields) {
            auto *field = d->findChild<profile::Field *>(f);
            QCOMPARE(field->error(), f == errorField ? std::optional<QString>(error) : std::nullopt);
        }
        QCOMPARE(toasts(), QStringList{toast});
        // A password that breaks the drawer's rules must never leave the program.
        QVERIFY(requestsTo("/api/auth/me/change-password").isEmpty());
        return;
    }
    // From here the drawer's own checks have passed and the request is out; the inputs stay locked
    // until its reply has been handled.
    QVERIFY(d->isChanging());
    for (const QString &f : fields) {
        QVERIFY(!d->findChild<QLineEdit *>(f + "Edit")->isEnabled());
        // The buttons that belong to each password field are locked together with it.
        QVERIFY(!d->findChild<QAbstractButton *>(f + "Eye")->isEnabled());
    }
    QVERIFY(!find<QAbstractButton>(d, "profileChangePassword")->isEnabled());
    QTRY_VERIFY(!d->isChanging());
    QCOMPARE(toasts(), QStringList{toast});
    const auto sent = requestsTo("/api/auth/me/change-password");
    QCOMPARE(sent.size(), 1);
    // Both passwords go out untrimmed, and the confirmation is not sent.
    QCOMPARE(bodyOf(sent.first()), (QJsonObject{{"currentPassword", current}, {"newPassword", next}}));
    const bool success = toast.startsWith("success");
    // Success folds the section and clears the fields. A refusal leaves it open with the typed
    // text, so only the wrong part has to be corrected.
    QCOMPARE(d->isExpanded(Id::security), !success);
    QCOMPARE(find<QLineEdit>(d, "profileNewPasswordEdit")->text(), success ? QString() : next);
    QCOMPARE(find<QLineEdit>(d, "profileCurrentPasswordEdit")->text(), success ? QString() : current);
    QVERIFY(find<QLineEdit>(d, "profileNewPasswordEdit")->isEnabled());
    if (success) {
        // The new password, exactly as typed, is the one that signs in now.
        runTask(w->auth->logout());
        runTask(w->auth->login(kUser, next));
        QVERIFY(w->auth->currentUser());
    }
}

void TestProfileDrawer::passwordSuccessUpdatesBiometricSignIn_data()
{
    QTest::addColumn<QString>("savedNickname");
    QTest::addColumn<bool>("updated");
    QTest::newRow("saved for this account") << kUser << true;
    QTest::newRow("saved for another account") << "ana.admin" << false;
}

void TestProfileDrawer::passwordSuccessUpdatesBiometricSignIn()
{
    QFETCH(QString, savedNickname);
    QFETCH(bool, updated);
    signIn();
    // Signing in by biometrics now has an old password stored, under the nickname given by the
    // row.
    w->turnBiometricsOn(savedNickname, "Old#2025xx");
    ProfileDrawer *d = open();
    d->toggleSection(Id::security);
    setPasswords(d, w->passwordOf(kUser), "Fresh#2025x", "Fresh#2025x");
    // The biometric store failing must not spoil the change.
    if (!updated)
        w->credentials->failAlways("keyring locked");
    find<QAbstractButton>(d, "profileChangePassword")->click();
    QTRY_VERIFY(!d->isChanging());
    QCOMPARE(toasts(), QStringList{"success: Password changed successfully!"});
    // The entry under which the store holds the password; both rows look at it after the change.
    const auto key = QLatin1String(BiometricService::kPasswordKey);
    // The store may be written after the drawer stops being busy, so the new value is waited for.
    // In the other row the entry must still be the old one.
    if (updated)
        QTRY_COMPARE(w->credentials->entry(key), std::optional<QString>("Fresh#2025x"));
    else
        QCOMPARE(w->credentials->entry(key), std::optional<QString>("Old#2025xx"));
}

void TestProfileDrawer::roleSwitchLanding_data()
{
    QTest::addColumn<UserRole>("role");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("toast");
    // The toast names the role as the header does, in the user's language.
    QTest::newRow("admin") << UserRole::ADMIN << "en" << "/app/dashboard" << "success: Switched to Admin role";
    QTest::newRow("manager") << UserRole::MANAGER << "en" << "/app/dashboard" << "success: Switched to Manager role";
    QTest::newRow("support") << UserRole::SUPPORT << "en" << "/app/support" << "success: Switched to Support role";
    QTest::newRow("user") << UserRole::USER << "en" << "/app/book" << "success: Switched to User role";
    // The one role whose home lies outside /app.
    QTest::newRow("kiosk") << UserRole::KIOSK << "en" << "/tv" << "success: Switched to Kiosk role";
    QTest::newRow("support in portuguese") << UserRole::SUPPORT << "pt" << "/app/support"
                                           << "success: Função alterada para Suporte";
    QTest::newRow("admin in french") << UserRole::ADMIN << "fr" << "/app/dashboard"
                                     << "success: Rôle Administrateur activé";
}

void TestProfileDrawer::roleSwitchLanding()
{
    QFETCH(UserRole, role);
    QFETCH(QString, language);
    QFETCH(QString, home);
    QFETCH(QString, toast);
    // The landing after a switch is tested on an account that has several roles.
    signIn(QStringLiteral("mira.multi"));
    ProfileDrawer *d = open();
    QVERIFY(d);
    // The language is changed only around the call. The toast is compared after English is back,
    // so its text must have been fixed when it was made.
    L10n::setLanguage(language);
    // Called directly, without a request to the service. The full way, from a tap on a segment, is
    // covered by sectionsAreWiredIn().
    d->afterRoleSwitch(role);
    L10n::setLanguage(QStringLiteral("en"));
    QCOMPARE(w->navigator.visited, QStringList{home});
    QCOMPARE(toasts(), QStringList{toast});
    settle();
    auto *panel = w->window->findChild<AdaptivePanel *>();
    QVERIFY(!panel || panel->isClosing());
}

void TestProfileDrawer::myWatchClosesAndPushes()
{
    signIn();
    ProfileDrawer *d = open();
    find<QAbstractButton>(d, "profileConnectWatch")->click();
    // Pairing opens above the panel, so the panel has to remain, unlike with the next button,
    // which leaves for another page.
    QVERIFY(!w->window->findChild<AdaptivePanel *>()->isClosing());   // stays open
    find<QAbstractButton>(d, "profileMyWatch")->click();
    QCOMPARE(w->navigator.visited, QStringList{"/watch"});
    auto *panel = w->window->findChild<AdaptivePanel *>();
    QVERIFY(!panel || panel->isClosing());
}

void TestProfileDrawer::watchEntriesShowTheirWholeSubtitle_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("ta") << "ta";
    QTest::newRow("ml") << "ml";
}

// A subtitle longer than the card's line (the pairing hint in Tamil and Malayalam)
// goes on to a second line and the card grows for it, rather than losing its end.
void TestProfileDrawer::watchEntriesShowTheirWholeSubtitle()
{
    QFETCH(QString, language);
    // Set before the drawer is built, so that its texts are made and measured in this language
    // from the start.
    L10n::setLanguage(language);
    signIn();
    ProfileDrawer *d = open();
    settle();
    int tallest = 0;
    for (const char *name : {"profileMyWatch", "profileConnectWatch"}) {
        auto *card = find<profile::EntryCard>(d, name);
        QVERIFY(card);
        // The layout must give the card the height it asks for at this width; a smaller one would
        // cut the second line.
        QCOMPARE(card->height(), card->heightForWidth(card->width()));
        QVERIFY(card->rect().contains(card->subtitleRect(card->width())));
        // At least one of the two cards has to have grown, which is why the larger height is kept.
        tallest = std::max(tallest, card->height());
    }
    // The pairing hint is longer than one line of the side sheet in each of them.
    QVERIFY(tallest > 68);
}

void TestProfileDrawer::sectionsAreWiredIn()
{
    // One role: no switcher; the status body and the foot are there.
    signIn();
    // This account has one role, so a switcher would have nothing to offer.
    ProfileDrawer *d = open();
    QVERIFY(!d->findChild<ProfileRoleSwitcher *>());
    QVERIFY(d->findChild<ProfileExitSection *>());
    w->fx->server().clearReceivedRequests();
    d->toggleSection(Id::notifications);
    // Unfolding the section is what asks the service for the tokens, and it must ask once only.
    QTRY_COMPARE(requestsTo("/api/fcm/tokens").size(), 1);
    find<QAbstractButton>(d, "profileConnectWatch")->click();
    settle();
    QVERIFY(w->window->findChild<WatchPairingDialog *>());
    AdaptivePanel::close(d);
    // The old drawer has to be deleted before the next open(), which takes the first ProfileDrawer
    // it finds in the window.
    settle();

    // Several roles: a tap on another segment switches at the service, then the panel
    // closes and the new role's home opens.
    runTask(w->auth->logout());
    signIn(QStringLiteral("mira.multi"));
    d = open();
    auto *switcher = d->findChild<ProfileRoleSwitcher *>();
    QVERIFY(switcher);
    switcher->segment(UserRole::SUPPORT)->click();
    // The navigation comes after the service's reply, so once it is seen the role held by the
    // provider can be checked without waiting.
    QTRY_COMPARE(w->navigator.visited, QStringList{"/app/support"});
    QCOMPARE(w->auth->currentUser()->role(), UserRole::SUPPORT);
    // Looks for this toast among any others, as signing out and in again happened in the same
    // window.
    QVERIFY(toasts().contains("success: Switched to Support role"));
}

void TestProfileDrawer::nothingResultsAfterClosing()
{
    signIn();
    w->turnBiometricsOn(kUser, "Old#2025xx");

    // A picture chosen after the panel closed is neither read nor sent.
    ProfileDrawer *d = open();
    // The picker keeps its answer until release(), which stands for a chooser that is still open
    // when the panel closes.
    picker->hold = true;
    picker->answer = writeFile("late.png", pngOfSize(1024));
    find<QAbstractButton>(d, "profileAvatarUpload")->click();
    QCOMPARE(picker->calls, 1);
    // A name and a password change under way when the panel closes.
    w->fx->server().scriptNextReply("PATCH", "/api/auth/me/profile",
                                    [] {
                                        auto r = standin::HttpResponse::json(
                                            200, QJsonObject{{"user", QJsonObject{{"id", "u-user"},
                                                                                  {"email", "ueli.user"},
                                                                                  {"name", "Late Name"},
                                                                                  {"role", "USER"}}}});
                                        // The delay keeps the reply back long enough for the panel
                                        // to be closed while the request is still running.
                                        r.delayMs = 30;
                                        return r;
                                    }());
    find<QLineEdit>(d, "profileNameFieldEdit")->setText("Late Name");
    find<QAbstractButton>(d, "profileSaveName")->click();
    d->toggleSection(Id::security);
    setPasswords(d, w->passwordOf(kUser), "Later#2025x", "Later#2025x");
    // Now three things are pending at once: the picker's answer, the name and the password.
    find<QAbstractButton>(d, "profileChangePassword")->click();
    QPointer<ProfileDrawer> gone(d);
    AdaptivePanel::close(d);
    // Waits until the drawer is really deleted, so that what arrives afterwards finds no widget to
    // report to.
    QTRY_VERIFY(!gone);

    // Only now does the chooser answer, with a file that exists and is small enough to be sent.
    picker->release();
    settle();
    // The saved biometric password follows the change even though the panel is gone;
    // that is also the sign that the password reply has been handled.
    QTRY_COMPARE(w->credentials->entry(QLatin1String(BiometricService::kPasswordKey)),
                 std::optional<QString>("Later#2025x"));
    // The scripted reply has been taken, so the name request did reach the service before its
    // effects are ruled out below.
    QTRY_COMPARE(w->fx->server().pendingScriptedReplies(), 0);
    QVERIFY(requestsTo("/api/upload/avatar").isEmpty());
    QVERIFY(toasts().isEmpty());
    // The late reply carried "Late Name"; with the drawer gone it must not change the user held by
    // the provider.
    QCOMPARE(w->auth->currentUser()->name(), QStringLiteral("Ueli User"));
}

void TestProfileDrawer::glyphsExist()
{
    if (!Icon::available())
        QSKIP("the icon font is not installed");
    // One size is used for the font and for the limit below, since a glyph of this font is as wide
    // as the font is high.
    const QFontMetrics fm(Icon::font(24));
    for (const char *n : {"person", "notifications", "lock", "expand_more", "watch", "add_link",
                          "chevron_right", "photo_camera", "close", "save", "mail_outline",
                          "lock_outline", "info_outline", "person_outline", "visibility",
                          "visibility_off"}) {
        // A ligature draws one square glyph; a missing name falls back to its letters.
        QVERIFY2(fm.horizontalAdvance(Icon::glyph(QString::fromLatin1(n))) <= 24, n);
    }
}

void TestProfileDrawer::screenshots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("view"); // "", "security", "notifications" or "foot"
    QTest::newRow("wide-en") << QSize(1280, 820) << "en" << QString(kUser) << "";
    QTest::newRow("wide-pt-security") << QSize(1280, 820) << "pt" << QString(kUser) << "security";
    QTest::newRow("wide-en-roles-notifications") << QSize(1280, 820) << "en" << "mira.multi" << "notifications";
    QTest::newRow("narrow-en") << QSize(420, 800) << "en" << QString(kUser) << "";
    QTest::newRow("narrow-pt-security") << QSize(420, 800) << "pt" << QString(kUser) << "security";
    QTest::newRow("narrow-pt-roles-foot") << QSize(420, 800) << "pt" << "mira.multi" << "foot";
    // Matches both tests on `view` below: it starts with "notifications" and ends with "foot", so
    // the section is opened and then scrolled to its end.
    QTest::newRow("narrow-ta-roles-notifications") << QSize(380, 800) << "ta" << "mira.multi" << "notifications-foot";
}

// Pictures of the panel for a look by eye, written only where ORVELA_SHOTS_DIR points.
void TestProfileDrawer::screenshots()
{
    const QString out = qEnvironmentVariable("ORVELA_SHOTS_DIR");
    if (out.isEmpty())
        QSKIP("set ORVELA_SHOTS_DIR to write the pictures");
    QFETCH(QSize, size);
    QFETCH(QString, language);
    QFETCH(QString, login);
    QFETCH(QString, view);
    L10n::setLanguage(language);
    signIn(login);
    ProfileDrawer *d = open(size);
    QVERIFY(d);
    if (view == u"security") {
        d->toggleSection(Id::security);
        // Five characters break the length rule, so the picture shows a field with its error and
        // the toast.
        find<QLineEdit>(d, "profileNewPasswordEdit")->setText("short");
        find<QAbstractButton>(d, "profileChangePassword")->click();
    } else if (view.startsWith(u"notifications")) {
        // Folded to make room for Notifications. In a narrow window Account starts folded, and a
        // toggle would open it.
        if (d->isExpanded(Id::account))
            d->toggleSection(Id::account);
        d->toggleSection(Id::notifications);
        // Waits for the token request, so the picture is not taken before the section has asked
        // for its state.
        QTRY_COMPARE(requestsTo("/api/fcm/tokens").size(), 1);
    }
    settle();
    if (view.endsWith(u"foot")) {
        // The end of the scroll range is known only after the layout has settled, hence the
        // settle() before this; the one after lets the new position be painted.
        for (QScrollArea *area : d->findChildren<QScrollArea *>())
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        settle();
    }
    // The row's tag names the file, as in profile-wide-en.png, so the rows do not overwrite each
    // other.
    w->window->grab().save(QDir(out).filePath(QStringLiteral("profile-%1.png").arg(QTest::currentDataTag())));
    // The status body is saved on its own as well, because the panel's picture may show only the
    // part that is scrolled into view.
    if (view.startsWith(u"notifications"))
        if (auto *status = d->findChild<ProfileNotificationStatus *>())
            status->grab().save(QDir(out).filePath(QStringLiteral("profile-%1-status.png").arg(QTest::currentDataTag())));
}

QTEST_MAIN(TestProfileDrawer)
#include "tst_profile_drawer.moc"
