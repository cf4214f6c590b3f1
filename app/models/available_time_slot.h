#pragma once

#include <QJsonObject>
#include <QString>

// A free start time of a day; the calendar only counts them.
class AvailableTimeSlot
{
public:
    static AvailableTimeSlot fromJson(const QJsonObject &json);

    const QString &time() const { return m_time; }
    int maxDuration() const { return m_maxDuration; }

    bool operator==(const AvailableTimeSlot &other) const = default;

private:
    QString m_time;
    int m_maxDuration = 0;
};
