/*
 * Holds one booking as a value: private members, const getters and no setters, so a Booking
 * changes only by assigning another over it. Content comes in through the static fromJson
 * overloads or the two text entry points, and leaves through toJson. Optional members keep "not
 * given" apart from a real value, while plain members have a default or hold what was read. The
 * enum types and their wire names come from booking_enums.h, the nested records from the attendee
 * and score headers.
 */
#pragma once

#include "models/attendee.h"
#include "models/booking_enums.h"
#include "models/score_do_fit.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

namespace json {
// A forward declaration is enough, since the overload takes the map by reference. The code that
// reads from it, and needs the full type, is in booking.cpp.
class TapeObject;
}

// An engagement or event request, as the service returns it in lists, single replies,
// realtime events and day availabilities.
class Booking
{
public:
    // The overloads differ only in the map type they read. A value that decoding refuses ends the
    // call with a DecodeError whose key names the place, such as "eventDates[2]", so no
    // half-filled booking is returned.
    static Booking fromJson(const QJsonObject &json);
    static Booking fromJson(const json::TapeObject &json);
    // The list under `key` of a reply's text, decoded without building Qt's DOM when the
    // text is plain JSON. Nothing when the text is no JSON map; DecodeError when the list
    // or a booking in it has the wrong shape.
    static std::optional<QList<Booking>> listFromJsonText(QByteArrayView text,
                                                          QLatin1StringView key = QLatin1StringView("data"));
    // As listFromJsonText for a list shown to the user: a booking that does not decode
    // is left out (and logged) so the others still show.
    static std::optional<QList<Booking>> recordsFromJsonText(QByteArrayView text,
                                                             QLatin1StringView key = QLatin1StringView("data"));
    // The request subset: what the client may send when creating or editing a booking.
    // Review state, identifiers and audit times are the service's and are never written.
    QJsonObject toJson() const;

    // Depends on kind alone. As toJson does not write kind, the answer reflects what was decoded
    // and is not carried in a request.
    bool ehEvento() const;

