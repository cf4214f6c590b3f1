#pragma once

#include "models/invitation_creator.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A guest invitation.
class Invitation
{
public:
    static Invitation fromJson(const QJsonObject &json);

    // The invitation's code.
    const QString &token() const { return m_token; }
    const std::optional<QString> &email() const { return m_email; }
    const QDateTime &expiresAt() const { return m_expiresAt; }
    const std::optional<QDateTime> &usedAt() const { return m_usedAt; }
    bool isActive() const { return m_isActive; }
    const QDateTime &createdAt() const { return m_createdAt; }
    const std::optional<InvitationCreator> &createdBy() const { return m_createdBy; }

    // Against the current time; the `At` forms take the time to compare with.
    bool isExpired() const;
    bool isExpiredAt(const QDateTime &now) const;
    // Translated: "Used", "Expired", "Active" or "Inactive", in that order of precedence.
    QString status() const;
    QString statusAt(const QDateTime &now) const;

    bool operator==(const Invitation &other) const = default;

private:
    QString m_token;
    std::optional<QString> m_email;
    QDateTime m_expiresAt;
    std::optional<QDateTime> m_usedAt;
    bool m_isActive = false;
    QDateTime m_createdAt;
    std::optional<InvitationCreator> m_createdBy;
};
