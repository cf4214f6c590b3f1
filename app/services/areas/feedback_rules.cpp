/*
 * Reads the service's feedback on areas, prepares a rating for sending and merges saved answers
 * into the state being edited. The readers accept incomplete entries and give a default or no
 * value instead of failing. Ratings and counts pass through one integer reader, and callers apply
 * the star limits on top of it. The merge builds on the same readers and is keyed by area code.
 */
#include "services/areas/feedback_rules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace FeedbackRules {

FeedbackAnswer readAnswer(const QJsonObject &reply)
{
    return {reply.value(QStringLiteral("canRate")) == QJsonValue(true),
            reply.value(QStringLiteral("areas")).toArray()};
}

QString codeOf(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("area")).toString();
}

// No object means the viewer has not answered yet; `merge` relies on this to tell a saved answer
// from none.
std::optional<QJsonObject> myFeedbackOf(const QJsonObject &entry)
{
    const QJsonValue v = entry.value(QStringLiteral("myFeedback"));
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

// Drops decimals towards zero, so 4.9 becomes 4, and returns the fallback for a value that is not
// a number.
int intOf(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = std::trunc(value.toDouble());
    // A number beyond what an int holds is clamped rather than wrapped.
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(d);
}

std::optional<int> savedNote(const QJsonObject &myFeedback)
{
    const int n = intOf(myFeedback.value(QStringLiteral("rating")), 0);
    // Zero, a negative or a missing rating means no saved score, and so does 0.8, which truncates
    // to 0. Higher values are capped at `kMaxStars`.
    if (n < 1)
        return std::nullopt;
    return std::min(n, kMaxStars);
}

int countOf(const QJsonObject &entry)
{
    return intOf(entry.value(QStringLiteral("count")), 0);
}

std::optional<QString> averageText(const QJsonObject &entry)
{
    const QJsonValue v = entry.value(QStringLiteral("average"));
    if (!v.isDouble())
        return std::nullopt;
    // The shortest text that reads back as the same number, as the service wrote it:
    // 4.5 stays "4.5", a whole average prints without decimals.
    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QList<OtherComment> _comentariosDeOutros(const QJsonObject &entry)
{
    const std::optional<QJsonObject> mine = myFeedbackOf(entry);
    const QJsonValue myId = mine ? mine->value(QStringLiteral("id")) : QJsonValue(QJsonValue::Undefined);
    QList<OtherComment> out;
    for (const QJsonValue &v : entry.value(QStringLiteral("feedbacks")).toArray()) {
        const QJsonObject f = v.toObject();
        const QJsonValue id = f.value(QStringLiteral("id"));
        // The viewer's own entry is recognised by its id. The undefined test matters because two
        // missing ids compare equal, and every comment without an id would then be dropped.
        if (mine && !myId.isUndefined() && id == myId)
            continue;
        const QString comment = f.value(QStringLiteral("comment")).toString().trimmed();
        if (comment.isEmpty())
            continue;
        out.append({f.value(QStringLiteral("author")).toObject().value(QStringLiteral("name")).toString(),
                    std::clamp(intOf(f.value(QStringLiteral("rating")), 0), 0, kMaxStars), comment});
        // Checked after an append, so own and blank entries do not use up the limit.
        if (out.size() == kMaxOthersComments)
            break;
    }
    return out;
}

// A blank comment is left out of the body rather than sent as empty text; the rating goes in as
// given, without a range check.
QJsonObject assessmentBody(int rating, const QString &comment)
{
    QJsonObject body{{QStringLiteral("rating"), rating}};
    const QString trimmed = comment.trimmed();
    if (!trimmed.isEmpty())
        body.insert(QStringLiteral("comment"), trimmed);
    return body;
}

void merge(AreasState &state, const QJsonArray &areas)
{
    for (const QJsonValue &v : areas) {
        const QJsonObject entry = v.toObject();
        const QString code = codeOf(entry);
        if (code.isEmpty())
            continue;
        if (const auto mine = myFeedbackOf(entry)) {
            // A saved answer without a usable rating leaves the score already in the state alone,
            // whereas its comment is replaced in any case, even by empty text.
            if (const auto n = savedNote(*mine))
                state.scores.insert(code, *n);
            state.comments.insert(code, mine->value(QStringLiteral("comment")).toString());
        } else if (!state.comments.contains(code)) {
            // Only fills a gap: with no saved answer, a comment already in the state stays, so
            // merging a reply again does not wipe it.
            state.comments.insert(code, QString());
        }
    }
}

} // namespace FeedbackRules
