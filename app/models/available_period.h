#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A half day (morning or afternoon) of a day's availability.
class AvailablePeriod
{
public:
    static AvailablePeriod fromJson(const QJsonObject &json);

    // "MORNING" is the morning half; any other text the afternoon.
    const QString &period() const { return m_period; }
    const QString &label() const { return m_label; }
    const QString &startTime() const { return m_startTime; }
    bool available() const { return m_available; }
    const std::optional<QString> &blockedBy() const { return m_blockedBy; }

    bool isMorning() const;

    bool operator==(const AvailablePeriod &other) const = default;

private:
    QString m_period;
    QString m_label;
    QString m_startTime;
    bool m_available = false;
    std::optional<QString> m_blockedBy;
};