    // Getters that return a const reference point into this object. Keep the Booking alive while
    // using one, and copy the value when calling on a temporary, such as the direct result of
    // fromJson.
    const QString &id() const { return m_id; }
    const QDateTime &date() const { return m_date; }
    const std::optional<QDateTime> &endDate() const { return m_endDate; }
    const QString &startTime() const { return m_startTime; }
    // Taken from the reply as it is, not worked out from startTime and duration, so nothing here
    // makes the three agree.
    const std::optional<QString> &endTime() const { return m_endTime; }
    // An enum, not a number of hours: static_cast<int>(duration()) + 1 gives the hours, so
    // THREE_HOURS is 2 + 1 = 3.
    VisitDuration duration() const { return m_duration; }
    BookingStatus status() const { return m_status; }
    const std::optional<QString> &reviewReason() const { return m_reviewReason; }
    const QString &kind() const { return m_kind; }
    const std::optional<QString> &eventName() const { return m_eventName; }
    int totalDays() const { return m_totalDays; }
    int bufferBefore() const { return m_bufferBefore; }
    int bufferAfter() const { return m_bufferAfter; }
    const std::optional<QDateTime> &prepStartDate() const { return m_prepStartDate; }
    // Empty both when the reply had no list and when its list was empty; unlike the optional
    // lists, this one cannot tell the two apart. The order is that of the reply.
    const QList<QDateTime> &eventDates() const { return m_eventDates; }
    const std::optional<EngagementType> &engagementType() const { return m_engagementType; }
    const std::optional<QString> &requesterName() const { return m_requesterName; }
    const std::optional<QString> &employeeId() const { return m_employeeId; }
    const std::optional<ZorvikVertical> &vertical() const { return m_vertical; }
    const std::optional<QString> &organizationName() const { return m_organizationName; }
    const std::optional<OrganizationType> &organizationType() const { return m_organizationType; }
    // Decoded independently of organizationType: it may be unset when the type is OTHER, and set
    // when it is not.
    const std::optional<QString> &organizationTypeOther() const { return m_organizationTypeOther; }
    const std::optional<QString> &organizationDescription() const { return m_organizationDescription; }
    const std::optional<QString> &objectiveInterest() const { return m_objectiveInterest; }
    // Has three states: unset, held but empty, and filled. Check that a list is held before
    // dereferencing it.
    const std::optional<QList<TargetAudience>> &targetAudience() const { return m_targetAudience; }
    const std::optional<QStringList> &demoSelections() const { return m_demoSelections; }
    // From here to scoreDoFit the values are read from the service and left out of toJson, so
    // changing what is decoded for them does not alter a request.
    const std::optional<QStringList> &techDomains() const { return m_techDomains; }
    const std::optional<QJsonObject> &areaBrief() const { return m_areaBrief; }
    const std::optional<QString> &tavexAccount() const { return m_tavexAccount; }
    const std::optional<QDateTime> &budgetSubmittedAt() const { return m_budgetSubmittedAt; }
    // The first entry of the reply's "fitAssessments" list, despite the different name.
    const std::optional<ScoreDoFit> &scoreDoFit() const { return m_fitScore; }
    const std::optional<QJsonObject> &questionnaireAnswers() const { return m_questionnaireAnswers; }
    // Yes, no or not given. Testing the optional itself is true for a held false as well, so
    // compare the value or use value_or(false) to ask for a yes.
    const std::optional<bool> &requiresAlignmentCall() const { return m_requiresAlignmentCall; }
    const QString &accountName() const { return m_accountName; }
    const QString &companyName() const { return m_companyName; }
    const std::optional<QString> &companySector() const { return m_companySector; }
    const std::optional<QString> &companyVertical() const { return m_companyVertical; }
    const std::optional<QString> &companySize() const { return m_companySize; }
    const std::optional<QString> &contactName() const { return m_contactName; }
    const std::optional<QString> &contactEmail() const { return m_contactEmail; }
    const std::optional<QString> &contactPhone() const { return m_contactPhone; }
    const std::optional<QString> &contactPosition() const { return m_contactPosition; }
    const std::optional<QString> &venue() const { return m_venue; }
    int expectedAttendees() const { return m_expectedAttendees; }
    const std::optional<QString> &overallTheme() const { return m_overallTheme; }
    const std::optional<QDateTime> &lastInnovationDay() const { return m_lastInnovationDay; }
    // Not tied to partnerName: a PARTNER event can come without a name, so check both.
    const std::optional<EventType> &eventType() const { return m_eventType; }
    const std::optional<QString> &partnerName() const { return m_partnerName; }
    const std::optional<DealStatus> &dealStatus() const { return m_dealStatus; }
    bool attachHeadApproval() const { return m_attachHeadApproval; }
    const std::optional<QStringList> &attachments() const { return m_attachments; }
    const std::optional<QDateTime> &approvedAt() const { return m_approvedAt; }
    const std::optional<QString> &rejectionReason() const { return m_rejectionReason; }
    const std::optional<QDateTime> &rejectedAt() const { return m_rejectedAt; }
    const std::optional<QDateTime> &previousDate() const { return m_previousDate; }
    const std::optional<QString> &previousStartTime() const { return m_previousStartTime; }
    const std::optional<QString> &editRequestMessage() const { return m_editRequestMessage; }
    const std::optional<QString> &rescheduleRequestMessage() const { return m_rescheduleRequestMessage; }
    const std::optional<QString> &cancellationReason() const { return m_cancellationReason; }
    const std::optional<QDateTime> &cancelledAt() const { return m_cancelledAt; }
    const std::optional<QString> &interestArea() const { return m_interestArea; }
    const std::optional<QString> &businessGoal() const { return m_businessGoal; }
    const std::optional<QString> &additionalNotes() const { return m_additionalNotes; }
    const std::optional<QList<Attendee>> &attendees() const { return m_attendees; }
    const std::optional<QString> &createdById() const { return m_createdById; }
    const QDateTime &createdAt() const { return m_createdAt; }
    const QDateTime &updatedAt() const { return m_updatedAt; }

