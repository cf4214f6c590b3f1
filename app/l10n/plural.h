#pragma once

#include <QString>

// Counts in the plural forms of the user's language.
namespace Plural {

enum class Form { one, other };

// By the language's rule (L10n::Language::pluralRule); a language the app does not
// speak counts as English does. Whole numbers only: the app never shows a fractional
// count.
Form formFor(const QString &language, qint64 count);

// `one` or `other` by the count's form in the current language, looked up in the
// translation table (each is its own entry, wrapped in ORV_TR_NOOP so the
// completeness test finds them) with "%s" filled with the count in the language's digits.
QString tr(qint64 count, const char *one, const char *other);

} // namespace Plural
