/*
 * Keeps secrets in a hash and passes write, read and remove through one shared step that logs the
 * call, waits out the latency and throws if a failure is armed. The hash is used only after that
 * step returns, so a failed operation leaves the entries as they were.
 */
#include "support/fake_credential_store.h"

#include <QCoroTimer>

#include <algorithm>

void FakeCredentialStore::failNext(const QString &message, int count)
{
    m_failure = message;
    m_failuresLeft = count;
}

void FakeCredentialStore::clearFailures()
{
    m_failure.clear();
    m_failuresLeft = 0;
}

int FakeCredentialStore::callCount(Operation operation) const
{
    return static_cast<int>(std::count_if(m_calls.cbegin(), m_calls.cend(), [operation](const Call &call) {
        return call.operation == operation;
    }));
}

std::optional<QString> FakeCredentialStore::entry(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<void> FakeCredentialStore::begin(Operation operation, const QString &key)
{
    // Decided when the call arrives, like a real store that refuses at once.
    const bool fails = m_failuresLeft != 0;
    // A negative count is not decremented and so keeps failing; failNext(text, 2) goes 2, 1, 0 and
    // the third call succeeds.
    if (m_failuresLeft > 0)
        --m_failuresLeft;
    // Copied before the wait, since failNext or clearFailures may change the member while this
    // call sleeps.
    const QString failure = m_failure;
    m_calls.append({operation, key, fails});
    if (m_latency.count() > 0)
        co_await QCoro::sleepFor(m_latency);
    if (fails)
        throw CredentialStoreError(failure.toStdString());
}

QCoro::Task<void> FakeCredentialStore::write(const QString &key, const QString &value)
{
    // The references may dangle once the coroutine suspends, so its frame holds copies.
    const QString k = key;
    const QString v = value;
    co_await begin(Operation::Write, k);
    m_entries.insert(k, v);
}

QCoro::Task<std::optional<QString>> FakeCredentialStore::read(const QString &key)
{
    const QString k = key;
    co_await begin(Operation::Read, k);
    co_return entry(k);
}

QCoro::Task<void> FakeCredentialStore::remove(const QString &key)
{
    const QString k = key;
    co_await begin(Operation::Remove, k);
    m_entries.remove(k);
}
