#pragma once

#include <QJsonObject>
#include <QString>

// A half day that choosing a period would block.
class BlockedPeriod
{
public:
    static BlockedPeriod fromJson(const QJsonObject &json);

    const QString &date() const { return m_date; }
    const QString &period() const { return m_period; }

    bool operator==(const BlockedPeriod &other) const = default;

private:
    QString m_date;
    QString m_period;
};
