#include "l10n/date_order.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"

namespace DateFormat {

QString localisedPattern(const QString &cldr)
{
    struct Order
    {
        const char *english, *pt, *fr, *ta, *ml;
    };
    // The languages' own medium and long date orders (as their locales write them).
    static constexpr Order kOrders[] = {
        {"EEEE, MMMM d, yyyy", "EEEE, d 'de' MMMM 'de' yyyy", "EEEE d MMMM yyyy", "EEEE, d MMMM, yyyy",
         "yyyy, MMMM d, EEEE"},
        {"MMMM d, yyyy", "d 'de' MMMM 'de' yyyy", "d MMMM yyyy", "d MMMM, yyyy", "yyyy, MMMM d"},
        {"MMM d, yyyy", "d 'de' MMM 'de' yyyy", "d MMM yyyy", "d MMM, yyyy", "yyyy, MMM d"},
        {"EEE, MMM d", "EEE, d 'de' MMM", "EEE d MMM", "EEE, d MMM", "MMM d, EEE"},
        {"MMM d", "d 'de' MMM", "d MMM", "d MMM", "MMM d"},
    };
    const QString lang = L10n::language();
    if (lang == QLatin1String("en"))
        return cldr;
    // A time after the date (" - HH:mm") keeps its place at the end.
    const qsizetype dash = cldr.indexOf(QLatin1String(" - "));
    const QString datePart = dash < 0 ? cldr : cldr.left(dash);
    const QString rest = dash < 0 ? QString() : cldr.mid(dash);
    for (const Order &o : kOrders) {
        if (datePart != QLatin1String(o.english))
            continue;
        const char *ordered = lang == QLatin1String("pt")   ? o.pt
                              : lang == QLatin1String("fr") ? o.fr
                              : lang == QLatin1String("ta") ? o.ta
                              : lang == QLatin1String("ml") ? o.ml
                                                            : o.english;
        return QString::fromLatin1(ordered) + rest;
    }
    return cldr;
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
