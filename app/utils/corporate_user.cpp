/*
 * Reduces typed text to a bare username and checks it. validate() runs sanitize() first, so it
 * judges the cleaned name, not the raw input.
 */
#include "utils/corporate_user.h"

#include "l10n/l10n.h"

#include <QRegularExpression>

namespace {
// ASCII only: an accented letter is dropped, not converted.
bool allowed(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
           || c == QLatin1Char('_') || c == QLatin1Char('-');
}
} // namespace

QString CorporateUser::sanitize(const QString &text)
{
    // Lower-casing must precede the filter, which would otherwise drop capitals: " Desk-7@office "
    // becomes "desk-7".
    QString s = text.toLower().trimmed();
    const qsizetype at = s.indexOf(QLatin1Char('@'));
    if (at >= 0)
        s.truncate(at);
    QString out;
    out.reserve(s.size());
    for (QChar c : std::as_const(s)) {
        if (allowed(c))
            out.append(c);
    }
    return out;
}

std::optional<QString> CorporateUser::validate(const std::optional<QString> &text)
{
    static const QRegularExpression valid(
        QStringLiteral("^[a-z0-9](?:[a-z0-9._-]*[a-z0-9])?$"));
    const QString s = sanitize(text.value_or(QString()));
    if (s.isEmpty())
        return L10n::tr(QStringLiteral("Username is required"));
    if (s.size() < kMinLength)
        return L10n::trArgs(QStringLiteral("At least %s characters"), {kMinLength});
    // After sanitize() only the ends can fail: "desk." is refused because a name must start and
    // end with a letter or digit.
    if (!valid.match(s).hasMatch())
        return L10n::tr(QStringLiteral("Letters, numbers, dots, hyphen and underscore only"));
    return std::nullopt;
}
