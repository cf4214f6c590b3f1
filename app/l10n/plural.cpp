/*
 * Chooses the singular or plural source text for a count by the current language's rule, then has
 * L10n translate it and fill in the count.
 */
#include "l10n/plural.h"

#include "l10n/l10n.h"

#include <QLocale>

namespace Plural {

Form formFor(const QString &language, qint64 count)
{
    const L10n::Language *record = L10n::findLanguage(language);
    // A count of 0 is singular in French and plural in English. An unknown language has no record
    // and falls through to the rule below.
    if (record && record->pluralRule == L10n::PluralRule::oneIsZeroOrOne)
        return (count == 0 || count == 1) ? Form::one : Form::other;
    return count == 1 ? Form::one : Form::other;
}

QString tr(qint64 count, const char *one, const char *other)
{
    const bool singular = formFor(L10n::language(), count) == Form::one;
    // The count is turned into text first, so it carries the locale's digit grouping: 1234 becomes
    // "1,234" under en_US.
    return L10n::trArgs(QString::fromUtf8(singular ? one : other),
                        {QLocale(L10n::intlLocale()).toString(count)});
}

} // namespace Plural
