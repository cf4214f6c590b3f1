/*
 * Holds the rules behind the steps of the booking flow as functions on plain state, apart from the
 * replaceable random source at the end. Saved JSON is read into DataState, AreaState and
 * StepAnswers, checked there, and written back either in full (dataMap, finalAnswers) or as a
 * partial copy that leaves out what is unanswered (partialSnapshot, partialAnswers). The readers
 * drop values they don't know, except for the questionnaire, where a malformed entry throws
 * DecodeError. The checks are separate from the writers, which don't call them, so a caller has to
 * run dataErrors, missingWhen or firstMissing first.
 */
#include "services/booking/step_rules.h"

#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "services/areas/approval_areas.h"
#include "services/booking/booking_flow_rules.h"
#include "services/booking/verticals.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace StepRules {

namespace {

// Both the organization type that needs a free-text explanation and the wire value for an audience
// label without a row in the table.
const QString kOther = QStringLiteral("OTHER");

// A missing key and a value that is not a string both come back as an empty text, so callers can't
// tell them apart from a blank field.
QString textOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// "HH:mm" and the like: the first two ":"-separated parts as whole numbers.
std::optional<QTime> timeOf(const QJsonValue &v)
{
    if (!v.isString() || !v.toString().contains(u':'))
        return std::nullopt;
    // Further parts are ignored, so "09:30:15" reads as 09:30.
    const QStringList parts = v.toString().split(u':');
    bool okH = false;
    bool okM = false;
    const int h = parts.value(0).toInt(&okH);
    const int m = parts.value(1).toInt(&okM);
    if (!okH || !okM)
        return std::nullopt;
    // The range check is left to QTime: "24:00" and "9:75" parse as numbers but make an invalid
    // time, and nothing is returned.
    const QTime t(h, m);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// Reads a day from ISO text. The date is taken as the text writes it, with no move to the local
// zone, so a midnight UTC value keeps its day everywhere. Values that are not strings read as
// empty and give nothing.
std::optional<QDate> dayOf(const QJsonValue &v)
{
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid())
        return d;
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt.date();
    return std::nullopt;
}

// A blank text leaves the key out altogether instead of storing an empty value.
void putTrimmed(QJsonObject &map, const char *key, const QString &text)
{
    const QString t = text.trimmed();
    if (!t.isEmpty())
        map.insert(QLatin1String(key), t);
}

QJsonArray arrayOf(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Takes its own copy to sort, so the caller's list keeps its order. The sorting matters to the
// callers, which use the first element as the booking's main date.
QJsonArray daysInText(QList<QDate> dias)
{
    std::sort(dias.begin(), dias.end());
    QJsonArray out;
    for (const QDate &d : std::as_const(dias))
        out.append(dayInText(d));
    return out;
}

} // namespace

// ---- checks

const QRegularExpression &emailPattern()
{
    // Anchored with \A and \z: "$" would also match before a final newline.
    static const QRegularExpression re(QStringLiteral("\\A[^@\\s]+@[^@\\s]+\\.[^@\\s]+\\z"));
    return re;
}

bool validEmail(const QString &text)
{
    return emailPattern().match(text.trimmed()).hasMatch();
}

std::optional<QString> validateEmail(const QString &text)
{
    // Tested before the pattern, which a blank text would also fail, so that an empty field is
    // reported as missing and not as invalid.
    if (text.trimmed().isEmpty())
        return QStringLiteral(ORV_TR_NOOP("Email is required"));
    if (!validEmail(text))
        return QStringLiteral(ORV_TR_NOOP("Invalid email"));
    return std::nullopt;
}

std::optional<QString> validateName(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral(ORV_TR_NOOP("Name is required"));
    // The length is taken after trimming, so " A " counts as one character and is refused.
    if (t.size() < 2)
        return QStringLiteral(ORV_TR_NOOP("At least 2 characters"));
    return std::nullopt;
}

// ---- base information

const QList<OrganizationTypeOption> &organizationTypes()
{
    static const QList<OrganizationTypeOption> list = {
        {"EXISTING_CUSTOMER", ORV_TR_NOOP("Existing Customer")},
        {"PROSPECT", ORV_TR_NOOP("Prospect")},
        {"PARTNER", ORV_TR_NOOP("Partner")},
        {"GOVERNMENTAL_INSTITUTION", ORV_TR_NOOP("Governmental Institution")},
        {"OTHER", ORV_TR_NOOP("Other")},
    };
    return list;
}

// The comparison is exact, including case. initialState uses it to keep an unknown saved key out
// of the form.
bool validOrganizationType(const QString &key)
{
    return std::any_of(organizationTypes().begin(), organizationTypes().end(),
                       [&](const OrganizationTypeOption &t) { return key == QLatin1String(t.key); });
}

const QList<AudienceChoice> &targetAudiences()
{
    // Pairs of label and wire value. Five labels share three wire values, so the way back is not
    // unique and the row order decides it: the first row with a wire value supplies its label.
    static const QList<AudienceChoice> list = {
        {ORV_TR_NOOP("C-Level"), "EXECUTIVES"},
        {ORV_TR_NOOP("Technology Leaders"), "TECHNICAL_TEAM"},
        {ORV_TR_NOOP("Business Leaders"), "MIDDLE_MANAGEMENT"},
        {ORV_TR_NOOP("Innovation Team"), "MIDDLE_MANAGEMENT"},
        {ORV_TR_NOOP("Technical Team"), "TECHNICAL_TEAM"},
    };
    return list;
}

QString mapTargetAudienceToEnum(const QString &label)
{
    for (const AudienceChoice &p : targetAudiences())
        if (label == QLatin1String(p.label))
            return QLatin1String(p.wire);
    // A label without a row is still sent, as OTHER.
    return kOther;
}

// Returns the first label for a wire value, so TECHNICAL_TEAM always reads back as "Technology
// Leaders", also when "Technical Team" was picked. OTHER has no row and gives nothing.
std::optional<QString> mapEnumToTargetAudience(const QString &wire)
{
    for (const AudienceChoice &p : targetAudiences())
        if (wire == QLatin1String(p.wire))
            return QString::fromLatin1(p.label);
    return std::nullopt;
}

// Removes the repeats that shared wire values cause: "Technology Leaders" and "Technical Team"
// together become a single TECHNICAL_TEAM. The order of first appearance is kept.
QStringList audienceInWire(const QStringList &labels)
{
    QStringList out;
    for (const QString &l : labels) {
        const QString w = mapTargetAudienceToEnum(l);
        if (!out.contains(w))
            out << w;
    }
    return out;
}

// True when the booking takes part of a day. A booking that is not an event and has no engagement
// type yet also counts as one that picks a period.
bool picksPeriod(TipoAgendamento kind, const std::optional<QString> &engagementType)
{
    if (kind == TipoAgendamento::event)
        return false;
    return !(engagementType
             && (*engagementType == QLatin1String(formats::kExchange)
                 || *engagementType == QLatin1String(formats::kHackathon)));
}

JanelaDeHorario defaultWindow(bool period)
{
    return period ? JanelaDeHorario(QTime(9, 0), QTime(13, 0)) : JanelaDeHorario(QTime(8, 0), QTime(19, 0));
}

// Rebuilds the form state from a saved map, using the keys that dataMap and partialSnapshot write.
// Each field is checked on its own, so one unusable value leaves that field at its default and the
// others still load.
DataState initialState(const std::optional<QJsonObject> &initial, bool period)
{
    DataState s;
    if (!initial)
        return s;
    const QJsonObject &m = *initial;
    s.requesterName = textOf(m, "requesterName");
    s.employeeId = textOf(m, "employeeId");
    s.organizationName = textOf(m, "organizationName");
    s.organizationTypeOther = textOf(m, "organizationTypeOther");
    s.organizationDescription = textOf(m, "organizationDescription");
    s.objectiveInterest = textOf(m, "objectiveInterest");
    s.eventName = textOf(m, "eventName");
    if (m.value(QStringLiteral("areaBrief")).isObject())
        s.areaBrief = m.value(QStringLiteral("areaBrief")).toObject();
    // An unknown vertical is dropped here, leaving the field unset, so dataErrors asks for it
    // again on a booking that is not an event.
    if (const QString v = textOf(m, "vertical"); verticalDe(v))
        s.vertical = v;
    if (const QString t = textOf(m, "organizationType"); validOrganizationType(t))
        s.organizationType = t;
    // The state holds labels while the saved map holds wire values. Values without a label are
    // skipped, and two that map to the same label are added once.
    if (m.value(QStringLiteral("targetAudience")).isArray())
        for (const QJsonValue &v : m.value(QStringLiteral("targetAudience")).toArray())
            if (const auto label = mapEnumToTargetAudience(v.toString()); label && !s.audiences.contains(*label))
                s.audiences << *label;

    const QJsonValue eventDates = m.value(QStringLiteral("eventDates"));
    // A non-empty eventDates list takes precedence over the single date, which is read only when
    // the list is absent or empty. Entries that are no date are skipped.
    if (eventDates.isArray() && !eventDates.toArray().isEmpty()) {
        for (const QJsonValue &v : eventDates.toArray())
            if (const auto d = dayOf(v))
                s.dias << *d;
        std::sort(s.dias.begin(), s.dias.end());
    } else if (const auto d = dayOf(m.value(QStringLiteral("date")))) {
        s.dias << *d;
    }

    // Without a readable start no window is set, even if an end was saved. With a start alone the
    // end comes from the default window: "10:00" for a booking that picks a period gives 10:00 to
    // 13:00.
    if (const auto start = timeOf(m.value(QStringLiteral("startTime")))) {
        const auto end = timeOf(m.value(QStringLiteral("endTime")));
        s.janela = JanelaDeHorario(*start, end.value_or(defaultWindow(period).fim()));
    }
    if (m.value(QStringLiteral("techDomains")).isArray())
        for (const QJsonValue &v : m.value(QStringLiteral("techDomains")).toArray())
            if (!v.toString().isEmpty())
                s.techDomains << v.toString();
    return s;
}

// Zero-padded year, month and day, so 7 March 2025 becomes "2025-03-07", a form that dayOf reads
// back.
QString dayInText(const QDate &day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// Returns the first problem only, in the order days, hours, length. The length can't be checked
// earlier because it needs a window to exist.
std::optional<QString> missingWhen(const QList<QDate> &dias, const std::optional<JanelaDeHorario> &janela)
{
    if (dias.isEmpty())
        return QStringLiteral(ORV_TR_NOOP("Pick at least one day."));
    if (!janela)
        return QStringLiteral(ORV_TR_NOOP("Pick the hours."));
    if (janela->minutos() <= 0)
        return QStringLiteral(ORV_TR_NOOP("The end has to come after the start."));
    return std::nullopt;
}

// Collects every problem at once, keyed by field name, so an empty map means these fields are
// complete. Days and hours are not covered here; missingWhen checks them.
QMap<QString, QString> dataErrors(const DataState &s, TipoAgendamento kind)
{
    QMap<QString, QString> e;
    const bool event = kind == TipoAgendamento::event;
    if (event && s.eventName.trimmed().isEmpty())
        e.insert(QStringLiteral("eventName"), QStringLiteral(ORV_TR_NOOP("Event name is required")));
    if (s.requesterName.trimmed().isEmpty())
        e.insert(QStringLiteral("requesterName"), QStringLiteral(ORV_TR_NOOP("Name is required")));
    if (s.employeeId.trimmed().isEmpty())
        e.insert(QStringLiteral("employeeId"), QStringLiteral(ORV_TR_NOOP("Employee ID is required")));
    // An event is spared these questions because dataMap fills the organization fields with fixed
    // values and the event's name.
    if (!event) {
        if (!s.vertical)
            e.insert(QStringLiteral("vertical"), QStringLiteral(ORV_TR_NOOP("Please select a vertical")));
        if (s.organizationName.trimmed().isEmpty())
            e.insert(QStringLiteral("organizationName"), QStringLiteral(ORV_TR_NOOP("Organization name is required")));
        if (!s.organizationType)
            e.insert(QStringLiteral("organizationType"), QStringLiteral(ORV_TR_NOOP("Please select organization type")));
        else if (*s.organizationType == kOther && s.organizationTypeOther.trimmed().isEmpty())
            e.insert(QStringLiteral("organizationTypeOther"), QStringLiteral(ORV_TR_NOOP("Please specify organization type")));
        if (s.audiences.isEmpty())
            e.insert(QStringLiteral("targetAudience"), QStringLiteral(ORV_TR_NOOP("Please select at least one target audience")));
    }
    return e;
}

// Builds the complete map. Required texts are written even when blank, since this function does no
// checking; optional ones are left out when blank. Hours are present in every result, unlike in
// partialSnapshot.
QJsonObject dataMap(const DataState &s, TipoAgendamento kind, bool period)
{
    const bool event = kind == TipoAgendamento::event;
    QJsonObject map;
    map.insert(QStringLiteral("requesterName"), s.requesterName.trimmed());
    map.insert(QStringLiteral("employeeId"), s.employeeId.trimmed());
    if (event) {
        // An event has no client organization, so these fields get fixed values, and the event
        // name stands in as the organization name as well as being stored under its own key.
        map.insert(QStringLiteral("vertical"), QStringLiteral("OTHERS"));
        map.insert(QStringLiteral("organizationName"), s.eventName.trimmed());
        map.insert(QStringLiteral("organizationType"), kOther);
        map.insert(QStringLiteral("organizationTypeOther"), QStringLiteral("Orvela event"));
        putTrimmed(map, "eventName", s.eventName);
    } else {
        if (s.vertical)
            map.insert(QStringLiteral("vertical"), *s.vertical);
        map.insert(QStringLiteral("organizationName"), s.organizationName.trimmed());
        if (s.organizationType) {
            map.insert(QStringLiteral("organizationType"), *s.organizationType);
            // The free text goes along only with OTHER, so words typed before switching to another
            // type are not sent.
            if (*s.organizationType == kOther)
                map.insert(QStringLiteral("organizationTypeOther"), s.organizationTypeOther.trimmed());
        }
        putTrimmed(map, "organizationDescription", s.organizationDescription);
        putTrimmed(map, "objectiveInterest", s.objectiveInterest);
    }
    if (!s.audiences.isEmpty())
        map.insert(QStringLiteral("targetAudience"), arrayOf(audienceInWire(s.audiences)));
    if (!s.techDomains.isEmpty())
        map.insert(QStringLiteral("techDomains"), arrayOf(s.techDomains));
    if (!s.areaBrief.isEmpty())
        map.insert(QStringLiteral("areaBrief"), s.areaBrief);
    // The earliest day is repeated as the single date, for readers of that key, and eventDates
    // lists them all in order. For 9 and 7 March the date is the 7th.
    if (!s.dias.isEmpty()) {
        const QJsonArray days = daysInText(s.dias);
        map.insert(QStringLiteral("date"), days.first());
        map.insert(QStringLiteral("eventDates"), days);
    }
    // Hours that were never picked fall back to the default window: 09:00 to 13:00 for a period,
    // otherwise 08:00 to 19:00.
    const JanelaDeHorario janela = s.janela.value_or(defaultWindow(period));
    map.insert(QStringLiteral("startTime"), janela.inicioTexto());
    map.insert(QStringLiteral("endTime"), janela.fimTexto());
    return map;
}

// Records an unfinished form so that initialState can restore it. Nothing is filled in: blank
// fields have no key and no default hours are added. It also does not branch on the booking kind,
// so the organization fields and the event name are both kept when present.
QJsonObject partialSnapshot(const DataState &s)
{
    QJsonObject map;
    putTrimmed(map, "requesterName", s.requesterName);
    putTrimmed(map, "employeeId", s.employeeId);
    if (s.vertical)
        map.insert(QStringLiteral("vertical"), *s.vertical);
    putTrimmed(map, "organizationName", s.organizationName);
    if (s.organizationType)
        map.insert(QStringLiteral("organizationType"), *s.organizationType);
    // Kept whatever the organization type is, where dataMap keeps it only for OTHER.
    putTrimmed(map, "organizationTypeOther", s.organizationTypeOther);
    putTrimmed(map, "organizationDescription", s.organizationDescription);
    putTrimmed(map, "objectiveInterest", s.objectiveInterest);
    if (!s.audiences.isEmpty())
        map.insert(QStringLiteral("targetAudience"), arrayOf(audienceInWire(s.audiences)));
    if (!s.techDomains.isEmpty())
        map.insert(QStringLiteral("techDomains"), arrayOf(s.techDomains));
    putTrimmed(map, "eventName", s.eventName);
    if (!s.areaBrief.isEmpty())
        map.insert(QStringLiteral("areaBrief"), s.areaBrief);
    if (!s.dias.isEmpty()) {
        const QJsonArray days = daysInText(s.dias);
        map.insert(QStringLiteral("date"), days.first());
        map.insert(QStringLiteral("eventDates"), days);
    }
    // A window whose end does not come after its start is left out, so restoring gives no hours
    // instead of unusable ones.
    if (s.janela && s.janela->minutos() > 0) {
        map.insert(QStringLiteral("startTime"), s.janela->inicioTexto());
        map.insert(QStringLiteral("endTime"), s.janela->fimTexto());
    }
    return map;
}

// Places a sample booking at least 45 days ahead for the two long formats and 10 for the rest,
// plus the drawn number of days. From a Wednesday with a draw of 0, ten days on is a Saturday,
// which the loop moves to Monday.
QDate businessDayForMock(const QDate &today, const std::optional<QString> &engagementType, int randomDraw)
{
    const bool isLong = engagementType
        && (*engagementType == QLatin1String(formats::kExchange) || *engagementType == QLatin1String(formats::kHackathon));
    QDate d = today.addDays((isLong ? 45 : 10) + randomDraw);
    while (d.dayOfWeek() > 5)
        d = d.addDays(1);
    return d;
}

// ---- attendees

Participant Participant::from(const QJsonObject &map)
{
    Participant p;
    p.name = textOf(map, "name");
    p.email = textOf(map, "email");
    // The presence of "position" decides, not its content: an empty position is kept empty and
    // "role" is not consulted.
    p.position = map.contains(QStringLiteral("position")) ? textOf(map, "position") : textOf(map, "role");
    return p;
}

bool Participant::isBlank() const
{
    return name.trimmed().isEmpty() && email.trimmed().isEmpty() && position.trimmed().isEmpty();
}

QJsonObject Participant::toJson() const
{
    QJsonObject o{{QStringLiteral("name"), name.trimmed()}, {QStringLiteral("email"), email.trimmed()}};
    // The same text is written under both keys that Participant::from understands; a blank
    // position writes neither.
    if (const QString p = position.trimmed(); !p.isEmpty()) {
        o.insert(QStringLiteral("position"), p);
        o.insert(QStringLiteral("role"), p);
    }
    return o;
}

// Position is optional and has no check. The results follow the order name, then email.
ParticipantErrors errorsOf(const Participant &p)
{
    return {validateName(p.name), validateEmail(p.email)};
}

// Drops only rows with all three fields blank. A half-filled row is passed on as it is, so
// errorsOf has to be consulted separately.
QList<QJsonObject> filledParticipants(const QList<Participant> &rows)
{
    QList<QJsonObject> out;
    for (const Participant &p : rows)
        if (!p.isBlank())
            out << p.toJson();
    return out;
}

// ---- area brief

const QList<AreaCard> &areaCards()
{
    // Built once, on the first call. The map holds the content, while the order of the cards comes
    // from areasExigidas().
    static const QList<AreaCard> cards = [] {
        const QMap<AreaAprovacao, AreaCard> byArea = {
            {AreaAprovacao::business,
             {AreaAprovacao::business, infoOf(AreaAprovacao::business).label,
              ORV_TR_NOOP("What is the business context, and what does the client want to decide?"), "business_center",
              {{"deal_in_play", ORV_TR_NOOP("There is a deal at stake"), "handshake"},
               {"first_visit", ORV_TR_NOOP("This is the client's first time here"), "waving_hand"},
               {"exec_sponsor", ORV_TR_NOOP("An executive sponsor is involved"), "workspace_premium"}}}},
            {AreaAprovacao::marketing,
             {AreaAprovacao::marketing, infoOf(AreaAprovacao::marketing).label,
              ORV_TR_NOOP("Anything about the room, guests or hospitality they should know?"), "campaign",
              {{"needs_space", ORV_TR_NOOP("Needs space beyond the usual rooms"), "meeting_room"},
               {"needs_food", ORV_TR_NOOP("Needs food or drinks"), "restaurant"},
               {"needs_travel", ORV_TR_NOOP("People are coming from out of town"), "flight"},
               {"needs_materials", ORV_TR_NOOP("Needs printed material or giveaways"), "redeem"},
               {"vip_guests", ORV_TR_NOOP("C-level or press will attend"), "star"}}}},
            {AreaAprovacao::techDesign,
             {AreaAprovacao::techDesign, infoOf(AreaAprovacao::techDesign).label,
              ORV_TR_NOOP("What would you like them to build or show?"), "design_services",
              {{"needs_build", ORV_TR_NOOP("Something needs to be built or prototyped"), "build"},
               {"needs_partner", ORV_TR_NOOP("May need an external partner or equipment"), "extension"},
               {"client_data", ORV_TR_NOOP("The client will share data to work with"), "dataset"}}}},
        };
        QList<AreaCard> out;
        // Every required area needs an entry in the map above: value() returns a
        // default-constructed card for an area that has none.
        for (AreaAprovacao a : areasExigidas())
            out << byArea.value(a);
        return out;
    }();
    return cards;
}

// Returns an entry for each card, even when nothing was saved for its area, so a lookup by a
// card's code finds a state.
QMap<QString, AreaState> initialBrief(const QJsonObject &initial)
{
    QMap<QString, AreaState> out;
    for (const AreaCard &c : areaCards()) {
        const QString code = AreaAprovacaoX::code(c.area);
        AreaState e;
        const QJsonValue entry = initial.value(code);
        if (entry.isObject()) {
            const QJsonObject items = entry.toObject().value(QStringLiteral("itens")).toObject();
            // Only a real boolean true counts as ticked; a text "true" or a number becomes false.
            // Item keys are taken over without checking them against the card.
            for (auto it = items.begin(); it != items.end(); ++it)
                e.items.insert(it.key(), it.value().isBool() && it.value().toBool());
            e.scores = entry.toObject().value(QStringLiteral("notas")).toString();
        }
        out.insert(code, e);
    }
    return out;
}

// The reverse of initialBrief, without the empty parts. With needs_food ticked, vip_guests
// unticked and blank notes, the marketing entry holds just "itens" with needs_food; an area with
// neither ticks nor notes gets no entry. States under codes that belong to no card are not
// written.
QJsonObject briefMap(const QMap<QString, AreaState> &currentState)
{
    QJsonObject out;
    for (const AreaCard &c : areaCards()) {
        const QString code = AreaAprovacaoX::code(c.area);
        const AreaState e = currentState.value(code);
        QJsonObject items;
        for (auto it = e.items.begin(); it != e.items.end(); ++it)
            if (it.value())
                items.insert(it.key(), true);
        const QString scores = e.scores.trimmed();
        if (items.isEmpty() && scores.isEmpty())
            continue;
        QJsonObject entry;
        if (!items.isEmpty())
            entry.insert(QStringLiteral("itens"), items);
        if (!scores.isEmpty())
            entry.insert(QStringLiteral("notas"), scores);
        out.insert(code, entry);
    }
    return out;
}

// ---- questionnaire

namespace {
const QString kText = QStringLiteral("text");
const QString kSingle = QStringLiteral("single_choice");
const QString kMultiple = QStringLiteral("multiple_choice");
const QString kYesNo = QStringLiteral("yes_no");
// Joins the picks of a multiple choice into one text. encode writes it and splitOptions looks for
// it, so both have to use the same separator.
const QString kJoin = QStringLiteral(", ");

QString requiredText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Tells an absent key from one of the wrong type: a JSON null or a number is "not a text". An
    // empty string is accepted.
    if (!v.isString())
        throw DecodeError(QLatin1String(key), v.isUndefined() ? QStringLiteral("missing") : QStringLiteral("not a text"));
    return v.toString();
}
} // namespace

// The id, the question and the type must be texts, or this throws. The remaining fields are
// lenient: a "required" that is no boolean counts as false, and options that are not a list give
// no options.
Question Question::fromJson(const QJsonObject &o)
{
    Question p;
    p.id = requiredText(o, "id");
    p.question = requiredText(o, "question");
    p.type = requiredText(o, "type");
    p.required = o.value(QStringLiteral("required")).toBool(false);
    for (const QJsonValue &v : o.value(QStringLiteral("options")).toArray())
        p.options << v.toString();
    if (o.value(QStringLiteral("placeholder")).isString())
        p.placeholder = o.value(QStringLiteral("placeholder")).toString();
    if (o.value(QStringLiteral("helpText")).isString())
        p.helpText = o.value(QStringLiteral("helpText")).toString();
    return p;
}

// Parsing accepts any type text. Questions of other types are passed over when answers are loaded,
// checked or encoded, so they can't block the step.
bool Question::isKnown() const
{
    return type == kText || type == kSingle || type == kMultiple || type == kYesNo;
}

QList<Question> questionsOf(const QJsonObject &reply)
{
    const QJsonValue list = reply.value(QStringLiteral("questionnaire"));
    // An absent list and a value that is no list raise the same error. An empty list is valid and
    // gives no questions.
    if (!list.isArray())
        throw DecodeError(QStringLiteral("questionnaire"), QStringLiteral("missing"));
    QList<Question> out;
    int i = 0;
    for (const QJsonValue &v : list.toArray()) {
        try {
            if (!v.isObject())
                throw DecodeError(QString(), QStringLiteral("not a map"));
            out << Question::fromJson(v.toObject());
        } catch (const DecodeError &e) {
            // One bad entry fails the whole reply. The error is extended with the entry's index,
            // counted from 0, so the third one is reported under questionnaire[2].
            throw e.within(QStringLiteral("questionnaire[%1]").arg(i));
        }
        ++i;
    }
    return out;
}

// Undoes the joining done by encode. Cutting at every separator would break options that contain
// ", " themselves, so the text is matched against the known options from left to right.
QStringList splitOptions(const QString &answer, const QStringList &options)
{
    QStringList known = options;
    // Longest first, because a short option can be the start of a longer one. With "Source" and
    // "Source, docs" as options, the answer "Source, docs, Demo" would otherwise yield "Source"
    // first and leave "docs" as a stray piece.
    std::stable_sort(known.begin(), known.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList out;
    qsizetype at = 0;
    while (at < answer.size()) {
        QString piece;
        for (const QString &o : known) {
            if (o.isEmpty() || !QStringView(answer).mid(at).startsWith(o))
                continue;
            const qsizetype end = at + o.size();
            // A match counts only if the answer ends there or a separator follows, so the option
            // "Cloud" does not match the start of "Cloudy".
            if (end == answer.size() || QStringView(answer).mid(end).startsWith(kJoin)) {
                piece = o;
                break;
            }
        }
        // Text that matches no option is kept as a piece up to the next separator, or to the end
        // if there is none, so an answer saved under older options is not lost.
        if (piece.isEmpty()) {
            const qsizetype next = answer.indexOf(kJoin, at);
            piece = answer.mid(at, next < 0 ? -1 : next - at);
        }
        out << piece;
        // Also skips the separator. This moves forward even when the piece is empty, which is what
        // ends the loop.
        at += piece.size() + kJoin.size();
    }
    return out;
}

// Gives every question of a known type an entry in the map for its type, replacing what was there.
// Questions without a saved answer start empty.
void applyInitials(StepAnswers &r, const QList<Question> &questionList, const std::optional<QMap<QString, QString>> &initial)
{
    for (const Question &p : questionList) {
        const std::optional<QString> a = initial && initial->contains(p.id) ? std::optional(initial->value(p.id))
                                                                           : std::nullopt;
        if (p.type == kText)
            r.stepTexts.insert(p.id, a.value_or(QString()));
        else if (p.type == kSingle)
            r.unique.insert(p.id, a.value_or(QString()));
        else if (p.type == kMultiple)
            r.multiple.insert(p.id, a && !a->isEmpty() ? splitOptions(*a, p.options) : QStringList());
        else if (p.type == kYesNo)
            r.yesNo.insert(p.id, a ? std::optional<bool>(*a == u"Yes") : std::nullopt);
    }
}

// Turns an answer into its stored text. Nothing is returned only for an unknown type; an
// unanswered yes/no question comes out as "No", so callers that care about the difference must
// test before encoding.
std::optional<QString> encode(const Question &p, const StepAnswers &r)
{
    if (p.type == kText)
        return r.stepTexts.value(p.id).trimmed();
    if (p.type == kSingle)
        return r.unique.value(p.id);
    if (p.type == kMultiple)
        return r.multiple.value(p.id).join(kJoin);
    if (p.type == kYesNo)
        return r.yesNo.value(p.id).value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No");
    return std::nullopt;
}

std::optional<MissingAnswer> firstMissing(const QList<Question> &questionList, const StepAnswers &r)
{
    // Text questions are checked in a first pass of their own, with a general message. An empty
    // required text in the last question is therefore reported before a missing choice in the
    // first.
    for (const Question &p : questionList)
        if (p.required && p.type == kText && r.stepTexts.value(p.id).trimmed().isEmpty())
            return MissingAnswer{QStringLiteral(ORV_TR_NOOP("Please answer all required questions")), std::nullopt};
    for (const Question &p : questionList) {
        if (!p.required)
            continue;
        // The question travels beside the message, whose "%s" marks its place, so the message
        // itself stays a fixed text.
        if (p.type == kYesNo && !r.yesNo.value(p.id).has_value())
            return MissingAnswer{QStringLiteral(ORV_TR_NOOP("Please answer: %s")), p.question};
        if (p.type == kSingle && r.unique.value(p.id).isEmpty())
            return MissingAnswer{QStringLiteral(ORV_TR_NOOP("Please select an option for: %s")), p.question};
        if (p.type == kMultiple && r.multiple.value(p.id).isEmpty())
            return MissingAnswer{QStringLiteral(ORV_TR_NOOP("Please select at least one option for: %s")), p.question};
    }
    return std::nullopt;
}

// Includes every question of a known type, answered or not: an optional text left blank is stored
// as an empty text and an unanswered yes/no as "No".
QMap<QString, QString> finalAnswers(const QList<Question> &questionList, const StepAnswers &r)
{
    QMap<QString, QString> out;
    for (const Question &p : questionList)
        if (const auto a = encode(p, r))
            out.insert(p.id, *a);
    return out;
}

// Keeps only real answers, so that applyInitials restores an untouched yes/no question as unset
// and not as "No".
QMap<QString, QString> partialAnswers(const QList<Question> &questionList, const StepAnswers &r)
{
    QMap<QString, QString> out;
    for (const Question &p : questionList) {
        const bool answered = (p.type == kText && !r.stepTexts.value(p.id).trimmed().isEmpty())
            || (p.type == kSingle && !r.unique.value(p.id).isEmpty())
            || (p.type == kMultiple && !r.multiple.value(p.id).isEmpty())
            || (p.type == kYesNo && r.yesNo.value(p.id).has_value());
        // An answered question is of a known type by the test above, so encode has a value to
        // dereference here.
        if (answered)
            out.insert(p.id, *encode(p, r));
    }
    return out;
}

// Returns one ready-made set of answers, keyed by question id, for applySample. The JSON type of
// each value has to suit its question: a boolean for yes/no, a list for multiple choice and a text
// for the others.
QJsonObject answersSample(const std::optional<QString> &engagementType, int itemIndex)
{
    using A = QJsonArray;
    static const QList<QJsonObject> defaults = {
        {{"budget_availability", true},
         {"key_expectations", A{"Explore innovative solutions and demos", "Discuss specific project opportunities"}},
         {"technical_focus", A{"Artificial Intelligence & Machine Learning", "Cloud Transformation & Migration"}},
         {"digital_maturity", "Developing - Some digital initiatives in progress"},
         {"specific_challenges", "Legacy system modernization, real-time data processing"}},
        {{"budget_availability", true},
         {"key_expectations",
          A{"Experience emerging technologies (AI, Cloud, IoT, etc.)", "Understand our capabilities in my industry vertical"}},
         {"technical_focus", A{"Cybersecurity & Risk Management", "Data Analytics & Business Intelligence",
                               "Automation & Intelligent Operations"}},
         {"digital_maturity", "Defined - Clear digital strategy and multiple projects"},
         {"specific_challenges", "Cybersecurity threats, compliance requirements, secure data sharing"}},
        {{"budget_availability", false},
         {"key_expectations", A{"Learn about digital transformation case studies", "Networking with leadership and specialists"}},
         {"technical_focus", A{"Customer Experience & Digital Marketing", "Agile & DevOps Transformation"}},
         {"digital_maturity", "Initial - Beginning digital transformation journey"},
         {"specific_challenges", ""}},
    };
    // Options name kinds of tools, never a vendor's product.
    static const QList<QJsonObject> hackathon = {
        {{"hackathon_theme", "Build an AI-powered customer service assistant over the client's own documents"},
         {"hackathon_format", "Challenge-Based - Specific problems to solve with defined success criteria"},
         {"hackathon_technologies", A{"AI/ML frameworks", "Cloud infrastructure", "Data & analytics tools"}},
         {"hackathon_team_size", "Medium (6-10 teams, 30-50 participants)"},
         {"hackathon_deliverables", A{"Working prototype / demo", "Business pitch presentation", "Source code repository"}}},
        {{"hackathon_theme", "Create a sustainability monitoring dashboard for supply chain ESG metrics"},
         {"hackathon_format", "Prototype Sprint - Build a working prototype from a given concept"},
         {"hackathon_technologies", A{"Cloud infrastructure", "IoT & edge computing", "Low-code / no-code platforms"}},
         {"hackathon_team_size", "Small (3-5 teams, 15-25 participants)"},
         {"hackathon_deliverables",
          A{"Working prototype / demo", "Video demo / walkthrough", "Post-event implementation roadmap"}}},
        {{"hackathon_theme", "Integrate mobile banking with real-time fraud detection using edge AI"},
         {"hackathon_format", "Integration Hack - Connect and integrate existing systems in new ways"},
         {"hackathon_technologies", A{"Cross-platform mobile toolkits", "AI/ML frameworks", "DevOps & CI/CD pipelines"}},
         {"hackathon_team_size", "Large (11-20 teams, 55-100 participants)"},
         {"hackathon_deliverables", A{"Working prototype / demo", "Technical architecture documentation",
                                      "Source code repository", "Business pitch presentation"}}},
    };
    const bool hack = engagementType && *engagementType == QLatin1String(formats::kHackathon);
    const auto &sets = hack ? hackathon : defaults;
    // An index outside the list is moved to the nearest set: with three sets, -1 gives the first
    // and 7 the last.
    return sets.value(std::clamp(itemIndex, 0, int(sets.size()) - 1));
}

// Overwrites the answers for which the sample has a value and leaves the rest alone. The
// question's type decides how the value is read, and sample ids without a question are ignored.
void applySample(StepAnswers &r, const QList<Question> &questionList, const QJsonObject &sample)
{
    for (const Question &p : questionList) {
        if (!sample.contains(p.id))
            continue;
        const QJsonValue v = sample.value(p.id);
        if (p.type == kText)
            r.stepTexts.insert(p.id, v.toString());
        else if (p.type == kSingle)
            r.unique.insert(p.id, v.toString());
        else if (p.type == kMultiple) {
            QStringList list;
            for (const QJsonValue &o : v.toArray())
                list << o.toString();
            r.multiple.insert(p.id, list);
        } else if (p.type == kYesNo)
            r.yesNo.insert(p.id, v.toBool());
    }
}

// ---- dates picker

QTime addUp(QTime t, int minutes)
{
    // Works in minutes of the day and wraps at midnight: 23:30 plus 60 is 1470, which leaves 30,
    // or 00:30. The remainder keeps the sign in C++, so 00:30 minus 60 gives -30 and needs a day
    // added to become 23:30.
    int m = (t.hour() * 60 + t.minute() + minutes) % 1440;
    if (m < 0)
        m += 1440;
    return QTime(m / 60, m % 60);
}

// Changes one end of the window. If that would leave no time between the ends, the other end moves
// too and the old length is kept: with 09:00 to 13:00, a start of 14:00 gives 14:00 to 18:00, and
// an end of 08:00 gives 04:00 to 08:00.
JanelaDeHorario editTime(const JanelaDeHorario &oldWindow, bool start, QTime chosen)
{
    const JanelaDeHorario newWindow = start ? oldWindow.comInicio(chosen) : oldWindow.comFim(chosen);
    if (newWindow.minutos() >= 1)
        return newWindow;
    const int l = oldWindow.minutos();
    return start ? JanelaDeHorario(chosen, addUp(chosen, l)) : JanelaDeHorario(addUp(chosen, -l), chosen);
}

// Returns a new sorted list and leaves the given one untouched. Nothing is returned when the day
// is already in it, which tells the caller that there is no change.
std::optional<QList<QDate>> addDay(const QList<QDate> &dias, const QDate &day)
{
    if (dias.contains(day))
        return std::nullopt;
    QList<QDate> out = dias;
    out << day;
    std::sort(out.begin(), out.end());
    return out;
}

bool showsPreview(int chosenItems, int busy)
{
    // A preview needs at least one chosen day, and then either several of them or more occupied
    // days than chosen ones. A single day that occupies only itself shows none; one hackathon day,
    // which also takes a set-up and a tear-down day, does.
    return chosenItems >= 1 && (busy > chosenItems || chosenItems >= 2);
}

} // namespace StepRules

namespace StepRules {

namespace {
// Holds the replaceable source of random numbers in a function-local static, created on first use.
// It starts out empty, which makes randomDraw use Qt's global generator.
std::function<int(int)> &drawFont()
{
    static std::function<int(int)> source;
    return source;
}
} // namespace

// Gives a number from 0 to n - 1. With n of 1 or less there is nothing to choose, so 0 is returned
// without asking either source.
int randomDraw(int n)
{
    if (n <= 1)
        return 0;
    if (drawFont())
        return std::clamp(drawFont()(n), 0, n - 1);
    return int(QRandomGenerator::global()->bounded(n));
}

// Replaces the source for all later draws. Passing an empty function goes back to the global
// generator.
void setDraw(std::function<int(int)> source)
{
    drawFont() = std::move(source);
}

} // namespace StepRules
