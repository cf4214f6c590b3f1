/*
 * Decodes an assessment from Qt's own JSON objects or from the tape's through one template,
 * instantiated here by the two overloads, so its body stays out of the header.
 */
#include "models/score_do_fit.h"

#include "models/json_read.h"

using namespace Qt::StringLiterals;

template <typename O>
ScoreDoFit ScoreDoFit::decode(const O &json)
{
    ScoreDoFit s;
    // The id is checked without being kept; the record has no field for it.
    json::checkText(json, "id"_L1);
    s.m_totalScore = json::truncatedOr(json, "totalScore"_L1, 0);
    s.m_verdict = json::textOr(json, "verdict"_L1, u"NOT_READY"_s);
    s.m_canProceed = json::flagOr(json, "canProceed"_L1, false);
    // The assessment's time is informative only; an odd value is dropped, not fatal.
    const auto created = json.value("createdAt"_L1);
    if (!json::isAbsent(created)) {
        const QDateTime dt = json::parseDateTime(json::textForm(created));
        if (dt.isValid())
            s.m_createdAt = dt;
    }
    return s;
}

ScoreDoFit ScoreDoFit::fromJson(const QJsonObject &json)
{
    return decode(json);
}

ScoreDoFit ScoreDoFit::fromJson(const json::TapeObject &json)
{
    return decode(json);
}
