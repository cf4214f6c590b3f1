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

    // Whether the store reported its back end unavailable, so that every operation of
    // this process now runs in memory.
    bool usingMemory() const { return m_memoryOnly; }

    // Whether a store failure means its back end is unavailable on this machine.
    static bool isUnavailableFailure(const QString &text);

    static constexpr const char *kTokenKey = "auth_token";
    static constexpr const char *kSessionCookieKey = "session_cookie";

private:
    TokenStorage();

    std::shared_ptr<CredentialStore> store();

    enum class Operation { Save, Read, Delete };

    // Runs the operation on the protected store; when the store's back end turns out to
    // be unavailable, runs it on the in-memory copy of the same key instead, now and for
    // the rest of the process. Any other failure propagates unchanged. Gives the value
    // read (none for a save or a delete).
    QCoro::Task<std::optional<QString>> withFallback(Operation operation, QString key, QString value = {});
    std::optional<QString> inMemory(Operation operation, const QString &key, const QString &value);

    std::shared_ptr<CredentialStore> m_store;
    QHash<QString, QString> m_memory;
    bool m_memoryOnly = false;
    // Bumped by setStore so that an operation still awaiting the old store does not
    // switch the new one to memory.
    quint64 m_generation = 0;
};
