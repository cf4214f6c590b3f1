/*
 * Holds one decoded assessment as a value: a factory fills it, and callers then read it through
 * const accessors.
 */
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace json {
class TapeObject;
}

// The latest fit assessment of a booking.
class ScoreDoFit
{
public:
    static ScoreDoFit fromJson(const QJsonObject &json);
    static ScoreDoFit fromJson(const json::TapeObject &json);

    int totalScore() const { return m_totalScore; }
    const QString &verdict() const { return m_verdict; }
    bool canProceed() const { return m_canProceed; }
    const std::optional<QDateTime> &createdAt() const { return m_createdAt; }

    bool operator==(const ScoreDoFit &other) const = default;

private:
    // One decoding logic for both kinds of map.
    template <typename O>
    static ScoreDoFit decode(const O &json);
    int m_totalScore = 0;
    // Null in a default-constructed record, whereas decode() falls back to NOT_READY, so the two
    // do not compare equal.
    QString m_verdict;
    bool m_canProceed = false;
    std::optional<QDateTime> m_createdAt;
};
