// The pieces the profile panel embeds: role switcher, notification status, sign-out and
// account deletion, and the watch pairing dialog, against the stand-in service.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "platform/ui/desktop_toasts.h"
#include "providers/auth_provider.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/notifications/diagnostico_de_avisos.h"
#include "services/token_storage.h"
#include "services/notifications/unified_notification_service.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_desktop_toasts.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/profile/profile_exit_section.h"
#include "widgets/profile/profile_notification_status.h"
#include "widgets/profile/profile_role_switcher.h"
#include "widgets/common/toast_notification.h"
#include "widgets/profile/watch_pairing_dialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::runTask;

namespace {

// Answers that reduced motion is on whatever the machine's own setting, so a run does not depend
// on the desktop it happens on. init() installs it and cleanup() takes it out again.
class NoMotion : public ReducedMotion
{
public:
    bool enabled() const override { return true; }
};

// The realtime channel as the hub sees it; connecting succeeds only when `reachable`.
struct FakeChannel
{
    // Both callbacks stay empty until the hub calls setCallbacks. After that a test can call
    // onDisconnected itself to play a lost connection.
    std::function<void()> onConnected;
    std::function<void()> onDisconnected;
    // What isConnected reports. Writing it directly tells nobody, so a test that plays a drop has
    // to call onDisconnected as well.
    bool connected = false;
    bool reachable = true;
    // Counts connect calls, including those that fail or find the channel already open. Tests
    // therefore compare it with a value taken just before the step they check.
    int connects = 0;

    // The lambdas keep a pointer to this object, so it has to outlive the hub's use of the channel
    // and must not move. The fixture holds it as a plain member for that reason.
    NoticesChannel noticeChannel()
    {
        NoticesChannel c;
        // The first callback is accepted and dropped, because no test here delivers a notice over
        // the channel; only the up and down signals are kept.
        c.setCallbacks = [this](auto, auto up, auto down) {
            onConnected = std::move(up);
            onDisconnected = std::move(down);
        };
        // The body never suspends, so the captured pointer is read only while the call itself
        // runs. When the channel is unreachable the task still ends normally: the failure shows
        // only in isConnected staying false, not as an exception.
        c.connect = [this]() -> QCoro::Task<void> {
            ++connects;
            if (reachable && !connected) {
                connected = true;
                if (onConnected)
                    onConnected();
            }
            co_return;
        };
        // Closing on request clears the flag without calling onDisconnected; that callback is left
        // for tests that play an unexpected loss.
        c.disconnect = [this]() -> QCoro::Task<void> {
            connected = false;
            co_return;
        };
        c.isConnected = [this] { return connected; };
        return c;
    }
};

} // namespace

// Each test gets a new local server, service, window and auth provider from init(), signs in over
// HTTP, puts a widget in the window and drives it with simulated clicks and keys. Results are then
// read from three sides: the widget's own state, the requests the server received, and what the
// service has stored. The hub, token store, toasts, diagnostics and language are process-wide, so
// init() and cleanup() replace or clear them around every test.
class TestProfileSections : public QObject
{
    Q_OBJECT

private:
    // Owns the server and its request log. A new one per test means requests() starts from zero.
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::shared_ptr<fakes::FakeDesktopToasts> toasts;
    // Parent of the widgets under test and, through the lookups below, the place where dialogs and
    // toasts are found.
    std::unique_ptr<QWidget> window;
    // Widgets receive this as a raw pointer, so the window has to be destroyed before it.
    std::unique_ptr<AuthProvider> auth;
    FakeChannel channel;

    UnifiedNotificationService &hub() { return UnifiedNotificationService::instance(); }

