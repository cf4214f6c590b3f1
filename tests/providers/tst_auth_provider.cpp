#include "providers/auth_provider.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/sign_in/biometric_service.h"
#include "services/router/redirect.h"
#include "services/token_storage.h"
#include "services/web_socket_service.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using standin::HttpResponse;
using testsupport::failureOf;
using testsupport::runTask;

namespace {

// Plain literals, so the accounts can be compile-time constants; callers convert them with
// fromLatin1 when signing in.
struct Account
{
    const char *login;
    const char *password;
};
constexpr Account kAdmin{"ana.admin", "Admin#2025x"};
constexpr Account kUser{"ueli.user", "User#2025xy"};
// Can switch to SUPPORT but not to ADMIN, which the role switching case relies on for both its
// success and its refusal.
constexpr Account kMulti{"mira.multi", "Multi#2025x"};

// Waits for the read to finish. An empty optional means nothing is stored, which the cases use as
// proof of deletion.
std::optional<QString> storedCookie()
{
    return runTask(TokenStorage::instance().readSessionCookie());
}
std::optional<QString> storedToken()
{
    return runTask(TokenStorage::instance().readToken());
}

// Where the router sends this session from the sign-in page.
QString landing(const AuthProvider &auth)
{
    // Feeds the provider's loading flag and user to the router's own rule with /login as the
    // requested page. Signed out, the answer stays /login; signed in as an ordinary USER it
    // becomes /app/book.
    return resolveLocation(RedirectInput{auth.isLoading(), auth.user()},
                           Location::parse(QStringLiteral("/login")))
        .location.path;
}

HttpResponse jsonReply(int status, const QJsonObject &body, const standin::HeaderList &extra = {})
{
    HttpResponse r = HttpResponse::json(status, body);
    // Appended after the headers that json() sets, so a caller can add a Set-Cookie without losing
    // them.
    r.headers += extra;
    return r;
}

} // namespace

// QtTest runs the private slots as cases, with init and cleanup around each data row as well; a
// slot ending in _data supplies the rows for its namesake. The helpers sit in the ordinary private
// section so that they are not taken for cases.
class TestAuthProvider : public QObject
{
    Q_OBJECT

private:
    // Owns the local server for one case. It is rebuilt in init, so requests and scripted replies
    // do not carry over.
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;

    int requestsTo(const QString &path) const
    {
        // Adds the comparison result, 1 or 0, per recorded request. The path must match exactly,
        // and requests that never reached the server are not counted.
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.path() == path;
        return n;
    }
    // A provider whose start-up check has ended.
    std::unique_ptr<AuthProvider> settledProvider()
    {
        auto p = std::make_unique<AuthProvider>();
        // QTRY_VERIFY leaves its enclosing function with a bare return, which does not compile in
        // a function that returns a value, hence the lambda. On a timeout the failure is recorded
        // and the provider is still handed back.
        [&] { QTRY_VERIFY(!p->isLoading()); }();
        return p;
    }
    // A cookie the service accepts, stored as the app stores it, and nothing held.
    QString storeValidSession(const Account &account)
    {
        // Signs in through a temporary provider that is destroyed on return without a logout, so
        // the service still accepts the cookie.
        auto p = settledProvider();
        runTask(p->login(QString::fromLatin1(account.login), QString::fromLatin1(account.password)));
        // An empty string comes back if the sign-in stored nothing; a caller that depends on the
        // cookie's content should check it first.
        const QString cookie = storedCookie().value_or(QString());
        // Drops the session held in memory, so the next provider can only find it in the store.
        // The requests are cleared too, so later counts leave out this sign-in.
        ApiService::instance().resetForTesting();
        fx->server().clearReceivedRequests();
        return cookie;
    }

private Q_SLOTS:
    void init()
    {
        // A fake store keeps the not-awaited cookie deletions of one case from landing
        // in the next one, as a real keyring's slower round trips would.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        // The fixture must exist before the handler is set on its server. If it does not listen,
        // the failed check in init makes QtTest skip the case.
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        // These deletions go to the fake store installed above, so that replacement has to come
        // first.
        runTask(TokenStorage::instance().deleteToken());
        runTask(TokenStorage::instance().deleteSessionCookie());
        // Removes the reader a biometric case may have left in the singleton; otherwise later
        // start-up checks would follow its answer.
        BiometricService::instance().setSwitchReader({});
        // Called for its effect, with the result ignored: a flag left by an earlier logout would
        // let the logout case pass without its own logout setting it.
        BiometricService::instance().takeAutoPromptSuppressed();
    }
    void cleanup()
    {
        // The hook is static and outlives the provider that set it, so it is cleared before the
        // next case makes requests.
        ApiService::sessionExpiredHandler = nullptr;
        fx.reset();
        service.reset();
    }

