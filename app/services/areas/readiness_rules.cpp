/*
 * Decides from a booking's area records which cards appear, what each one says and how its row
 * ends. Callers pick an area with _areasExibidas, fetch its record with _daArea and pass that
 * optional record on; a missing record reads as pending with nothing ticked. What the user may do
 * is decided separately from the user's role and areas, and meets the record's state only in
 * finalOf.
 */
#include "services/areas/readiness_rules.h"

#include "l10n/l10n.h"
#include "services/areas/area_checklist.h"

namespace Readiness {

namespace {

const QList<AreaAprovacao> &all()
{
    // Filled on the first call and kept for the life of the program, so the returned reference
    // stays valid and the order cannot change between calls.
    static const QList<AreaAprovacao> areas = areasExigidas();
    return areas;
}

QString trimmed(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace

std::optional<QJsonObject> _daArea(const QJsonArray &records, AreaAprovacao area)
{
    const QString code = AreaAprovacaoX::code(area);
    for (const QJsonValue &v : records) {
        const QJsonObject r = v.toObject();
        // The first match wins, so a later record for the same area has no effect. The "required"
        // flag is not looked at here.
        if (r.value(QStringLiteral("area")).toString() == code)
            return r;
    }
    return std::nullopt;
}

QList<AreaAprovacao> _areasExibidas(const QJsonArray &records)
{
    if (records.isEmpty())
        return all();
    QList<AreaAprovacao> present;
    for (const QJsonValue &v : records) {
        const QJsonObject r = v.toObject();
        // Only an explicit false leaves an area out; a missing flag counts as required.
        if (r.value(QStringLiteral("required")) == QJsonValue(false))
            continue;
        // A code that doApi does not recognise adds nothing.
        if (const auto area = AreaAprovacaoX::doApi(r.value(QStringLiteral("area")).toString()))
            present << *area;
    }
    QList<AreaAprovacao> out;
    // Walking the fixed list instead of the records sets the order and removes repeats: two
    // records for one area still give one card.
    for (AreaAprovacao a : all())
        if (present.contains(a))
            out << a;
    return out.isEmpty() ? all() : out;
}

bool _tudoPronto(const QJsonArray &records)
{
    // Uses the same areas as the cards, so a hidden area cannot hold the booking back. If every
    // record says it is not required, all areas are shown again and their statuses count here.
    for (AreaAprovacao a : _areasExibidas(records))
        if (stateOf(_daArea(records, a)) != Situation::isReady)
            return false;
    return true;
}

Situation stateOf(const std::optional<QJsonObject> &record)
{
    // Without a record the status is empty, matches neither word below and ends as pending.
    const QString status = record ? record->value(QStringLiteral("status")).toString() : QString();
    if (status == u"READY")
        return Situation::isReady;
    if (status == u"CHANGES_REQUESTED")
        return Situation::awaitingRequester;
    return Situation::pending;
}

int markedCount(const std::optional<QJsonObject> &record)
{
    return record ? markedInRecord(*record) : 0;
}

QString confirmedBy(const std::optional<QJsonObject> &record)
{
    if (!record)
        return {};
    // Each missing step yields an empty object or string, so the chain needs no checks. Trimming
    // makes a blank name equal to none, which subtitle relies on to print plain "Ready".
    return record->value(QStringLiteral("confirmedBy")).toObject().value(QStringLiteral("name")).toString().trimmed();
}

QString subtitle(AreaAprovacao area, const std::optional<QJsonObject> &record)
{
    switch (stateOf(record)) {
    case Situation::isReady: {
        const QString name = confirmedBy(record);
        return name.isEmpty() ? L10n::tr(QStringLiteral("Ready"))
                              : L10n::trArgs(QStringLiteral("Ready · %s"), QVariantList{name});
    }
    case Situation::awaitingRequester:
        return L10n::tr(QStringLiteral("Waiting for requester"));
    case Situation::pending:
        break;
    }
    // A pending area with 3 ticked items out of 8 reads "3 of 8 items"; without a record the first
    // number is 0.
    return L10n::trArgs(QStringLiteral("%s of %s items"),
                        QVariantList{markedCount(record), ::itemsTotal(area)});
}

bool showsBlock(const std::optional<User> &maybeUser)
{
    if (!maybeUser)
        return false;
    return maybeUser->role() == UserRole::ADMIN || maybeUser->role() == UserRole::MANAGER || !maybeUser->areas().isEmpty();
}

bool canOpen(const std::optional<User> &maybeUser, AreaAprovacao area)
{
    // The user is tested first, so podeAceitar is never called without one.
    return maybeUser && maybeUser->podeAceitar(AreaAprovacaoX::code(area));
}

Final finalOf(const std::optional<User> &maybeUser, AreaAprovacao area, Situation currentState)
{
    // Permission comes before state: a user who may open the area gets the chevron even once it is
    // ready.
    if (canOpen(maybeUser, area))
        return Final::chevron;
    return currentState == Situation::isReady ? Final::nothing : Final::pending;
}

QString displayName(const std::optional<QString> &eventName, const std::optional<QString> &organizationName,
                       const std::optional<QString> &companyName)
{
    // Blank counts as missing at each step, so an event name of spaces gives way to the
    // organisation. If all three are blank the result is empty.
    if (const QString e = trimmed(eventName); !e.isEmpty())
        return e;
    if (const QString o = trimmed(organizationName); !o.isEmpty())
        return o;
    return trimmed(companyName);
}

} // namespace Readiness
