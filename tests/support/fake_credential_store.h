#pragma once

#include "platform/credential_store.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>

// An in-memory credential store for tests. It records every call, and can be told to
// fail the next operations with a given text (put "keyring" in it to act as a machine
// without a secret service; any other text acts as a refusal).
//
//   auto store = std::make_shared<FakeCredentialStore>();
//   TokenStorage::instance().setStore(store);
//   store->failNext(QStringLiteral("keyring unavailable: no secret service"));
class FakeCredentialStore final : public CredentialStore
{
public:
    enum class Operation { Write, Read, Remove };

    struct Call
    {
        Operation operation;
        QString key;
        bool failed = false;

        friend bool operator==(const Call &, const Call &) = default;
    };

    QCoro::Task<void> write(const QString &key, const QString &value) override;
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<void> remove(const QString &key) override;

    // The next `count` operations throw CredentialStoreError(message) without touching
    // the entries; a negative count fails every operation until clearFailures().
    void failNext(const QString &message, int count = 1);
    void failAlways(const QString &message) { failNext(message, -1); }
    void clearFailures();

    // Operations complete after this delay instead of at once, so tests can overlap them.
    void setLatency(std::chrono::milliseconds latency) { m_latency = latency; }

    QList<Call> calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    int callCount(Operation operation) const;

    QHash<QString, QString> entries() const { return m_entries; }
    std::optional<QString> entry(const QString &key) const;
    void setEntry(const QString &key, const QString &value) { m_entries.insert(key, value); }

private:
    QCoro::Task<void> begin(Operation operation, const QString &key);

    QHash<QString, QString> m_entries;
    QList<Call> m_calls;
    QString m_failure;
    int m_failuresLeft = 0;
    std::chrono::milliseconds m_latency{0};
};
