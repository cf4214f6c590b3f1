/*
 * Turns a booking's JSON into the state of the edit form, checks what was typed, and turns the
 * state back into the update request. fillFrom builds a Situation, the field rules and
 * completeAnswers judge texts without changing them, and updateRequestBody writes the Situation
 * out, trimming the free texts but not the answers. The question list ties these together: its
 * keys seed the answers, decide which stored answers are taken over, and are the ones
 * completeAnswers asks for.
 */
#include "services/booking/booking_form_rules.h"

#include "l10n/l10n.h"

#include <QJsonArray>
#include <QRegularExpression>

// A missing or non-string value reads as an empty text, so a sparse map still gives a complete
// row.
AttendeeFormData AttendeeFormData::fromAttendee(const QJsonObject &a)
{
    return {a.value(QStringLiteral("name")).toString(), a.value(QStringLiteral("email")).toString(),
            a.value(QStringLiteral("role")).toString(), a.value(QStringLiteral("position")).toString()};
}

QJsonObject AttendeeFormData::toJson() const
{
    auto orNull = [](const QString &s) { return s.trimmed().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.trimmed()); };
    return {{QStringLiteral("name"), name.trimmed()},
            {QStringLiteral("email"), email.trimmed()},
            {QStringLiteral("role"), orNull(role)},
            {QStringLiteral("position"), orNull(position)}};
}

namespace ReservationForm {

// Built on the first call and alive until the program ends, so callers may keep the reference. The
// entries hold bare pointers, which is why they have to be string literals or texts that live as
// long.
const QList<FormChoice> &verticalChoices()
{
    static const QList<FormChoice> list = {
        {"BFSI", ORV_TR_NOOP("BFSI (Banking, Financial Services & Insurance)")},
        {"RETAIL_CPG", ORV_TR_NOOP("Retail & CPG")},
        {"LIFE_SCIENCES_HEALTHCARE", ORV_TR_NOOP("Life Sciences & Healthcare")},
        {"MANUFACTURING", ORV_TR_NOOP("Manufacturing")},
        {"HI_TECH", ORV_TR_NOOP("Hi-Tech")},
        {"CMT", ORV_TR_NOOP("CMT (Communications, Media & Technology)")},
        {"ERU", ORV_TR_NOOP("ERU (Energy, Resources & Utilities)")},
        {"TRAVEL_HOSPITALITY", ORV_TR_NOOP("Travel & Hospitality")},
        {"PUBLIC_SERVICES", ORV_TR_NOOP("Public Services")},
        {"BUSINESS_SERVICES", ORV_TR_NOOP("Business Services")},
        {"OTHERS", ORV_TR_NOOP("Others")},
    };
    return list;
}

// "OTHER" is also tested by name in updateRequestBody, so renaming it here alone would stop
// organizationTypeOther from being sent.
const QList<FormChoice> &organizationTypes()
{
    static const QList<FormChoice> list = {
        {"EXISTING_CUSTOMER", ORV_TR_NOOP("Existing Customer")},
        {"PROSPECT", ORV_TR_NOOP("Prospect")},
        {"PARTNER", ORV_TR_NOOP("Partner")},
        {"GOVERNMENTAL_INSTITUTION", ORV_TR_NOOP("Governmental Institution")},
        {"OTHER", ORV_TR_NOOP("Other")},
    };
    return list;
}

const QStringList &targetAudiences()
{
    static const QStringList list = {QStringLiteral("EXECUTIVES"), QStringLiteral("MIDDLE_MANAGEMENT"),
                                     QStringLiteral("TECHNICAL_TEAM"), QStringLiteral("TRAINEES"),
                                     QStringLiteral("STUDENTS"), QStringLiteral("CELEBRITIES"),
                                     QStringLiteral("PARTNERS"), QStringLiteral("OTHER")};
    return list;
}

// A question added here is also seeded by fillFrom and required by completeAnswers, since both go
// through questionsKeys. Changing a key makes fillFrom drop the answers stored under the old one.
const QList<FormChoice> &questionList()
{
    static const QList<FormChoice> list = {
        {"q1", ORV_TR_NOOP("1. What are the main technology areas you want to explore?")},
        {"q2", ORV_TR_NOOP("2. What are your key business challenges or focus areas?")},
        {"q3", ORV_TR_NOOP("3. Who will be attending and what are their roles?")},
        {"q4", ORV_TR_NOOP("4. What specific problems are you looking to solve?")},
        {"q5", ORV_TR_NOOP("5. What do you hope to take away from this session?")},
    };
    return list;
}

QStringList questionsKeys()
{
    QStringList keys;
    for (const FormChoice &q : questionList())
        keys << QString::fromLatin1(q.wire);
    return keys;
}

// Underscores become spaces and empty parts are dropped; each word keeps its first character and
// has the rest lowered, so "TECHNICAL_TEAM" becomes "Technical Team".
QString audienceLabel(const QString &wire)
{
    QStringList words;
    for (const QString &w : QString(wire).replace(u'_', u' ').split(u' ', Qt::SkipEmptyParts))
        words << w.left(1) + w.mid(1).toLower();
    return words.join(u' ');
}

Situation fillFrom(const QJsonObject &b)
{
    Situation e;
    auto text = [&](const char *key) { return b.value(QLatin1String(key)).toString(); };
    // Tells no choice from a text: a missing, non-string or empty value gives nullopt, and
    // updateRequestBody then leaves out vertical and organizationType.
    auto wire = [&](const char *key) -> std::optional<QString> {
        const QJsonValue v = b.value(QLatin1String(key));
        if (v.isString() && !v.toString().isEmpty())
            return v.toString();
        return std::nullopt;
    };
    // A booking without an engagement type is taken as a visit, which asks no questionnaire.
    e.engagementType = wire("engagementType").value_or(QStringLiteral("ORVELA_VISIT"));
    e.requesterName = text("requesterName");
    e.employeeId = text("employeeId");
    e.organizationTypeOther = text("organizationTypeOther");
    e.organizationDescription = text("organizationDescription");
    e.objectiveInterest = text("objectiveInterest");
    e.vertical = wire("vertical");
    e.organizationType = wire("organizationType");
    // An organizationName that is a string wins even when empty; companyName is read only when the
    // other is absent or of another type. updateRequestBody later writes the one name to both keys
    // and to accountName.
    e.organizationName = b.value(QStringLiteral("organizationName")).isString() ? text("organizationName")
                                                                                 : text("companyName");
    for (const QJsonValue &v : b.value(QStringLiteral("targetAudience")).toArray())
        if (v.isString())
            e.targetAudience << v.toString();
    // An entry that is not an object still becomes a row, with four empty texts.
    for (const QJsonValue &v : b.value(QStringLiteral("attendees")).toArray())
        e.attendees << AttendeeFormData::fromAttendee(v.toObject());
    // The keys go in before the stored answers are read, because the loop below accepts only keys
    // already in the map.
    for (const QString &k : questionsKeys())
        e.answers.insert(k, QString());
    const QJsonObject earlier = b.value(QStringLiteral("questionnaireAnswers")).toObject();
    for (auto it = earlier.begin(); it != earlier.end(); ++it) {
        if (!e.answers.contains(it.key()))
            continue;
        const QJsonValue v = it.value();
        // Scalars become text, so 3 reads "3" and true reads "true"; null, lists and maps read as
        // empty.
        e.answers[it.key()] = v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble())
                                                           : v.isBool()  ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                                         : QString();
    }
    return e;
}

