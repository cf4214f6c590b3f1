/*
 * Judges a reason text after trimming it, and derives validity, counter and guidance from that one
 * length, so the three cannot disagree.
 */
#include "services/bookings/reason_rules.h"

#include "l10n/l10n.h"
#include "l10n/plural.h"

ReasonRules::Verdict ReasonRules::evaluate(const QString &text) const
{
    Verdict v;
    v.trimmed = text.trimmed();
    // Counts UTF-16 units, so an emoji outside the basic plane counts as two.
    const int n = int(v.trimmed.size());
    v.empty = n == 0;
    v.valid = v.empty ? !required : (n >= kMinLength && n <= maxLength);
    v.counter = QString::number(n) + u'/' + QString::number(maxLength);
    // The two counting lines stay in English in every language, as the service's
    // own wording does.
    if (v.empty && required) {
        v.guidance = QStringLiteral("At least %1 characters").arg(kMinLength);
    } else if (v.empty) {
        v.guidance = L10n::tr(QStringLiteral("Optional"));
    } else if (n < kMinLength) {
        // Seven characters give "3 more characters needed".
        const int more = kMinLength - n;
        v.guidance = QString::number(more) + QStringLiteral(" more character")
            + (more == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" needed");
    } else if (n > maxLength) {
        v.guidance = Plural::tr(n - maxLength, ORV_TR_NOOP("%s character over the limit"), ORV_TR_NOOP("%s character(s) over the limit"));
    }
    // An empty required field is invalid yet not shown as an error; its guidance stays a plain
    // hint.
    v.guidanceIsError = !v.empty && !v.valid;
    return v;
}
