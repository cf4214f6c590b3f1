#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Date patterns of the screens are written in English order ("EEEE, MMMM d, yyyy",
// "MMM d, yyyy", "MMM d", "MMMM d, yyyy", "EEE, MMM d", with or without a trailing
// " - HH:mm"). These rearrange them in the order the current language writes dates
// ("mardi 10 mars 2026"); any other pattern, and every pattern in English, stays as it is.
namespace DateFormat {

QString localisedPattern(const QString &cldr);
// DateFormat::format with the pattern in the language's own order.
QString formatLocalised(const QDate &date, const QString &cldr);
QString formatLocalised(const QDateTime &dateTime, const QString &cldr);

} // namespace DateFormat