bool requiresQuestionnaire(const QString &t)
{
    return t == u"INNOVATION_EXCHANGE" || t == u"HACKATHON";
}

QJsonObject updateRequestBody(const Situation &e)
{
    const bool questionnaire = requiresQuestionnaire(e.engagementType);
    const QString org = e.organizationName.trimmed();
    QJsonObject o;
    o.insert(QStringLiteral("engagementType"), e.engagementType);
    o.insert(QStringLiteral("requesterName"), e.requesterName.trimmed());
    o.insert(QStringLiteral("employeeId"), e.employeeId.trimmed());
    if (e.vertical)
        o.insert(QStringLiteral("vertical"), *e.vertical);
    o.insert(QStringLiteral("organizationName"), org);
    if (e.organizationType)
        o.insert(QStringLiteral("organizationType"), *e.organizationType);
    // An unset optional compares unequal to "OTHER", so the extra text travels only with that
    // choice.
    if (e.organizationType == QStringLiteral("OTHER"))
        o.insert(QStringLiteral("organizationTypeOther"), e.organizationTypeOther.trimmed());
    if (!e.organizationDescription.trimmed().isEmpty())
        o.insert(QStringLiteral("organizationDescription"), e.organizationDescription.trimmed());
    if (!e.objectiveInterest.trimmed().isEmpty())
        o.insert(QStringLiteral("objectiveInterest"), e.objectiveInterest.trimmed());
    o.insert(QStringLiteral("targetAudience"), QJsonArray::fromStringList(e.targetAudience));
    if (questionnaire) {
        // Only the form's own questions go back: an answer the booking holds under
        // another key is the service's to keep, not the form's to resend.
        QJsonObject answers;
        for (auto it = e.answers.begin(); it != e.answers.end(); ++it)
            answers.insert(it.key(), it.value());
        o.insert(QStringLiteral("questionnaireAnswers"), answers);
    }
    o.insert(QStringLiteral("requiresAlignmentCall"), questionnaire);
    if (!e.attendees.isEmpty()) {
        QJsonArray list;
        for (const AttendeeFormData &a : e.attendees)
            list.append(a.toJson());
        o.insert(QStringLiteral("attendees"), list);
    }
    // With no rows the count sent is 1, not 0; with two rows it is 2.
    o.insert(QStringLiteral("expectedAttendees"), e.attendees.isEmpty() ? 1 : int(e.attendees.size()));
    o.insert(QStringLiteral("companyName"), org);
    o.insert(QStringLiteral("accountName"), org);
    // The service itself sends an edited booking back to review.
    return o;
}

QString nameError(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral(ORV_TR_NOOP("Name is required")) : QString();
}

QString employeeNumberError(const QString &id)
{
    return id.trimmed().isEmpty() ? QStringLiteral(ORV_TR_NOOP("Employee ID is required")) : QString();
}

QString organizationError(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral(ORV_TR_NOOP("Organization name is required")) : QString();
}

QString nameParticipantError(const QString &name)
{
    return nameError(name);
}

// The whole text has to match, and the domain needs a dot followed by at least two characters: a
// domain of "lab.io" passes, while "lab" and "lab.i" fail.
QString emailError(const QString &email)
{
    // \w is ASCII here (no Unicode properties), as the rule wants.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"([\w.-]+@([\w-]+\.)+[\w-]{2,})")));
    // Tested before the pattern so that a blank field is reported as missing and not as malformed.
    if (email.trimmed().isEmpty())
        return QStringLiteral(ORV_TR_NOOP("Email is required"));
    if (!pattern.match(email).hasMatch())
        return QStringLiteral(ORV_TR_NOOP("Enter a valid email"));
    return {};
}

// A key absent from the map reads as empty and fails, as does an answer of spaces; keys outside
// the question list are ignored.
bool completeAnswers(const QMap<QString, QString> &answers)
{
    for (const QString &k : questionsKeys())
        if (answers.value(k).trimmed().isEmpty())
            return false;
    return true;
}

} // namespace ReservationForm
