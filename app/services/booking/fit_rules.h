#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// The fit assessment of a client before an engagement is booked: its five scored
// questions, the verdicts the service answers with, what the result panel makes of a
// scoring reply, and how a half-answered assessment is kept and restored.

struct FitOption
{
    int score;
    const char *text;
};

struct FitQuestion
{
    const char *key;
    const char *label;
    const char *question;
    const char *explanation;
    const char *icon;   // Material icon name
    std::array<FitOption, 5> options;

    QString keyText() const { return QString::fromLatin1(key); }
};

struct VeredictoFit
{
    const char *key;
    const char *callSign;   // shown as it is in every language
    const char *headline;
    const char *path;
    const char *body;
    bool cleared;
    const char *suggested;   // engagement type, or null
    std::array<const char *, 3> nextMoves;
};

namespace FitRules {

inline constexpr int kQuestions = 5;
inline constexpr int kMaxTotal = 25;

const std::array<FitQuestion, kQuestions> &questionList();
// The record of a verdict key; none for a key outside the table.
const VeredictoFit *verdictOf(const QString &key);

// Colour and icon of a verdict; grey and a question mark for any other key or none.
quint32 verdictColour(const QString &key);
QString verdictIcon(const QString &key);
// A dimension's score: 4 and 5 green, 3 orange, anything lower red.
quint32 noteColour(int score);

// A JSON number as a whole number, cut towards zero; 0 for anything else.
int intOf(const QJsonValue &value);

// ---- what the step keeps between openings

struct FitRestore
{
    QMap<QString, int> answerScores;
    QString organization;
    std::optional<QString> vertical;
    int itemIndex = 0;
};

// The step's state from a partial snapshot. Only scores 1 to 5 of the five questions
// are taken: a damaged draft must not send the service answers it would refuse.
FitRestore restoreFrom(const std::optional<QJsonObject> &partialState);
// The question to show: the first without an answer, the last when all have one.
int firstWithoutAnswer(const QMap<QString, int> &answerScores);
bool complete(const QMap<QString, int> &answerScores);

// What a step that goes away hands to the flow; none when neither an answer nor a
// client name was given.
std::optional<QJsonObject> partialState(const QMap<QString, int> &answerScores, const QString &organization,
                                   const std::optional<QString> &vertical);

QJsonObject answersInJson(const QMap<QString, int> &answerScores);
// The saved assessment handed to the flow: the service's reply with the trimmed client
// name and the chosen vertical put over whatever the reply carried under those keys.
QJsonObject savedResult(const QJsonObject &reply, const QString &organization,
                           const std::optional<QString> &vertical);

// ---- the result panel

struct CoachingLine
{
    QString dimensionLabel;   // label source text (translated when shown)
    QString score;       // the score as the service wrote it
    QString tip;       // tip source text (translated when shown)
};

struct FitPanel
{
    QString verdict;   // empty when the reply had none
    quint32 colour = 0;
    QString icon;
    QString callSign;
    QString headline;
    QString path;
    QString body;
    bool canProceed = false;
    int total = 0;
    std::array<int, kQuestions> scores{};
    QStringList nextMoves;
    QList<CoachingLine> coaching;
};

FitPanel fitPanel(const QJsonObject &reply);
// The label of a coaching dimension: the question's label, else the key itself.
QString dimensionOf(const QString &dimension);
// The tip of a coaching entry: the built-in text of a known dimension, else its own.
QString hintOf(const QString &dimension, const QString &ownTip);

} // namespace FitRules
