#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The full-screen edit form of a booking, apart from its widgets: what it starts from,
// its field rules and the update request it sends.

// One attendee row of the form.
struct AttendeeFormData
{
    QString name;
    QString email;
    QString role;
    QString position;

    // From a booking's attendee map: name and e-mail as stored, role and position as
    // stored or empty.
    static AttendeeFormData fromAttendee(const QJsonObject &attendee);
    // Trimmed texts; an empty role or position goes as null. The four keys are always
    // there.
    QJsonObject toJson() const;
};

struct FormChoice
{
    const char *wire;
    const char *label;
};

namespace ReservationForm {

inline constexpr int kMaxParticipants = 3;
inline constexpr int kDataStep = 3;
inline constexpr int kQuestionnaireStep = 4;

const QList<FormChoice> &verticalChoices();
const QList<FormChoice> &organizationTypes();
const QStringList &targetAudiences();
// The five fixed questions, by key "q1" … "q5".
const QList<FormChoice> &questionList();
QStringList questionsKeys();

// "MIDDLE_MANAGEMENT" reads Middle Management.
QString audienceLabel(const QString &wire);

struct Situation
{
    QString engagementType;
    QString requesterName;
    QString employeeId;
    QString organizationName;
    QString organizationTypeOther;
    QString organizationDescription;
    QString objectiveInterest;
    std::optional<QString> vertical;
    std::optional<QString> organizationType;
    QStringList targetAudience;
    QList<AttendeeFormData> attendees;
    // "q1" … "q5", empty at first.
    QMap<QString, QString> answers;
};

// The form's state from the booking's JSON.
Situation fillFrom(const QJsonObject &booking);

// An Innovation Exchange or a Hackathon asks the questionnaire.
bool requiresQuestionnaire(const QString &engagementType);

// The body of the update: never a date, start time or duration; the status goes back to
// review, as a requester's correction does everywhere.
QJsonObject updateRequestBody(const Situation &e);

// The messages of the field rules (source texts); empty when the value passes.
QString nameError(const QString &name);          // requester name
QString employeeNumberError(const QString &id);
QString organizationError(const QString &name);
QString nameParticipantError(const QString &name);
QString emailError(const QString &email);
bool completeAnswers(const QMap<QString, QString> &answers);

} // namespace ReservationForm
