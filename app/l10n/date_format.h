#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

// Date patterns across the app are written CLDR style ("EEE d MMM", "yyyy-MM-dd",
// "HH:mm"). This turns them into QLocale formats and formats dates with them, either
// in the current language's locale (L10n::intlLocale) or in fixed "en_US" for
// machine-readable texts that must not change with the language.
//
// Supported fields: y yy yyyy, M..MMMM, L..LLLL (stand-alone months), d dd, D,
// E..EEEE, EEEEE (narrow), c/ccc/cccc (stand-alone days), H HH, h hh, k kk, K KK,
// m mm, s ss, S.. (fractions, up to milliseconds), a, z.. (zone). Text inside single
// quotes is literal; '' is a single quote.
namespace DateFormat {

// The QLocale format of a CLDR pattern. Stand-alone names have no QLocale field and
// map onto the format names here; format() renders them exactly.
QString toQtPattern(const QString &cldr);

// Formats in the locale of the current language.
QString format(const QDate &date, const QString &cldr);
QString format(const QDateTime &dateTime, const QString &cldr);
QString format(const QTime &time, const QString &cldr);

// Formats in "en_US", whatever the language.
QString formatMachine(const QDate &date, const QString &cldr);
QString formatMachine(const QDateTime &dateTime, const QString &cldr);

// Formats in an explicit locale.
QString format(const QDateTime &dateTime, const QString &cldr, const QLocale &locale);

// The locale of the current language and the fixed machine locale.
QLocale currentLocale();
QLocale machineLocale();

} // namespace DateFormat
