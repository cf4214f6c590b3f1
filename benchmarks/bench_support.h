#pragma once

// What several benchmarks need around the code they measure: a credential store that
// never touches the system keyring, and the process's resident memory.

#include "platform/credential_store.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFile>
#include <QHash>
#include <QString>

#include <optional>

namespace BenchSupport {

class MemoryStore final : public CredentialStore
{
public:
    QCoro::Task<void> write(const QString &key, const QString &value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<std::optional<QString>> read(const QString &key) override
    {
        if (!m_values.contains(key))
            co_return std::nullopt;
        co_return QString(m_values.value(key));
    }
    QCoro::Task<void> remove(const QString &key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

// Resident memory in KiB, or -1 where /proc does not tell.
inline qint64 rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace BenchSupport