    void signIn(const QString &login)
    {
        runTask(auth->login(login, reviewtest::passwordOf(*service, login)));
        QVERIFY(auth->isSignedIn());
    }
    // Counts exact matches of method and path since the test began; the comparison adds 1 for a
    // match and 0 otherwise.
    int requests(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == method && r.path() == path;
        return n;
    }
    // Toasts on the window, as "type: message".
    QStringList shownToasts() const
    {
        QStringList out;
        // section(u'.', 1) drops everything up to the first dot of the type's text, so a text
        // ending in ".error" gives "error". The result is what tests compare, for example "error:
        // Role not available for this account."
        for (auto *t : window->findChildren<ToastCard *>())
            out << toString(t->type()).section(u'.', 1) + QStringLiteral(": ") + t->message();
        return out;
    }
    template<typename W>
    W *put(W *widget)
    {
        // Adding the widget to the layout makes the window its parent, so it is deleted with the
        // window and callers must not delete it. The window is shown so that clicks and layout
        // work on visible widgets.
        window->layout()->addWidget(widget);
        window->show();
        return widget;
    }
    template<typename D>
    D *dialog(const char *name) const
    {
        // Searches all descendants of the window by object name and gives null when there is none.
        // A dialog that was closed through deleteLater can still be found until settle() has run.
        return window->findChild<D *>(QLatin1String(name));
    }
    // processEvents() alone does not carry out deleteLater() from here, so deferred deletions are
    // sent explicitly. Several rounds are run because handling one event or deletion can post
    // further ones.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void saveShot(QWidget *w, const QString &name);

private Q_SLOTS:
    void initTestCase()
    {
        // Set once for the whole run and not put back in cleanup(), so every test sees animations
        // with scale 0.
        Motion::setScale(0);
        // The scheduler throws the callback away, so nothing it is given ever runs. Toasts
        // therefore do not go away by timer and shownToasts() can read them at any later point.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }
    void init()
    {
        L10n::setLanguage(QStringLiteral("en"));
        // An empty in-memory store goes in before the AuthProvider is built below, so no session
        // from the machine or from an earlier test can be picked up.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        ReducedMotion::setInstance(std::make_shared<NoMotion>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        // Accounts, roles, tokens and pairing codes live in this object. Building it anew keeps a
        // role granted or an account deleted in one test from showing in the next.
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        toasts = std::make_shared<fakes::FakeDesktopToasts>();
        DesktopToasts::setInstance(toasts);
        // Assigning in place clears the callbacks and the counter and makes the channel reachable
        // again, while its address, which the lambdas hold, stays the same.
        channel = {};
        // The hub is a singleton, so what the previous test left in it is cleared before this
        // test's channel is attached.
        hub().resetForTesting();
        hub().setChannel(channel.noticeChannel());
        DiagnosticoDeAvisos::instancia().clear();
        window = std::make_unique<QWidget>();
        // A layout built with a widget as parent installs itself on that widget, which is why the
        // pointer is not kept. put() depends on it being there.
        new QVBoxLayout(window.get());
        window->resize(380, 760);
        auth = std::make_unique<AuthProvider>();
        // The provider is still loading after construction. Waiting here lets signIn() start from
        // a provider that has finished.
        QTRY_VERIFY(!auth->isLoading());
    }
    void cleanup()
    {
        // The order matters: the widgets go first because they hold the provider's raw pointer,
        // settle() then carries out deletions they left pending, and only after that is the
        // provider released.
        window.reset();
        settle();
        auth.reset();
        // This handler is static, so it would otherwise stay in place after the provider of this
        // test is gone.
        ApiService::sessionExpiredHandler = nullptr;
        hub().resetForTesting();
        DesktopToasts::setInstance(nullptr);
        ReducedMotion::setInstance(nullptr);
        DiagnosticoDeAvisos::instancia().clear();
        // The server is stopped only after the widgets and the provider are gone, so neither is
        // left talking to a closed server.
        fx.reset();
        TokenStorage::instance().setStore(nullptr);
        L10n::setLanguage(QStringLiteral("en"));
    }

    // ---- role switcher

    void segmentsFollowTheRoleListAndIgnoreTheActiveOne()
    {
        // Roles are granted before signing in, so the user that login returns already carries
        // both.
        QVERIFY(service->approveUser(QStringLiteral("ueli.user"), {"USER", "ADMIN"}));
        signIn(QStringLiteral("ueli.user"));
        auto *sw = put(new ProfileRoleSwitcher(auth.get()));
        QCOMPARE(sw->roles(), (QList<UserRole>{UserRole::USER, UserRole::ADMIN}));
        QCOMPARE(sw->segment(UserRole::USER)->text(), QStringLiteral("User"));
        QCOMPARE(sw->segment(UserRole::ADMIN)->text(), QStringLiteral("Admin"));
        QCOMPARE(sw->segment(UserRole::ADMIN)->accessibleName(), QStringLiteral("View as Admin"));
        QVERIFY(sw->segment(UserRole::USER)->isChecked());
        QVERIFY(!sw->segment(UserRole::ADMIN)->isChecked());

        // Clicking the role already in use must neither start a request nor uncheck the segment,
        // which an ordinary checkable button would do.
        QTest::mouseClick(sw->segment(UserRole::USER), Qt::LeftButton);
        settle();
        QVERIFY(!sw->isSwitching());
        QVERIFY(sw->segment(UserRole::USER)->isChecked());
        QCOMPARE(requests("POST", QStringLiteral("/api/auth/switch-role")), 0);
    }

    void aSwitchEmitsOnceWithTheNewRole()
    {
        QVERIFY(service->approveUser(QStringLiteral("ueli.user"), {"USER", "ADMIN", "SUPPORT"}));
        signIn(QStringLiteral("ueli.user"));
        auto *sw = put(new ProfileRoleSwitcher(auth.get()));
        QSignalSpy switched(sw, &ProfileRoleSwitcher::switched);

        // The click starts the request, but the reply cannot be handled until the event loop runs.
        // The state during the switch can therefore be checked right after the click, without
        // waiting.
        QTest::mouseClick(sw->segment(UserRole::ADMIN), Qt::LeftButton);
        QVERIFY(sw->isSwitching());
        const auto *admin = static_cast<detail::RoleSegment *>(sw->segment(UserRole::ADMIN));
        const auto *support = static_cast<detail::RoleSegment *>(sw->segment(UserRole::SUPPORT));
        const auto *user = static_cast<detail::RoleSegment *>(sw->segment(UserRole::USER));
        // The spinner appears on every segment except the active role, not only on the one that
        // was clicked.
        QVERIFY(admin->showsSpinner() && support->showsSpinner());
        QVERIFY(!user->showsSpinner());
        QTest::mouseClick(sw->segment(UserRole::SUPPORT), Qt::LeftButton); // ignored while switching

        QTRY_COMPARE(switched.size(), 1);
        QCOMPARE(switched[0][0].value<UserRole>(), UserRole::ADMIN);
        QCOMPARE(auth->currentUser()->role(), UserRole::ADMIN);
        // One request in total shows that the click on SUPPORT during the switch was dropped and
        // not queued for later.
        QCOMPARE(requests("POST", QStringLiteral("/api/auth/switch-role")), 1);
        // Asks the service itself, so the test also proves that the new role was stored there and
        // not only changed in the provider.
        const QJsonObject me = runTask(ApiService::instance().get(QStringLiteral("/api/auth/me")));
        QCOMPARE(me.value("user").toObject().value("role").toString(), QStringLiteral("ADMIN"));
        QVERIFY(shownToasts().isEmpty()); // the panel says it, not the switcher
        QVERIFY(sw->segment(UserRole::ADMIN)->isChecked());
    }

    void aFailedSwitchShowsTheFailureAndAllowsAnother_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        // With 403 the session goes on, so the user sees the service's text and may try again.
        QTest::newRow("refused") << 403 << "error: Role not available for this account.";
        // The sign-in page is all the user sees then: no toast of the switch over it.
        QTest::newRow("session ended") << 401 << "";
    }
    void aFailedSwitchShowsTheFailureAndAllowsAnother()
    {
        QFETCH(int, status);
        QFETCH(QString, toast);
        QVERIFY(service->approveUser(QStringLiteral("ueli.user"), {"USER", "ADMIN"}));
        signIn(QStringLiteral("ueli.user"));
        auto *sw = put(new ProfileRoleSwitcher(auth.get()));
        QSignalSpy switched(sw, &ProfileRoleSwitcher::switched);
        fx->server().scriptNextReply(
            "POST", QStringLiteral("/api/auth/switch-role"),
            standin::HttpResponse::json(status, QJsonObject{{"error", "Role not available for this account."}}));

        QTest::mouseClick(sw->segment(UserRole::ADMIN), Qt::LeftButton);
        QTRY_VERIFY(!sw->isSwitching());
        // An empty column means no toast at all, so it is compared with an empty list and not with
        // a list holding one empty string.
        QCOMPARE(shownToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(switched.size(), 0);
        // After 403 the old role is kept, the spinner is gone and a second click completes the
        // switch. After 401 the user is signed out, so there is nothing left to retry.
        if (status == 403) {
            QCOMPARE(auth->currentUser()->role(), UserRole::USER);
            QVERIFY(!static_cast<detail::RoleSegment *>(sw->segment(UserRole::ADMIN))->showsSpinner());
            QTest::mouseClick(sw->segment(UserRole::ADMIN), Qt::LeftButton); // may try again
            QTRY_COMPARE(switched.size(), 1);
        } else {
            QVERIFY(!auth->isSignedIn());
        }
    }

    // ---- notification status

    void devicesCountOnlyWhatIsNotInvalid_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("failure");
        // Only a token marked false is left out: of false, true and a missing isValid, the last
        // two count, which gives 2.
        QTest::newRow("false, true, absent") << 200 << QByteArray(R"({"tokens":[{"isValid":false},{"isValid":true},{}]})")
                                             << 2 << "";
        // Only the JSON boolean false excludes a token. The text "false", null and 0 all count,
        // while "x" and 3 are not objects and are skipped, so five entries give 3.
        QTest::newRow("other values count")
            << 200 << QByteArray(R"({"tokens":[{"isValid":"false"},{"isValid":null},{"isValid":0},"x",3]})") << 3 << "";
        // A missing or wrongly shaped list counts as zero devices and records no failure; only the
        // refused request below leaves an entry in the diagnostics.
        QTest::newRow("no tokens") << 200 << QByteArray(R"({})") << 0 << "";
        QTest::newRow("tokens not a list") << 200 << QByteArray(R"({"tokens":{"isValid":true}})") << 0 << "";
        QTest::newRow("refused") << 500 << QByteArray(R"({"error":"Push registry offline"})") << 0
                                 << "consultar tokens: Push registry offline";
    }
    void devicesCountOnlyWhatIsNotInvalid()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        QFETCH(QString, failure);
        signIn(QStringLiteral("mira.multi"));
        // By the counting rule this stored token would give 1. Rows that expect another number
        // therefore show that the scripted reply was the one read.
        service->setFcmTokens(QStringLiteral("mira.multi"), QJsonArray{QJsonObject{{"id", "t9"}}});
        auto *status_ = put(new ProfileNotificationStatus);
        QSignalSpy refreshed(status_, &ProfileNotificationStatus::refreshed);
        fx->server().scriptNextReply("GET", QStringLiteral("/api/fcm/tokens"),
                                     standin::HttpResponse::json(status, QJsonDocument::fromJson(reply).object()));
        status_->refresh();
        // The refresh has only been started here, so the loading state and the "…" placeholder can
        // be seen before the reply is handled.
        QVERIFY(status_->isLoading());
        auto *devices = status_->findChild<detail::StateLine *>(QStringLiteral("statusDevices"));
        QCOMPARE(devices->value(), QStringLiteral("…"));
        QTRY_COMPARE(refreshed.size(), 1);
        QVERIFY(!status_->isLoading());
        QCOMPARE(status_->deviceCount(), count);
        QCOMPARE(devices->value(), QString::number(count));
        // The line is marked as fine only with at least one usable device; a count of zero is
        // shown as a problem even when the request itself succeeded.
        QCOMPARE(devices->ok(), count > 0);
        const auto failures = DiagnosticoDeAvisos::instancia().falhas();
        if (failure.isEmpty()) {
            QVERIFY(failures.isEmpty());
        } else {
            // A refused request is recorded exactly once, as the place plus the service's own
            // message, and raises no toast.
            QCOMPARE(failures.size(), 1);
            QCOMPARE(failures[0].onde + QStringLiteral(": ") + failures[0].erro, failure);
        }
        QVERIFY(shownToasts().isEmpty());
    }

    void theServiceListsOnlyTheCallersTokens()
    {
        signIn(QStringLiteral("mira.multi"));
        // The seed gives mira one valid and one invalid token.
        auto *status = put(new ProfileNotificationStatus);
        QSignalSpy refreshed(status, &ProfileNotificationStatus::refreshed);
        status->refresh();
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(status->deviceCount(), 1);

        // The caller's list is emptied and another account is given a valid token. A count of 0
        // afterwards proves that tokens of other accounts are not mixed in.
        QVERIFY(service->setFcmTokens(QStringLiteral("mira.multi"), QJsonArray{}));
        QVERIFY(service->setFcmTokens(QStringLiteral("ueli.user"), QJsonArray{QJsonObject{{"isValid", true}}}));
        // The call goes by name at run time, so refresh has to stay a slot or invokable method.
        // Renaming it would still compile and only fail here.
        QMetaObject::invokeMethod(status, "refresh"); // how the panel calls it
        QTRY_COMPARE(refreshed.size(), 2);
        QCOMPARE(status->deviceCount(), 0);

        runTask(auth->logout());
        // The call must fail once signed out. The check of the last request shows that it did
        // reach the server and was refused there, not stopped inside the client.
        QVERIFY(testsupport::failureOf(ApiService::instance().listarTokensFCM()));
        QCOMPARE(fx->server().receivedRequests().last().path(), QStringLiteral("/api/fcm/tokens"));
    }

    void lastFailuresShowTheFourNewest()
    {
        signIn(QStringLiteral("mira.multi"));
        auto *status = put(new ProfileNotificationStatus);
        // With nothing recorded the caption is not merely hidden, it does not exist.
        QVERIFY(!status->findChild<QLabel *>(QStringLiteral("lastFailuresCaption")));

        // Eight entries are more than the section shows. Newest come first and the list stops
        // after four, so steps 8, 7, 6 and 5 appear and 4 to 1 do not.
        for (int i = 1; i <= 8; ++i)
            DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("step %1").arg(i), QStringLiteral("boom %1").arg(i));
        QSignalSpy refreshed(status, &ProfileNotificationStatus::refreshed);
        status->refresh();
        QTRY_COMPARE(refreshed.size(), 1);
        QVERIFY(status->findChild<QLabel *>(QStringLiteral("lastFailuresCaption")));
        QStringList lines;
        for (auto *l : status->findChildren<detail::ClippedLines *>(QStringLiteral("failureLine")))
            lines << l->text();
        QCOMPARE(lines, (QStringList{"step 8: boom 8", "step 7: boom 7", "step 6: boom 6", "step 5: boom 5"}));
    }

    // The app's own failure texts are shown in the user's language; the place labels
    // are fixed words and a service's message stays as the service wrote it.
    void failureLinesFollowTheLanguage()
    {
        signIn(QStringLiteral("mira.multi"));
        DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("configurar avisos do desktop"),
                                                  QStringLiteral("the desktop shows no tray messages"));
        DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("reativar avisos"),
                                                  QStringLiteral("the real-time connection is still down"));
        DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("aviso do desktop"), QStringLiteral("Quota exceeded"));
        // The language changes after the failures were recorded in English, so the translation has
        // to happen when the lines are built and not when a failure is stored.
        L10n::setLanguage(QStringLiteral("pt"));
        auto *status = put(new ProfileNotificationStatus);
        QStringList lines;
        for (auto *l : status->findChildren<detail::ClippedLines *>(QStringLiteral("failureLine")))
            lines << l->text();
        L10n::setLanguage(QStringLiteral("en"));
        // Newest first: the service's "Quota exceeded" is unchanged, the app's own two texts are
        // in Portuguese, and the place labels in front stay as they were recorded.
        QCOMPARE(lines, (QStringList{"aviso do desktop: Quota exceeded",
                                     "reativar avisos: a conexão em tempo real continua fora do ar",
                                     "configurar avisos do desktop: a área de trabalho não mostra mensagens da bandeja"}));
    }

    void channelLineFollowsTheDesktopChannelAndCheckAgainRetries()
    {
        // Both failures are set up before signing in and initializing, so the first attempt of
        // either channel already meets them.
        toasts->failSetup = true;
        channel.reachable = false;
        signIn(QStringLiteral("mira.multi")); // asks the hub for the channel
        runTask(hub().initialize());
        QVERIFY(!DesktopNotificationService::instance().isReady());
        auto *status = put(new ProfileNotificationStatus);
        auto *line = status->findChild<detail::StateLine *>(QStringLiteral("statusChannel"));
        auto *live = status->findChild<detail::StateLine *>(QStringLiteral("statusRealtime"));
        QVERIFY(!line->ok());
        QCOMPARE(line->value(), QStringLiteral("Unavailable on this computer"));
        QVERIFY(!live->ok());
        QCOMPARE(live->value(), QStringLiteral("Disconnected"));

        // Checking again while both stay down: it tried, and says so.
        QSignalSpy refreshed(status, &ProfileNotificationStatus::refreshed);
        // Signing in and initialize() may already have tried, so the counts are taken now and one
        // click must raise each by exactly one.
        const int setups = toasts->setups;
        const int connects = channel.connects;
        QTest::mouseClick(status->findChild<QPushButton *>(QStringLiteral("checkAgainButton")), Qt::LeftButton);
        QTRY_COMPARE(refreshed.size(), 1);
        QCOMPARE(toasts->setups, setups + 1);
        QCOMPARE(channel.connects, connects + 1);
        QVERIFY(!line->ok());
        // Failures are listed newest first, so index 0 is the one this click recorded.
        QCOMPARE(DiagnosticoDeAvisos::instancia().falhas()[0].onde, QStringLiteral("reativar avisos"));

        // Now both come back.
        toasts->failSetup = false;
        // The toasts work again as well at this point, so one click has to bring back both lines.
        channel.reachable = true;
        QTest::mouseClick(status->findChild<QPushButton *>(QStringLiteral("checkAgainButton")), Qt::LeftButton);
        QTRY_COMPARE(refreshed.size(), 2);
        QVERIFY(DesktopNotificationService::instance().isReady());
        QVERIFY(line->ok());
        QCOMPARE(line->value(), QStringLiteral("System (desktop)"));
        QVERIFY(live->ok());
        QCOMPARE(live->value(), QStringLiteral("Connected"));

        // The realtime line follows the channel by itself.
        channel.connected = false;
        channel.onDisconnected();
        QCOMPARE(live->value(), QStringLiteral("Disconnected"));
        // No button is clicked and refresh() is not called here; the line has to change from the
        // hub's own signal.
        QVERIFY(runTask(hub().tentarRegistrarDeNovo()));
        QCOMPARE(live->value(), QStringLiteral("Connected"));

        // After sign-out nothing asks for the channel, so checking again leaves it closed.
        runTask(hub().disconnectWebSocket());
        const int before = channel.connects;
        QVERIFY(runTask(hub().tentarRegistrarDeNovo()));
        QCOMPARE(channel.connects, before);
    }

    void sendTestShowsOneDesktopNotificationOrRecordsWhy()
    {
        signIn(QStringLiteral("mira.multi"));
        runTask(hub().initialize());
        auto *status = put(new ProfileNotificationStatus);
        QSignalSpy refreshed(status, &ProfileNotificationStatus::refreshed);
        auto *send = status->findChild<QPushButton *>(QStringLiteral("sendTestButton"));
        // The notification is handed over within the click itself, so the shown list can be
        // checked without waiting. The refresh that follows takes longer and is waited for below,
        // before the second click.
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(toasts->shown.size(), 1);
        QCOMPARE(toasts->shown[0].toast.title, QStringLiteral("Test notification"));
        QCOMPARE(toasts->shown[0].toast.body, QStringLiteral("If you see this, native notifications work."));
        // The test notification carries no click action.
        QVERIFY(!toasts->shown[0].onClick);
        QTRY_COMPARE(refreshed.size(), 1);

        // From here the fake refuses to show anything. The refresh must still follow, the reason
        // must stand first among the failures, and the sending state must end.
        toasts->failShow = true;
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(refreshed.size(), 2);
        QCOMPARE(status->findChildren<detail::ClippedLines *>(QStringLiteral("failureLine")).first()->text(),
                 QStringLiteral("aviso do desktop: toast refused"));
        QVERIFY(!status->isSendingTest());
    }

    // ---- sign-out

    void signOutAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signsOut");
        // Only the confirm button signs out. The other three ways of closing the dialog must leave
        // the session and the request log untouched.
        QTest::newRow("Logout") << "confirm" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("tap outside") << "outside" << false;
    }
    void signOutAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signsOut);
        signIn(QStringLiteral("ueli.user"));
        auto *exit = put(new ProfileExitSection(auth.get()));
        QTest::mouseClick(exit->signOutCard(), Qt::LeftButton);
        auto *d = dialog<LogoutConfirmDialog>("logoutConfirmDialog");
        QVERIFY(d);
        QVERIFY(d->findChild<QLabel *>(QStringLiteral("dialogText"))->text() == "Are you sure you want to logout?");
        // Escape is sent to the dialog itself, and the tap at (3, 3) lands near the dialog
        // widget's own corner, which counts as outside its panel.
        if (answer == u"confirm")
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("confirmLogoutButton")), Qt::LeftButton);
        else if (answer == u"cancel")
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        else if (answer == u"escape")
            QTest::keyClick(d, Qt::Key_Escape);
        else
            QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        // The closed dialog has to be really deleted before the lookup by name, or it could still
        // be found.
        settle();
        QVERIFY(!dialog<LogoutConfirmDialog>("logoutConfirmDialog"));
        if (signsOut) {
            QVERIFY(exit->isSigningOut());
            // The card's text doubles as the progress display, so it must change while the
            // sign-out runs.
            QCOMPARE(exit->signOutCard()->text(), QStringLiteral("Signing out..."));
            QTRY_VERIFY(!auth->isSignedIn());
            QCOMPARE(requests("POST", QStringLiteral("/api/auth/logout")), 1);
        } else {
            QVERIFY(!exit->isSigningOut());
            QCOMPARE(exit->signOutCard()->text(), QStringLiteral("Sign out"));
            QVERIFY(auth->isSignedIn());
            QCOMPARE(requests("POST", QStringLiteral("/api/auth/logout")), 0);
        }
    }

    // ---- account deletion

    void theWordArmsTheDeletion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("armed");
        // The field turns letters into capitals as they are typed, so "delete" shows as "DELETE"
        // and arms the button.
        QTest::newRow("capitals") << "DELETE" << "DELETE" << true;
        QTest::newRow("lower case") << "delete" << "DELETE" << true;
        // Blanks around the word stay visible in the field but are ignored when it is compared.
        QTest::newRow("blanks around") << " DELETE " << " DELETE " << true;
        // The whole word has to match; beginning with it is not enough.
        QTest::newRow("one letter more") << "DELETEX" << "DELETEX" << false;
        QTest::newRow("short") << "delet" << "DELET" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void theWordArmsTheDeletion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, armed);
        signIn(QStringLiteral("ueli.user"));
        auto *exit = put(new ProfileExitSection(auth.get()));
        QTest::mouseClick(exit->deleteLink(), Qt::LeftButton);
        auto *d = dialog<DeleteAccountDialog>("deleteAccountDialog");
        QVERIFY(d);
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("deleteConfirmField"));
        QCOMPARE(field->placeholderText(), QStringLiteral("DELETE"));
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), shown);
        auto *confirm = d->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton"));
        QCOMPARE(confirm->isEnabled(), armed);
        // The button is clicked in every row. A disabled button ignores the click, so isDeleting()
        // must equal the armed column.
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(d->isDeleting(), armed);
        // An armed row has a real deletion running. It is waited for so that the request is
        // counted and nothing is still under way when cleanup() destroys the widgets.
        if (armed)
            QTRY_VERIFY(!auth->isSignedIn() && !exit->isDeleting());
        settle();
        QCOMPARE(requests("DELETE", QStringLiteral("/api/auth/me")), armed ? 1 : 0);
    }

    void aDeletionCannotBeLeftAndEndsSignedOut()
    {
        signIn(QStringLiteral("ueli.user"));
        auto *exit = put(new ProfileExitSection(auth.get()));
        QTest::mouseClick(exit->deleteLink(), Qt::LeftButton);
        auto *d = dialog<DeleteAccountDialog>("deleteAccountDialog");
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("deleteConfirmField")), QStringLiteral("delete"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton")), Qt::LeftButton);
        // The dialog and the section behind it both report the deletion, so the link under the
        // dialog shows the progress too.
        QVERIFY(d->isDeleting());
        QVERIFY(exit->isDeleting());
        QCOMPARE(exit->deleteLink()->text(), QStringLiteral("Deleting account..."));
        // Escape, Cancel and a tap outside each try to leave while the request is running; none of
        // them may close the dialog before the service has answered.
        QTest::keyClick(d, Qt::Key_Escape);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(dialog<DeleteAccountDialog>("deleteAccountDialog"), d);

        QTRY_VERIFY(!auth->isSignedIn());
        settle();
        QVERIFY(!dialog<DeleteAccountDialog>("deleteAccountDialog"));
        // An empty object means the service no longer knows the login, so the account is gone
        // there and not just signed out here.
        QVERIFY(service->userByLogin(QStringLiteral("ueli.user")).isEmpty());
        // The toast sits on the window and not in the dialog, so it is still there after the
        // dialog has been deleted.
        QCOMPARE(shownToasts(), QStringList{"success: Your account has been deleted."});
        QVERIFY(!exit->isDeleting());
        QCOMPARE(exit->deleteLink()->text(), QStringLiteral("Delete account"));
    }

    void aFailedDeletionStaysInTheDialog()
    {
        signIn(QStringLiteral("ueli.user"));
        auto *exit = put(new ProfileExitSection(auth.get()));
        QTest::mouseClick(exit->deleteLink(), Qt::LeftButton);
        auto *d = dialog<DeleteAccountDialog>("deleteAccountDialog");
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("deleteConfirmField"));
        auto *confirm = d->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton"));
        QTest::keyClicks(field, QStringLiteral("DELETE"));
        // Refuses one deletion only. The second attempt below goes through to the service and
        // succeeds with the same dialog.
        fx->server().scriptNextReply("DELETE", QStringLiteral("/api/auth/me"),
                                     standin::HttpResponse::json(409, QJsonObject{{"error", "Open bookings must be cancelled first."}}));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!d->isDeleting());
        // The service's text appears inside the dialog and not as a toast, and the user stays
        // signed in with the account intact.
        QCOMPARE(d->errorText(), QStringLiteral("Open bookings must be cancelled first."));
        QVERIFY(!exit->isDeleting());
        QVERIFY(auth->isSignedIn());
        QVERIFY(shownToasts().isEmpty());
        QVERIFY(!service->userByLogin(QStringLiteral("ueli.user")).isEmpty());

        // Removing a letter leaves "DELET", which clears the old error. Typing "e" is turned into
        // "E" and completes "DELETE" again, so the button is armed for the second try.
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(d->errorText().isEmpty());
        QTest::keyClicks(field, QStringLiteral("e"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!auth->isSignedIn());
        // The section's own flag is waited for separately, since the sign-out may be visible
        // before the section has finished its work.
        QTRY_VERIFY(!exit->isDeleting());
        QVERIFY(service->userByLogin(QStringLiteral("ueli.user")).isEmpty());

        // Refusing leaves the section as it was.
        signIn(QStringLiteral("mira.multi"));
        QTest::mouseClick(exit->deleteLink(), Qt::LeftButton);
        // Deletes a finished dialog that is still waiting for its deferred deletion, so that the
        // lookup by name can only find the newly opened one.
        settle();
        auto *again = dialog<DeleteAccountDialog>("deleteAccountDialog");
        QTest::mouseClick(again->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        settle();
        QVERIFY(!dialog<DeleteAccountDialog>("deleteAccountDialog"));
        QVERIFY(auth->isSignedIn());
        QVERIFY(!exit->isDeleting());
    }

    // ---- watch pairing

    void theCodeFieldTakesOnlyCodeCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Letters are turned into capitals while typing, as the codes are written in capitals.
        QTest::newRow("lower case") << "abc234" << "ABC234";
        // 1, 0, I, o and O are dropped one by one while the rest is kept in order: a, b, c and 9
        // become "ABC9".
        QTest::newRow("look-alikes refused") << "a1b0cIoO9" << "ABC9";
        // The seventh and later characters are ignored; the first six stay.
        QTest::newRow("six at most") << "ABCDEFGH" << "ABCDEF";
        QTest::newRow("symbols and blanks") << "x y-z!2" << "XYZ2";
    }
    void theCodeFieldTakesOnlyCodeCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // No sign-in is needed, because the filtering happens in the field and no request is sent.
        // The dialog is opened for a child widget but found from the window, so it has to sit
        // somewhere below that window.
        auto *caller = put(new QWidget);
        mostrarPareamentoDeRelogio(caller);
        auto *d = dialog<WatchPairingDialog>("watchPairingDialog");
        QVERIFY(d);
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("watchCodeField"));
        QCOMPARE(field->placeholderText(), QStringLiteral("ABC234"));
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), shown);
    }

    void aShortCodeIsNotSent()
    {
        signIn(QStringLiteral("ueli.user"));
        mostrarPareamentoDeRelogio(put(new QWidget));
        auto *d = dialog<WatchPairingDialog>("watchPairingDialog");
        // Five characters, one fewer than a complete code.
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("watchCodeField")), QStringLiteral("ABC23"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("watchConnectButton")), Qt::LeftButton);
        QCOMPARE(d->messageText(), QStringLiteral("Type the six characters shown on the watch."));
        // Gives a request sent by mistake the chance to reach the server before the count is
        // checked.
        settle();
        QCOMPARE(requests("POST", QStringLiteral("/api/watch/pairing/approve")), 0);
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("watchCancelButton")), Qt::LeftButton);
        settle();
        QVERIFY(!dialog<WatchPairingDialog>("watchPairingDialog"));
    }

    void aKnownCodeConnectsTheWatch()
    {
        signIn(QStringLiteral("ueli.user"));
        // The code has to be known to the service before it is submitted. It is stored in
        // capitals, and typing "wtch42" must still match it.
        service->addPairingCode(QStringLiteral("WTCH42"));
        mostrarPareamentoDeRelogio(put(new QWidget));
        auto *d = dialog<WatchPairingDialog>("watchPairingDialog");
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("watchCodeField")), QStringLiteral("wtch42"));
        // Return in the field submits just as the connect button does.
        QTest::keyClick(d->findChild<QLineEdit *>(QStringLiteral("watchCodeField")), Qt::Key_Return);
        QVERIFY(d->isSending());
        QTRY_VERIFY(d->isConnected());
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("watchTitle"))->text(), QStringLiteral("Watch connected"));
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("watchText"))->text(), QStringLiteral("Your watch is signing in now."));
        // isVisibleTo(d) asks whether the button would show if the dialog did, so the check does
        // not depend on the window really being on screen.
        QVERIFY(d->findChild<QPushButton *>(QStringLiteral("watchDoneButton"))->isVisibleTo(d));
        QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("watchCancelButton"))->isVisibleTo(d));
        // The dialog is connected only after the approval was answered, so the approval is the
        // last request. Comparing whole objects also shows that nothing but the code is sent.
        const auto sent = fx->server().receivedRequests().last();
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), (QJsonObject{{"codigo", "WTCH42"}}));
        // The service takes the approver from the session, so the stored id must be that of the
        // signed-in user.
        QCOMPARE(service->pairingApprovedBy(QStringLiteral("WTCH42")),
                 service->userByLogin(QStringLiteral("ueli.user")).value("id").toString());
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("watchDoneButton")), Qt::LeftButton);
        settle();
        QVERIFY(!dialog<WatchPairingDialog>("watchPairingDialog"));
    }

    void anUnknownCodeShowsTheServicesWords()
    {
        signIn(QStringLiteral("ueli.user"));
        mostrarPareamentoDeRelogio(put(new QWidget));
        auto *d = dialog<WatchPairingDialog>("watchPairingDialog");
        auto *field = d->findChild<QLineEdit *>(QStringLiteral("watchCodeField"));
        // Six allowed characters pass the field and the length check, so the refusal can only come
        // from the service, which has no such code.
        QTest::keyClicks(field, QStringLiteral("ZZZZZZ"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("watchConnectButton")), Qt::LeftButton);
        QTRY_VERIFY(!d->isSending());
        QVERIFY(!d->isConnected());
        QCOMPARE(d->messageText(),
                 QStringLiteral("This code was not found or has expired. Check the code on the watch."));
        // The field was in use for the request and must accept typing again, so the code can be
        // corrected in the same dialog.
        QVERIFY(field->isEnabled());
        QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(d->messageText().isEmpty());

        // Signed out, the service refuses and the dialog says the session ended.
        runTask(auth->logout());
        QTest::keyClicks(field, QStringLiteral("Z"));
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("watchConnectButton")), Qt::LeftButton);
        QTRY_VERIFY(!d->isSending());
        QCOMPARE(d->messageText(), QStringLiteral("Your session expired. Please sign in again."));
    }

    // ---- looks

    void glyphsExist()
    {
        // Without the icon font the widths measured below would mean nothing, so its presence is
        // checked first.
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        // Each icon must fit within the size of 24 that was asked for. The name is passed as the
        // failure message, so the output tells which one is too wide.
        for (const char *n : {"check_circle", "error_outline", "notifications_none", "refresh", "logout",
                              "chevron_right", "warning_amber", "watch"})
            QVERIFY2(fm.horizontalAdvance(Icon::glyph(QLatin1String(n))) <= 24, n);
    }

    // Long translations (Tamil) fit a narrow sheet: the status buttons stack rather than
    // clip their labels, and the section is never wider than the sheet.
    void longTranslationsFitANarrowSheet()
    {
        signIn(QStringLiteral("mira.multi"));
        // Set before the widget is built, so its labels and size hints come from the Tamil texts.
        L10n::setLanguage(QStringLiteral("ta"));
        auto *status = put(new ProfileNotificationStatus);
        // The narrow width is applied after the widget is in place, and settle() lets the layout
        // run before anything is measured.
        window->resize(340, 700);
        settle();
        L10n::setLanguage(QStringLiteral("en"));
        QVERIFY2(status->width() <= 340, qPrintable(QString::number(status->width())));
        auto *row = status->findChild<detail::FoldingQueue *>(QStringLiteral("notificationButtons"));
        QVERIFY(row);
        for (auto *name : {"sendTestButton", "checkAgainButton"}) {
            // A button at least as wide as its size hint has room for its whole label. Squeezed
            // side by side, it would become narrower than that.
            auto *b = status->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY2(b->width() >= b->sizeHint().width(), name);
        }
    }

    // Set ORVELA_SHOTS_DIR to a folder to get PNGs of every piece at panel width.
    void screenshots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("en") << "en" << true;
        QTest::newRow("pt") << "pt" << true;
        QTest::newRow("pt light") << "pt" << false;
    }
    void screenshots();
};

