#pragma once

// What several benchmarks need around the code they measure: a credential store that
// never touches the system keyring, the process's resident memory, and the verdict every
// benchmark ends with.

#include "platform/credential_store.h"

#include <QByteArray>
#include <QCoroTask>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>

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

// Each figure against its target. The last line printed says whether every target was
// met, and the exit status follows it, so `scripts/bench` fails when a figure misses or
// could not be taken. A figure that is negative or not a number was not measured.
class Verdict
{
public:
    // A figure that must be at most `target`.
    void atMost(const char *name, double value, double target)
    {
        if (!std::isfinite(value) || value < 0)
            notMeasured(name);
        else if (value > target)
            m_missed << QStringLiteral("%1 %2 > %3").arg(QString::fromUtf8(name)).arg(value, 0, 'f', 2).arg(target);
    }
    // A figure that must be under `target`.
    void below(const char *name, double value, double target)
    {
        if (!std::isfinite(value) || value < 0)
            notMeasured(name);
        else if (value >= target)
            m_missed << QStringLiteral("%1 %2 >= %3").arg(QString::fromUtf8(name)).arg(value, 0, 'f', 2).arg(target);
    }
    // A figure that must be at least `target`.
    void atLeast(const char *name, double value, double target)
    {
        if (!std::isfinite(value) || value < 0)
            notMeasured(name);
        else if (value < target)
            m_missed << QStringLiteral("%1 %2 < %3").arg(QString::fromUtf8(name)).arg(value, 0, 'f', 2).arg(target);
    }
    void notMeasured(const char *what) { m_unmeasured << QString::fromUtf8(what); }

    bool met() const { return m_missed.isEmpty() && m_unmeasured.isEmpty(); }

    // Prints the last line and gives the exit status (0 only when every target was met).
    int finish() const
    {
        std::fflush(stderr);
        if (!m_unmeasured.isEmpty())
            std::printf("result: NOT MEASURED (%s)%s\n", qPrintable(m_unmeasured.join(QStringLiteral(", "))),
                        m_missed.isEmpty() ? "" : qPrintable(QStringLiteral("; missed: ") + m_missed.join(QStringLiteral(", "))));
        else if (!m_missed.isEmpty())
            std::printf("result: TARGET MISSED (%s)\n", qPrintable(m_missed.join(QStringLiteral(", "))));
        else
            std::printf("result: all targets met\n");
        std::fflush(stdout);
        return met() ? 0 : 1;
    }

private:
    QStringList m_missed;
    QStringList m_unmeasured;
};

// For a benchmark that cannot take its figures at all: says why on its last line and
// gives the failing exit status.
inline int cannotMeasure(const char *why)
{
    BenchSupport::Verdict verdict;
    verdict.notMeasured(why);
    return verdict.finish();
}

} // namespace BenchSupport
