/*
 * Keeps the fit questions and verdicts in constant tables and moves an assessment between its
 * answer map, its JSON forms and the result panel. A half-finished assessment goes out through
 * partialState and comes back through restoreFrom, which filters the stored scores and picks the
 * question to reopen at. A scoring reply goes through fitPanel, which prefers the built-in texts
 * of a known verdict and falls back to the reply's own texts. The tables are joined by key strings
 * and nothing here changes them, so the functions share no mutable state.
 */
#include "services/booking/fit_rules.h"

#include "l10n/l10n.h"

#include <QJsonArray>

#include <cmath>

namespace FitRules {

namespace {

// The order of the entries matters: firstWithoutAnswer returns an index into this table, and
// fitPanel fills scores[i] from entry i. The keys are also the JSON keys of the answers, so
// renaming one makes restoreFrom drop scores stored under the old name. Within an entry the
// options run from score 1 to 5, so options[i] holds score i + 1.
constexpr std::array<FitQuestion, kQuestions> kFitQuestions = {{
    {"problem", ORV_TR_NOOP("Problem"), ORV_TR_NOOP("How does the Client view the problem?"),
     ORV_TR_NOOP("The more open the problem is, the stronger the fit for exploratory discovery, ideation and solution shaping."),
     "help_outline",
     {{{1, ORV_TR_NOOP("The Client already has a solution in mind and is only looking for validation.")},
       {2, ORV_TR_NOOP("The Client has a preferred solution and is open to only limited adjustments.")},
       {3, ORV_TR_NOOP("The Client understands the problem but is still evaluating a few alternative paths.")},
       {4, ORV_TR_NOOP("The Client has a clear understanding of the opportunity space but wants to explore different solution approaches.")},
       {5, ORV_TR_NOOP("The problem remains largely undefined, and there is no clear view of the methodology or technology required to solve it.")}}}},
    {"sponsorship", ORV_TR_NOOP("Sponsorship"), ORV_TR_NOOP("Is there genuine executive sponsorship?"),
     ORV_TR_NOOP("Orvela needs executive mandate to convert hypotheses into decisions after the engagement."),
     "workspace_premium",
     {{{1, ORV_TR_NOOP("Isolated initiative with no mandate to drive decisions afterward. No C-level involvement.")},
       {2, ORV_TR_NOOP("There is interest from a business area, but no identified executive sponsor.")},
       {3, ORV_TR_NOOP("An executive sponsor exists but participates only occasionally.")},
       {4, ORV_TR_NOOP("A senior executive actively follows the initiative and helps remove relevant barriers.")},
       {5, ORV_TR_NOOP("A C-level executive is engaged, present and has decision-making authority over the domain.")}}}},
    {"ambiguity", ORV_TR_NOOP("Ambiguity"), ORV_TR_NOOP("What is the Client's tolerance for ambiguity?"),
     ORV_TR_NOOP("Fit increases when the Client understands that the output may be testable learning, not a fixed scope."),
     "blur_on",
     {{{1, ORV_TR_NOOP("Expects a fully defined deliverable, including scope, timeline and pricing at the end of the engagement.")},
       {2, ORV_TR_NOOP("Accepts limited exploration but still expects near-complete predictability.")},
       {3, ORV_TR_NOOP("Open to hypotheses, provided there is a clear path for prioritization and decision-making.")},
       {4, ORV_TR_NOOP("Values prototypes and learning, even when a definitive answer is not immediately available.")},
       {5, ORV_TR_NOOP("Comfortable leaving the engagement with hypotheses and prototypes ready for testing.")}}}},
    {"timing", ORV_TR_NOOP("Timing"), ORV_TR_NOOP("What does the timeline look like?"),
     ORV_TR_NOOP("The track requires space. A stronger timeline improves the odds of running a complete cycle with quality."),
     "schedule",
     {{{1, ORV_TR_NOOP("Highly urgent. The issue should already have been solved.")},
       {2, ORV_TR_NOOP("Very limited time available; the Client is looking for an immediate answer.")},
       {3, ORV_TR_NOOP("Some time exists, but there is significant short-term pressure.")},
       {4, ORV_TR_NOOP("Reasonable timeframe for discovery, alignment and initial prototyping.")},
       {5, ORV_TR_NOOP("The timeline supports a complete Orvela cycle, minimum of 8 weeks.")}}}},
    {"openness", ORV_TR_NOOP("Openness"), ORV_TR_NOOP("How open is the Client to new possibilities?"),
     ORV_TR_NOOP("Orvela creates more value when the Client is willing to discover new questions, not only confirm existing beliefs."),
     "explore",
     {{{1, ORV_TR_NOOP("Needs to confirm existing beliefs or validate an implementation requested by headquarters.")},
       {2, ORV_TR_NOOP("Open to minor variations, provided they do not significantly change the original request.")},
       {3, ORV_TR_NOOP("Willing to challenge some assumptions and compare alternatives.")},
       {4, ORV_TR_NOOP("Demonstrates curiosity about new problems, models and opportunities.")},
       {5, ORV_TR_NOOP("Open to discovering entirely new problems and solutions beyond the original context.")}}}},
}};

// Looked up by key, so the order carries no meaning for verdictOf. A null suggested value marks a
// verdict without an engagement type, as in NOT_READY, and has to be tested before it is turned
// into a string. RACE and CHAMPIONSHIP share the same suggested type and differ in their texts.
// The body texts contain a typographic apostrophe, which is why fitPanel decodes them as UTF-8.
constexpr std::array<VeredictoFit, 4> kVerdicts = {{
    {"NOT_READY", "BOX, BOX, BOX", ORV_TR_NOOP("Stay in the pits"), ORV_TR_NOOP("Not ready for Orvela yet"),
     ORV_TR_NOOP("The Client does not currently need, or is not yet prepared for, a Orvela engagement. Before entering the track, the Client Partner should help refine the problem, secure executive sponsorship, align expectations and create enough room for exploration."),
     false, nullptr,
     {ORV_TR_NOOP("Run a problem-framing conversation before proposing an engagement."),
      ORV_TR_NOOP("Identify the executive owner and the decision they need to make."),
      ORV_TR_NOOP("Use a short inspiration session to increase openness and reduce the demand for a fixed scope too early.")}},
    {"QUALIFYING", "QUALIFYING", ORV_TR_NOOP("One fast lap"), ORV_TR_NOOP("QuickTour recommended"),
     ORV_TR_NOOP("There is potential, but the opportunity still needs more traction or clarity before a full race. A QuickTour with vertical cases and horizontal capabilities can help qualify the Client and determine whether they are ready for the starting grid."),
     true, "ORVELA_VISIT",
     {ORV_TR_NOOP("Book a QuickTour with vertical cases close to the Client’s challenge."),
      ORV_TR_NOOP("Use the tour to test sponsorship and appetite for exploration."),
      ORV_TR_NOOP("Agree on what would have to be true to move to a full race.")}},
    {"RACE", "RACE", ORV_TR_NOOP("Time to race"), ORV_TR_NOOP("Innovation Exchange"),
     ORV_TR_NOOP("The Client has strong fit for an Innovation Exchange. This is an 8-week race designed to transform the challenge into prioritized hypotheses, prototypes and evidence-backed paths toward a solution."),
     true, "INNOVATION_EXCHANGE",
     {ORV_TR_NOOP("Lock the 8-week window and the executive checkpoints."),
      ORV_TR_NOOP("Write the challenge statement together before day one."),
      ORV_TR_NOOP("Name the decision the Client wants to make at the end.")}},
    {"CHAMPIONSHIP", "CHAMPIONSHIP", ORV_TR_NOOP("Build a winning season"), ORV_TR_NOOP("Strategic Planning"),
     ORV_TR_NOOP("The Client is not only ready for a single race. They show maximum fit for a championship: strong sponsorship, openness, time and ambition to build a strategic charter that can generate multiple Orvela races over time."),
     true, "INNOVATION_EXCHANGE",
     {ORV_TR_NOOP("Structure an executive agenda around strategic themes and ambitions."),
      ORV_TR_NOOP("Map multiple potential races and prioritize them by value, feasibility and urgency."),
      ORV_TR_NOOP("Convert the strategic charter into a roadmap of experiments, decisions and future engagements.")}},
}};

// Joined to kVerdicts by key alone. A verdict added there but not here would still get its texts,
// yet show the grey colour and the question mark icon.
struct Appearance
{
    const char *key;
    quint32 colour;
    const char *icon;
};
constexpr std::array<Appearance, 4> kAppearances = {{
    {"NOT_READY", 0xFFEF4444, "back_hand"},
    {"QUALIFYING", 0xFFF05E1B, "timer"},
    {"RACE", 0xFF10B981, "sports_score"},
    {"CHAMPIONSHIP", 0xFFFACC15, "emoji_events"},
}};
// Fallback for a key that kAppearances lacks, including the empty key of a reply without a
// verdict.
constexpr quint32 kGrey = 0xFF9CA3AF;

struct Coaching
{
    const char *key;
    const char *tip;
};
// Has the same keys as kFitQuestions. A question key missing here would make hintOf return the tip
// that came with the reply.
constexpr std::array<Coaching, kQuestions> kCoaching = {{
    {"problem", ORV_TR_NOOP("Ask discovery questions that separate the business pain from the requested solution.")},
    {"sponsorship", ORV_TR_NOOP("Map who owns the business outcome, not only who owns the project request.")},
    {"ambiguity", ORV_TR_NOOP("Position Orvela as a way to reduce uncertainty before committing major investment.")},
    {"timing", ORV_TR_NOOP("Check what is driving the deadline — a real event, or a habit of urgency.")},
    {"openness", ORV_TR_NOOP("Bring an example from another industry to widen the frame before narrowing it.")},
}};

// Turns a scalar JSON value into display text, so a score sent as 4 or as "4" gives "4" either
// way. Numbers use Qt's default format of six significant digits, so 3.5 stays "3.5" but 1234567
// becomes "1.23457e+06". Null, missing, array and object values give an empty string.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// An exact, case-sensitive match, so "Timing" is not a known question while "timing" is.
bool knownQuestion(const QString &key)
{
    for (const FitQuestion &q : kFitQuestions)
        if (key == QLatin1String(q.key))
            return true;
    return false;
}

} // namespace

// The reference points to a constant with static lifetime, so it stays valid for the whole run and
// can be kept.
const std::array<FitQuestion, kQuestions> &questionList()
{
    return kFitQuestions;
}

// The pointer refers to an entry of the static table: the caller must not delete it, and must test
// it for null before use.
const VeredictoFit *verdictOf(const QString &key)
{
    for (const VeredictoFit &v : kVerdicts)
        if (key == QLatin1String(v.key))
            return &v;
    return nullptr;
}

quint32 verdictColour(const QString &key)
{
    for (const Appearance &a : kAppearances)
        if (key == QLatin1String(a.key))
            return a.colour;
    return kGrey;
}

QString verdictIcon(const QString &key)
{
    for (const Appearance &a : kAppearances)
        if (key == QLatin1String(a.key))
            return QString::fromLatin1(a.icon);
    return QStringLiteral("help_outline");
}

// The three colours repeat those of RACE, QUALIFYING and NOT_READY in kAppearances as separate
// literals, so a palette change has to be made in both places. A score of 0, which fitPanel stores
// for a missing answer, comes out red.
quint32 noteColour(int score)
{
    if (score >= 4)
        return 0xFF10B981;
    if (score == 3)
        return 0xFFF05E1B;
    return 0xFFEF4444;
}

int intOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // NaN has to be stopped here, because clamping does not bring it into range and converting it
    // to int is undefined.
    if (!std::isfinite(d))
        return 0;
    // The clamp comes before the cast because converting a double beyond the range of int is
    // undefined. The limit of one billion fits a 32-bit int, so 5e12 gives 1000000000, while -2.7
    // gives -2.
    return int(std::trunc(std::clamp(d, -1e9, 1e9)));
}

