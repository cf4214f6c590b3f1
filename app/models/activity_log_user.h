/*
 * Holds the name and email shown for an audit entry's user, filled by fromJson and read-only
 * afterwards.
 */
#pragma once

#include <QJsonObject>
#include <QString>

// The user an audit entry is about.
class ActivityLogUser
{
public:
    static ActivityLogUser fromJson(const QJsonObject &json);

    const QString &name() const { return m_name; }
    const QString &email() const { return m_email; }

    // Users with the same name and email are equal, even if their records had different ids.
    bool operator==(const ActivityLogUser &other) const = default;

private:
    QString m_name;
    QString m_email;
};
