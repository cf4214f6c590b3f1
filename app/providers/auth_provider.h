#pragma once

#include "models/user.h"
#include "services/router/session_source.h"

#include <QCoroTask>
#include <QJsonObject>

#include <optional>

class ApiService;

// Who is signed in and whether the session is still being checked. The only place that
// starts and ends a session; the router listens to `changed` to re-run its redirects.
class AuthProvider : public SessionSource
{
    Q_OBJECT
public:
    // Starts the session check at once (not awaited) and takes over the API client's
    // session-expired hook; the newest provider holds it.
    explicit AuthProvider(QObject *parent = nullptr);
    ~AuthProvider() override;

    // SessionSource
    bool isLoading() const override { return m_isLoading; }
    std::optional<SessionUser> user() const override;

    // The signed-in user's record.
    const std::optional<User> &currentUser() const { return m_user; }
    bool isSignedIn() const { return m_user.has_value(); }
    // A sign-out has begun and not yet ended: the user is still held, but nothing new
    // should be asked in the session's name.
    bool isSigningOut() const { return m_signingOut; }

    // Re-reads the session from the service. Never fails; any failure signs out and
    // deletes the stored cookie. A silent check never touches isLoading.
    QCoro::Task<void> checkAuth(bool silent = false);
    // Fails with the service's failure and then leaves the provider unchanged.
    QCoro::Task<void> login(const QString &userName, const QString &password);
    // Always ends the local session, whatever the service answers.
    QCoro::Task<void> logout();
    QCoro::Task<void> switchRole(UserRole role);
    // Fails with the service's failure after forgetting the cookie; `user` is kept.
    QCoro::Task<void> restoreSessionFromCookie(const QString &cookie);

    void updateUser(const QJsonObject &userJson);
    void clearMustChangePassword();

    // Called by the API client on a 401 reply, before it raises UnauthorizedException.
    void _onSessionExpired();

Q_SIGNALS:
    // A sign-in or a restored session that lives in memory only: the machine's credential
    // store is missing, locked or refused it, so the next start begins signed out.
    void sessionNotRemembered();
    // A sign-out began (`changed` follows once it has ended).
    void signOutStarted();

private:
    void setUser(std::optional<User> user);
    void tellIfNotRemembered();
    void notify() { Q_EMIT changed(); }

    std::optional<User> m_user;
    bool m_isLoading = true;
    bool m_signingOut = false;
    ApiService &_api;
};
