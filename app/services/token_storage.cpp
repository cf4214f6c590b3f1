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
    m_known.clear();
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
        bool refusedSave = false;
        try {
            switch (operation) {
            case Operation::Save:
                co_await current->write(key, value);
                if (generation == m_generation)
                    m_known.insert(key, value);
                co_return std::nullopt;
            case Operation::Read: {
                const std::optional<QString> read = co_await current->read(key);
                if (generation == m_generation) {
                    if (read)
                        m_known.insert(key, *read);
                    else
                        m_known.remove(key);
                }
                co_return read;
            }
            case Operation::Delete:
                co_await current->remove(key);
                if (generation == m_generation)
                    m_known.remove(key);
                co_return std::nullopt;
            }
        } catch (const std::exception &error) {
            // Only the failure text tells "no back end here" from a real refusal. A
            // save the store refuses is a session the service has already granted:
            // it is kept for this run rather than failing the sign-in behind it.
            const bool unavailable = isUnavailableFailure(QString::fromUtf8(error.what()));
            refusedSave = operation == Operation::Save && !unavailable;
            if (!refusedSave && !unavailable)
                throw;
        }
        if (generation != m_generation)
            co_return std::nullopt; // a store that is no longer ours; its memory is gone too
        m_memoryOnly = true;
        // What this run already had goes on from memory (the token saved just before a
        // refused cookie, the cookie read at start).
        m_memory = m_known;
        if (refusedSave) {
            // Nothing of the session stays half-held in the store for the next start:
            // a token without its cookie, or an older session's cookie.
            for (const char *stored : {kTokenKey, kSessionCookieKey}) {
                try {
                    co_await current->remove(QLatin1String(stored));
                } catch (...) {
                }
            }
            if (generation != m_generation)
                co_return std::nullopt;
        }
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
