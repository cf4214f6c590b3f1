/*
 * Turns one journey reply, a JSON map, into the numbers, texts and choices a card draws. Counts
 * from the reply pass through intOf, and the status word is read in stateOf alone, so the icon,
 * the people line and the ping offer agree about an entry. Area lookups go through areaOf, whose
 * empty result stands for an unknown area. The functions keep no state and can be called in any
 * order.
 */
#include "services/areas/journey_rules.h"

#include "l10n/l10n.h"
#include "services/areas/approval_areas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Journey {

namespace {

QString textAt(const QJsonObject &map, const QString &key)
{
    // A missing key and a value that is not a string both come out as an empty string.
    return map.value(key).toString();
}

QStringList names(const QJsonArray &people)
{
    QStringList out;
    // Each person gives one element, so somebody without a name stays in the list as an empty
    // string and the count is unchanged.
    for (const QJsonValue &p : people)
        out << textAt(p.toObject(), QStringLiteral("name"));
    return out;
}

QJsonObject progressOf(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("progresso")).toObject();
}

QJsonArray peopleOf(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("pessoas")).toArray();
}

} // namespace

int intOf(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    // Truncation goes toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    const double d = std::trunc(value.toDouble());
    // A count the service overstates must not wrap round into a negative one.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // The clamp has to come before the cast, because converting a double outside int's range is
    // undefined in C++. A reply of 3000000000 comes out as 2147483647.
    return int(std::clamp(d, lo, hi));
}

QJsonArray byArea(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("porArea")).toArray();
}

int readyCount(const QJsonObject &reply)
{
    return intOf(reply.value(QStringLiteral("prontas")), 0);
}

int total(const QJsonObject &reply)
{
    // The entry count stands in only when "total" is missing or not a number; an explicit 0 is
    // kept.
    return intOf(reply.value(QStringLiteral("total")), int(byArea(reply).size()));
}

bool everythingReady(const QJsonObject &reply)
{
    // The comparison is by JSON type as well as value, so the string "true" and the number 1 both
    // give false.
    return reply.value(QStringLiteral("tudoPronto")) == QJsonValue(true);
}

QString counterText(int readyCount, int total)
{
    return QString::number(readyCount) + QStringLiteral(" / ") + QString::number(total);
}

double fractionOf(int readyCount, int total)
{
    // Keeps the division away from zero and a negative total from turning the share negative.
    if (total <= 0)
        return 0.0;
    // The two counts come separately from the service and need not agree: 7 ready of 5 gives 1.0,
    // not 1.4.
    return std::clamp(double(readyCount) / double(total), 0.0, 1.0);
}

std::optional<AreaAprovacao> areaOf(const QJsonObject &entry)
{
    return AreaAprovacaoX::doApi(textAt(entry, QStringLiteral("area")));
}

QString titleOf(const QJsonObject &entry)
{
    const QJsonValue label = entry.value(QStringLiteral("rotulo"));
    // An empty string still counts as a label and is returned; only a missing, null or non-string
    // value falls through to the area's own label.
    if (label.isString())
        return label.toString();
    const auto area = areaOf(entry);
    return area ? QString::fromUtf8(infoOf(*area).label) : QString();
}

Situation stateOf(const QJsonObject &entry)
{
    // The default covers a missing or non-string status. A status word not compared below ends as
    // pending too, so an unfamiliar one never shows as signed off.
    const QString status = entry.value(QStringLiteral("status")).toString(QStringLiteral("PENDING"));
    if (status == u"READY")
        return Situation::ready;
    if (status == u"CHANGES_REQUESTED")
        return Situation::requestedChanges;
    return Situation::pending;
}

EntryTone toneOf(Situation currentState)
{
    switch (currentState) {
    case Situation::ready:
        return EntryTone::green;
    case Situation::requestedChanges:
        return EntryTone::orange;
    case Situation::pending:
        break;
    }
    return EntryTone::muted;
}

QString sealOf(Situation currentState)
{
    switch (currentState) {
    case Situation::ready:
        return QString::fromUtf8(ORV_TR_NOOP("Signed off"));
    case Situation::requestedChanges:
        return QString::fromUtf8(ORV_TR_NOOP("Waiting for you"));
    case Situation::pending:
        break;
    }
    return QString::fromUtf8(ORV_TR_NOOP("Pending"));
}

QString iconOf(const QJsonObject &entry)
{
    switch (stateOf(entry)) {
    case Situation::ready:
        return QStringLiteral("check");
    case Situation::requestedChanges:
        return QStringLiteral("priority_high");
    case Situation::pending:
        break;
    }
    // Only pending entries get here, so the area's own icon shows until there is a decision to
    // mark.
    const auto area = areaOf(entry);
    return area ? QString::fromLatin1(infoOf(*area).icon) : QStringLiteral("radio_button_unchecked");
}

QString entryScope(const QJsonObject &entry)
{
    const auto area = areaOf(entry);
    return area ? scopeOf(*area) : QString();
}

PeopleLine peopleLineOf(const QJsonObject &entry)
{
    // A blank signer's name would read "Confirmed by" and nothing; the count says more.
    const QString confirmedBy = textAt(entry, QStringLiteral("confirmadoPor"));
    // The trimmed name is only tested; the line prints it as received. A ready entry with a blank
    // signer goes on to the lines below.
    if (stateOf(entry) == Situation::ready && !confirmedBy.trimmed().isEmpty())
        return {L10n::trArgs(QStringLiteral("Confirmed by %s"), {confirmedBy})};
    const QJsonArray people = peopleOf(entry);
    if (people.isEmpty())
        return {L10n::tr(QStringLiteral("Nobody holds this area yet — ask an admin to assign it.")), true};
    const QJsonObject p = progressOf(entry);
    // People is not empty here, so a missing total becomes at least 1. Only an explicit total
    // below 1 reaches the plain list of names at the end.
    const int total = intOf(p.value(QStringLiteral("total")), int(people.size()));
    if (total >= 1) {
        // Two entries in "assinaram", a total of 3 and one name in "faltam" read "2 of 3 signed ·
        // waiting on" and that name.
        const int signedOffUsers = int(p.value(QStringLiteral("assinaram")).toArray().size());
        const QStringList missing = names(p.value(QStringLiteral("faltam")).toArray());
        return {L10n::trArgs(QStringLiteral("%s of %s signed · waiting on %s"),
                             {signedOffUsers, total, missing.join(QStringLiteral(", "))})};
    }
    return {names(people).join(QStringLiteral(", "))};
}

QStringList emailsForCall(const QJsonObject &entry)
{
    QStringList out;
    for (const QJsonValue &p : peopleOf(entry)) {
        const QString email = textAt(p.toObject(), QStringLiteral("email"));
        if (!email.isEmpty())
            out << email;
    }
    return out;
}

bool showsCall(const QJsonObject &entry)
{
    // Built on the list emailsForCall returns, so the offer never appears with an empty list
    // behind it.
    return stateOf(entry) != Situation::ready && !emailsForCall(entry).isEmpty();
}

} // namespace Journey