    void restoresTheStoredSessionAtStart()
    {
        const QString cookie = storeValidSession(kAdmin);
        QVERIFY(cookie.startsWith(QLatin1String("auth_session=")));

        AuthProvider auth;
        // The constructor only begins the check. Straight after it the provider is loading and has
        // no user, which is also why a spy attached now still catches the notification.
        QVERIFY(auth.isLoading());
        QVERIFY(!auth.user());
        QSignalSpy changed(&auth, &AuthProvider::changed);
        QTRY_VERIFY(!auth.isLoading());
        QVERIFY(auth.currentUser());
        QCOMPARE(auth.currentUser()->email(), QStringLiteral("ana.admin"));
        QCOMPARE(auth.user()->role, QStringLiteral("ADMIN"));
        // The end of loading and the arrival of the user are announced together, not as two
        // changes.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(storedCookie(), cookie);
        // Only the session check asks for the account; the notification hub's own
        // requests after sign-in (unread count, channel) are not the session's business.
        QList<standin::HttpRequest> sent;
        for (const auto &r : fx->server().receivedRequests())
            if (r.path().startsWith(QLatin1String("/api/auth/")))
                sent << r;
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].path(), QStringLiteral("/api/auth/me"));
        // The stored text is already a name=value pair and goes into the header unchanged.
        QCOMPARE(sent[0].header("Cookie"), cookie.toLatin1());
    }

    void failedCheckSignsOutAndDeletesTheCookie_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("meRequests"); // without a session the service is not asked
        QTest::newRow("no stored cookie") << "none" << 0;
        QTest::newRow("cookie the service refuses") << "refused" << 1;
        // A successful status is not enough: a 200 reply with no user in it counts as a failed
        // check.
        QTest::newRow("reply without user") << "no user" << 1;
        // The count is 0 because the closed server records nothing, not because the provider
        // leaves out the check.
        QTest::newRow("service unreachable") << "down" << 0;
    }
    void failedCheckSignsOutAndDeletesTheCookie()
    {
        QFETCH(QString, failure);
        QFETCH(int, meRequests);
        // The cookie, the scripted reply and the closed server must be in place before the
        // provider is built, since construction starts the check.
        if (failure != QLatin1String("none"))
            runTask(TokenStorage::instance().saveSessionCookie(QStringLiteral("auth_session=stale")));
        if (failure == QLatin1String("no user"))
            fx->server().scriptNextReply("GET", QStringLiteral("/api/auth/me"),
                                         jsonReply(200, {{QStringLiteral("ok"), true}}));
        if (failure == QLatin1String("down"))
            fx->server().close();

        AuthProvider auth;
        QSignalSpy changed(&auth, &AuthProvider::changed);
        QTRY_VERIFY(!auth.isLoading());
        QVERIFY(!auth.user());
        // Read without retrying: by the time loading ends, the deletion must already be visible.
        QVERIFY(!storedCookie());
        QVERIFY(!ApiService::instance().sessionCookie());
        // A 401 during the start-up check finds nobody signed in: one notification only.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(landing(auth), QStringLiteral("/login"));
        QCOMPARE(requestsTo(QStringLiteral("/api/auth/me")), meRequests);
    }

    void biometricStartResumesNothing_data()
    {
        QTest::addColumn<int>("answer"); // 1 on, 0 off, -1 the question fails
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("meRequests");
        // The stored session is valid here, yet it is neither used nor checked, so the user has to
        // sign in again.
        QTest::newRow("switched on") << 1 << false << 0;
        QTest::newRow("switched off") << 0 << true << 1;
        QTest::newRow("switch unreadable counts as off") << -1 << true << 1;
    }
    void biometricStartResumesNothing()
    {
        QFETCH(int, answer);
        QFETCH(bool, signedIn);
        QFETCH(int, meRequests);
        // Done while the switch reader is still cleared by init, so the temporary provider's
        // start-up is not affected by the row's answer.
        storeValidSession(kUser);
        // Biometric sign-in counts as on only with saved credentials beside the switch.
        auto saved = std::make_shared<FakeCredentialStore>();
        saved->setEntry(QLatin1String(BiometricService::kNicknameKey), QStringLiteral("ueli.user"));
        saved->setEntry(QLatin1String(BiometricService::kPasswordKey), QStringLiteral("secret"));
        BiometricService::instance().setCredentialStore(saved);
        // Captures the answer by value because the singleton keeps the reader after this function
        // has returned.
        BiometricService::instance().setSwitchReader([answer]() -> bool {
            if (answer < 0)
                throw std::runtime_error("store unavailable");
            return answer == 1;
        });

        AuthProvider auth;
        QTRY_VERIFY(!auth.isLoading());
        QCOMPARE(auth.isSignedIn(), signedIn);
        QCOMPARE(requestsTo(QStringLiteral("/api/auth/me")), meRequests);
    }

    void signInLandsOnTheRoleHome_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("home");
        QTest::newRow("admin") << "ana.admin" << "Admin#2025x" << "ADMIN" << "/app/dashboard";
        QTest::newRow("manager") << "marco.manager" << "Manager#2025x" << "MANAGER" << "/app/dashboard";
        QTest::newRow("support") << "sofia.support" << "Support#2025x" << "SUPPORT" << "/app/support";
        QTest::newRow("user") << "ueli.user" << "User#2025xy" << "USER" << "/app/book";
        QTest::newRow("kiosk") << "kiosk.lobby" << "Kiosk#2025x" << "KIOSK" << "/tv";
        // The pending password change outranks the role's home: a plain USER would land on
        // /app/book.
        QTest::newRow("must change password") << "carla.change" << "Change#2025x" << "USER"
                                              << "/change-password";
        // Signing in succeeds for a rejected account; only the router holds it back, again ahead
        // of the USER home.
        QTest::newRow("rejected") << "rita.rejected" << "Reject#2025x" << "USER" << "/pending-approval";
    }
    void signInLandsOnTheRoleHome()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, role);
        QFETCH(QString, home);
        auto auth = settledProvider();
        QCOMPARE(landing(*auth), QStringLiteral("/login"));
        QSignalSpy changed(auth.get(), &AuthProvider::changed);

        runTask(auth->login(login, password));
        // Checked right after the task ends, so the user must be set and announced before login
        // completes.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(auth->user()->role, role);
        QVERIFY(!auth->isLoading());
        QCOMPARE(landing(*auth), home);

        const QString cookie = storedCookie().value_or(QString());
        QVERIFY(cookie.startsWith(QLatin1String("auth_session=")));
        QCOMPARE(ApiService::instance().sessionCookie(), cookie);
        // The token is the cookie's value without its name. For auth_session=abc the equals sign
        // is at index 12, so mid(13) gives abc.
        QCOMPARE(storedToken(), cookie.mid(cookie.indexOf(QLatin1Char('=')) + 1));
        const auto sent = fx->server().receivedRequests().last();
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        // The field is called email but carries the login name as typed, such as ueli.user.
        QCOMPARE(body.value(QStringLiteral("email")).toString(), login);
        QCOMPARE(body.value(QStringLiteral("password")).toString(), password);
    }

    void failedSignInChangesNothing_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // An empty message means that only the failure itself is checked, not its text.
        QTest::newRow("wrong password") << "ueli.user" << "nope" << "";
        QTest::newRow("awaiting approval") << "pedro.pending" << "Pending#2025x" << "pending approval";
    }
    void failedSignInChangesNothing()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, message);
        auto auth = settledProvider();
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        const auto error = failureOf(auth->login(login, password));
        // Must come before the rethrow below, because rethrowing a null exception pointer is
        // undefined behaviour.
        QVERIFY(error);
        if (!message.isEmpty()) {
            try {
                std::rethrow_exception(error);
            } catch (const ApiException &e) {
                QVERIFY(e.message().contains(message));
            }
        }
        QVERIFY(!auth->user());
        // Not even a passing loading state may be announced, or screens would redraw for an
        // attempt that changed nothing.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!storedToken());
    }

    void signInWithoutSessionCookieStoresNoToken()
    {
        // Plants a token from a different session, so the case can tell a removed token from one
        // that was merely never written.
        runTask(TokenStorage::instance().saveToken(QStringLiteral("token-of-someone-else")));
        auto auth = settledProvider();
        // The body holds only the user and the session appears just in the header. The scripted
        // reply stands in for the service's own answer, so the password below need not match the
        // account.
        fx->server().scriptNextReply(
            "POST", QStringLiteral("/api/auth/login"),
            jsonReply(200, {{QStringLiteral("user"), service->userByLogin(QStringLiteral("ueli.user"))}},
                      {{QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("auth_session=fromheader; Path=/")}}));

        runTask(auth->login(QStringLiteral("ueli.user"), QStringLiteral("whatever")));
        QVERIFY(auth->isSignedIn());
        QVERIFY(!storedToken());
        // Only the name=value part is held; the attribute after the semicolon, Path=/, is cut off.
        QCOMPARE(ApiService::instance().sessionCookie(), QStringLiteral("auth_session=fromheader"));
    }

    void unauthorizedReplySignsOutEverywhere()
    {
        auto auth = settledProvider();
        runTask(auth->login(QString::fromLatin1(kUser.login), QString::fromLatin1(kUser.password)));
        QVERIFY(storedToken());
        // The counter belongs to a singleton and keeps growing across cases, so only the
        // difference is compared.
        const int closes = WebSocketService::instance().disconnectCount();
        QSignalSpy changed(auth.get(), &AuthProvider::changed);

        fx->server().scriptNextReply("GET", QStringLiteral("/api/bookings"),
                                     jsonReply(401, {{QStringLiteral("error"), QStringLiteral("Session expired")}}));
        // The request is made on the API client, not on the provider: a 401 to an unrelated call
        // must still sign the provider out through the expiry hook.
        const auto error = failureOf(ApiService::instance().getBookings());
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(UnauthorizedException, std::rethrow_exception(error));

        // The user and the held cookie are already gone when the caller sees the error. The stored
        // copies are deleted without being awaited, so those checks retry.
        QVERIFY(!auth->user());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(landing(*auth), QStringLiteral("/login"));
        QVERIFY(!ApiService::instance().sessionCookie());
        QTRY_VERIFY(!storedCookie());
        // The ended session's token must not be offered again by the ticket channel.
        QTRY_VERIFY(!storedToken());
        QCOMPARE(WebSocketService::instance().disconnectCount(), closes + 1);
    }

    void silentCheckThatFailsSignsOut()
    {
        auto auth = settledProvider();
        runTask(auth->login(QString::fromLatin1(kAdmin.login), QString::fromLatin1(kAdmin.password)));
        // Closed only after signing in, so the silent check starts from a live session and fails
        // for lack of a connection.
        fx->server().close();
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        runTask(auth->checkAuth(true));
        QVERIFY(!auth->user());
        QVERIFY(!auth->isLoading());
        // Only a lower bound: the number of notifications during a silent check is left open.
        QVERIFY(changed.count() >= 1);
        QVERIFY(!storedCookie());
    }

    void switchRoleReplacesTheUser()
    {
        auto auth = settledProvider();
        runTask(auth->login(QString::fromLatin1(kMulti.login), QString::fromLatin1(kMulti.password)));
        QSignalSpy changed(auth.get(), &AuthProvider::changed);

        runTask(auth->switchRole(UserRole::SUPPORT));
        QCOMPARE(auth->user()->role, QStringLiteral("SUPPORT"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(landing(*auth), QStringLiteral("/app/support"));
        // The copy is taken before the refused switch below, which may add a request of its own.
        const auto sent = fx->server().receivedRequests().last();
        QCOMPARE(sent.path(), QStringLiteral("/api/auth/switch-role"));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(),
                 (QJsonObject{{QStringLiteral("role"), QStringLiteral("SUPPORT")}}));

        // A role the account does not hold is refused and nothing changes.
        QVERIFY(failureOf(auth->switchRole(UserRole::ADMIN)));
        // The earlier role remains and the count is still 1, so the refused switch neither altered
        // the user nor announced anything.
        QCOMPARE(auth->user()->role, QStringLiteral("SUPPORT"));
        QCOMPARE(changed.count(), 1);
    }

    void restoreFromCookie()
    {
        const QString cookie = storeValidSession(kAdmin);
        // With the stored copy gone the new provider starts signed out, while the service still
        // accepts the cookie passed in by hand.
        runTask(TokenStorage::instance().deleteSessionCookie());
        auto auth = settledProvider();
        QVERIFY(!auth->isSignedIn());

        runTask(auth->restoreSessionFromCookie(cookie));
        QCOMPARE(auth->currentUser()->email(), QStringLiteral("ana.admin"));
        QCOMPARE(storedCookie(), cookie);

        // A refused cookie is forgotten and the failure reaches the caller; the user stays.
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        // A server error rather than a 401, so the failure does not come from the expired-session
        // path that would remove the user.
        fx->server().scriptNextReply("GET", QStringLiteral("/api/auth/me"),
                                     jsonReply(500, {{QStringLiteral("error"), QStringLiteral("Broken")}}));
        QVERIFY(failureOf(auth->restoreSessionFromCookie(QStringLiteral("auth_session=bad"))));
        QCOMPARE(auth->currentUser()->email(), QStringLiteral("ana.admin"));
        QCOMPARE(changed.count(), 0);
        // The good cookie from the first restore is not put back: the user stays, but no session
        // is held or stored.
        QVERIFY(!ApiService::instance().sessionCookie());
        QTRY_VERIFY(!storedCookie());
    }

    // Nobody counts as signed in before the session is held and stored: a screen that
    // reacts to the user finds the session there.
    void signedInOnlyOnceTheSessionIsStored()
    {
        auto store = std::make_shared<FakeCredentialStore>();
        TokenStorage::instance().setStore(store);
        auto auth = settledProvider();
        QSignalSpy notRemembered(auth.get(), &AuthProvider::sessionNotRemembered);
        // Forgets the start-up's store calls, so the write count below belongs to the sign-in
        // alone. The delay then stretches each store operation, leaving time to look at the
        // provider halfway.
        store->clearCalls();
        store->setLatency(std::chrono::milliseconds(30));
        // The task is kept instead of run to its end, since the provider must be observed while
        // the sign-in is still storing.
        auto signingIn = auth->login(QString::fromLatin1(kAdmin.login), QString::fromLatin1(kAdmin.password));
        // The reply's own cookie is taken first; then the sign-in stores the session.
        QTRY_VERIFY(store->callCount(FakeCredentialStore::Operation::Write) >= 2);
        QVERIFY(!auth->isSignedIn());
        // Finishing the task here keeps it from outliving the provider and store it works with.
        runTask(std::move(signingIn));
        QVERIFY(auth->isSignedIn());
        QVERIFY(store->entry(QStringLiteral("session_cookie")).has_value());
        QVERIFY(store->entry(QStringLiteral("auth_token")).has_value());
        // The signal is for a session that could not be saved; both writes succeeded, so it stays
        // silent.
        QCOMPARE(notRemembered.count(), 0);
    }

    // A provider gone while the cookie is being stored is left alone: nothing of it is
    // read again and no request goes out for it.
    void restoreStopsWhenTheProviderIsGone()
    {
        const QString cookie = storeValidSession(kAdmin);
        auto store = std::make_shared<FakeCredentialStore>();
        // A fresh, empty store: the provider finds no cookie at start-up, so a later account
        // request could only come from the restore.
        TokenStorage::instance().setStore(store);
        auto auth = settledProvider();
        fx->server().clearReceivedRequests();
        store->setLatency(std::chrono::milliseconds(30));
        auto restoring = auth->restoreSessionFromCookie(cookie);
        // Destroyed while the delayed cookie write is still pending, so the task resumes with its
        // provider gone.
        auth.reset();
        // The task must still run to its end. It has to notice the missing provider itself before
        // it goes on to the account check.
        runTask(std::move(restoring));
        QCOMPARE(requestsTo(QStringLiteral("/api/auth/me")), 0);
    }

    void clearMustChangePasswordKeepsAreasAndRoles()
    {
        auto auth = settledProvider();
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        auth->clearMustChangePassword(); // nobody signed in: nothing happens
        QCOMPARE(changed.count(), 0);

        // Rejection and a pending password change are set together, which shows their order in the
        // router: the page is /pending-approval, not /change-password.
        const QJsonObject json{
            {QStringLiteral("id"), QStringLiteral("u-7")},
            {QStringLiteral("email"), QStringLiteral("lia.areas")},
            {QStringLiteral("name"), QStringLiteral("Lia")},
            {QStringLiteral("role"), QStringLiteral("MANAGER")},
            {QStringLiteral("roles"), QJsonArray{QStringLiteral("MANAGER"), QStringLiteral("USER")}},
            {QStringLiteral("areas"), QJsonArray{QStringLiteral("BUSINESS"), QStringLiteral("TECH_DESIGN")}},
            {QStringLiteral("mustChangePassword"), true},
            {QStringLiteral("accessStatus"), QStringLiteral("REJECTED")},
            {QStringLiteral("accessRejectionReason"), QStringLiteral("Wrong team")},
            {QStringLiteral("avatarUrl"), QStringLiteral("/uploads/a.png")},
        };
        auth->updateUser(json);
        QCOMPARE(changed.count(), 1);
        // A copy, because the call below changes the provider's user and a reference could not
        // show the earlier values.
        const User before = *auth->currentUser();
        QCOMPARE(landing(*auth), QStringLiteral("/pending-approval"));

        auth->clearMustChangePassword();
        QCOMPARE(changed.count(), 2);
        const User &after = *auth->currentUser();
        QVERIFY(!after.mustChangePassword());
        // Clearing the flag also turns REJECTED into APPROVED and drops the reason, which is why
        // the router now lets the manager through to the dashboard.
        QCOMPARE(after.accessStatus(), QStringLiteral("APPROVED"));
        QVERIFY(!after.accessRejectionReason());
        QCOMPARE(after.areas(), before.areas());
        QCOMPARE(after.roles(), before.roles());
        QCOMPARE(after.role(), before.role());
        QCOMPARE(after.avatarUrl(), before.avatarUrl());
        // The JSON gives no creation time, so this checks that the value the user had is carried
        // over and not made anew.
        QCOMPARE(after.createdAt(), before.createdAt());
        QCOMPARE(landing(*auth), QStringLiteral("/app/dashboard"));
    }

    void theLaterProviderHoldsTheHook()
    {
        const QJsonObject json{{QStringLiteral("id"), QStringLiteral("1")},
                               {QStringLiteral("email"), QStringLiteral("a")},
                               {QStringLiteral("name"), QStringLiteral("A")},
                               {QStringLiteral("role"), QStringLiteral("USER")}};
        // Both providers set the same static hook when built, so the order of these two lines
        // decides which one reacts.
        auto first = settledProvider();
        auto second = settledProvider();
        // Puts a user into each provider without a sign-in, so no session or service request is
        // involved.
        first->updateUser(json);
        second->updateUser(json);

        QVERIFY(ApiService::sessionExpiredHandler);
        ApiService::sessionExpiredHandler();
        QVERIFY(first->isSignedIn());
        QVERIFY(!second->isSignedIn());

        // The hook of a provider that is gone does nothing.
        second.reset();
        // The hook is still set after its owner is destroyed. Calling it must not touch the dead
        // provider, nor fall back to the first one.
        ApiService::sessionExpiredHandler();
        QVERIFY(first->isSignedIn());
    }

    void logoutAlwaysEndsTheLocalSession_data()
    {
        QTest::addColumn<QString>("serviceAnswer");
        QTest::newRow("service agrees") << "ok";
        QTest::newRow("service fails") << "500";
        QTest::newRow("service unreachable") << "down";
    }
    void logoutAlwaysEndsTheLocalSession()
    {
        QFETCH(QString, serviceAnswer);
        auto auth = settledProvider();
        runTask(auth->login(QString::fromLatin1(kUser.login), QString::fromLatin1(kUser.password)));
        // Taken after signing in, so a disconnect during start-up or sign-in is not counted as the
        // logout's.
        const int closes = WebSocketService::instance().disconnectCount();
        // The ok row scripts nothing and is answered by the service's normal handler.
        if (serviceAnswer == QLatin1String("500"))
            fx->server().scriptNextReply("POST", QStringLiteral("/api/auth/logout"),
                                         jsonReply(500, {{QStringLiteral("error"), QStringLiteral("Broken")}}));
        if (serviceAnswer == QLatin1String("down"))
            fx->server().close();
        QSignalSpy changed(auth.get(), &AuthProvider::changed);

        // Must end without an exception even when the service fails or cannot be reached; an error
        // there must not keep the user signed in.
        runTask(auth->logout());
        QVERIFY(!auth->user());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!ApiService::instance().sessionCookie());
        // The token is gone when logout returns, whereas the cookie's deletion may still be under
        // way and is waited for.
        QVERIFY(!storedToken());
        QTRY_VERIFY(!storedCookie());
        // Logout sets this flag. Init has taken any older one, so a true result can only come from
        // this case.
        QVERIFY(BiometricService::instance().takeAutoPromptSuppressed());
        QCOMPARE(WebSocketService::instance().disconnectCount(), closes + 1);
        QCOMPARE(landing(*auth), QStringLiteral("/login"));
    }
};

// Runs the cases under a QCoreApplication, which gives an event loop without needing a display.
// The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAuthProvider)
#include "tst_auth_provider.moc"
