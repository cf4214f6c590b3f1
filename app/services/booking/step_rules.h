#pragma once

#include "services/booking/engagement_options.h"
#include "services/booking/time_window.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Rules of the steps that collect a booking: who asks and when (base information), who
// comes (attendees), what each area should know (area brief) and the questionnaire. The
// step widgets only show these; the checks, maps and encodings live here.

namespace StepRules {

// ---- shared field checks (English source messages, none when the text is fine)

// The address pattern: no blank or "@" anywhere, one "@", a "." after it.
const QRegularExpression &emailPattern();
// Trimmed, something before one "@", a "." after it and no blank anywhere.
bool validEmail(const QString &text);
std::optional<QString> validateEmail(const QString &text);
std::optional<QString> validateName(const QString &text);

// ---- base information

struct OrganizationTypeOption
{
    const char *key;
    const char *label;
};
// The five organisation types in display order.
const QList<OrganizationTypeOption> &organizationTypes();
bool validOrganizationType(const QString &key);

struct AudienceChoice
{
    const char *label;
    const char *wire;
};
// The five audience labels in display order with the wire name each stands for.
const QList<AudienceChoice> &targetAudiences();
// A label's wire name; "OTHER" for a label outside the table.
QString mapTargetAudienceToEnum(const QString &label);
// The first label that stands for a wire name; none when no label does.
std::optional<QString> mapEnumToTargetAudience(const QString &wire);
// Labels to wire names, duplicates dropped, first occurrence kept.
QStringList audienceInWire(const QStringList &labels);

// Half a day for a visit (or no type yet); whole days for events and the longer
// engagements.
bool picksPeriod(TipoAgendamento kind, const std::optional<QString> &engagementType);
JanelaDeHorario defaultWindow(bool period);

// Everything the base-information step holds.
struct DataState
{
    QString requesterName;
    QString employeeId;
    QString organizationName;
    QString organizationTypeOther;
    QString organizationDescription;
    QString objectiveInterest;
    QString eventName;
    std::optional<QString> vertical;
    std::optional<QString> organizationType;
    QStringList audiences;    // labels, in the order chosen
    QStringList techDomains;  // keys, in the order chosen
    QJsonObject areaBrief;
    QList<QDate> dias;
    std::optional<JanelaDeHorario> janela;
};

// The state a step starts with from its initial map (a draft, a booking under edit or
// a seed). Values of the wrong type or outside their tables are dropped.
DataState initialState(const std::optional<QJsonObject> &initial, bool period);

// "yyyy-MM-dd".
QString dayInText(const QDate &day);

// What keeps "Next" from going on: no day, no hours, or hours that end before they
// start. English source message; none when the days and hours are fine.
std::optional<QString> missingWhen(const QList<QDate> &dias, const std::optional<JanelaDeHorario> &janela);

// The field errors of the form, keyed by field name ("eventName", "requesterName",
// "employeeId", "vertical", "organizationName", "organizationType",
// "organizationTypeOther", "targetAudience"); English source messages.
QMap<QString, QString> dataErrors(const DataState &s, TipoAgendamento kind);

// The base information map a submit hands on. An event stands in for an organisation.
QJsonObject dataMap(const DataState &s, TipoAgendamento kind, bool period);

// What a closed step hands on: only what is filled in, with no adjustment by kind.
QJsonObject partialSnapshot(const DataState &s);

// The sample day of the quick fill: 10 days ahead (45 for the longer engagements)
// plus `randomDraw` (0 to 19), moved off a weekend.
QDate businessDayForMock(const QDate &today, const std::optional<QString> &engagementType, int randomDraw);

// ---- attendees

struct Participant
{
    QString name;
    QString email;
    QString position;

