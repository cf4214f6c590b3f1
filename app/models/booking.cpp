/*
 * Turns the service's JSON into a Booking and a Booking back into a request body. Both fromJson
 * overloads run the one decode template, which fills a fresh object field by field and lets a
 * DecodeError leave the function, so a caller gets a whole booking or none. toJson writes fewer
 * keys than decode reads: endTime, kind, eventDates and the fit score are among those left out, so
 * decoding its output does not give back the same booking. The two text entry points hand over to
 * the list helpers in json.
 */
#include "models/booking.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

namespace {

// Fallback that decode passes for "kind". It is not the "EVENT" that ehEvento looks for, so a
// booking given this fallback does not count as an event.
const QString kEngagement = u"ENGAGEMENT"_s;

// Tests whether a value is held, not the value itself: a requiresAlignmentCall holding false is
// written as false, and a held empty string is written too. An unset value leaves the key out
// instead of writing null.
template <typename T>
void putOpt(QJsonObject &o, const QString &key, const std::optional<T> &value)
{
    if (value)
        o.insert(key, *value);
}

// QJsonValue has no conversion from QDateTime, so putOpt cannot take dates; they go through
// json::writeDate first.
void putOptDate(QJsonObject &o, const QString &key, const std::optional<QDateTime> &value)
{
    if (value)
        o.insert(key, json::writeDate(*value));
}

// Scoped enums do not convert to a JSON value by themselves either, hence the detour through
// json::writeEnum.
template <typename E>
void putOptEnum(QJsonObject &o, const QString &key, const std::optional<E> &value)
{
    if (value)
        o.insert(key, json::writeEnum(*value));
}

} // namespace

