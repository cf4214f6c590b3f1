/*
 * Ties a date pattern to a fixed locale and hands out two shared formatters, each built on first
 * use.
 */
#include "utils/machine_date.h"

MachineDateFormat::MachineDateFormat(QString pattern)
    : m_pattern(std::move(pattern)), m_locale(QLocale(QStringLiteral("en_US")))
{
}

QString MachineDateFormat::format(const QDate &date) const
{
    return m_locale.toString(date, m_pattern);
}

QDate MachineDateFormat::parse(const QString &text) const
{
    return m_locale.toDate(text, m_pattern);
}

const MachineDateFormat &MachineDate::date()
{
    static const MachineDateFormat f(QStringLiteral("yyyy-MM-dd"));
    return f;
}

const MachineDateFormat &MachineDate::month()
{
    // The pattern has no day, so a parsed month becomes its first day.
    static const MachineDateFormat f(QStringLiteral("yyyy-MM"));
    return f;
}