    // Compares every member, and new members join in by themselves. Two copies of one booking that
    // differ only in updatedAt are therefore unequal; compare id() to ask whether they are the
    // same booking.
    bool operator==(const Booking &other) const = default;

private:
    // One decoding logic for both kinds of map.
    template <typename O>
    static Booking decode(const O &json);
    // Members without an initialiser start empty: a default-built Booking has an empty id and
    // invalid dates until a decoded one is assigned to it.
    QString m_id;
    QDateTime m_date;
    std::optional<QDateTime> m_endDate;
    QString m_startTime;
    std::optional<QString> m_endTime;
    // This initialiser and the others below match the fallbacks that decode passes for the same
    // fields; keep them in step.
    VisitDuration m_duration = VisitDuration::ONE_HOUR;
    BookingStatus m_status = BookingStatus::CREATED;
    std::optional<QString> m_reviewReason;
    // The exception to that rule: empty in a default-built Booking, while decode falls back to
    // "ENGAGEMENT".
    QString m_kind;
    std::optional<QString> m_eventName;
    int m_totalDays = 1;
    int m_bufferBefore = 0;
    int m_bufferAfter = 0;
    std::optional<QDateTime> m_prepStartDate;
    QList<QDateTime> m_eventDates;
    std::optional<EngagementType> m_engagementType;
    std::optional<QString> m_requesterName;
    std::optional<QString> m_employeeId;
    std::optional<ZorvikVertical> m_vertical;
    std::optional<QString> m_organizationName;
    std::optional<OrganizationType> m_organizationType;
    std::optional<QString> m_organizationTypeOther;
    std::optional<QString> m_organizationDescription;
    std::optional<QString> m_objectiveInterest;
    std::optional<QList<TargetAudience>> m_targetAudience;
    std::optional<QStringList> m_demoSelections;
    std::optional<QStringList> m_techDomains;
    // Converted to Qt's own type whichever map was decoded, as is m_questionnaireAnswers, so
    // neither has the tape's types in it.
    std::optional<QJsonObject> m_areaBrief;
    std::optional<QString> m_tavexAccount;
    std::optional<QDateTime> m_budgetSubmittedAt;
    std::optional<ScoreDoFit> m_fitScore;
    std::optional<QJsonObject> m_questionnaireAnswers;
    std::optional<bool> m_requiresAlignmentCall;
    QString m_accountName;
    QString m_companyName;
    std::optional<QString> m_companySector;
    std::optional<QString> m_companyVertical;
    std::optional<QString> m_companySize;
    std::optional<QString> m_contactName;
    std::optional<QString> m_contactEmail;
    std::optional<QString> m_contactPhone;
    std::optional<QString> m_contactPosition;
    std::optional<QString> m_venue;
    int m_expectedAttendees = 1;
    std::optional<QString> m_overallTheme;
    std::optional<QDateTime> m_lastInnovationDay;
    std::optional<EventType> m_eventType;
    std::optional<QString> m_partnerName;
    std::optional<DealStatus> m_dealStatus;
    bool m_attachHeadApproval = false;
    std::optional<QStringList> m_attachments;
    // From here to m_cancelledAt the members tell what has happened to the request so far. They
    // are decoded but not written by toJson; the four members after them, up to m_attendees, are
    // written again.
    std::optional<QDateTime> m_approvedAt;
    std::optional<QString> m_rejectionReason;
    std::optional<QDateTime> m_rejectedAt;
    std::optional<QDateTime> m_previousDate;
    std::optional<QString> m_previousStartTime;
    std::optional<QString> m_editRequestMessage;
    std::optional<QString> m_rescheduleRequestMessage;
    std::optional<QString> m_cancellationReason;
    std::optional<QDateTime> m_cancelledAt;
    std::optional<QString> m_interestArea;
    std::optional<QString> m_businessGoal;
    std::optional<QString> m_additionalNotes;
    std::optional<QList<Attendee>> m_attendees;
    std::optional<QString> m_createdById;
    QDateTime m_createdAt;
    QDateTime m_updatedAt;
};
