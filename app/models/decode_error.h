#pragma once

#include <QString>

#include <stdexcept>

// A reply that does not have the shape a record needs. `key()` is the path of the
// offending value ("attendees[2].email"), so a log line says where the reply went wrong.
class DecodeError : public std::runtime_error
{
public:
    DecodeError(const QString &key, const QString &problem)
        : std::runtime_error(QStringLiteral("%1: %2").arg(key, problem).toStdString())
        , m_key(key)
        , m_problem(problem)
    {
    }

    const QString &key() const { return m_key; }
    const QString &problem() const { return m_problem; }

    // The same failure seen from the record that holds the failing one.
    DecodeError within(const QString &outer) const
    {
        const bool index = m_key.startsWith(QLatin1Char('['));
        return DecodeError(index ? outer + m_key : outer + QLatin1Char('.') + m_key, m_problem);
    }

private:
    QString m_key;
    QString m_problem;
};
