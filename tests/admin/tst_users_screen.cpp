// The user administration page and its dialogs against the stand-in, signed in as a
// demo account: the list by viewer, every dialog's checks and requests, the rights the
// service refuses (with the refusal shown), the one-time password of a new account, an
// access request approved here that then signs in, and identifiers from replies
// encoded as path segments.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "screens/admin/users_screen.h"
#include "sign_in/sign_in_test_support.h"
#include "widgets/admin/approve_user_dialog.h"
#include "widgets/admin/create_user_dialog.h"
#include "widgets/admin/manage_areas_dialog.h"
#include "widgets/admin/manage_roles_dialog.h"
#include "widgets/admin/one_time_password_dialog.h"
#include "widgets/admin/reject_user_dialog.h"
#include "widgets/admin/reset_password_dialog.h"
#include "widgets/admin/role_ticks.h"
#include "widgets/admin/admin_dialog.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/focus_keeper.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QStyleOptionButton>
#include <QtTest>

using namespace AdminUi;
using testsupport::runTask;

namespace {

// Replaces the app's Share while a test runs. Only copyText keeps anything; sharePdf hands back
// the name it was given and shareText drops its text. Nothing reaches the desktop's clipboard
// through it, so a test about the clipboard has to put the text there itself.
class RecordingShare : public Share
{
public:
    QStringList copied;
    QCoro::Task<QString> sharePdf(QByteArray, QString name) override { co_return name; }
    void shareText(const QString &, const QString &) override {}
    void copyText(const QString &text) override { copied << text; }
};

// The id a change was sent under. Tests compare these ids with each other: equal ids mean the app
// repeated one request, different ids mean it made a new one.
QByteArray requestIdOf(const standin::HttpRequest &r)
{
    return r.header("Idempotency-Key");
}

// A body that is empty or does not hold a JSON object comes back as an empty object, so callers
// also check how many requests were sent.
QJsonObject bodyOf(const standin::HttpRequest &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// A 200 reply for scriptNextReply. The default body suits a change; replies for the lists pass
// their own array.
standin::HttpResponse okReply(const QJsonValue &body = QJsonObject{{"success", true}})
{
    return standin::HttpResponse::json(200, body);
}

} // namespace

// Each test opens the page with open(), drives a dialog or calls one of the page's own action
// methods, and then looks at three places: the requests the server received, the toasts, and the
// accounts the service holds afterwards. Comparing them catches a change that looks right on
// screen but was never sent, or was sent twice.
class TestUsersScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<SignInWorld> world;
    // Shared with Share::setInstance, so the test can still read what was copied while the app
    // uses the same object.
    std::shared_ptr<RecordingShare> share;
    // Guarded because some tests delete the page halfway through. The pointer is then null, and
    // the delete in cleanup() does nothing.
    QPointer<UsersScreen> screen;

    // A failed check in here ends only this helper, not the test that called it; the test is still
    // marked as failed.
    void signInAs(const QString &login)
    {
        runTask(world->auth->login(login, world->passwordOf(login)));
        QVERIFY(world->auth->isSignedIn());
    }

    // Signs in, shows the page at the given width and returns once its first load has ended,
    // whether that load succeeded or not. Tests that want a special first answer must script it
    // before calling this.
    UsersScreen *open(const QString &login, int width = 1100)
    {
        signInAs(login);
        // Forgets the requests made while signing in, so that counts start with the page's own
        // first load. Tests that expect exactly one or two list requests rely on this.
        world->fx->server().clearReceivedRequests();
        screen = new UsersScreen(world->auth.get(), world->window.get());
        screen->setGeometry(0, 0, width, 780);
        world->window->show();
        screen->show();
        // QTRY_VERIFY contains a plain "return;" for the failing case, which does not compile in a
        // function that returns a pointer. The lambda gives it a void function to return from.
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }

