#pragma once

#include "models/json_read.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <optional>

// The position of each role matters: the home route of a role is looked up by it.
enum class UserRole { ADMIN, MANAGER, SUPPORT, USER, KIOSK };

template <>
struct json::WireNames<UserRole>
{
    static constexpr QLatin1StringView type{"UserRole"};
    static constexpr std::array names{QLatin1StringView("ADMIN"), QLatin1StringView("MANAGER"),
                                      QLatin1StringView("SUPPORT"), QLatin1StringView("USER"),
                                      QLatin1StringView("KIOSK")};
};

// An account: the signed-in user, a user in the administration lists, the author or
// assignee of a support ticket.
class User
{
public:
    static User fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const QString &id() const { return m_id; }
    const QString &email() const { return m_email; }
    const QString &name() const { return m_name; }
    UserRole role() const { return m_role; }
    const QList<UserRole> &roles() const { return m_roles; }
    const QStringList &areas() const { return m_areas; }
    const QDateTime &createdAt() const { return m_createdAt; }
    const std::optional<QString> &avatarUrl() const { return m_avatarUrl; }
    bool mustChangePassword() const { return m_mustChangePassword; }
    const QString &accessStatus() const { return m_accessStatus; }
    const std::optional<QString> &accessRejectionReason() const { return m_accessRejectionReason; }
    bool isActive() const { return m_isActive; }

    // Access questions answer for the role the user acts in now, never for every role held.
    bool hasAppAccess() const;
    bool isRejected() const;
    bool temAreas() const;
    bool podeAceitar(const QString &area) const;

    bool operator==(const User &other) const = default;

private:
    QString m_id;
    QString m_email;
    QString m_name;
    UserRole m_role = UserRole::USER;
    QList<UserRole> m_roles;
    QStringList m_areas;
    QDateTime m_createdAt;
    std::optional<QString> m_avatarUrl;
    bool m_mustChangePassword = false;
    QString m_accessStatus;
    std::optional<QString> m_accessRejectionReason;
    bool m_isActive = true;
};
