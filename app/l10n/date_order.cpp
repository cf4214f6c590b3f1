/*
 * Swaps an English-order date pattern for the current language's own by position in two parallel
 * lists, then hands it to DateFormat::format.
 */
#include "l10n/date_order.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"

namespace DateFormat {

QString localisedPattern(const QString &cldr)
{
    const L10n::Language &source = L10n::sourceLanguage();
    const QString lang = L10n::language();
    if (lang == source.code)
        return cldr;
    const L10n::Language *own = L10n::findLanguage(lang);
    if (!own)
        return cldr;
    // A time after the date (" - HH:mm") keeps its place at the end.
    const qsizetype dash = cldr.indexOf(QLatin1String(" - "));
    // "MMM d - HH:mm" splits into "MMM d", which is looked up, and " - HH:mm", which is put back
    // unchanged.
    const QString datePart = dash < 0 ? cldr : cldr.left(dash);
    const QString rest = dash < 0 ? QString() : cldr.mid(dash);
    const qsizetype at = source.dateOrders.indexOf(datePart);
    // An unlisted pattern, or a language whose list is shorter, keeps the English order.
    if (at < 0 || at >= own->dateOrders.size())
        return cldr;
    return own->dateOrders.at(at) + rest;
}

QString formatLocalised(const QDate &date, const QString &cldr)
{
    return format(date, localisedPattern(cldr));
}

QString formatLocalised(const QDateTime &dateTime, const QString &cldr)
{
    return format(dateTime, localisedPattern(cldr));
}

} // namespace DateFormat
