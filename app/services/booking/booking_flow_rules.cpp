/*
 * Holds the rules of the booking flow as functions over FlowData: how many steps there are, which
 * number each one shows, and where a resumed draft continues. The same data is turned into three
 * JSON shapes: a new booking, an edit and a saved draft. resumeFrom reads the draft shape back, so
 * its keys must stay in step with those draftOf writes. requiresQuestionnaire is the shared test
 * that step totals, resuming and the booking payload rely on.
 */
#include "services/booking/booking_flow_rules.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace {

const QString kId = QStringLiteral("id");

bool isVisit(const std::optional<QString> &type)
{
    return type && *type == QLatin1String(formats::kVisit);
}

int expectedParticipants(const std::optional<QList<QJsonObject>> &attendees)
{
    // No list and an empty list both count as one participant; longer lists are capped at
    // kMaxParticipants.
    if (!attendees)
        return 1;
    return std::clamp(int(attendees->size()), 1, FlowRules::kMaxParticipants);
}

QJsonArray toArray(const QList<QJsonObject> &list)
{
    QJsonArray out;
    for (const QJsonObject &o : list)
        out.append(o);
    return out;
}

QJsonObject toObject(const QMap<QString, QString> &map)
{
    QJsonObject out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QString flowFieldText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers are written without a decimal part, so 3.0 becomes "3" while 2.5 stays
        // "2.5".
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays and objects have no text form here and give a null string.
    return {};
}

void setCompany(QJsonObject &map, const std::optional<QJsonObject> &baseInfo)
{
    // Without baseInfo both company keys are written as null. With a baseInfo that lacks the name,
    // the value is undefined, and inserting that removes the keys from the map.
    const QJsonValue org = baseInfo ? baseInfo->value(QStringLiteral("organizationName")) : QJsonValue();
    map.insert(QStringLiteral("companyName"), org);
    map.insert(QStringLiteral("accountName"), org);
}

struct Suggestion
{
    const char *verdict;
    const char *format;
};
constexpr std::array kSuggestions = {Suggestion{"QUALIFYING", formats::kVisit},
                                   Suggestion{"RACE", formats::kExchange},
                                   Suggestion{"CHAMPIONSHIP", formats::kExchange}};

} // namespace