    static Participant from(const QJsonObject &map);
    bool isBlank() const;
    QJsonObject toJson() const;
};

// Field errors of one row (English source messages, none when fine).
struct ParticipantErrors
{
    std::optional<QString> name;
    std::optional<QString> email;
    bool ok() const { return !name && !email; }
};
ParticipantErrors errorsOf(const Participant &p);
// The maps of the rows that are not blank, in row order.
QList<QJsonObject> filledParticipants(const QList<Participant> &rows);

// ---- area brief

struct SinalDeProposta
{
    const char *key;
    const char *label;
    const char *icon;
};
struct AreaCard
{
    AreaAprovacao area;
    const char *label;
    const char *hint;
    const char *icon;
    QList<SinalDeProposta> proposalSignals;
};
// One card per area, in the order of `areasExigidas`.
const QList<AreaCard> &areaCards();

struct AreaState
{
    QMap<QString, bool> items;
    QString scores;
};
// Keyed by area code; every area of the cards has an entry.
QMap<QString, AreaState> initialBrief(const QJsonObject &initial);
// Areas with a tick or a note, in card order: "itens" (ticked keys to true) and
// "notas" (trimmed), each only when not empty.
QJsonObject briefMap(const QMap<QString, AreaState> &currentState);

// ---- questionnaire

struct Question
{
    QString id;
    QString question;
    QString type;   // "text", "single_choice", "multiple_choice", "yes_no" or another
    bool required = false;
    QStringList options;
    std::optional<QString> placeholder;
    std::optional<QString> helpText;

    // Throws DecodeError when "id", "question" or "type" is not a text.
    static Question fromJson(const QJsonObject &o);
    bool isKnown() const;
};
// The "questionnaire" list of the service's reply; throws DecodeError without it.
QList<Question> questionsOf(const QJsonObject &reply);

struct StepAnswers
{
    QMap<QString, QString> stepTexts;
    QMap<QString, QString> unique;
    QMap<QString, QStringList> multiple;
    QMap<QString, std::optional<bool>> yesNo;
};

// Decodes earlier answers into the stores of the questions received; answers of
// questions no longer sent are ignored.
// The options a multiple-choice answer joined with ", " names. An option may itself hold
// ", ", so the known options are matched first, longest first; a piece that matches none
// is kept as it stands up to the next separator.
QStringList splitOptions(const QString &answer, const QStringList &options);
void applyInitials(StepAnswers &r, const QList<Question> &questionList,
                     const std::optional<QMap<QString, QString>> &initial);

// The answer of one question on the wire; none for a type outside the four.
std::optional<QString> encode(const Question &p, const StepAnswers &r);

// The first reason a submit cannot go on: an empty required text ("Please answer all
// required questions", no argument), else the first required choice left open, with
// the question's text as its argument.
struct MissingAnswer
{
    QString message;   // English source text, with %s when `messageArgument` is set
    std::optional<QString> messageArgument;
};
std::optional<MissingAnswer> firstMissing(const QList<Question> &questionList, const StepAnswers &r);

// Every question of the four types, answered or not.
QMap<QString, QString> finalAnswers(const QList<Question> &questionList, const StepAnswers &r);
// Only the answered questions.
QMap<QString, QString> partialAnswers(const QList<Question> &questionList, const StepAnswers &r);

// The sample answers of the quick fill: set `itemIndex` (0 to 2) of the hackathon samples
// for a Hackathon, else of the default samples. Values are texts, lists of texts or
// booleans.
QJsonObject answersSample(const std::optional<QString> &engagementType, int itemIndex);
// Puts the samples into the stores of the questions that have one.
void applySample(StepAnswers &r, const QList<Question> &questionList, const QJsonObject &sample);

// ---- dates picker

// `t` moved by `minutes`, wrapping around midnight.
QTime addUp(QTime t, int minutes);
// The window after picking a new start (or end): when it would end before it starts,
// it keeps the old length from the picked time.
JanelaDeHorario editTime(const JanelaDeHorario &oldWindow, bool start, QTime chosen);
// The days after adding `day`, sorted; none when it is already there.
std::optional<QList<QDate>> addDay(const QList<QDate> &dias, const QDate &day);
// Whether the blocking preview shows: more occupied days than picked, or two or more
// picked days.
bool showsPreview(int chosenItems, int busy);

} // namespace StepRules

namespace StepRules {
// A whole number from 0 to n - 1 for the quick fills; tests fix it.
int randomDraw(int n);
void setDraw(std::function<int(int)> source);
} // namespace StepRules
