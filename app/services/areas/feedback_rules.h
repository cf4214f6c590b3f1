#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// How the feedback card reads the service's feedback reply and what it sends back.
// Replies stay plain JSON maps, read key by key with defaults: a missing list is empty,
// a missing number 0, a flag true only when it is exactly true.
namespace FeedbackRules {

inline constexpr int kMaxStars = 5;
inline constexpr int kMaxComment = 2000;
inline constexpr int kMaxOthersComments = 3;

struct FeedbackAnswer
{
    bool canRate = false;
    QJsonArray areas;
};
FeedbackAnswer readAnswer(const QJsonObject &reply);

// The entry's "area" text; empty when absent or not a text.
QString codeOf(const QJsonObject &entry);
// The entry's own saved feedback, when the reply holds one.
std::optional<QJsonObject> myFeedbackOf(const QJsonObject &entry);
// A saved rating as the stars show it: a whole number 1..5, or none for a rating
// that is missing or below one (a service fault the card does not try to draw).
std::optional<int> savedNote(const QJsonObject &myFeedback);
// A number taken as a whole number (toward zero); `fallback` when it is not a number.
int intOf(const QJsonValue &value, int fallback = 0);
// The "count" of an entry.
int countOf(const QJsonObject &entry);
// The average as the reply's number prints ("4.5", "4"), or none without "average".
std::optional<QString> averageText(const QJsonObject &entry);

struct OtherComment
{
    QString author;
    int rating = 0; // clamped to 0..5
    QString commentText;
};
// Others' comments on one area: in reply order, the user's own feedback (same "id")
// and blank comments left out, at most three.
QList<OtherComment> _comentariosDeOutros(const QJsonObject &entry);

// The body of a rating: "rating", and "comment" trimmed, only when something is left.
QJsonObject assessmentBody(int rating, const QString &comment);

// What the card holds per area code between reloads: the chosen stars and the text of
// each comment input.
struct AreasState
{
    QHash<QString, int> scores;
    QHash<QString, QString> comments;
};
// A reload's merge: a saved feedback replaces the area's chosen rating and comment
// text; an area without one keeps the rating chosen on screen and what was typed.
void merge(AreasState &state, const QJsonArray &areas);

} // namespace FeedbackRules