namespace FlowRules {

int totalDePassos(TipoAgendamento kind, const std::optional<QString> &formatoEscolhido)
{
    if (kind == TipoAgendamento::event)
        return 2;
    // A format not chosen yet counts as the longer flow, so the total is 5 until a visit is picked
    // and then drops to 4.
    return isVisit(formatoEscolhido) ? 4 : 5;
}

bool requiresQuestionnaire(TipoAgendamento kind, const std::optional<QString> &engagementType)
{
    // Events never have a questionnaire, whatever their engagement type, and neither does a
    // booking whose type is still unset.
    if (kind == TipoAgendamento::event || !engagementType)
        return false;
    return *engagementType == QLatin1String(formats::kExchange)
        || *engagementType == QLatin1String(formats::kHackathon);
}

int flowTotal(TipoAgendamento kind, const FlowData &flowData,
                 const std::optional<QString> &formatoEscolhido)
{
    // An edit skips the fit and format steps, leaving data and participants, plus the
    // questionnaire where needed. It goes by the stored engagement type, not by the format passed
    // in.
    if (flowData.editingId())
        return requiresQuestionnaire(kind, flowData.engagementType) ? 3 : 2;
    return totalDePassos(kind, formatoEscolhido);
}

int dataNumber(TipoAgendamento kind, bool editingId)
{
    // In a new booking that is not an event the fit and format steps come first, so data is step
    // 3; otherwise it opens the flow.
    return editingId || kind == TipoAgendamento::event ? 1 : 3;
}

int whoComesNumber(TipoAgendamento kind, bool editingId)
{
    return editingId || kind == TipoAgendamento::event ? 2 : 4;
}

int questionnaireNumber(bool editingId)
{
    // Matches the last step of flowTotal: 3 of 3 when editing, 5 of 5 in a new booking.
    return editingId ? 3 : 5;
}

std::optional<QString> verdictSuggestedFormat(const QString &verdict)
{
    // The match is exact, including case; an unknown verdict yields no suggestion.
    for (const Suggestion &s : kSuggestions)
        if (verdict == QLatin1String(s.verdict))
            return QString::fromLatin1(s.format);
    return std::nullopt;
}

std::optional<QString> formatoSugeridoPara(const std::optional<QJsonObject> &fit)
{
    if (!fit)
        return std::nullopt;
    const QJsonValue verdict = fit->value(QStringLiteral("verdict"));
    if (!verdict.isString())
        return std::nullopt;
    return verdictSuggestedFormat(verdict.toString());
}

QJsonObject buildBookingData(TipoAgendamento kind, const FlowData &d)
{
    const bool event = kind == TipoAgendamento::event;
    QJsonObject map;
    map.insert(QStringLiteral("duration"), !event && isVisit(d.engagementType) ? QStringLiteral("TWO_HOURS")
                                                                               : QStringLiteral("EIGHT_HOURS"));
    map.insert(QStringLiteral("engagementType"), d.engagementType.value_or(QLatin1String(formats::kVisit)));
    map.insert(QStringLiteral("kind"), kindOf(kind));
    // Copied after the fields above, so a key of the same name in baseInfo replaces them; the
    // fields inserted below in turn replace what baseInfo brought.
    if (d.baseInfo)
        for (auto it = d.baseInfo->begin(); it != d.baseInfo->end(); ++it)
            map.insert(it.key(), it.value());
    // The assessment is linked only when it carries an id that is not null, so one without an id
    // sends no key.
    if (d.fit && d.fit->contains(kId) && !d.fit->value(kId).isNull())
        map.insert(QStringLiteral("fitAssessmentId"), d.fit->value(kId));
    if (d.answers)
        map.insert(QStringLiteral("questionnaireAnswers"), toObject(*d.answers));
    map.insert(QStringLiteral("requiresAlignmentCall"), requiresQuestionnaire(kind, d.engagementType));
    map.insert(QStringLiteral("expectedAttendees"), expectedParticipants(d.attendees));
    if (d.attendees && !d.attendees->isEmpty())
        map.insert(QStringLiteral("attendees"), toArray(*d.attendees));
    // Must come after the baseInfo copy, so that both company keys follow organizationName and not
    // values copied along.
    setCompany(map, d.baseInfo);
    return map;
}

QJsonObject buildEditData(const FlowData &d)
{
    // Starts from baseInfo alone: unlike buildBookingData, it adds no duration, kind or engagement
    // type of its own.
    QJsonObject map = d.baseInfo.value_or(QJsonObject());
    if (d.answers)
        map.insert(QStringLiteral("questionnaireAnswers"), toObject(*d.answers));
    map.insert(QStringLiteral("expectedAttendees"), expectedParticipants(d.attendees));
    if (d.attendees && !d.attendees->isEmpty())
        map.insert(QStringLiteral("attendees"), toArray(*d.attendees));
    // Replaces any status held in baseInfo, so each edit sends the booking back under review.
    map.insert(QStringLiteral("status"), QStringLiteral("UNDER_REVIEW"));
    setCompany(map, d.baseInfo);
    return map;
}

QJsonObject draftOf(TipoAgendamento kind, const FlowData &d,
                       const std::optional<QString> &formatoEscolhido)
{
    // Parts that are not set get no key, which resumeFrom reads back as unset. An empty attendee
    // list is still written, so it stays distinct from a missing one.
    QJsonObject map{{QStringLiteral("tipo"), nameOf(kind)}};
    if (d.lastStep)
        map.insert(QStringLiteral("passo"), *d.lastStep);
    if (formatoEscolhido)
        map.insert(QStringLiteral("formato"), *formatoEscolhido);
    if (d.fit)
        map.insert(QStringLiteral("fit"), *d.fit);
    if (d.partialFit)
        map.insert(QStringLiteral("fitParcial"), *d.partialFit);
    if (d.engagementType)
        map.insert(QStringLiteral("engagementType"), *d.engagementType);
    if (d.baseInfo)
        map.insert(QStringLiteral("baseInfo"), *d.baseInfo);
    if (d.attendees)
        map.insert(QStringLiteral("attendees"), toArray(*d.attendees));
    if (d.answers)
        map.insert(QStringLiteral("answers"), toObject(*d.answers));
    return map;
}

Resumed resumeFrom(const QJsonObject &r)
{
    Resumed out;
    // A missing key or a value of another type gives no value instead of an empty one, so a
    // damaged draft loses that part only.
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QJsonValue v = r.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    const auto object = [&](const char *key) -> std::optional<QJsonObject> {
        const QJsonValue v = r.value(QLatin1String(key));
        return v.isObject() ? std::optional<QJsonObject>(v.toObject()) : std::nullopt;
    };
    out.formatoEscolhido = text("formato");
    out.flowData.fit = object("fit");
    out.flowData.partialFit = object("fitParcial");
    out.flowData.engagementType = text("engagementType");
    out.flowData.baseInfo = object("baseInfo");
    if (const QJsonValue a = r.value(QStringLiteral("attendees")); a.isArray()) {
        QList<QJsonObject> list;
        // An entry that is not an object becomes an empty object, which keeps the list's length.
        for (const QJsonValue &v : a.toArray())
            list << v.toObject();
        out.flowData.attendees = list;
    }
    if (const auto answers = object("answers")) {
        QMap<QString, QString> map;
        // Answers are held as text, so a number or boolean in the draft is converted: true becomes
        // "true".
        for (auto it = answers->begin(); it != answers->end(); ++it)
            map.insert(it.key(), flowFieldText(it.value()));
        out.flowData.answers = map;
    }
    out.flowData.lastStep = text("passo");
    return out;
}

// Answers the step after lastStep: a draft left at format opens at data. Participants leads to the
// questionnaire only where one is required and otherwise repeats itself. A missing or unknown step
// starts again at fit, while an event goes to data regardless.
QString stepOnResume(TipoAgendamento kind, const FlowData &d)
{
    if (kind == TipoAgendamento::event)
        return QLatin1String(stepKeys::kData);
    const QString last = d.lastStep.value_or(QString());
    if (last == QLatin1String(stepKeys::kFit))
        return QLatin1String(stepKeys::kFormat);
    if (last == QLatin1String(stepKeys::kFormat))
        return QLatin1String(stepKeys::kData);
    if (last == QLatin1String(stepKeys::kData))
        return QLatin1String(stepKeys::kParticipants);
    if (last == QLatin1String(stepKeys::kParticipants))
        return requiresQuestionnaire(kind, d.engagementType) ? QLatin1String(stepKeys::kQuestionnaire)
                                                          : QLatin1String(stepKeys::kParticipants);
    return QLatin1String(stepKeys::kFit);
}

std::optional<QJsonObject> smartSeedFor(const QString &userName, const std::optional<QJsonObject> &fit)
{
    QJsonObject seed;
    if (!userName.trimmed().isEmpty())
        seed.insert(QStringLiteral("requesterName"), userName.trimmed());
    if (fit) {
        for (const char *key : {"organizationName", "vertical"}) {
            const QJsonValue v = fit->value(QLatin1String(key));
            // Blank texts are skipped, but a kept value goes in untrimmed, unlike the user name
            // above.
            if (v.isString() && !v.toString().trimmed().isEmpty())
                seed.insert(QLatin1String(key), v);
        }
    }
    // An empty seed is reported as none, so callers need to test only one case.
    if (seed.isEmpty())
        return std::nullopt;
    return seed;
}

QString draftOrganization(const QJsonObject &r)
{
    // A missing or mistyped level turns into an empty object or text along the chain, so the
    // answer is then an empty string.
    return r.value(QStringLiteral("baseInfo")).toObject().value(QStringLiteral("organizationName")).toString().trimmed();
}

} // namespace FlowRules
