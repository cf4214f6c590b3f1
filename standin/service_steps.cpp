// The questionnaire of the longer engagements: the questions the booking flow loads
// for an engagement type, and the check that a new booking answers them as asked.
#include "service_modules.h"

#include <algorithm>

#include <QJsonArray>
#include <QUrlQuery>

namespace standin::detail {

namespace {

const QStringList kTypes = {QStringLiteral("ORVELA_VISIT"), QStringLiteral("INNOVATION_EXCHANGE"),
                            QStringLiteral("HACKATHON")};

QJsonArray questionsFor(const ServiceState &s, const QString &type)
{
    const QJsonValue own = s.questionnaires.value(type);
    if (own.isArray())
        return own.toArray();
    return s.questionnaires.value(QStringLiteral("default")).toArray();
}

// The options a multiple-choice answer joined with ", " names. Options may hold ", "
// themselves, so known options are matched first, longest first; anything else is cut
// at the next separator and then fails the check as unknown.
QStringList splitOptions(const QString &answer, QStringList options)
{
    const QString join = QStringLiteral(", ");
    std::stable_sort(options.begin(), options.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList out;
    qsizetype at = 0;
    while (at < answer.size()) {
        QString piece;
        for (const QString &o : options) {
            const qsizetype end = at + o.size();
            if (!o.isEmpty() && QStringView(answer).mid(at).startsWith(o)
                && (end == answer.size() || QStringView(answer).mid(end).startsWith(join))) {
                piece = o;
                break;
            }
        }
        if (piece.isEmpty()) {
            const qsizetype next = answer.indexOf(join, at);
            piece = answer.mid(at, next < 0 ? -1 : next - at);
        }
        out << piece;
        at += piece.size() + join.size();
    }
    return out;
}

// What is wrong with the answers of a new booking, if anything.
std::optional<QString> checkAnswers(const QJsonArray &questions, const QJsonObject &answers)
{
    QStringList ids;
    for (const QJsonValue &v : questions) {
        const QJsonObject q = v.toObject();
        const QString id = q.value(QStringLiteral("id")).toString();
        const QString type = q.value(QStringLiteral("type")).toString();
        ids << id;
        const QString answer = answers.value(id).toString();
        QStringList options;
        for (const QJsonValue &o : q.value(QStringLiteral("options")).toArray())
            options << o.toString();
        if (q.value(QStringLiteral("required")).toBool() && answer.trimmed().isEmpty())
            return QStringLiteral("Missing answer: %1").arg(id);
        if (answer.isEmpty())
            continue;
        if (type == u"yes_no" && answer != u"Yes" && answer != u"No")
            return QStringLiteral("Answer Yes or No: %1").arg(id);
        if (type == u"single_choice" && !options.contains(answer))
            return QStringLiteral("Unknown option for %1").arg(id);
        if (type == u"multiple_choice")
            for (const QString &part : splitOptions(answer, options))
                if (!options.contains(part))
                    return QStringLiteral("Unknown option for %1").arg(id);
        if (answer.size() > 2000)
            return QStringLiteral("Answer too long: %1").arg(id);
    }
    for (auto it = answers.begin(); it != answers.end(); ++it)
        if (!ids.contains(it.key()))
            return QStringLiteral("Unknown question: %1").arg(it.key());
    return std::nullopt;
}

std::optional<HttpResponse> handleSteps(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &)
{
    // GET /api/bookings/questionnaire[?eventType=TYPE]
    if (seg.size() == 3 && seg[2] == u"questionnaire") {
        if (r.method != "GET")
            return errorReply(405, QStringLiteral("Method not allowed"));
        const QUrlQuery query = r.query();
        const QString type = query.queryItemValue(QStringLiteral("eventType"), QUrl::FullyDecoded);
        if (query.hasQueryItem(QStringLiteral("eventType")) && !kTypes.contains(type))
            return errorReply(400, QStringLiteral("Unknown event type"));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("questionnaire"), questionsFor(s, type)}});
    }
    // POST /api/bookings: the answers of a longer engagement must fit its questions.
    // Everything else of a new booking is the bookings routes' to check.
    if (seg.size() == 2 && r.method == "POST") {
        const auto body = jsonBody(r);
        if (!body)
            return std::nullopt;
        const QString type = body->value(QStringLiteral("engagementType")).toString();
        const bool engagement = body->value(QStringLiteral("kind")).toString() != u"EVENT";
        const QJsonValue answers = body->value(QStringLiteral("questionnaireAnswers"));
        if (engagement && (type == u"INNOVATION_EXCHANGE" || type == u"HACKATHON") && answers.isObject())
            if (const auto problem = checkAnswers(questionsFor(s, type), answers.toObject()))
                return errorReply(400, *problem);
    }
    return std::nullopt;
}

void loadSteps(ServiceState &s, const QJsonObject &seed)
{
    const QJsonObject q = seed.value(QStringLiteral("questionnaires")).toObject();
    for (auto it = q.begin(); it != q.end(); ++it)
        s.questionnaires.insert(it.key(), it.value());
}

} // namespace

const RouteModule &stepsModule()
{
    static const RouteModule module{{QStringLiteral("bookings")}, &handleSteps, {}, nullptr, &loadSteps};
    return module;
}

} // namespace standin::detail
