/*
 * Holds one audit entry as a value that is filled by fromJson and only read afterwards. The two
 * enums list the actions and resources the client knows, and the WireNames specialisations give
 * the JSON reader the text of each. Fields that a record may lack are optionals, so absence stays
 * distinct from an empty text or object.
 */
#pragma once

#include "models/activity_log_user.h"
#include "models/json_read.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

enum class ActivityAction { LOGIN, LOGOUT, CREATE, UPDATE, DELETE, VIEW };
enum class ActivityResource { BOOKING, INVITATION, USER, SESSION };

// Must be declared before any code decodes an ActivityAction, since a specialisation has to come
// ahead of its first use.
template <>
struct json::WireNames<ActivityAction>
{
    static constexpr QLatin1StringView type{"ActivityAction"};
    // The names stand in the order of the enumerators, from LOGIN to VIEW. The array takes its
    // length from this list, so a new action needs its name added here at the same position.
    static constexpr std::array names{
        QLatin1StringView("LOGIN"), QLatin1StringView("LOGOUT"), QLatin1StringView("CREATE"),
        QLatin1StringView("UPDATE"), QLatin1StringView("DELETE"), QLatin1StringView("VIEW")};
};

template <>
struct json::WireNames<ActivityResource>
{
    static constexpr QLatin1StringView type{"ActivityResource"};
    // Same order as ActivityResource, and to be extended together with it.
    static constexpr std::array names{QLatin1StringView("BOOKING"), QLatin1StringView("INVITATION"),
                                      QLatin1StringView("USER"), QLatin1StringView("SESSION")};
};

// One entry of the audit log.
class ActivityLog
{
public:
    static ActivityLog fromJson(const QJsonObject &json);

    ActivityAction action() const { return m_action; }
    // None when the record names no resource or one this client does not know: such a
    // record is shown as of an unknown kind, never as another kind.
    const std::optional<ActivityResource> &resource() const { return m_resource; }
    const QString &description() const { return m_description; }
    const std::optional<QJsonObject> &metadata() const { return m_metadata; }
    const std::optional<ActivityLogUser> &user() const { return m_user; }
    const std::optional<QString> &ipAddress() const { return m_ipAddress; }
    const QDateTime &createdAt() const { return m_createdAt; }

    // Compares the members below only. Two records that differ just in their id or user agent are
    // equal, because fromJson does not keep those.
    bool operator==(const ActivityLog &other) const = default;

private:
    // The same value fromJson falls back to.
    ActivityAction m_action = ActivityAction::LOGIN;
    std::optional<ActivityResource> m_resource;
    QString m_description;
    std::optional<QJsonObject> m_metadata;
    std::optional<ActivityLogUser> m_user;
    std::optional<QString> m_ipAddress;
    QDateTime m_createdAt;
};
