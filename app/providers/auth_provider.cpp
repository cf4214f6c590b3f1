#include "providers/auth_provider.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/sign_in/biometric_service.h"
#include "services/token_storage.h"
#include "services/notifications/unified_notification_service.h"
#include "services/web_socket_service.h"

#include <QCoroTimer>
#include <QPointer>

namespace {

constexpr auto kUserKey = QLatin1StringView("user");

User userFromReply(const QJsonObject &reply)
{
    const QJsonValue user = reply.value(kUserKey);
    if (!user.isObject())
        throw ApiException(L10n::tr(QStringLiteral("The reply carries no user.")));
    return User::fromJson(user.toObject());
}

// Connecting the realtime channel must never undo a session that is already valid.
QCoro::Task<void> connectNotifications()
{
    try {
        co_await UnifiedNotificationService::instance().requestPermissionsAfterLogin();
    } catch (...) {
    }
}

// Forgets the held cookie and deletes its stored copy in the background.
void forgetCookie(ApiService &api)
{
    AppStart::runDetached(api.setSessionCookie(std::nullopt));
}

} // namespace

AuthProvider::AuthProvider(QObject *parent) : SessionSource(parent), _api(ApiService::instance())
{
    ApiService::sessionExpiredHandler = [self = QPointer<AuthProvider>(this)] {
        if (self)
            self->_onSessionExpired();
    };
    AppStart::runDetached(checkAuth(false));
}

AuthProvider::~AuthProvider() = default;

std::optional<SessionUser> AuthProvider::user() const
{
    if (!m_user)
        return std::nullopt;
    return SessionUser{json::writeEnum(m_user->role()).toString(),
                       m_user->accessStatus(), m_user->mustChangePassword()};
}

void AuthProvider::setUser(std::optional<User> user)
{
    m_user = std::move(user);
}

QCoro::Task<void> AuthProvider::checkAuth(bool silent)
{
    QPointer<AuthProvider> self(this);
    if (!silent) {
        bool biometric = false;
        try {
            biometric = co_await BiometricService::instance().isEnabled();
        } catch (...) {
        }
        if (!self)
            co_return;
        if (biometric) {
            // With biometric sign-in on, a stored session is never resumed by itself.
            setUser(std::nullopt);
            m_isLoading = false;
            notify();
            co_return;
        }
        m_isLoading = true;
        notify();
    }

    bool ok = false;
    ApiService &api = ApiService::instance();
    try {
        co_await api.initialize();
        if (!self)
            co_return;
        // Without a session nobody can be signed in: the service is not asked, and the
        // first page does not wait on the network. The answer still comes on a later
        // turn of the event loop, as the service's would, so whoever made this provider
        // hears it.
        if (api.sessionCookie()) {
            const QJsonObject reply = co_await api.get(QString::fromLatin1("/api/auth/me"));
            if (!self)
                co_return;
            setUser(userFromReply(reply));
            ok = true;
        } else {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                co_return;
        }
    } catch (...) {
    }
    if (!self)
        co_return;
    if (ok) {
        co_await connectNotifications();
        if (!self)
            co_return;
    } else {
        setUser(std::nullopt);
        forgetCookie(api);
    }
    if (!silent)
        m_isLoading = false;
    notify();
}

