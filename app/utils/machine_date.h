#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// A fixed date pattern read and written in the en_US locale whatever language is shown,
// because requests and local keys must not change with the language.
class MachineDateFormat
{
public:
    explicit MachineDateFormat(QString pattern);
    QString format(const QDate &date) const;
    // An invalid QDate when the text does not have the pattern's shape.
    QDate parse(const QString &text) const;
    const QString &pattern() const { return m_pattern; }

private:
    QString m_pattern;
    QLocale m_locale;
};

class MachineDate
{
public:
    // "yyyy-MM-dd"
    static const MachineDateFormat &date();
    // "yyyy-MM"
    static const MachineDateFormat &month();
};
