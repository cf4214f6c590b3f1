// Renders the user administration page, each of its dialogs and the audit log inside the
// signed-in shell into PNGs (wide and narrow, dark and light, English and other
// languages) for a look by eye, into $ORVELA_SCREENSHOT_DIR or next to the test binary;
// checks that every glyph they draw exists in the icon font.
#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "providers/theme_provider.h"
#include "screens/admin/activity_logs_screen.h"
#include "screens/admin/users_screen.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "sign_in/sign_in_test_support.h"
#include "support/test_support.h"
#include "widgets/admin/approve_user_dialog.h"
#include "widgets/admin/create_user_dialog.h"
#include "widgets/admin/one_time_password_dialog.h"
#include "widgets/admin/reject_user_dialog.h"
#include "widgets/admin/reset_password_dialog.h"
#include "widgets/admin/admin_dialog.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using testsupport::runTask;

// Each row of pages() signs in to its own world, opens the real pages and dialogs in turn and
// saves a picture of each. The pictures are not compared with anything, so a row fails only when a
// page, dialog or file does not come about.
class TestAdminScreenshots : public QObject
{
    Q_OBJECT

    static void shoot(RootNavigator &nav, AdminUi::AdminDialog *dialog, const QString &name)
    {
        // The callers pass the result of a cast, which is null when the screen opened another kind
        // of dialog.
        QVERIFY(dialog);
        QVERIFY(testsupport::saveScreenshot(&nav, name));
        dialog->closeAtOnce();
        // Objects given to deleteLater go only when that event is handled. Sending it now clears
        // them away before the next dialog opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the standard paths to test locations, so a run does not touch the settings of the
        // person who starts it.
        QStandardPaths::setTestModeEnabled(true);
        // With motion and route transitions off, a picture cannot catch a page or dialog halfway
        // through an animation.
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        AppTheme::installFonts();
        // The replacement drops the callback it is given, so work that toasts schedule for later
        // does not run during the pictures.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }

    void glyphsExist()
    {
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        // The list is kept by hand: an icon newly used on these pages has to be added here to be
        // covered.
        for (const char *n : {"person_add", "hourglass_empty", "check_circle_outline", "highlight_off",
                              "admin_panel_settings", "checklist", "lock_reset", "delete_outline", "calendar_today",
                              "people_outline", "vpn_key", "content_copy", "login", "logout", "add_circle_outline", "edit",
                              "delete", "visibility", "person_outline", "location_on", "history", "search", "clear",
                              "close", "error_outline"}) {
            const QString g = Icon::glyph(QString::fromLatin1(n));
            // One icon at size 24 stays under 40, while two side by side would already take about
            // 48, so the width catches a name that is not drawn as a single glyph. The name is
            // printed on failure.
            QVERIFY2(!g.isEmpty() && fm.horizontalAdvance(g) < 40, n);
        }
    }

    // 1280 and 420 are the wide and the narrow layout. Tamil and Portuguese bring another script
    // and other text lengths into the same layouts.
    void pages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("en dark wide") << "en" << true << 1280;
        QTest::newRow("en light wide") << "en" << false << 1280;
        QTest::newRow("en dark narrow") << "en" << true << 420;
        QTest::newRow("en light narrow") << "en" << false << 420;
        QTest::newRow("ta dark wide") << "ta" << true << 1280;
        QTest::newRow("pt light narrow") << "pt" << false << 420;
    }
    void pages()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        SignInWorld world;
        // Language and theme are set before the navigator is built, so the pages are created with
        // them.
        L10n::setLanguage(language);
        testsupport::setDarkTheme(dark);
        // For example "en_dark_1280", which gives admin_users_en_dark_1280.png. Language, theme
        // and width together keep the rows from overwriting each other's files.
        const QString tag = QStringLiteral("%1_%2_%3").arg(language, dark ? "dark" : "light").arg(width);
        runTask(world.auth->login("ana.admin", world.passwordOf("ana.admin")));
        {
            // The inner block ends the navigator's life while the world and its auth object, which
            // it was given, still exist.
            RootNavigator nav(world.auth.get(), appRouterConfig());
            nav.resize(width, 860);
            nav.show();
            nav.go(QStringLiteral("/app/users"));
            UsersScreen *users = nullptr;
            // The page may arrive later, so the cast is tried again until it succeeds. The extra
            // brackets let the assignment serve as the condition.
            QTRY_VERIFY((users = qobject_cast<UsersScreen *>(nav.currentPage())));
            QTRY_VERIFY(!users->isLoading());
            // Detached work can go on after the page has stopped loading; the picture waits until
            // none is running.
            QTRY_COMPARE(AppStart::detachedRunning(), 0);
            QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("admin_users_%1.png").arg(tag)));

            // Both users are copied, so they stay usable for the dialogs below even if the screen
            // reloads its lists.
            const User pedro = users->pendingUsers().constFirst();
            const User mira = *std::find_if(users->users().begin(), users->users().end(),
                                            [](const User &u) { return u.id() == "u-multi"; });
            auto *create = qobject_cast<AdminUi::CreateUserDialog *>(users->_showCreateUserDialog());
            create->nameField()->setText(QStringLiteral("Lia Lopes"));
            // The hyphen breaks the nickname rule, so confirm() stops at the check and the dialog
            // stays open for its picture.
            create->nicknameField()->setText(QStringLiteral("lia-l"));
            create->roles()->tick(UserRole::MANAGER)->click();
            create->confirm();   // shows the nickname's problem
            shoot(nav, create, QStringLiteral("admin_create_%1.png").arg(tag));
            auto *approve = qobject_cast<AdminUi::ApproveUserDialog *>(users->_showApproveDialog(pedro));
            // The role is ticked before the area, because the areas belong to managers and
            // administrators.
            approve->roles()->tick(UserRole::MANAGER)->click();
            approve->areas()->tick(QStringLiteral("BUSINESS"))->click();
            shoot(nav, approve, QStringLiteral("admin_approve_%1.png").arg(tag));
            auto *reject = qobject_cast<AdminUi::RejectUserDialog *>(users->_showRejectConfirmation(pedro));
            reject->reasonField()->setPlainText(QStringLiteral("Please ask your team lead to confirm first."));
            shoot(nav, reject, QStringLiteral("admin_reject_%1.png").arg(tag));
            shoot(nav, users->_showManageRolesDialog(mira), QStringLiteral("admin_roles_%1.png").arg(tag));
            shoot(nav, users->_showManageAreasDialog(mira), QStringLiteral("admin_areas_%1.png").arg(tag));
            auto *reset = qobject_cast<AdminUi::ResetPasswordDialog *>(users->_showResetPasswordDialog(mira));
            // Five characters are under the minimum of eight, so the picture shows the dialog with
            // its problem.
            reset->passwordField()->setText(QStringLiteral("short"));
            reset->confirm();
            shoot(nav, reset, QStringLiteral("admin_reset_%1.png").arg(tag));
            shoot(nav, users->_showDeleteConfirmation(mira), QStringLiteral("admin_delete_%1.png").arg(tag));
            // Built directly with sample values, since the create dialog above was refused and no
            // new account came of it.
            auto *otp = new AdminUi::OneTimePasswordDialog(nav.overlayHost(), QStringLiteral("Lia Lopes"),
                                                           QStringLiteral("lia.lopes"), QStringLiteral("Qx7#pLm2Ra9!"));
            QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("admin_password_%1.png").arg(tag)));
            otp->closeAtOnce();

            nav.go(QStringLiteral("/app/audit"));
            ActivityLogsScreen *audit = nullptr;
            QTRY_VERIFY((audit = qobject_cast<ActivityLogsScreen *>(nav.currentPage())));
            QTRY_VERIFY(!audit->isLoading());
            QTRY_COMPARE(AppStart::detachedRunning(), 0);
            QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("admin_audit_%1.png").arg(tag)));
        }
        // Deletes what the closed navigator left for later while the world is still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        L10n::setLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestAdminScreenshots)
#include "tst_admin_screenshots.moc"
