#include "services/token_storage.h"

#include "platform/credential_store.h"

#include <exception>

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
    m_memoryOnly = false;
    ++m_generation;
}

std::shared_ptr<CredentialStore> TokenStorage::store()
{
    // Created on first use, so that nothing touches the platform store before the
    // session is needed (and tests can set theirs first).
    if (!m_store)
        m_store = CredentialStore::system();
    return m_store;
}

bool TokenStorage::isUnavailableFailure(const QString &text)
{
    return text.contains(QLatin1String("libsecret")) || text.contains(QLatin1String("keyring"));
}

QCoro::Task<std::optional<QString>> TokenStorage::withFallback(Operation operation, QString key, QString value)
{
    if (!m_memoryOnly) {
        // Held for the whole operation: setStore may swap the store while this awaits.
        const std::shared_ptr<CredentialStore> current = store();
        const quint64 generation = m_generation;
        try {
            switch (operation) {
            case Operation::Save:
                co_await current->write(key, value);
                co_return std::nullopt;
            case Operation::Read:
                co_return co_await current->read(key);
            case Operation::Delete:
                co_await current->remove(key);
                co_return std::nullopt;
            }
        } catch (const std::exception &error) {
            // Only the failure text tells "no back end here" from a real refusal.
            if (!isUnavailableFailure(QString::fromUtf8(error.what())))
                throw;
        }
        if (generation != m_generation)
            co_return std::nullopt; // a store that is no longer ours; its memory is gone too
        m_memoryOnly = true;
    }
    co_return inMemory(operation, key, value);
}

std::optional<QString> TokenStorage::inMemory(Operation operation, const QString &key, const QString &value)
{
    switch (operation) {
    case Operation::Save:
        m_memory.insert(key, value);
        break;
    case Operation::Read:
        if (const auto it = m_memory.constFind(key); it != m_memory.constEnd())
            return *it;
        break;
    case Operation::Delete:
        m_memory.remove(key);
        break;
    }
    return std::nullopt;
}

namespace {

const QString &tokenKey()
{
    static const QString key = QLatin1String(TokenStorage::kTokenKey);
    return key;
}

const QString &sessionCookieKey()
{
    static const QString key = QLatin1String(TokenStorage::kSessionCookieKey);
    return key;
}

} // namespace

QCoro::Task<void> TokenStorage::saveToken(const QString &value)
{
    co_await withFallback(Operation::Save, tokenKey(), value);
}

QCoro::Task<std::optional<QString>> TokenStorage::readToken()
{
    return withFallback(Operation::Read, tokenKey());
}

QCoro::Task<void> TokenStorage::deleteToken()
{
    co_await withFallback(Operation::Delete, tokenKey());
}

QCoro::Task<void> TokenStorage::saveSessionCookie(const QString &value)
{
    co_await withFallback(Operation::Save, sessionCookieKey(), value);
}

QCoro::Task<std::optional<QString>> TokenStorage::readSessionCookie()
{
    return withFallback(Operation::Read, sessionCookieKey());
}

QCoro::Task<void> TokenStorage::deleteSessionCookie()
{
    co_await withFallback(Operation::Delete, sessionCookieKey());
}
