#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class CredentialStore;

// Keeps the session token and the session cookie in the protected credential store.
// When that store is unavailable on this machine the values live in memory for the
// rest of the process; they are never written to the plain settings store.
class TokenStorage
{
public:
    static TokenStorage &instance();

    QCoro::Task<void> saveToken(const QString &value);
    QCoro::Task<std::optional<QString>> readToken();
    QCoro::Task<void> deleteToken();

    QCoro::Task<void> saveSessionCookie(const QString &value);
    QCoro::Task<std::optional<QString>> readSessionCookie();
    QCoro::Task<void> deleteSessionCookie();

    // Tests swap the store for a fake; the in-memory copies are forgotten.
    void setStore(std::shared_ptr<CredentialStore> store);

    static constexpr const char *kTokenKey = "auth_token";
    static constexpr const char *kSessionCookieKey = "session_cookie";

private:
    TokenStorage();
    std::shared_ptr<CredentialStore> m_store;
    QHash<QString, QString> m_memory;
};