    // Requests with exactly this method and path, in the order they arrived, so first() is the
    // earliest and last() the latest. A different id in the path is a different path.
    QList<standin::HttpRequest> sent(const QByteArray &method, const QString &path) const
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : world->fx->server().receivedRequests())
            if (r.method == method && r.path() == path)
                out << r;
        return out;
    }

    // Finds a card by its object name and the "userId" property it carries. The name keeps the two
    // lists apart, "userCard" or "pendingUserCard"; the result is null when the account has no
    // such card.
    QFrame *card(const QString &name, const QString &id) const
    {
        for (QFrame *f : screen->findChildren<QFrame *>(name))
            if (f->property("userId").toString() == id)
                return f;
        return nullptr;
    }

    // Object names of the tool buttons on a card. Hidden buttons are included, because
    // findChildren does not look at visibility, so a button that is only hidden would still show
    // up in the comparison.
    QStringList buttonsOn(QFrame *card) const
    {
        QStringList out;
        for (QToolButton *b : card->findChildren<QToolButton *>())
            out << b->objectName();
        return out;
    }

    // Confirms and waits until the service answered (the dialog closes or stops being busy).
    void confirm(AdminDialog *dialog)
    {
        // The dialog may be deleted while the wait below runs the event loop. The guarded pointer
        // turns null then, which ends the wait instead of reading a dead object. A dialog stopped
        // by its own field checks is not busy, so its wait ends at once.
        QPointer<AdminDialog> d(dialog);
        d->confirmButton()->click();
        QTRY_VERIFY(!d || d->isClosing() || !d->isBusy());
        // The dialog being done is not enough: work counted as detached may still be under way,
        // and the callers look at toasts, requests and lists straight after this.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    // A closing dialog can exist for a while before it is deleted, so both states count as closed.
    static bool closed(const QPointer<AdminDialog> &d) { return !d || d->isClosing(); }

    // Clicks each named role in turn, so a role that is already ticked gets unticked. The order
    // matters because the last remaining tick cannot be removed: from USER alone, {"SUPPORT",
    // "USER"} leaves SUPPORT, while {"USER", "SUPPORT"} leaves both. The names must be known role
    // names, as the converted value is used without a check.
    void tick(RoleTicks *ticks, const QStringList &roles)
    {
        for (const QString &r : roles) {
            QCheckBox *box = ticks->tick(*json::fromWire<UserRole>(r));
            QVERIFY2(box, qPrintable(r));
            box->click();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends QStandardPaths to its test locations, so a run does not touch the settings and
        // data of the person running it.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        // Drops every callback a toast wants to run later, so nothing timed by a toast happens in
        // the middle of a test.
        ToastNotification::setScheduler([](std::chrono::milliseconds, QObject *, std::function<void()>) {});
    }
    // Runs before each data row as well as each plain test. Every row therefore gets fresh
    // accounts, and an approval or deletion in one cannot affect the next.
    void init()
    {
        // The tests compare button texts, messages and toasts in English, whatever the language of
        // the machine.
        L10n::setLanguage(QStringLiteral("en"));
        world = std::make_unique<SignInWorld>();
        share = std::make_shared<RecordingShare>();
        Share::setInstance(share);
    }
    void cleanup()
    {
        // The order below matters. Detached work has to end while the objects it uses still exist,
        // and the page has to go before the world, because it was built with that world's auth and
        // window.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        delete screen.data();
        world.reset();
        Share::setInstance(nullptr);
        // Carries out pending deleteLater() calls now, so that no dialog or widget of this test is
        // left to be destroyed during the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The expected buttons stand in the order they have on the card, and the comparison is exact:
    // a missing, additional or moved button fails the row. A manager's list lacks roles and areas,
    // which the service refuses to managers.
    void listByViewer_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("ownId");
        QTest::addColumn<QStringList>("otherButtons");
        QTest::newRow("admin") << "ana.admin" << "u-admin"
                               << QStringList{"manageRolesButton", "manageAreasButton", "resetPasswordButton",
                                              "deleteUserButton"};
        QTest::newRow("manager") << "marco.manager" << "u-manager"
                                 << QStringList{"resetPasswordButton", "deleteUserButton"};
    }
    void listByViewer()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, ownId);
        QFETCH(QStringList, otherButtons);
        open(viewer);
        QVERIFY(!screen->error());
        // Both viewers see the same two access requests, u-pending and u-new.
        QCOMPARE(screen->pendingUsers().size(), 2);
        QCOMPARE(screen->findChild<QLabel *>("pendingTitle")->text(), QStringLiteral("Pending Approval (2)"));
        QFrame *pedro = card("pendingUserCard", "u-pending");
        QVERIFY(pedro);
        QCOMPARE(buttonsOn(pedro), (QStringList{"approveButton", "rejectButton"}));
        QCOMPARE(pedro->findChild<QLabel *>("pendingUserLogin")->text(), QStringLiteral("pedro.pending"));

        QFrame *own = card("userCard", ownId);
        QVERIFY(own->findChild<QLabel *>("youBadge"));
        // Nobody gets an action on their own card, not even an administrator.
        QVERIFY(buttonsOn(own).isEmpty());
        QFrame *other = card("userCard", "u-user");
        QVERIFY(!other->findChild<QLabel *>("youBadge"));
        QCOMPARE(buttonsOn(other), otherButtons);
        // Several roles: one badge each, the role acted in highlighted.
        QFrame *mira = card("userCard", "u-multi");
        QVERIFY(mira->findChild<QLabel *>("roleBadge_MANAGER")->property("main").toBool());
        QVERIFY(!mira->findChild<QLabel *>("roleBadge_USER")->property("main").toBool());
        QCOMPARE(mira->findChild<QLabel *>("userHandle")->text(), QStringLiteral("@mira.multi"));
    }

    // On the viewer's own card "You" follows the name, clear of the role badges at the
    // right end; a name too long for the line is cut and the badge still shows whole.
    void theYouBadgeFollowsTheName_data()
    {
        // "cut" tells whether the name label should end up narrower than the room its text asks
        // for. The short name has to fit even at 520, with three role badges on the same card.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short name, wide") << "Ana Admin" << 1100 << false;
        QTest::newRow("short name, narrow") << "Ana Admin" << 520 << false;
        QTest::newRow("long name, narrow")
            << "Ana Beatriz Albuquerque de Vasconcelos Cavalcanti Figueiredo Montenegro" << 520 << true;
    }
    void theYouBadgeFollowsTheName()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(bool, cut);
        const QJsonObject me{{"id", "u-admin"}, {"email", "ana.admin@corp"}, {"name", name}, {"role", "ADMIN"},
                             {"roles", QJsonArray{"ADMIN", "MANAGER", "SUPPORT"}}};
        // Scripted before open(), because the page asks for the list as soon as it is opened. Only
        // this answer is replaced; signing in uses the ordinary administrator account, and the
        // matching id makes this card the viewer's own.
        world->fx->server().scriptNextReply("GET", "/api/auth/users", okReply(QJsonArray{me}));
        open("ana.admin", width);
        QFrame *own = card("userCard", "u-admin");
        QVERIFY(own);
        auto *nameLabel = own->findChild<QLabel *>("userName");
        auto *you = own->findChild<QLabel *>("youBadge");
        auto *badges = own->findChild<QWidget *>("roleBadges");
        QVERIFY(nameLabel && you && badges);
        // Positions in the card's own coordinates. geometry() is relative to a widget's direct
        // parent, so labels in different inner containers could not be compared by it.
        const auto inCard = [own](const QWidget *w) { return QRect(w->mapTo(own, QPoint(0, 0)), w->size()); };
        // Sizes and positions mean nothing until the layout has run.
        QTRY_VERIFY(you->isVisible() && nameLabel->width() > 0);
        const QRect n = inCard(nameLabel), y = inCard(you), b = inCard(badges);
        // Right after the name as drawn (not after an empty stretch of its label), on its line.
        const int nameEnd = n.left() + std::min(n.width(), nameLabel->fontMetrics().horizontalAdvance(name));
        // The smaller width wins because a label can be wider than its text or, when cut,
        // narrower. For example, a label at 20 that is 300 wide with a text of 70 has its name end
        // at 90; the badge must start at 319 or later to clear the label, which is 229 past the
        // name, so such a stretched label fails the limit of 16.
        QVERIFY2(y.left() >= n.right() && y.left() - nameEnd <= 16,
                 qPrintable(QStringLiteral("name ends at %1, badge starts at %2").arg(nameEnd).arg(y.left())));
        // Only an overlap in height is asked for, since the name and the badge need not be equally
        // tall.
        QVERIFY(y.top() < n.bottom() && y.bottom() > n.top());
        // Whole, and clear of the role badges.
        QCOMPARE(you->width(), you->sizeHint().width());
        QVERIFY2(y.right() < b.left(), qPrintable(QStringLiteral("badge ends at %1, roles start at %2").arg(y.right()).arg(b.left())));
        // A label narrower than its size hint is one whose text was shortened. This also catches a
        // short name that is cut without need.
        QCOMPARE(nameLabel->width() < nameLabel->sizeHint().width(), cut);
    }

    // The error appears although only the request for pending accounts fails and the list of users
    // loads normally.
    void aFailedPendingRequestShowsTheError()
    {
        // Holds for one request only, so the retry below gets the service's ordinary answer.
        world->fx->server().scriptNextReply("GET", "/api/auth/users/pending",
                                            standin::HttpResponse::json(500, QJsonObject{{"error", "Database unavailable"}}));
        open("ana.admin");
        QVERIFY(screen->error());
        QCOMPARE(screen->findChild<QLabel *>("usersError")->text(),
                 QStringLiteral("Database unavailable"));
        screen->findChild<QPushButton *>("usersRetry")->click();
        // Waits for both conditions, because the end of loading alone would also be true of a
        // second failure.
        QTRY_VERIFY(!screen->isLoading() && !screen->error());
        QCOMPARE(screen->pendingUsers().size(), 2);
    }

    // The ticks are clicks made on a dialog that opens with USER ticked. The first four rows are
    // stopped in the dialog and the others are sent.
    void createDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("nicknameError");
        QTest::addColumn<QString>("mainRole");        // empty: nothing sent
        QTest::addColumn<QStringList>("rolesSent");   // empty: no roles request

        QTest::newRow("empty") << "  " << "" << QStringList{} << "Name is required" << "Nickname is required" << ""
                               << QStringList{};
        // The nickname is trimmed before it is measured: " l " is three characters long but counts
        // as one letter.
        QTest::newRow("one letter") << "A" << " l " << QStringList{} << "Name must be at least 2 characters"
                                    << "Nickname must be at least 2 characters" << "" << QStringList{};
        QTest::newRow("hyphen") << "Lia Lopes" << "lia-l" << QStringList{} << ""
                                << "Only letters, numbers, dots and underscores" << "" << QStringList{};
        QTest::newRow("inner space") << "Lia Lopes" << "lia l" << QStringList{} << ""
                                     << "Only letters, numbers, dots and underscores" << "" << QStringList{};
        // USER alone travels in the create request itself, so no separate roles request follows.
        QTest::newRow("user only, trimmed") << "  Lia Lopes " << " lia.lopes " << QStringList{} << "" << "" << "USER"
                                            << QStringList{};
        QTest::newRow("two letters") << "Li" << "li" << QStringList{} << "" << "" << "USER" << QStringList{};
        // USER is already ticked, so one click on ADMIN gives both. The create request carries
        // ADMIN as the main role although USER comes first in the list, and the roles request then
        // sends the whole set.
        QTest::newRow("admin and user") << "Lia Lopes" << "lia_l" << QStringList{"ADMIN"} << "" << "" << "ADMIN"
                                        << QStringList{"USER", "ADMIN"};
        // The click on USER has no effect, because it is the only tick at that moment. MANAGER is
        // added after it, which gives USER and MANAGER.
        QTest::newRow("last tick stays") << "Lia Lopes" << "lia_l" << QStringList{"USER", "MANAGER"} << "" << ""
                                         << "MANAGER" << QStringList{"USER", "MANAGER"};
    }
    // Goes the whole way for one new account: the dialog's own checks, the create request, the
    // roles request where one is needed, the reloaded list and the one-time password. Rows with an
    // expected field error end early.
    void createDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, nickname);
        QFETCH(QStringList, ticks);
        QFETCH(QString, nameError);
        QFETCH(QString, nicknameError);
        QFETCH(QString, mainRole);
        QFETCH(QStringList, rolesSent);
        open("ana.admin");
        QPointer<AdminDialog> d = screen->_showCreateUserDialog();
        auto *create = qobject_cast<CreateUserDialog *>(d.data());
        // A new account starts as a plain user.
        QCOMPARE(create->roles()->chosen(), AdminRules::RoleSet{UserRole::USER});
        QVERIFY(create->roles()->tick(UserRole::ADMIN));
        // SUPPORT is not offered when creating an account, even to an administrator; tick() gives
        // null for a role that has no box.
        QVERIFY(!create->roles()->tick(UserRole::SUPPORT));
        create->nameField()->setText(name);
        create->nicknameField()->setText(nickname);
        tick(create->roles(), ticks);
        // Enter in a field does not confirm.
        QTest::keyClick(create->nicknameField(), Qt::Key_Return);
        QVERIFY(sent("POST", "/api/auth/users").isEmpty());
        confirm(create);
        // Entries the dialog refuses itself must leave it open with a message at each field and
        // must not cause a request.
        if (mainRole.isEmpty()) {
            QVERIFY(!closed(d));
            QCOMPARE(create->nameError()->text(), nameError);
            QCOMPARE(create->nicknameError()->text(), nicknameError);
            QVERIFY(sent("POST", "/api/auth/users").isEmpty());
            return;
        }
        QVERIFY(closed(d));
        const auto creates = sent("POST", "/api/auth/users");
        QCOMPARE(creates.size(), 1);
        const QJsonObject body = bodyOf(creates.first());
        QCOMPARE(body.value("name").toString(), name.trimmed());
        QCOMPARE(body.value("nickname").toString(), nickname.trimmed());
        QCOMPARE(body.value("role").toString(), mainRole);
        // The new id is only known to the service, so it is looked up by login, which is the
        // trimmed nickname. The path of the roles request is built from it.
        const QJsonObject created = world->service->userByLogin(nickname.trimmed());
        const auto roles = sent("POST", "/api/auth/users/" + created.value("id").toString() + "/roles");
        // Checked for both cases, so a needless roles request for a plain user fails as well.
        QCOMPARE(roles.size(), rolesSent.isEmpty() ? 0 : 1);
        if (!rolesSent.isEmpty())
            QCOMPARE(bodyOf(roles.first()).value("roles").toArray(), QJsonArray::fromStringList(rolesSent));
        QCOMPARE(world->toasts(), QStringList{"success: User created successfully!"});
        QTRY_VERIFY(std::any_of(screen->users().begin(), screen->users().end(),
                                [&](const User &u) { return u.id() == created.value("id").toString(); }));

        // The one-time password is shown once, in its own dialog, and copied from there.
        auto *otp = world->window->findChild<OneTimePasswordDialog *>();
        QVERIFY(otp);
        const QString password = otp->passwordLabel()->text();
        QCOMPARE(password.size(), 12);
        // The password is meant for the first sign-in only: the service marks the account as
        // having to change it.
        QVERIFY(world->service->userByLogin(nickname.trimmed()).value("mustChangePassword").toBool());
        // Looked at before and again after copying, because the copy could add a toast of its own.
        for (const QString &t : world->toasts())
            QVERIFY(!t.contains(password));
        // The password cannot be fetched again, so the dialog must not be one that can be waved
        // away. It is closed with its own button further down.
        QVERIFY(!otp->isDismissible());
        otp->copyButton()->click();
        QCOMPARE(share->copied, QStringList{password});
        for (const QString &t : world->toasts())
            QVERIFY(!t.contains(password));
        otp->doneButton()->click();
        QVERIFY(otp->isClosing());
    }

    // The account exists once the first request succeeded: whatever fails after it, the
    // dialog closes (so it is never created twice), the list shows it, the failure is
    // reported and the one-time password is still shown.
    void createWhenALaterStepFails_data()
    {
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<bool>("replyNamesNoAccount");
        QTest::addColumn<QString>("warning");
        // A manager may create the account with MANAGER as a role, so the first request succeeds.
        // Only the separate roles request is refused.
        QTest::newRow("roles refused to a manager")
            << "marco.manager" << false
            << "warning: User created, but the roles could not be applied: Only an administrator can change roles";
        // Without an account in the reply there is no id to put in the path of the roles request,
        // so that step cannot be made.
        QTest::newRow("reply names no account")
            << "ana.admin" << true
            << "warning: User created, but the roles could not be applied: the service did not say which account it created";
    }
    void createWhenALaterStepFails()
    {
        QFETCH(QString, viewer);
        QFETCH(bool, replyNamesNoAccount);
        QFETCH(QString, warning);
        open(viewer);
        if (replyNamesNoAccount)
            world->fx->server().scriptNextReply(
                "POST", "/api/auth/users",
                standin::HttpResponse::json(201, QJsonObject{{"success", true}, {"temporaryPassword", "Qx7#pLm2Ra9!"}}));
        // Calls the page's action directly, without a dialog. Its result is what decides whether a
        // dialog would close, so it has to be true even though a later step failed; false would
        // invite a second create.
        const bool accepted = runTask(screen->_createUser("Lia Lopes", "lia.lopes", {"USER", "MANAGER"}));
        QVERIFY(accepted);
        QCOMPARE(world->toasts(), QStringList{warning});
        QTRY_VERIFY(!screen->isLoading());
        // One request from opening the page and one from the reload after the create.
        QCOMPARE(sent("GET", "/api/auth/users").size(), 2);   // the list was loaded again
        QCOMPARE(sent("POST", "/api/auth/users").size(), 1);
        auto *otp = world->window->findChild<OneTimePasswordDialog *>();
        QVERIFY(otp);
        QVERIFY(!otp->passwordLabel()->text().isEmpty());
    }

    // "roleTicks" are clicked first, then "areaTicks", then "untickAfter". The last column goes
    // through the same clicking helper, and it unticks only because those roles were ticked
    // before.
    void approveDialog_data()
    {
        QTest::addColumn<QStringList>("roleTicks");
        QTest::addColumn<QStringList>("areaTicks");
        QTest::addColumn<QStringList>("untickAfter");
        QTest::addColumn<QStringList>("rolesSent");
        QTest::addColumn<QStringList>("areasSent");   // empty: no areas request
        QTest::newRow("user only") << QStringList{} << QStringList{} << QStringList{} << QStringList{"USER"}
                                   << QStringList{};
        // With MANAGER ticked the area section applies, so two requests are expected: the approval
        // with the roles, then the areas.
        QTest::newRow("manager with business") << QStringList{"MANAGER"} << QStringList{"BUSINESS"} << QStringList{}
                                               << QStringList{"USER", "MANAGER"} << QStringList{"BUSINESS"};
        // MANAGER brings up the areas, TECH_DESIGN is ticked, and a second click on MANAGER
        // removes the role and hides the areas again. The area tick was made but must not be sent.
        QTest::newRow("areas hidden by the roles are not sent")
            << QStringList{"MANAGER"} << QStringList{"TECH_DESIGN"} << QStringList{"MANAGER"} << QStringList{"USER"}
            << QStringList{};
        // SUPPORT has to come first. With two roles ticked, USER can be removed; clicked first, it
        // would be the last tick and would stay.
        QTest::newRow("support, user unticked") << QStringList{"SUPPORT", "USER"} << QStringList{} << QStringList{}
                                                << QStringList{"SUPPORT"} << QStringList{};
    }
    void approveDialog()
    {
        QFETCH(QStringList, roleTicks);
        QFETCH(QStringList, areaTicks);
        QFETCH(QStringList, untickAfter);
        QFETCH(QStringList, rolesSent);
        QFETCH(QStringList, areasSent);
        open("ana.admin");
        const User pedro = screen->pendingUsers().constFirst();
        QCOMPARE(pedro.id(), QStringLiteral("u-pending"));
        QPointer<AdminDialog> d = screen->_showApproveDialog(pedro);
        auto *approve = qobject_cast<ApproveUserDialog *>(d.data());
        QCOMPARE(approve->subtitleLabel()->text(), QStringLiteral("Approve Pedro Pending (pedro.pending)"));
        // A plain user has no approval areas, so the section starts hidden. isVisibleTo() asks
        // about the section within the dialog and does not depend on the dialog itself being on
        // screen.
        QVERIFY(!approve->areaSection()->isVisibleTo(approve));
        tick(approve->roles(), roleTicks);
        for (const QString &a : areaTicks)
            approve->areas()->tick(a)->click();
        tick(approve->roles(), untickAfter);
        confirm(approve);
        QVERIFY(closed(d));
        const auto approvals = sent("POST", "/api/auth/users/u-pending/approve");
        QCOMPARE(approvals.size(), 1);
        // The roles go in the order they were ticked, with the preselected USER first.
        QCOMPARE(bodyOf(approvals.first()).value("roles").toArray(), QJsonArray::fromStringList(rolesSent));
        const auto areas = sent("POST", "/api/auth/users/u-pending/areas");
        QCOMPARE(areas.size(), areasSent.isEmpty() ? 0 : 1);
        if (!areasSent.isEmpty())
            QCOMPARE(bodyOf(areas.first()).value("areas").toArray(), QJsonArray::fromStringList(areasSent));
        QCOMPARE(world->toasts(), QStringList{"success: User approved successfully!"});
        QTRY_VERIFY(!screen->isLoading());
        // Of the two requests that were waiting, only the other one is left after the reload.
        QCOMPARE(screen->pendingUsers().size(), 1);
    }

    // The floating "New User" button is a pill: its corners show the page behind it,
    // where a plain rectangle would show its own fill.
    void newUserButtonIsAPill()
    {
        open("ana.admin");
        QWidget *button = screen->findChild<QPushButton *>(QStringLiteral("newUserButton"));
        QVERIFY(button && button->isVisible());
        // Takes a picture of the whole page rather than of the button, so that the corners show
        // what really lies behind them.
        const QImage shot = screen->grab().toImage();
        // The geometry is relative to the button's parent, so it matches the picture only as long
        // as the button sits directly on the page.
        const QRect r = button->geometry();
        // One pixel in from the top left corner is outside a rounded shape but inside a plain
        // rectangle. The second sample, at the middle of the top edge, is on the button in both
        // cases, so a rectangle with one fill would give two equal colours.
        const QColor corner = shot.pixelColor(r.topLeft() + QPoint(1, 1));
        const QColor middle = shot.pixelColor(r.center().x(), r.top() + 1);
        QVERIFY2(corner != middle, qPrintable(corner.name() + QLatin1Char(' ') + middle.name()));
    }

    // A ticked approval area shows the same ticked box as a ticked role: the tick mark
    // on green, not a bare green square.
    void tickedAreasLookLikeTickedRoles()
    {
        open("ana.admin");
        QPointer<AdminDialog> d = screen->_showApproveDialog(screen->pendingUsers().constFirst());
        auto *approve = qobject_cast<ApproveUserDialog *>(d.data());
        // The area section is only shown for roles that have areas, and a hidden box could not be
        // compared.
        tick(approve->roles(), {"MANAGER"});
        QCheckBox *area = approve->areas()->tick(QStringLiteral("BUSINESS"));
        QVERIFY(area);
        area->click();
        QCheckBox *role = approve->roles()->tick(UserRole::MANAGER);
        QTRY_VERIFY(area->isVisible() && area->isChecked() && role->isChecked());
        // Cuts out just the box of a tick, since the labels beside it differ. The style is asked
        // where the box lies, and the fixed image format without transparency lets the two
        // pictures be compared pixel by pixel.
        auto indicator = [](QCheckBox *box) {
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            return box->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage areaBox = indicator(area);
        const QImage roleBox = indicator(role);
        // Compared on its own first, so a difference in size is reported as such and not just as
        // unequal pictures.
        QCOMPARE(areaBox.size(), roleBox.size());
        QVERIFY(areaBox == roleBox);
    }

    // A manager is offered only what a manager may grant: MANAGER and USER, and no
    // approval areas (only administrators set those), so nothing offered is refused.
    void aManagerIsOfferedOnlyWhatTheyMayGrant()
    {
        open("marco.manager");
        QPointer<AdminDialog> d = screen->_showApproveDialog(screen->pendingUsers().constFirst());
        auto *approve = qobject_cast<ApproveUserDialog *>(d.data());
        QStringList offered;
        // Lists the boxes that were really built, so a role that should not be offered is noticed
        // even if this test does not name it.
        for (QCheckBox *box : approve->roles()->findChildren<QCheckBox *>())
            offered << box->objectName();
        QCOMPARE(offered, (QStringList{"roleTick_MANAGER", "roleTick_USER"}));
        // For a manager the areas widget is not there at all, rather than being hidden.
        QVERIFY(!approve->areas());
        QVERIFY(approve->findChildren<QCheckBox *>(QRegularExpression("^areaTick_")).isEmpty());
        tick(approve->roles(), {"MANAGER"});
        confirm(approve);
        QVERIFY(closed(d));
        QCOMPARE(world->toasts(), QStringList{"success: User approved successfully!"});
        QVERIFY(sent("POST", "/api/auth/users/u-pending/areas").isEmpty());
        // Read from the service and not from the request, which shows that the role offered was
        // also accepted.
        QCOMPARE(world->service->userByLogin("pedro.pending").value("roles").toArray(), (QJsonArray{"USER", "MANAGER"}));
    }

    // A role's tick is bold while it is ticked, in every dialog that offers roles, and
    // follows each tick and untick (the last role, which cannot be unticked, stays bold).
    void roleTicksAreBoldWhenTicked_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("new user") << "create";
        QTest::newRow("approve") << "approve";
        QTest::newRow("manage roles") << "roles";
    }
    void roleTicksAreBoldWhenTicked()
    {
        // The three dialogs are reached in different ways but are all examined through the
        // RoleTicks widget found inside them.
        QFETCH(QString, dialog);
        open("ana.admin");
        QPointer<AdminDialog> d;
        if (dialog == u"create")
            d = screen->_showCreateUserDialog();
        else if (dialog == u"approve")
            d = screen->_showApproveDialog(screen->pendingUsers().constFirst());
        else
            d = screen->_showManageRolesDialog(screen->users().constLast());
        QVERIFY(d);
        auto *ticks = d->findChild<RoleTicks *>();
        QVERIFY(ticks);
        const QList<QCheckBox *> boxes = ticks->findChildren<QCheckBox *>();
        QVERIFY(boxes.size() >= 2);
        // Compares the font of every box with its state at one moment. The step name appears in
        // the message of a failed bold check.
        const auto matches = [&boxes](const char *step) {
            for (QCheckBox *box : boxes) {
                // The style sets its fonts when a widget is polished, which may not have happened
                // yet for a box that was never shown.
                box->ensurePolished();
                QVERIFY2(box->font().bold() == box->isChecked(), qPrintable(box->objectName() + " " + step));
                // Bold must not change the size. QFontInfo reports the font really used, not just
                // the one asked for.
                QCOMPARE(QFontInfo(box->font()).pixelSize(), 14);
            }
        };
        matches("as opened");
        QCheckBox *other = nullptr;
        for (QCheckBox *box : boxes)
            if (!box->isChecked() && !other)
                other = box;
        QVERIFY(other);
        // Bold text is wider, so the size hint has to grow along with the tick; otherwise the
        // longer label would be laid out in the room of the plain one.
        const int plainWidth = other->sizeHint().width();
        other->click();
        QVERIFY(other->isChecked());
        matches("after a tick");
        QVERIFY(other->sizeHint().width() > plainWidth);
        other->click();
        QVERIFY(!other->isChecked());
        matches("after an untick");
        // Unticking every role leaves the last one ticked, and bold.
        for (QCheckBox *box : boxes)
            if (box->isChecked())
                box->click();
        // The loop above clicks every ticked box once. Each click removes a role until one is
        // left, and the click on that one has no effect.
        QCOMPARE(ticks->chosen().size(), 1);
        matches("the last one kept");
        d->closeWith();
    }

    // An area's label is shown as written: "&" is no shortcut mark on a tick.
    void areaTicksShowTheirLabelsAsWritten()
    {
        open("ana.admin");
        QPointer<AdminDialog> d = screen->_showApproveDialog(screen->pendingUsers().constFirst());
        QCheckBox *tech = qobject_cast<ApproveUserDialog *>(d.data())->areas()->tick("TECH_DESIGN");
        // QKeySequence::mnemonic() finds a shortcut after a single "&" but none after a doubled
        // one. The accessible name has to carry the plain label, as a screen reader would speak a
        // doubled sign.
        QVERIFY(QKeySequence::mnemonic(tech->text()).isEmpty());
        QCOMPARE(tech->accessibleName(), QStringLiteral("Tech & Design"));
        // The approval dialog and the areas dialog both offer these boxes, so both are checked.
        QPointer<AdminDialog> areas = screen->_showManageAreasDialog(screen->users().constFirst());
        QCheckBox *again = qobject_cast<ManageAreasDialog *>(areas.data())->areas()->tick("TECH_DESIGN");
        QVERIFY(QKeySequence::mnemonic(again->text()).isEmpty());
    }

    void aFailedApprovalKeepsTheDialog()
    {
        open("ana.admin");
        // Refuses the first attempt only; the second one below reaches the service.
        world->fx->server().scriptNextReply("POST", "/api/auth/users/u-pending/approve",
                                            standin::HttpResponse::json(503, QJsonObject{{"error", "Approvals are paused for maintenance"}}));
        QPointer<AdminDialog> d = screen->_showApproveDialog(screen->pendingUsers().constFirst());
        auto *approve = qobject_cast<ApproveUserDialog *>(d.data());
        tick(approve->roles(), {"SUPPORT"});
        confirm(approve);
        QVERIFY(!closed(d));
        // After a refusal the same dialog has to be usable again, with the choices as they were,
        // so the second confirm needs no new input.
        QVERIFY(approve->confirmButton()->isEnabled());
        QCOMPARE(approve->roles()->chosen(), (AdminRules::RoleSet{UserRole::USER, UserRole::SUPPORT}));
        // The service's own short words reach the user as they stand.
        QCOMPARE(world->toasts(), QStringList{"error: Approvals are paused for maintenance"});
        confirm(approve);
        QVERIFY(closed(d));
        // The role ticked before the refusal arrives with the second attempt.
        QCOMPARE(world->service->userByLogin("pedro.pending").value("roles").toArray(), (QJsonArray{"USER", "SUPPORT"}));
    }

    // Access requests made in the app are decided here: the approved one then signs in,
    // the rejected one sees the reason.
    void decidedRequestsThenSignIn()
    {
        // The starting point: asked directly, the service turns the pending account away. Without
        // this check the sign-in further down would not show that the approval made a difference.
        QVERIFY_THROWS_EXCEPTION(ApiException,
                                 runTask(ApiService::instance().post(
                                     "/api/auth/login", {{"email", "pedro.pending"}, {"password", world->passwordOf("pedro.pending")}})));
        open("ana.admin");
        // Both accounts are copied before anything is decided. The list is reloaded after each
        // decision, so a position in it no longer means the same person.
        const User pedro = screen->pendingUsers().at(0);
        const User nina = screen->pendingUsers().at(1);
        QCOMPARE(nina.id(), QStringLiteral("u-new"));
        QPointer<AdminDialog> approve = screen->_showApproveDialog(pedro);
        // Nothing is ticked, so the approval goes out with the preselected USER, which the role
        // check below expects.
        confirm(approve);
        QVERIFY(closed(approve));
        QPointer<AdminDialog> reject = screen->_showRejectConfirmation(nina);
        qobject_cast<RejectUserDialog *>(reject.data())->reasonField()->setPlainText("  Ask your lead first.  ");
        confirm(reject);
        QVERIFY(closed(reject));
        QCOMPARE(screen->pendingUsers().size(), 0);   // reloaded before the toast
        QCOMPARE(world->toasts(), (QStringList{"success: User approved successfully!", "success: Access request rejected"}));

        runTask(world->auth->logout());
        runTask(world->auth->login("pedro.pending", world->passwordOf("pedro.pending")));
        QCOMPARE(world->auth->currentUser()->accessStatus(), QStringLiteral("APPROVED"));
        QCOMPARE(world->auth->currentUser()->role(), UserRole::USER);
        // Asks the service who is signed in, so the check does not rest on the app's own record
        // alone.
        QCOMPARE(runTask(ApiService::instance().get("/api/auth/me")).value("user").toObject().value("email").toString(),
                 QStringLiteral("pedro.pending"));
        runTask(world->auth->logout());
        runTask(world->auth->login("nina.new", world->passwordOf("nina.new")));
        // Signing in ends with a current user here too; that user carries the rejected state and
        // the reason, without the spaces typed around it.
        QVERIFY(world->auth->currentUser()->isRejected());
        QCOMPARE(world->auth->currentUser()->accessRejectionReason(), std::optional<QString>("Ask your lead first."));
    }

    // The counter shows the length of the text as it stands in the field, while the request
    // carries the trimmed text. The first row has three spaces, a line break and a space, which
    // counts as 5 but sends no reason.
    void rejectReason_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("counter");
        QTest::newRow("only spaces: empty object") << "   \n " << QJsonObject() << "5/500";
        // The text is 28 characters with its outer spaces and 26 without them. The line break
        // inside is part of the reason and stays.
        QTest::newRow("trimmed, line breaks kept") << " Not now.\nAsk again in May. "
                                                  << QJsonObject{{"reason", "Not now.\nAsk again in May."}} << "28/500";
        // The field shortens the text itself: of 600 letters, 500 remain, and both the counter and
        // the request show that.
        QTest::newRow("cut at 500") << QString(600, 'r') << QJsonObject{{"reason", QString(500, 'r')}} << "500/500";
    }
    void rejectReason()
    {
        QFETCH(QString, typed);
        QFETCH(QJsonObject, body);
        QFETCH(QString, counter);
        // Signed in as a manager, which shows that rejecting a request is not reserved for
        // administrators.
        open("marco.manager");
        QPointer<AdminDialog> d = screen->_showRejectConfirmation(screen->pendingUsers().constFirst());
        auto *reject = qobject_cast<RejectUserDialog *>(d.data());
        reject->reasonField()->setPlainText(typed);
        QCOMPARE(reject->counter()->text(), counter);
        confirm(reject);
        QVERIFY(closed(d));
        const auto posts = sent("POST", "/api/auth/users/u-pending/reject");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(bodyOf(posts.first()), body);
    }

    void manageRolesAndAreas()
    {
        open("ana.admin");
        // A copy, because the list is loaded again after the roles are saved and the areas dialog
        // below still needs this account.
        const auto mira = *std::find_if(screen->users().begin(), screen->users().end(),
                                        [](const User &u) { return u.id() == "u-multi"; });
        QPointer<AdminDialog> d = screen->_showManageRolesDialog(mira);
        auto *roles = qobject_cast<ManageRolesDialog *>(d.data());
        QCOMPARE(AdminRules::wireNames(roles->roles()->chosen()), (QStringList{"MANAGER", "SUPPORT", "USER"}));
        // SUPPORT and MANAGER come off, and the click on USER changes nothing because it is then
        // the only one left.
        tick(roles->roles(), {"SUPPORT", "MANAGER", "USER"});   // the last one stays
        QVERIFY(roles->roles()->tick(UserRole::USER)->isChecked());
        // Both are added behind the remaining USER. The request therefore carries USER, KIOSK,
        // MANAGER: the order of ticking, not the order the dialog opened with.
        tick(roles->roles(), {"KIOSK", "MANAGER"});
        confirm(roles);
        QVERIFY(closed(d));
        QCOMPARE(bodyOf(sent("POST", "/api/auth/users/u-multi/roles").constFirst()).value("roles").toArray(),
                 (QJsonArray{"USER", "KIOSK", "MANAGER"}));
        QCOMPARE(world->toasts().constLast(), QStringLiteral("success: Roles updated successfully!"));

        QPointer<AdminDialog> a = screen->_showManageAreasDialog(mira);
        auto *areas = qobject_cast<ManageAreasDialog *>(a.data());
        // The account has exactly these two areas, so clicking both clears them. An empty list is
        // still sent here, because it is the way to remove all areas; an approval without areas,
        // in contrast, sends no areas request.
        areas->areas()->tick("MARKETING")->click();
        areas->areas()->tick("TECH_DESIGN")->click();
        confirm(areas);
        QVERIFY(closed(a));
        QCOMPARE(bodyOf(sent("POST", "/api/auth/users/u-multi/areas").constFirst()).value("areas").toArray(), QJsonArray{});
        QCOMPARE(world->toasts().constLast(), QStringLiteral("success: Areas updated successfully!"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(world->service->userByLogin("mira.multi").value("areas").toArray(), QJsonArray{});
    }

    // The length is measured on the text as typed. Eight spaces therefore pass, and they must
    // arrive as eight spaces: trimming them would set a password other than the one entered.
    void resetPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");   // empty: sent
        QTest::newRow("empty") << "" << "Password is required";
        QTest::newRow("seven") << "Abc#123" << "Password must be at least 8 characters";
        QTest::newRow("eight spaces, not trimmed") << "        " << "";
    }
    void resetPassword()
    {
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        // A manager may reset the password of a plain user; the refusal for an administrator's
        // account is tested separately.
        open("marco.manager");
        const auto ueli = *std::find_if(screen->users().begin(), screen->users().end(),
                                        [](const User &u) { return u.id() == "u-user"; });
        QPointer<AdminDialog> d = screen->_showResetPasswordDialog(ueli);
        auto *reset = qobject_cast<ResetPasswordDialog *>(d.data());
        // The typed characters must not be readable on screen.
        QCOMPARE(reset->passwordField()->echoMode(), QLineEdit::Password);
        reset->passwordField()->setText(typed);
        confirm(reset);
        const auto patches = sent("PATCH", "/api/auth/users/u-user/password");
        if (!problem.isEmpty()) {
            QVERIFY(!closed(d));
            QCOMPARE(reset->passwordError()->text(), problem);
            QVERIFY(patches.isEmpty());
            return;
        }
        QVERIFY(closed(d));
        QCOMPARE(bodyOf(patches.first()).value("password").toString(), typed);
        QCOMPARE(world->toasts(), QStringList{"success: Password reset successfully!"});
        QCOMPARE(sent("GET", "/api/auth/users").size(), 1);   // no reload after a reset
    }

    // What a manager may not do, asked for anyway (the page does not offer most of it):
    // the service refuses and the refusal is shown; a dialog keeps what was entered.
    void rightsRefusedWithTheirError_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("toast");
        QTest::newRow("reset an administrator")
            << "reset" << "error: Only an administrator can reset an administrator's password";
        QTest::newRow("delete an administrator") << "delete" << "error: Only an administrator can delete an administrator";
        QTest::newRow("change roles") << "roles" << "error: Only an administrator can change roles";
        QTest::newRow("change areas") << "areas" << "error: Only an administrator can change approval areas";
        QTest::newRow("create an administrator") << "create" << "error: Only an administrator can grant ADMIN";
        QTest::newRow("approve as administrator") << "approve" << "error: Only an administrator can grant ADMIN";
    }
    void rightsRefusedWithTheirError()
    {
        QFETCH(QString, action);
        QFETCH(QString, toast);
        open("marco.manager");
        const auto ana = *std::find_if(screen->users().begin(), screen->users().end(),
                                       [](const User &u) { return u.id() == "u-admin"; });
        // Starts as true, so a branch that failed to record a refusal would fail the check after
        // it.
        bool accepted = true;
        QPointer<AdminDialog> d;
        if (action == "reset") {
            d = screen->_showResetPasswordDialog(ana);
            qobject_cast<ResetPasswordDialog *>(d.data())->passwordField()->setText("Another#2025");
            confirm(d);
            accepted = closed(d);
            // The dialog must still be there with its text, so that the user need not type it
            // again.
            QCOMPARE(qobject_cast<ResetPasswordDialog *>(d.data())->passwordField()->text(), QStringLiteral("Another#2025"));
        } else if (action == "delete") {
            d = screen->_showDeleteConfirmation(ana);
            confirm(d);
            accepted = closed(d);
        } else if (action == "roles") {
            // The manager's cards have no button for roles or areas, so these branches call the
            // page's actions directly. That way the answer comes from the service and not from a
            // missing button.
            accepted = runTask(screen->_updateUserRoles("u-user", {"USER", "SUPPORT"}));
        } else if (action == "areas") {
            accepted = runTask(screen->_updateUserAreas("u-user", {"BUSINESS"}));
        } else if (action == "create") {
            accepted = runTask(screen->_createUser("Boss", "boss", {"ADMIN"}));
        } else {
            accepted = runTask(screen->_approveUser("u-pending", {"ADMIN"}, {}));
        }
        QVERIFY(!accepted);
        QCOMPARE(world->toasts(), QStringList{toast});
        // A shown refusal is not enough: the accounts must also be unchanged, no new one may
        // exist, and no password may be on screen.
        QCOMPARE(world->service->userByLogin("ana.admin").value("roles").toArray(), QJsonArray{"ADMIN"});
        QCOMPARE(world->service->userByLogin("ueli.user").value("roles").toArray(), QJsonArray{"USER"});
        QCOMPARE(world->service->userByLogin("pedro.pending").value("accessStatus").toString(), QStringLiteral("PENDING"));
        QVERIFY(world->service->userByLogin("boss").isEmpty());
        QVERIFY(world->window->findChildren<OneTimePasswordDialog *>().isEmpty());
    }

    // The reply to a create is lost after the account was made: the app asks again under
    // the same request id and shows the one-time password of that account, once.
    void aLostCreateReplyStillShowsThePasswordOnce()
    {
        open("ana.admin");
        // The service carries out the create and the connection is then closed without an answer,
        // so the app cannot tell whether the account exists.
        world->fx->server().scriptNextReply("POST", "/api/auth/users", standin::HttpResponse::droppedAfterHandling());
        QPointer<AdminDialog> d = screen->_showCreateUserDialog();
        auto *create = qobject_cast<CreateUserDialog *>(d.data());
        create->nameField()->setText("Lia Lopes");
        create->nicknameField()->setText("lia.lopes");
        confirm(create);
        QVERIFY(closed(d));
        const auto creates = sent("POST", "/api/auth/users");
        // At least one repeat is needed, but the exact number of attempts is left open. What
        // matters is that all of them carry one id, since a new id would make the service treat
        // the repeat as another account with the same nickname.
        QVERIFY(creates.size() >= 2);
        for (const auto &r : creates)
            QCOMPARE(requestIdOf(r), requestIdOf(creates.first()));
        QCOMPARE(world->toasts(), QStringList{"success: User created successfully!"});
        // Collects all such dialogs rather than the first, so a second one would be noticed.
        const auto shown = world->window->findChildren<OneTimePasswordDialog *>();
        QCOMPARE(shown.size(), 1);
        // The password shown is the account's.
        const QString password = shown.first()->passwordLabel()->text();
        // Signs in at the service directly with the password read from the dialog. A password made
        // up anew for the repeated request would not pass.
        QCOMPARE(reviewtest::call(*world->service, "POST", "/api/auth/login",
                                  {{"email", "lia.lopes"}, {"password", password}}).status, 200);
    }

    // The administrator signs out while the account is being made: the one-time
    // password is shown to nobody (the next person at the machine is not them).
    void aSignOutMeanwhileShowsThePasswordToNobody()
    {
        open("ana.admin");
        standin::HttpResponse slow = standin::HttpResponse::json(
            201, QJsonObject{{"success", true},
                             {"user", QJsonObject{{"id", "u-lia"}, {"name", "Lia Lopes"}, {"email", "lia.lopes"},
                                                  {"roles", QJsonArray{"USER"}}}},
                             {"temporaryPassword", "Kq7mZ2pLx9wT"}});
        // Keeps the answer back for 400 ms, which leaves time to sign out between the request and
        // its reply.
        slow.delayMs = 400;
        world->fx->server().scriptNextReply("POST", "/api/auth/users", slow);
        QPointer<AdminDialog> d = screen->_showCreateUserDialog();
        auto *create = qobject_cast<CreateUserDialog *>(d.data());
        create->nameField()->setText("Lia Lopes");
        create->nicknameField()->setText("lia.lopes");
        // Pressed directly, because confirm() would wait for the answer and the sign-out would
        // come too late.
        create->confirmButton()->click();
        // The request must have reached the server before the page goes, or the test would only
        // cover a create that was never sent.
        QTRY_COMPARE(sent("POST", "/api/auth/users").size(), 1);
        // The page alone going away is not a reason to withhold the password, as
        // aClosedPageStillShowsThePassword checks. Here the sign-out follows, and that has to make
        // the difference.
        delete screen.data();
        runTask(world->auth->logout());
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        QVERIFY(world->window->findChildren<OneTimePasswordDialog *>().isEmpty());
    }

    // A create refused after it was carried out keeps its dialog; "Create" again is the
    // same request under the same id and gets the first result instead of "already
    // exists". Changed entries are another request.
    void aRetryOfACreateIsTheSameRequest()
    {
        open("ana.admin");
        standin::HttpResponse lost = standin::HttpResponse::json(502, QJsonObject{{"error", "Bad gateway"}});
        // The service carries out the create first, and only then is its answer replaced by the
        // 502.
        lost.afterHandler = true;
        world->fx->server().scriptNextReply("POST", "/api/auth/users", lost);
        QPointer<AdminDialog> d = screen->_showCreateUserDialog();
        auto *create = qobject_cast<CreateUserDialog *>(d.data());
        create->nameField()->setText("Lia Lopes");
        create->nicknameField()->setText("lia.lopes");
        confirm(create);
        // An answer did arrive this time, so the app does not repeat the request by itself. The
        // dialog stays open and the user decides.
        QVERIFY(!closed(d));
        QVERIFY(world->window->findChildren<OneTimePasswordDialog *>().isEmpty());
        confirm(create);
        QVERIFY(closed(d));
        const auto creates = sent("POST", "/api/auth/users");
        // One request for each press of the button. The second reaches the service with the first
        // one's id and so gets the password that was lost the first time.
        QCOMPARE(creates.size(), 2);
        QCOMPARE(requestIdOf(creates.at(1)), requestIdOf(creates.at(0)));
        QCOMPARE(world->window->findChildren<OneTimePasswordDialog *>().size(), 1);

        // A new dialog with other entries must not reuse the id. The service would otherwise
        // answer with the first account again.
        QPointer<AdminDialog> next = screen->_showCreateUserDialog();
        auto *other = qobject_cast<CreateUserDialog *>(next.data());
        other->nameField()->setText("Rui Reis");
        other->nicknameField()->setText("rui.reis");
        confirm(other);
        QVERIFY(requestIdOf(sent("POST", "/api/auth/users").last()) != requestIdOf(creates.at(0)));
    }

    // A page closed before the reply still shows the password, over whatever is open:
    // the account exists and nobody else will ever see it.
    void aClosedPageStillShowsThePassword()
    {
        open("ana.admin");
        // The task runs until its first wait and then hands control back, so the page is deleted
        // while the create is still under way.
        auto task = screen->_createUser("Lia Lopes", "lia.lopes", {"USER"});
        delete screen.data();
        // Runs the event loop until the task has ended. From here on the create must manage
        // without the deleted page, and the dialog is looked for under the window, which still
        // exists.
        QCoro::waitFor(std::move(task));
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        QVERIFY(!world->service->userByLogin("lia.lopes").isEmpty());
        const auto shown = world->window->findChildren<OneTimePasswordDialog *>();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(reviewtest::call(*world->service, "POST", "/api/auth/login",
                                  {{"email", "lia.lopes"}, {"password", shown.first()->passwordLabel()->text()}})
                     .status,
                 200);
    }

    // The password is read out by a screen reader, and leaves the clipboard after a
    // while unless the user has copied something else since.
    void thePasswordIsHeardAndLeavesTheClipboard()
    {
        // Short enough for the test to see the clipboard being emptied. The setting is shared by
        // all dialogs, so the guard below puts it back, even when a check ends the test early.
        OneTimePasswordDialog::setClipboardLife(std::chrono::milliseconds(1));
        const auto restore = qScopeGuard([] { OneTimePasswordDialog::setClipboardLife(std::chrono::seconds(45)); });
        open("ana.admin");
        QVERIFY(runTask(screen->_createUser("Lia Lopes", "lia.lopes", {"USER"})));
        auto *otp = world->window->findChild<OneTimePasswordDialog *>();
        QVERIFY(otp);
        const QString password = otp->passwordLabel()->text();
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(otp->passwordLabel());
        QVERIFY(heard);
        // The password itself is the name, which is what a screen reader speaks first; what it is
        // comes as the description.
        QCOMPARE(heard->text(QAccessible::Name), password);
        QCOMPARE(heard->text(QAccessible::Description), QStringLiteral("One-time password"));

        // The recording share stands in for the desktop's; the clipboard is the real one.
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Copying in the dialog starts the countdown but fills only the recording share, so the
        // text is placed on the clipboard by hand.
        clipboard->setText(password);
        otp->copyButton()->click();
        QCOMPARE(share->copied, QStringList{password});
        // The clipboard still holds the password when the time is up, so it is emptied.
        QTRY_COMPARE(clipboard->text(), QString());
        clipboard->setText(password);
        otp->copyButton()->click();
        // Replaces the text before the countdown ends, as a user would by copying something else.
        clipboard->setText("meeting notes");
        // A later timer runs after the dialog's: by then it has looked and let it be.
        bool looked = false;
        // Five times the life set above, so 5 ms against 1 ms. Waiting for it gives the dialog the
        // chance to empty the clipboard wrongly before the check.
        QTimer::singleShot(OneTimePasswordDialog::clipboardLife() * 5, this, [&looked] { looked = true; });
        QTRY_VERIFY(looked);
        QCOMPARE(clipboard->text(), QStringLiteral("meeting notes"));
        otp->doneButton()->click();
    }

    void f5LoadsTheListsAgain()
    {
        open("ana.admin");
        // Without this the requests from opening the page would count as well, and the expected
        // number of one would be wrong.
        world->fx->server().clearReceivedRequests();
        screen->setFocus();
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(sent("GET", "/api/auth/users").size(), 1);
        QTRY_COMPARE(sent("GET", "/api/auth/users/pending").size(), 1);
        QTRY_VERIFY(!screen->isLoading());
    }

    void deletingOneselfIsRefusedAtOnce()
    {
        open("ana.admin");
        const auto ana = *std::find_if(screen->users().begin(), screen->users().end(),
                                       [](const User &u) { return u.id() == "u-admin"; });
        // No dialog is opened at all: the page knows the viewer's own id and answers with a
        // warning before anything is sent.
        QCOMPARE(screen->_showDeleteConfirmation(ana), nullptr);
        QCOMPARE(world->toasts(), QStringList{"warning: You cannot delete your own account"});
        QVERIFY(sent("DELETE", "/api/auth/users/u-admin").isEmpty());

        const auto ueli = *std::find_if(screen->users().begin(), screen->users().end(),
                                        [](const User &u) { return u.id() == "u-user"; });
        QPointer<AdminDialog> d = screen->_showDeleteConfirmation(ueli);
        // The question names the person, so a click on the wrong card can be noticed before it is
        // confirmed.
        QCOMPARE(d->subtitleLabel()->text(), QStringLiteral("Are you sure you want to delete Ueli User? This action cannot be undone."));
        confirm(d);
        QVERIFY(closed(d));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(std::none_of(screen->users().begin(), screen->users().end(), [](const User &u) { return u.id() == "u-user"; }));
    }

    // A refused action keeps its dialog, and the keyboard is back on the button it
    // pressed: the ticks and fields it passed while they were disabled do not keep it.
    void aRefusedActionLeavesTheKeyboardOnItsButton_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("approve") << "approve" << QByteArray("POST") << "/api/auth/users/u-pending/approve";
        QTest::newRow("reject") << "reject" << QByteArray("POST") << "/api/auth/users/u-pending/reject";
        QTest::newRow("delete") << "delete" << QByteArray("DELETE") << "/api/auth/users/u-user";
    }

    void aRefusedActionLeavesTheKeyboardOnItsButton()
    {
        QFETCH(QString, dialog);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        open("ana.admin");
        world->fx->server().scriptNextReply(method, path,
                                            standin::HttpResponse::json(503, QJsonObject{{"error", "Paused for maintenance"}}));
        QPointer<AdminDialog> d;
        if (dialog == "approve") {
            d = screen->_showApproveDialog(screen->pendingUsers().constFirst());
            tick(qobject_cast<ApproveUserDialog *>(d.data())->roles(), {"MANAGER"});
        } else if (dialog == "reject") {
            d = screen->_showRejectConfirmation(screen->pendingUsers().constFirst());
            // Typed key by key, so the field really is in use before the button is pressed.
            QTest::keyClicks(d->findChild<QPlainTextEdit *>("rejectReason"), "Not this quarter");
        } else {
            d = screen->_showDeleteConfirmation(*std::find_if(screen->users().begin(), screen->users().end(),
                                                              [](const User &u) { return u.id() == "u-user"; }));
        }
        // Focus is set by hand because click(), which confirm() uses, does not move it to the
        // button.
        d->confirmButton()->setFocus(Qt::TabFocusReason);
        confirm(d);
        QVERIFY(!closed(d));
        QCOMPARE(world->toasts(), QStringList{"error: Paused for maintenance"});
        // The focus may return only after the button is enabled again, so the check allows some
        // time.
        QTRY_COMPARE(QApplication::focusWidget(), d->confirmButton());
        if (dialog == "reject")
            QCOMPARE(d->findChild<QPlainTextEdit *>("rejectReason")->toPlainText(), QStringLiteral("Not this quarter"));
    }

    // A delete whose answer was lost is sent again (Qt resends it at once when the
    // connection closed unanswered): when the first one went through, the service finds
    // nothing left to delete, and the dialog closes as done instead of keeping a deleted
    // account on screen; a refusal of an account still there stands, and "Delete" keeps
    // the keyboard however long the answer took.
    void aDeleteWhoseAnswerWasLost_data()
    {
        QTest::addColumn<bool>("carriedOut");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("the first one went through") << true << QStringList{"success: User deleted successfully!"};
        QTest::newRow("the first one never arrived") << false << QStringList{"error: Deletions are paused"};
    }

    void aDeleteWhoseAnswerWasLost()
    {
        QFETCH(bool, carriedOut);
        QFETCH(QStringList, toasts);
        // Every look at the keeper's clock finds an hour gone: the answer took long.
        qint64 nowMs = 0;
        // Every call adds 3,600,000 ms, so two looks at the clock are at least an hour apart
        // however fast the test runs. The function refers to a local variable; the guard below is
        // declared after that variable and therefore removes the function before the variable
        // goes.
        FocusKeeper::setClockForTesting([&nowMs] { return std::chrono::milliseconds(nowMs += 3'600'000); });
        const auto restore = qScopeGuard([] { FocusKeeper::setClockForTesting({}); });
        open("ana.admin");
        standin::HttpResponse lost;
        lost.dropConnection = true;
        // Decides when the connection drops: with true the account is deleted first, with false
        // the request is lost before the service sees it.
        lost.afterHandler = carriedOut;
        world->fx->server().scriptNextReply("DELETE", "/api/auth/users/u-user", lost);
        // Scripted replies are used up in order, so this one answers the repeated request. In the
        // other case the repeat reaches the service and finds the account gone.
        if (!carriedOut)
            world->fx->server().scriptNextReply("DELETE", "/api/auth/users/u-user",
                                                standin::HttpResponse::json(503, QJsonObject{{"error", "Deletions are paused"}}));
        const auto ueli = *std::find_if(screen->users().begin(), screen->users().end(),
                                        [](const User &u) { return u.id() == "u-user"; });
        QPointer<AdminDialog> d = screen->_showDeleteConfirmation(ueli);
        d->confirmButton()->setFocus(Qt::TabFocusReason);
        confirm(d);
        QCOMPARE(closed(d), carriedOut);
        QCOMPARE(world->toasts(), toasts);
        QTRY_VERIFY(!screen->isLoading());
        const bool listed = std::any_of(screen->users().begin(), screen->users().end(),
                                        [](const User &u) { return u.id() == "u-user"; });
        // The list has to agree with the service: gone when the first request was carried out,
        // still there when it was not.
        QCOMPARE(listed, !carriedOut);
        if (!carriedOut) {
            QTRY_COMPARE(QApplication::focusWidget(), d->confirmButton());
            QVERIFY(!world->service->userByLogin("ueli.user").isEmpty());
        }
    }

    // An id from a reply goes into the path as one encoded segment, whatever it holds.
    void identifiersAreEncodedAsPathSegments_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("target");
        // The encoded form of "a/b c?#..". Left as it is, the slash would start another path
        // segment, the question mark a query and the hash a fragment, and the request would go to
        // another address. The dots need no encoding.
        const QByteArray id = "a%2Fb%20c%3F%23..";
        QTest::newRow("approve") << "approve" << "/api/auth/users/" + id + "/approve";
        QTest::newRow("reject") << "reject" << "/api/auth/users/" + id + "/reject";
        QTest::newRow("roles") << "roles" << "/api/auth/users/" + id + "/roles";
        QTest::newRow("areas") << "areas" << "/api/auth/users/" + id + "/areas";
        QTest::newRow("password") << "password" << "/api/auth/users/" + id + "/password";
        QTest::newRow("delete") << "delete" << "/api/auth/users/" + id;
    }
    void identifiersAreEncodedAsPathSegments()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, target);
        const QJsonObject odd{{"id", "a/b c?#.."}, {"email", "odd@corp"}, {"name", "Odd"}, {"areas", QJsonArray{"LEGAL"}}};
        // The same account is put into both lists, as the page loads both when it opens.
        world->fx->server().scriptNextReply("GET", "/api/auth/users", okReply(QJsonArray{odd}));
        world->fx->server().scriptNextReply("GET", "/api/auth/users/pending", okReply(QJsonArray{odd}));
        open("ana.admin");
        // A copy, because the reload after the change brings the service's ordinary accounts.
        const User user = screen->users().constFirst();
        world->fx->server().clearReceivedRequests();
        // The change answers 200 without reaching the service.
        const QByteArray method = action == "password" ? "PATCH" : action == "delete" ? "DELETE" : "POST";
        // Scripted for the encoded target, so the reply is meant for a request that was encoded as
        // expected.
        world->fx->server().scriptNextReply(method, QString::fromLatin1(target), okReply());
        QPointer<AdminDialog> d;
        if (action == "approve") {
            d = screen->_showApproveDialog(user);
        } else if (action == "reject") {
            d = screen->_showRejectConfirmation(user);
        } else if (action == "roles") {
            d = screen->_showManageRolesDialog(user);
        } else if (action == "areas") {
            d = screen->_showManageAreasDialog(user);
            // The account already has LEGAL, which came with the scripted list; this adds a second
            // area.
            qobject_cast<ManageAreasDialog *>(d.data())->areas()->tick("BUSINESS")->click();
        } else if (action == "password") {
            d = screen->_showResetPasswordDialog(user);
            qobject_cast<ResetPasswordDialog *>(d.data())->passwordField()->setText("Another#2025");
        } else {
            d = screen->_showDeleteConfirmation(user);
        }
        confirm(d);
        QVERIFY(closed(d));
        // Reloads are left out, as they follow a change as GET requests. The rest must be exactly
        // one request, compared by its raw target, so a change sent to a second or wrongly encoded
        // address fails.
        QByteArrayList targets;
        for (const auto &r : world->fx->server().receivedRequests())
            if (r.method != "GET")
                targets << r.target;
        QCOMPARE(targets, QByteArrayList{target});
        // The unknown code comes first because the account already had it, and the newly ticked
        // area follows. Dropping it would take an area away from the account unnoticed.
        if (action == "areas")   // a code the app does not know goes back as it came
            QCOMPARE(bodyOf(world->fx->server().receivedRequests().constFirst()).value("areas").toArray(),
                     (QJsonArray{"LEGAL", "BUSINESS"}));
    }
};

// Supplies the main function with the application object that widgets need. The moc file is
// included after it because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestUsersScreen)
#include "tst_users_screen.moc"
