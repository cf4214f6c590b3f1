// The fit assessment of a client: scoring five answers into a verdict, and saving an
// assessment so a booking can name it. Only the roles that book may assess, and the
// answers are held to the five known questions with scores 1 to 5.
#include "service_modules.h"

#include <QJsonArray>

namespace standin::detail {

namespace {

// A POST is checked for role, JSON and answers, then scored; a preview ends there, while a save
// goes on to check the client's name and vertical, adds the server's own fields and appends the
// result to s.fitAssessments. Every check comes before an id is drawn, so a refused request stores
// nothing and uses up no id. The key list here drives both the validation and the scoring, and its
// order is the order of the coaching entries.
const QStringList &questionKeys()
{
    static const QStringList keys = {QStringLiteral("problem"), QStringLiteral("sponsorship"),
                                     QStringLiteral("ambiguity"), QStringLiteral("timing"),
                                     QStringLiteral("openness")};
    return keys;
}

const QStringList &verticalKeys()
{
    static const QStringList keys = {
        QStringLiteral("BFSI"), QStringLiteral("RETAIL_CPG"), QStringLiteral("LIFE_SCIENCES_HEALTHCARE"),
        QStringLiteral("MANUFACTURING"), QStringLiteral("HI_TECH"), QStringLiteral("CMT"), QStringLiteral("ERU"),
        QStringLiteral("TRAVEL_HOSPITALITY"), QStringLiteral("PUBLIC_SERVICES"),
        QStringLiteral("BUSINESS_SERVICES"), QStringLiteral("OTHERS")};
    return keys;
}

// The last tip is the fallback and serves "openness"; a question added to questionKeys() needs its
// own branch here, or it gets that tip too.
QString tipFor(const QString &dimension)
{
    if (dimension == u"problem")
        return QStringLiteral("Separate the pain from the requested solution.");
    if (dimension == u"sponsorship")
        return QStringLiteral("Find the executive who owns the outcome.");
    if (dimension == u"ambiguity")
        return QStringLiteral("Show how learning beats a fixed scope.");
    if (dimension == u"timing")
        return QStringLiteral("Ask what really drives the deadline.");
    return QStringLiteral("Bring a case from another industry.");
}

// The answers of a request, or what is wrong with them.
std::variant<QJsonObject, QString> answersOf(const QJsonObject &body)
{
    const QJsonValue v = body.value(QStringLiteral("answers"));
    if (!v.isObject())
        return QStringLiteral("answers must be an object");
    const QJsonObject answers = v.toObject();
    // Unknown keys are refused because the answers are returned whole and end up in the reply and
    // the saved assessment.
    for (auto it = answers.begin(); it != answers.end(); ++it)
        if (!questionKeys().contains(it.key()))
            return QStringLiteral("Unknown question: %1").arg(it.key());
    for (const QString &key : questionKeys()) {
        const QJsonValue score = answers.value(key);
        // toInt() gives 0 for a number that is not whole, so 3.5 fails the comparison while 3.0
        // passes as 3. A missing answer is not a double and fails at the first test.
        if (!score.isDouble() || score.toDouble() != double(score.toInt()) || score.toInt() < 1 || score.toInt() > 5)
            return QStringLiteral("Every question needs a whole score from 1 to 5: %1").arg(key);
    }
    return answers;
}

// Expects answers that have passed answersOf: a missing key would count as 0 and pull the total
// below the lowest valid one, 5.
QJsonObject score(const QJsonObject &answers)
{
    int total = 0;
    QJsonArray coaching;
    for (const QString &key : questionKeys()) {
        const int n = answers.value(key).toInt();
        total += n;
        // A score of 3 still earns a tip; 4 and 5 do not.
        if (n <= 3)
            coaching.append(QJsonObject{{QStringLiteral("dimension"), key},
                                        {QStringLiteral("score"), n},
                                        {QStringLiteral("tip"), tipFor(key)}});
    }
    // Totals run from 5 to 25. Scores of 3, 3, 4, 2 and 5 make 17, which is QUALIFYING with three
    // tips; one point more makes 18, RACE. Only a total of 12 or less turns canProceed off.
    const QString verdict = total <= 12 ? QStringLiteral("NOT_READY")
                          : total <= 17 ? QStringLiteral("QUALIFYING")
                          : total <= 21 ? QStringLiteral("RACE")
                                        : QStringLiteral("CHAMPIONSHIP");
    return {{QStringLiteral("verdict"), verdict},
            {QStringLiteral("total"), total},
            {QStringLiteral("canProceed"), verdict != u"NOT_READY"},
            {QStringLiteral("answers"), answers},
            {QStringLiteral("coaching"), coaching}};
}

std::optional<HttpResponse> handleFit(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    const QString method = QString::fromLatin1(r.method);
    const bool preview = seg.size() == 3 && seg[2] == u"preview";
    // Another method or path shape is handed back unanswered, not refused with an error.
    if (method != u"POST" || !(seg.size() == 2 || preview))
        return std::nullopt;
    // The role is tested before the body is parsed, so a caller who may not book gets 403 even for
    // broken JSON.
    if (!c.canBook())
        return errorReply(403, QStringLiteral("Forbidden"));
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid JSON body"));
    const auto answers = answersOf(*body);
    if (const QString *error = std::get_if<QString>(&answers))
        return errorReply(400, *error);
    QJsonObject result = score(std::get<QJsonObject>(answers));
    // A preview needs no organizationName, and a vertical in its body is not looked at.
    if (preview)
        return HttpResponse::json(200, result);

    const QJsonValue name = body->value(QStringLiteral("organizationName"));
    // The limit counts the text as sent, before trimming, so surrounding spaces use up part of the
    // 200.
    if (!name.isString() || name.toString().trimmed().isEmpty() || name.toString().size() > 200)
        return errorReply(400, QStringLiteral("organizationName is required (at most 200 characters)"));
    // The vertical may be left out, but once present it must match a known key exactly; null reads
    // as an empty string and is refused.
    if (body->contains(QStringLiteral("vertical"))
        && !verticalKeys().contains(body->value(QStringLiteral("vertical")).toString()))
        return errorReply(400, QStringLiteral("Unknown vertical"));
    // Whatever else the body carries (an id, an author, a verdict of its own) is not
    // the client's to set.
    result.insert(QStringLiteral("id"), s.nextId(QStringLiteral("fit-")));
    result.insert(QStringLiteral("organizationName"), name.toString().trimmed());
    if (body->contains(QStringLiteral("vertical")))
        result.insert(QStringLiteral("vertical"), body->value(QStringLiteral("vertical")));
    result.insert(QStringLiteral("createdById"), c.user->id);
    result.insert(QStringLiteral("createdAt"), s.nowText());
    // Appended only once all fields are in, so the stored record and the 201 reply are the same
    // object.
    s.fitAssessments.append(result);
    return HttpResponse::json(201, result);
}

} // namespace

const RouteModule &fitModule()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const RouteModule module{{QStringLiteral("fit")}, &handleFit, {}, nullptr, nullptr};
    return module;
}

} // namespace standin::detail
