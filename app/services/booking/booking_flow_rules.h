#pragma once

#include "services/booking/engagement_options.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The rules of one run of the guided booking flow, apart from the panels that show it:
// step numbering, what a draft holds, where a resumed draft reopens, and the request
// maps that create or update the booking.

namespace stepKeys {
inline constexpr auto kFit = "fluxo-fit";
inline constexpr auto kFormat = "fluxo-formato";
inline constexpr auto kData = "fluxo-dados";
inline constexpr auto kParticipants = "fluxo-participantes";
inline constexpr auto kQuestionnaire = "fluxo-questionario";
} // namespace stepKeys

namespace formats {
inline constexpr auto kVisit = "ORVELA_VISIT";
inline constexpr auto kExchange = "INNOVATION_EXCHANGE";
inline constexpr auto kHackathon = "HACKATHON";
} // namespace formats

// What one run has collected. A booking identifier makes it an edit run.
struct FlowData
{
    std::optional<QString> engagementType;
    std::optional<QJsonObject> fit;
    std::optional<QJsonObject> partialFit;
    std::optional<QString> lastStep;
    std::optional<QJsonObject> baseInfo;
    std::optional<QList<QJsonObject>> attendees;
    std::optional<QMap<QString, QString>> answers;
    std::optional<QString> bookingId;
    // What an edit started from; each is its step's initial value until that step is
    // submitted.
    std::optional<QJsonObject> editedBaseInfo;
    std::optional<QList<QJsonObject>> editedAttendees;
    std::optional<QMap<QString, QString>> editedAnswers;

    bool editingId() const { return bookingId.has_value(); }
};

namespace FlowRules {

inline constexpr int kMaxParticipants = 50;

// The total of the fit and format steps: 2 for an event, else 4 once "ORVELA_VISIT" is
// the chosen format and 5 otherwise (also before a format is chosen).
int totalDePassos(TipoAgendamento kind, const std::optional<QString> &formatoEscolhido);

// False for an event; for an engagement, true for an Innovation Exchange or a Hackathon.
bool requiresQuestionnaire(TipoAgendamento kind, const std::optional<QString> &engagementType);

// The run's total, edit-aware: an edit has 3 steps with a questionnaire and 2 without.
int flowTotal(TipoAgendamento kind, const FlowData &flowData,
                 const std::optional<QString> &formatoEscolhido);
int dataNumber(TipoAgendamento kind, bool editingId);
int whoComesNumber(TipoAgendamento kind, bool editingId);
int questionnaireNumber(bool editingId);

// The engagement format a fit verdict suggests ("QUALIFYING" a visit, "RACE" and
// "CHAMPIONSHIP" an Innovation Exchange), none for other verdicts or without a fit.
std::optional<QString> verdictSuggestedFormat(const QString &verdict);
std::optional<QString> formatoSugeridoPara(const std::optional<QJsonObject> &fit);

// The request that creates the booking.
QJsonObject buildBookingData(TipoAgendamento kind, const FlowData &flowData);
// The request that saves an edit: the base information and attendees, back to review.
QJsonObject buildEditData(const FlowData &flowData);

// The draft of a new run: "tipo" and whatever the run holds.
QJsonObject draftOf(TipoAgendamento kind, const FlowData &flowData,
                       const std::optional<QString> &formatoEscolhido);

struct Resumed
{
    FlowData flowData;
    std::optional<QString> formatoEscolhido;
};
// The run a draft describes; entries of the wrong type are left empty.
Resumed resumeFrom(const QJsonObject &draft);
// The step a resumed run opens.
QString stepOnResume(TipoAgendamento kind, const FlowData &flowData);

// The base information the step starts with when nothing was typed yet: the user's
// name and the organisation and vertical of the fit; none when all are empty.
std::optional<QJsonObject> smartSeedFor(const QString &userName,
                                              const std::optional<QJsonObject> &fit);

// The organisation the resume question names: the draft's trimmed base information
// "organizationName", or empty.
QString draftOrganization(const QJsonObject &draft);

} // namespace FlowRules