// Builds the state field by field and leaves the default wherever the snapshot has a missing or
// wrongly typed value. Without a snapshot the result is empty and starts at question 0.
FitRestore restoreFrom(const std::optional<QJsonObject> &p)
{
    FitRestore r;
    if (!p)
        return r;
    // toObject() gives an empty object when the value is missing or of another type, so the loop
    // then simply does not run.
    const QJsonObject answerScores = p->value(QStringLiteral("respostas")).toObject();
    for (auto it = answerScores.begin(); it != answerScores.end(); ++it) {
        // The type test is needed although intOf handles other types too: it skips a score stored
        // as text at once, and the key test keeps unknown entries out of the map that
        // answersInJson later writes in full.
        if (!it.value().isDouble() || !knownQuestion(it.key()))
            continue;
        const int score = intOf(it.value());
        // The range is tested after the cut to a whole number, so 5.9 is kept as 5, while 0.9
        // becomes 0 and is dropped, as is 6.
        if (score >= 1 && score <= 5)
            r.answerScores.insert(it.key(), score);
    }
    r.organization = p->value(QStringLiteral("organizacao")).toString();
    const QJsonValue v = p->value(QStringLiteral("vertical"));
    // An empty string counts as no choice, so the optional stays unset instead of holding "".
    if (v.isString() && !v.toString().isEmpty())
        r.vertical = v.toString();
    // Must come after the loop, since the position depends on the scores that passed the filter,
    // not on those stored.
    r.itemIndex = firstWithoutAnswer(r.answerScores);
    return r;
}

