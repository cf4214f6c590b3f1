/*
 * Holds the creator's name as read from JSON, so two creators with equal names compare equal.
 */
#pragma once

#include <QJsonObject>
#include <QString>

// Who created an invitation.
class InvitationCreator
{
public:
    static InvitationCreator fromJson(const QJsonObject &json);

    const QString &name() const { return m_name; }

    bool operator==(const InvitationCreator &other) const = default;

private:
    QString m_name;
};