// Written once for both map types, so it may use only what QJsonObject and TapeObject have in
// common, and it passes list elements through json::asValue before looking at them. The body is
// visible in this file alone, where the two fromJson overloads instantiate it. Fields are read in
// order, so when several are wrong the first one read is the one reported.
template <typename O>
Booking Booking::decode(const O &json)
{
    Booking b;
    b.m_id = json::text(json, "id"_L1);
    b.m_date = json::dateTime(json, "date"_L1);
    b.m_endDate = json::optDateTime(json, "endDate"_L1);
    b.m_startTime = json::text(json, "startTime"_L1);
    b.m_endTime = json::optText(json, "endTime"_L1);
    // The fallbacks for duration, status, totalDays, the buffers, expectedAttendees and
    // attachHeadApproval repeat the member initialisers in the header. Change both together, or a
    // default-built Booking and a sparsely filled decoded one will differ.
    b.m_duration = json::enumOr(json, "duration"_L1, VisitDuration::ONE_HOUR);
    b.m_status = json::enumOr(json, "status"_L1, BookingStatus::CREATED);
    b.m_reviewReason = json::optText(json, "reviewReason"_L1);
    b.m_kind = json::textOr(json, "kind"_L1, kEngagement);
    b.m_eventName = json::optText(json, "eventName"_L1);
    b.m_totalDays = json::integerOr(json, "totalDays"_L1, 1);
    b.m_bufferBefore = json::integerOr(json, "bufferBefore"_L1, 0);
    b.m_bufferAfter = json::integerOr(json, "bufferAfter"_L1, 0);
    b.m_prepStartDate = json::optDateTime(json, "prepStartDate"_L1);

    // Only a list of dates counts; anything else the service might put here means none.
    const auto eventDates = json.value("eventDates"_L1);
    if (eventDates.isArray()) {
        const auto list = eventDates.toArray();
        b.m_eventDates.reserve(list.size());
        // Zero-based position for the error path: a bad third date is reported under the key
        // "eventDates[2]".
        qsizetype i = 0;
        for (const auto &element : list) {
            const QDateTime dt = json::parseDateTime(json::textForm(json::asValue(element)));
            // One unreadable date fails the whole booking; it is not dropped from the list, since
            // a shorter list would look complete.
            if (!dt.isValid())
                throw DecodeError(QStringLiteral("eventDates[%1]").arg(i),
                                  QStringLiteral("not an ISO-8601 date-time"));
            b.m_eventDates.append(dt);
            ++i;
        }
    }

    const auto engagementType = json.value("engagementType"_L1);
    // Three outcomes: an absent value leaves the member unset, a value that is not text is an
    // error, and a text that yields no known type becomes ORVELA_VISIT.
    if (!json::isAbsent(engagementType)) {
        if (!engagementType.isString())
            json::fail("engagementType"_L1, "expected a text");
        b.m_engagementType = json::fromJsonValue<EngagementType>(engagementType)
                                 .value_or(EngagementType::ORVELA_VISIT);
    }
    b.m_requesterName = json::optText(json, "requesterName"_L1);
    b.m_employeeId = json::optText(json, "employeeId"_L1);
    b.m_vertical = json::optEnum(json, "vertical"_L1, ZorvikVertical::OTHERS);
    b.m_organizationName = json::optText(json, "organizationName"_L1);
    b.m_organizationType = json::optEnum(json, "organizationType"_L1, OrganizationType::OTHER);
    b.m_organizationTypeOther = json::optText(json, "organizationTypeOther"_L1);
    b.m_organizationDescription = json::optText(json, "organizationDescription"_L1);
    b.m_objectiveInterest = json::optText(json, "objectiveInterest"_L1);

    // An element that yields no known audience becomes OTHER and is not skipped, so the list keeps
    // the reply's length: two known names and one unknown give three entries. An empty array still
    // sets the member, to an empty list.
    if (const auto audience = json::optArray(json, "targetAudience"_L1)) {
        QList<TargetAudience> list;
        list.reserve(audience->size());
        for (const auto &element : *audience)
            list.append(json::fromJsonValue<TargetAudience>(json::asValue(element))
                            .value_or(TargetAudience::OTHER));
        b.m_targetAudience = std::move(list);
    }
    if (const auto demos = json::optArray(json, "demoSelections"_L1))
        b.m_demoSelections = json::textFormList(*demos);
    // A value of the wrong type is passed over here and for areaBrief below, which leaves the
    // member unset and raises no error.
    const auto techDomains = json.value("techDomains"_L1);
    if (techDomains.isArray())
        b.m_techDomains = json::textFormList(techDomains.toArray());
    const auto areaBrief = json.value("areaBrief"_L1);
    if (areaBrief.isObject())
        b.m_areaBrief = json::toQt(areaBrief.toObject());
    b.m_tavexAccount = json::optText(json, "tavexAccount"_L1);
    b.m_budgetSubmittedAt = json::optDateTime(json, "budgetSubmittedAt"_L1);

    // Only the first assessment is decoded and held; later entries are not looked at. A value that
    // is no list, or an empty list, leaves the score unset.
    const auto fit = json.value("fitAssessments"_L1);
    if (fit.isArray()) {
        const auto list = fit.toArray();
        if (!list.isEmpty()) {
            const auto first = json::asValue(list.at(0));
            if (!first.isObject())
                json::fail("fitAssessments[0]"_L1, "expected a map");
            try {
                b.m_fitScore = ScoreDoFit::fromJson(first.toObject());
            } catch (const DecodeError &e) {
                // Puts the outer path before the inner key, so a failure at key "k" inside the
                // entry is reported as "fitAssessments[0].k". The map check above stays outside
                // the try because it already names the full path.
                throw e.within(u"fitAssessments[0]"_s);
            }
        }
    }

    if (const auto answers = json::optObject(json, "questionnaireAnswers"_L1))
        b.m_questionnaireAnswers = json::toQt(*answers);
    b.m_requiresAlignmentCall = json::optFlag(json, "requiresAlignmentCall"_L1);
    // Both names are plain strings with an empty fallback, so a fallback and a name sent as empty
    // look the same afterwards.
    b.m_accountName = json::textOr(json, "accountName"_L1, QString());
    b.m_companyName = json::textOr(json, "companyName"_L1, QString());
    b.m_companySector = json::optText(json, "companySector"_L1);
    b.m_companyVertical = json::optText(json, "companyVertical"_L1);
    b.m_companySize = json::optText(json, "companySize"_L1);
    b.m_contactName = json::optText(json, "contactName"_L1);
    b.m_contactEmail = json::optText(json, "contactEmail"_L1);
    b.m_contactPhone = json::optText(json, "contactPhone"_L1);
    b.m_contactPosition = json::optText(json, "contactPosition"_L1);
    b.m_venue = json::optText(json, "venue"_L1);
    b.m_expectedAttendees = json::integerOr(json, "expectedAttendees"_L1, 1);
    b.m_overallTheme = json::optText(json, "overallTheme"_L1);
    b.m_lastInnovationDay = json::optDateTime(json, "lastInnovationDay"_L1);
    b.m_eventType = json::optEnum(json, "eventType"_L1, EventType::ZORVIK);
    b.m_partnerName = json::optText(json, "partnerName"_L1);
    b.m_dealStatus = json::optEnum(json, "dealStatus"_L1, DealStatus::TAVEX);
    b.m_attachHeadApproval = json::flagOr(json, "attachHeadApproval"_L1, false);
    if (const auto attachments = json::optArray(json, "attachments"_L1))
        b.m_attachments = json::textList(*attachments, "attachments"_L1);
    b.m_approvedAt = json::optDateTime(json, "approvedAt"_L1);
    b.m_rejectionReason = json::optText(json, "rejectionReason"_L1);
    b.m_rejectedAt = json::optDateTime(json, "rejectedAt"_L1);
    b.m_previousDate = json::optDateTime(json, "previousDate"_L1);
    b.m_previousStartTime = json::optText(json, "previousStartTime"_L1);
    b.m_editRequestMessage = json::optText(json, "editRequestMessage"_L1);
    b.m_rescheduleRequestMessage = json::optText(json, "rescheduleRequestMessage"_L1);
    b.m_cancellationReason = json::optText(json, "cancellationReason"_L1);
    b.m_cancelledAt = json::optDateTime(json, "cancelledAt"_L1);
    b.m_interestArea = json::optText(json, "interestArea"_L1);
    b.m_businessGoal = json::optText(json, "businessGoal"_L1);
    b.m_additionalNotes = json::optText(json, "additionalNotes"_L1);
    b.m_attendees = json::optObjectList<Attendee>(json, "attendees"_L1);
    b.m_createdById = json::optText(json, "createdById"_L1);
    b.m_createdAt = json::dateTime(json, "createdAt"_L1);
    b.m_updatedAt = json::dateTime(json, "updatedAt"_L1);

    // These ids are checked and then dropped, as no member holds them; createdById above is kept.
    // A caller that needs one of them must add a member and read it like the others.
    for (QLatin1StringView key : {"approvedById"_L1, "rejectedById"_L1, "cancelledById"_L1,
                                  "originalBookingId"_L1, "rescheduledToId"_L1})
        json::checkOptText(json, key);
    return b;
}

