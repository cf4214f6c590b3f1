#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class CredentialStore;

// Keeps the session token and the session cookie in the protected credential store.
// When that store is unavailable on this machine, or refuses to take a value, the
// values live in memory for the rest of the process (the session is not remembered
// for the next start); they are never written to the plain settings store.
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

    // Whether the store reported its back end unavailable or refused a save, so that
    // every operation of this process now runs in memory and the session will not be
    // remembered.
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
    // be unavailable, or a save is refused, runs it on the in-memory copy of the same key
    // instead, now and for the rest of the process. Any other failure of a read or a
    // delete propagates unchanged. Gives the value read (none for a save or a delete).
    QCoro::Task<std::optional<QString>> withFallback(Operation operation, QString key, QString value = {});
    std::optional<QString> inMemory(Operation operation, const QString &key, const QString &value);

    std::shared_ptr<CredentialStore> m_store;
    QHash<QString, QString> m_memory;
    // What the store holds as far as this run has seen (saved, read or deleted), so a
    // switch to memory halfway through a session keeps all of it.
    QHash<QString, QString> m_known;
    bool m_memoryOnly = false;
    // Bumped by setStore so that an operation still awaiting the old store does not
    // switch the new one to memory.
    quint64 m_generation = 0;
};