QCoro::Task<void> AuthProvider::login(const QString &userName, const QString &password)
{
    QPointer<AuthProvider> self(this);
    // Not the member: the client outlives this provider, which may be gone after an await.
    ApiService &api = ApiService::instance();
    QJsonObject body;
    body.insert(QLatin1StringView("email"), userName);
    body.insert(QLatin1StringView("password"), password);
    const QJsonObject reply = co_await api.post(QString::fromLatin1("/api/auth/login"), body);
    User signedIn = userFromReply(reply);
    if (!self)
        co_return;

    // The session is held (and stored where the machine allows) before anyone is signed
    // in, so no screen ever sees a user whose session is not there yet.
    const QJsonValue session = reply.value(QLatin1StringView("sessionCookie"));
    if (session.isObject()) {
        const QString name = session.toObject().value(QLatin1StringView("name")).toString();
        const QString value = session.toObject().value(QLatin1StringView("value")).toString();
        const QString cookie = name + QLatin1Char('=') + value;
        co_await api.setSessionCookie(cookie);
        co_await TokenStorage::instance().saveToken(value);
        co_await TokenStorage::instance().saveSessionCookie(cookie);
    } else {
        // A token left by an earlier user must not survive into this session, where the
        // ticket channel would present it.
        try {
            co_await TokenStorage::instance().deleteToken();
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    setUser(std::move(signedIn));
    co_await connectNotifications();
    if (!self)
        co_return;
    tellIfNotRemembered();
    notify();
}

QCoro::Task<void> AuthProvider::logout()
{
    QPointer<AuthProvider> self(this);
    m_signingOut = true;
    Q_EMIT signOutStarted();
    if (!self)
        co_return;
    try {
        co_await _api.post(QString::fromLatin1("/api/auth/logout"), QJsonObject{});
    } catch (...) {
    }
    if (!self)
        co_return;
    setUser(std::nullopt);
    m_signingOut = false;
    forgetCookie(_api);
    try {
        co_await TokenStorage::instance().deleteToken();
    } catch (...) {
    }
    BiometricService::instance().suppressNextAutoPrompt();
    try {
        WebSocketService::instance().disconnect();
        co_await UnifiedNotificationService::instance().disconnectWebSocket();
    } catch (...) {
    }
    if (self)
        notify();
}

QCoro::Task<void> AuthProvider::switchRole(UserRole role)
{
    QPointer<AuthProvider> self(this);
    const QString name = json::writeEnum(role).toString();
    QJsonObject body;
    body.insert(QLatin1StringView("role"), name);
    const QJsonObject reply = co_await _api.post(QString::fromLatin1("/api/auth/switch-role"), body);
    User switched = userFromReply(reply);
    if (!self)
        co_return;
    setUser(std::move(switched));
    notify();
}

QCoro::Task<void> AuthProvider::restoreSessionFromCookie(const QString &cookie)
{
    QPointer<AuthProvider> self(this);
    ApiService &api = ApiService::instance();
    co_await api.setSessionCookie(cookie);
    // Nothing of a provider that is gone is touched again, and no request is sent for it.
    if (!self)
        co_return;
    User restored;
    try {
        const QJsonObject reply = co_await api.get(QString::fromLatin1("/api/auth/me"));
        const QJsonValue member = reply.value(kUserKey);
        restored = User::fromJson(member.isObject() ? member.toObject() : reply);
    } catch (...) {
        forgetCookie(api);
        throw;
    }
    if (!self)
        co_return;
    setUser(std::move(restored));
    co_await connectNotifications();
    if (!self)
        co_return;
    tellIfNotRemembered();
    notify();
}

void AuthProvider::tellIfNotRemembered()
{
    if (TokenStorage::instance().usingMemory())
        Q_EMIT sessionNotRemembered();
}

void AuthProvider::updateUser(const QJsonObject &userJson)
{
    setUser(User::fromJson(userJson));
    notify();
}

void AuthProvider::clearMustChangePassword()
{
    if (!m_user)
        return;
    QJsonObject json = m_user->toJson();
    json.insert(QString::fromLatin1("mustChangePassword"), false);
    json.insert(QString::fromLatin1("accessStatus"), QString::fromLatin1("APPROVED"));
    json.remove(QString::fromLatin1("accessRejectionReason"));
    setUser(User::fromJson(json));
    notify();
}

void AuthProvider::_onSessionExpired()
{
    // During the start-up check and a sign-in nobody is signed in: nothing to end.
    if (!m_user)
        return;
    setUser(std::nullopt);
    forgetCookie(_api);
    // The stored token would otherwise let the ticket channel speak for a session the
    // service has ended, possibly for the next user of this machine.
    AppStart::runDetached(TokenStorage::instance().deleteToken());
    try {
        WebSocketService::instance().disconnect();
    } catch (...) {
    }
    AppStart::runDetached(UnifiedNotificationService::instance().disconnectWebSocket());
    notify();
}