Booking Booking::fromJson(const QJsonObject &json)
{
    return decode(json);
}

Booking Booking::fromJson(const json::TapeObject &json)
{
    return decode(json);
}

// Plain members are written even at their defaults, optional ones only when set. The body
// therefore never carries null for an unset field, and a reader of it sees a missing key.
QJsonObject Booking::toJson() const
{
    QJsonObject o;
    o.insert(u"date"_s, json::writeDate(m_date));
    putOptDate(o, u"endDate"_s, m_endDate);
    // The length of the visit is sent as start and duration; the decoded endTime is not written.
    o.insert(u"startTime"_s, m_startTime);
    o.insert(u"duration"_s, json::writeEnum(m_duration));
    o.insert(u"totalDays"_s, m_totalDays);
    o.insert(u"bufferBefore"_s, m_bufferBefore);
    o.insert(u"bufferAfter"_s, m_bufferAfter);
    putOptDate(o, u"prepStartDate"_s, m_prepStartDate);
    putOptEnum(o, u"engagementType"_s, m_engagementType);
    putOpt(o, u"requesterName"_s, m_requesterName);
    putOpt(o, u"employeeId"_s, m_employeeId);
    putOptEnum(o, u"vertical"_s, m_vertical);
    putOpt(o, u"organizationName"_s, m_organizationName);
    putOptEnum(o, u"organizationType"_s, m_organizationType);
    putOpt(o, u"organizationTypeOther"_s, m_organizationTypeOther);
    putOpt(o, u"organizationDescription"_s, m_organizationDescription);
    putOpt(o, u"objectiveInterest"_s, m_objectiveInterest);
    // Unset leaves the key out, while a held empty list is sent as []. The same holds for
    // demoSelections, attachments and attendees, so do not replace these tests with a check for
    // emptiness.
    if (m_targetAudience) {
        QJsonArray list;
        for (TargetAudience t : *m_targetAudience)
            list.append(json::writeEnum(t));
        o.insert(u"targetAudience"_s, list);
    }
    if (m_demoSelections)
        o.insert(u"demoSelections"_s, QJsonArray::fromStringList(*m_demoSelections));
    putOpt(o, u"questionnaireAnswers"_s, m_questionnaireAnswers);
    putOpt(o, u"requiresAlignmentCall"_s, m_requiresAlignmentCall);
    o.insert(u"accountName"_s, m_accountName);
    o.insert(u"companyName"_s, m_companyName);
    putOpt(o, u"companySector"_s, m_companySector);
    putOpt(o, u"companyVertical"_s, m_companyVertical);
    putOpt(o, u"companySize"_s, m_companySize);
    putOpt(o, u"contactName"_s, m_contactName);
    putOpt(o, u"contactEmail"_s, m_contactEmail);
    putOpt(o, u"contactPhone"_s, m_contactPhone);
    putOpt(o, u"contactPosition"_s, m_contactPosition);
    putOpt(o, u"venue"_s, m_venue);
    o.insert(u"expectedAttendees"_s, m_expectedAttendees);
    putOpt(o, u"overallTheme"_s, m_overallTheme);
    putOptDate(o, u"lastInnovationDay"_s, m_lastInnovationDay);
    putOptEnum(o, u"eventType"_s, m_eventType);
    putOpt(o, u"partnerName"_s, m_partnerName);
    putOptEnum(o, u"dealStatus"_s, m_dealStatus);
    o.insert(u"attachHeadApproval"_s, m_attachHeadApproval);
    if (m_attachments)
        o.insert(u"attachments"_s, QJsonArray::fromStringList(*m_attachments));
    putOpt(o, u"interestArea"_s, m_interestArea);
    putOpt(o, u"businessGoal"_s, m_businessGoal);
    putOpt(o, u"additionalNotes"_s, m_additionalNotes);
    if (m_attendees)
        o.insert(u"attendees"_s, json::writeList(*m_attendees));
    return o;
}

std::optional<QList<Booking>> Booking::listFromJsonText(QByteArrayView text, QLatin1StringView key)
{
    return json::decodeList<Booking>(text, key);
}

std::optional<QList<Booking>> Booking::recordsFromJsonText(QByteArrayView text, QLatin1StringView key)
{
    return json::decodeRecords<Booking>(text, key);
}

// An exact, case-sensitive match. Any other kind gives false, including the empty one of a
// default-built Booking.
bool Booking::ehEvento() const
{
    return m_kind == "EVENT"_L1;
}