// Walks the questions in table order, not in the map's alphabetical order. With problem,
// sponsorship and timing answered it returns 2, for ambiguity. An index of 4 can mean that the
// last question is open or that none is, so complete() is needed to tell them apart.
int firstWithoutAnswer(const QMap<QString, int> &answerScores)
{
    for (int i = 0; i < kQuestions; ++i)
        if (!answerScores.contains(kFitQuestions[i].keyText()))
            return i;
    return kQuestions - 1;
}

// Tests that each question's key is present rather than comparing sizes, so a foreign key cannot
// stand in for a missing answer. The score values are not checked here.
bool complete(const QMap<QString, int> &answerScores)
{
    for (const FitQuestion &q : kFitQuestions)
        if (!answerScores.contains(q.keyText()))
            return false;
    return true;
}

QJsonObject answersInJson(const QMap<QString, int> &answerScores)
{
    QJsonObject o;
    for (auto it = answerScores.begin(); it != answerScores.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The keys written here are those restoreFrom reads, so both must change together. A vertical on
// its own does not produce a snapshot.
std::optional<QJsonObject> partialState(const QMap<QString, int> &answerScores, const QString &organization,
                                   const std::optional<QString> &vertical)
{
    // Trimmed before the emptiness test, so a name made of spaces counts as not given.
    const QString nameText = organization.trimmed();
    if (answerScores.isEmpty() && nameText.isEmpty())
        return std::nullopt;
    QJsonObject o{{QStringLiteral("respostas"), answersInJson(answerScores)}};
    if (!nameText.isEmpty())
        o.insert(QStringLiteral("organizacao"), nameText);
    if (vertical)
        o.insert(QStringLiteral("vertical"), *vertical);
    return o;
}

// Works on a copy, leaving the caller's reply as it was. Unlike partialState, it writes the name
// even when it is empty. Without a vertical, a "vertical" already in the reply stays in place.
QJsonObject savedResult(const QJsonObject &reply, const QString &organization,
                           const std::optional<QString> &vertical)
{
    QJsonObject o = reply;
    o.insert(QStringLiteral("organizationName"), organization.trimmed());
    if (vertical)
        o.insert(QStringLiteral("vertical"), *vertical);
    return o;
}

// Reads each field leniently, so an incomplete reply still gives a panel, with empty texts and
// zeros where values are missing.
FitPanel fitPanel(const QJsonObject &reply)
{
    FitPanel p;
    const QJsonValue verdict = reply.value(QStringLiteral("verdict"));
    if (verdict.isString())
        p.verdict = verdict.toString();
    p.colour = verdictColour(p.verdict);
    p.icon = verdictIcon(p.verdict);
    // For a known verdict the table wins and any texts in the reply are ignored. The other branch
    // lets a verdict outside the table still show what the service sent.
    if (const VeredictoFit *v = verdictOf(p.verdict)) {
        p.callSign = QString::fromUtf8(v->callSign);
        p.headline = QString::fromUtf8(v->headline);
        p.path = QString::fromUtf8(v->path);
        p.body = QString::fromUtf8(v->body);
        for (const char *m : v->nextMoves)
            p.nextMoves << QString::fromUtf8(m);
    } else {
        p.callSign = reply.value(QStringLiteral("callSign")).toString();
        p.headline = reply.value(QStringLiteral("headline")).toString();
        p.path = reply.value(QStringLiteral("path")).toString();
        p.body = reply.value(QStringLiteral("body")).toString();
        for (const QJsonValue &m : reply.value(QStringLiteral("nextMoves")).toArray())
            p.nextMoves << textOf(m);
    }
    // Comparing with a JSON true is strict: a missing value, 1 or the string "true" all give
    // false. The permission comes from the reply, not from the cleared flag of the verdict record.
    p.canProceed = reply.value(QStringLiteral("canProceed")) == QJsonValue(true);
    // Taken as sent; it is neither recomputed from the answers nor held to kMaxTotal.
    p.total = intOf(reply.value(QStringLiteral("total")));
    const QJsonObject answers = reply.value(QStringLiteral("answers")).toObject();
    // Stored by table position, so scores[3] is timing. A missing answer gives 0, and values
    // outside 1 to 5 are not filtered as they are in restoreFrom.
    for (int i = 0; i < kQuestions; ++i)
        p.scores[i] = intOf(answers.value(kFitQuestions[i].keyText()));
    for (const QJsonValue &e : reply.value(QStringLiteral("coaching")).toArray()) {
        const QJsonObject entry = e.toObject();
        // The raw key is kept for both lookups below, because hintOf matches on the key and not on
        // the label dimensionOf returns.
        const QString dimension = textOf(entry.value(QStringLiteral("dimension")));
        p.coaching << CoachingLine{dimensionOf(dimension), textOf(entry.value(QStringLiteral("score"))),
                                      hintOf(dimension, textOf(entry.value(QStringLiteral("tip"))))};
    }
    return p;
}

QString dimensionOf(const QString &dimension)
{
    for (const FitQuestion &q : kFitQuestions)
        if (dimension == QLatin1String(q.key))
            return QString::fromLatin1(q.label);
    return dimension;
}

QString hintOf(const QString &dimension, const QString &ownTip)
{
    for (const Coaching &c : kCoaching)
        if (dimension == QLatin1String(c.key))
            return QString::fromUtf8(c.tip);
    return ownTip;
}

} // namespace FitRules