// Writes what the widget paints as a PNG. The folder has to exist, since save() does not create
// it, and a file of the same name is overwritten.
void TestProfileSections::saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("ORVELA_SHOTS_DIR");
    QVERIFY(w->grab().save(dir + u'/' + name + QStringLiteral(".png")));
}

void TestProfileSections::screenshots()
{
    QFETCH(QString, language);
    QFETCH(bool, dark);
    // Checked before any setup, so ordinary runs skip all rows. A variable that is set but empty
    // counts as not set.
    if (qEnvironmentVariableIsEmpty("ORVELA_SHOTS_DIR"))
        QSKIP("ORVELA_SHOTS_DIR not set");
    L10n::setLanguage(language);
    // Keeps the files of the rows apart: the tags are "en", "pt" and "pt-light".
    const QString tag = language + (dark ? QString() : QStringLiteral("-light"));
    // The theme property and the style sheet are set before the widgets are created, so they find
    // the right theme from the start.
    window->setProperty("orvelaThemeDark", dark);
    window->setStyleSheet(dark ? QStringLiteral("background: #0A0A0B; color: white;")
                               : QStringLiteral("background: white; color: #18181B;"));
    window->layout()->setContentsMargins(16, 16, 16, 16);
    static_cast<QVBoxLayout *>(window->layout())->setSpacing(18);
    QVERIFY(service->approveUser(QStringLiteral("ueli.user"), {"USER", "ADMIN", "MANAGER"}));
    signIn(QStringLiteral("ueli.user"));
    runTask(hub().initialize());
    auto *sw = put(new ProfileRoleSwitcher(auth.get()));
    auto *status = put(new ProfileNotificationStatus);
    // A long failure text is recorded so that the picture also shows how the failure line copes
    // with limited width.
    DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("consultar tokens"),
                                              QStringLiteral("Connection refused while reading the registered devices of this account"));
    QSignalSpy refreshed(status, &ProfileNotificationStatus::refreshed);
    status->refresh();
    // Waits for the device count, so the first picture does not show the "…" placeholder.
    QTRY_COMPARE(refreshed.size(), 1);
    auto *exit = put(new ProfileExitSection(auth.get()));
    // The stretch after the last widget takes up the free height and keeps the pieces together at
    // the top.
    static_cast<QVBoxLayout *>(window->layout())->addStretch(1);
    window->resize(380, 760);
    settle();
    saveShot(window.get(), QStringLiteral("panel-") + tag);

    QTest::mouseClick(sw->segment(UserRole::ADMIN), Qt::LeftButton);
    settle();
    saveShot(sw, QStringLiteral("switching-") + tag);
    QTRY_VERIFY(!sw->isSwitching() || auth->currentUser()->role() == UserRole::ADMIN);

    QTest::mouseClick(exit->signOutCard(), Qt::LeftButton);
    settle();
    saveShot(window.get(), QStringLiteral("logout-") + tag);
    // Escape closes the dialog without signing out; the pictures that follow need the session.
    QTest::keyClick(dialog<LogoutConfirmDialog>("logoutConfirmDialog"), Qt::Key_Escape);
    settle();

    QTest::mouseClick(exit->deleteLink(), Qt::LeftButton);
    auto *d = dialog<DeleteAccountDialog>("deleteAccountDialog");
    QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("deleteConfirmField")), QStringLiteral("delete"));
    // Puts the message in the dialog directly, without a request, so the account survives for the
    // watch pictures. Typing comes first because an edit clears the error.
    d->setError(QStringLiteral("Open bookings must be cancelled first."));
    settle();
    saveShot(window.get(), QStringLiteral("delete-") + tag);
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    settle();

    mostrarPareamentoDeRelogio(exit);
    auto *w = dialog<WatchPairingDialog>("watchPairingDialog");
    // Three characters are too short, so the click produces the hint for an incomplete code and
    // the first watch picture shows it.
    QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("watchCodeField")), QStringLiteral("abc"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("watchConnectButton")), Qt::LeftButton);
    settle();
    saveShot(window.get(), QStringLiteral("watch-") + tag);
    // The same field still holds "ABC", so typing "234" completes the code that has just been
    // registered.
    service->addPairingCode(QStringLiteral("ABC234"));
    QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("watchCodeField")), QStringLiteral("234"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("watchConnectButton")), Qt::LeftButton);
    QTRY_VERIFY(w->isConnected());
    settle();
    saveShot(window.get(), QStringLiteral("watch-done-") + tag);
}

// Generates main(), which runs the private slots as tests, each with its own init() and cleanup().
// The moc file included below is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestProfileSections)
#include "tst_profile_sections.moc"
