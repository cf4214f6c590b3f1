#include "services/token_storage.h"

#include "platform/credential_store.h"

// Interim: memory only until the protected store is wired in.
TokenStorage &TokenStorage::instance()
{
    static TokenStorage storage;
    return storage;
}

TokenStorage::TokenStorage() = default;

void TokenStorage::setStore(std::shared_ptr<CredentialStore> store)
{
    m_store = std::move(store);
    m_memory.clear();
}

QCoro::Task<void> TokenStorage::saveToken(const QString &value)
{
    m_memory.insert(QLatin1String(kTokenKey), value);
    co_return;
}

QCoro::Task<std::optional<QString>> TokenStorage::readToken()
{
    const auto it = m_memory.constFind(QLatin1String(kTokenKey));
    co_return it == m_memory.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> TokenStorage::deleteToken()
{
    m_memory.remove(QLatin1String(kTokenKey));
    co_return;
}

QCoro::Task<void> TokenStorage::saveSessionCookie(const QString &value)
{
    m_memory.insert(QLatin1String(kSessionCookieKey), value);
    co_return;
}

QCoro::Task<std::optional<QString>> TokenStorage::readSessionCookie()
{
    const auto it = m_memory.constFind(QLatin1String(kSessionCookieKey));
    co_return it == m_memory.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> TokenStorage::deleteSessionCookie()
{
    m_memory.remove(QLatin1String(kSessionCookieKey));
    co_return;
}
