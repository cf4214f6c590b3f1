/*
 * Holds one in-app notification as a value: fromJson fills it, the accessors read it, and copyWith
 * returns a changed copy in place of a setter. NotificationType lists the kinds the client knows,
 * and its WireNames specialisation supplies their JSON texts. The booking, route, role, area and
 * metadata are optionals because a notification may come without them.
 */
#pragma once

#include "models/json_read.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// Each enumerator is spelled as its wire name below. A new kind goes into both lists at the same
// position.
enum class NotificationType {
    BOOKING_INVITATION,
    BOOKING_CONFIRMED,
    BOOKING_APPROVED,
    BOOKING_UPDATED,
    BOOKING_CANCELLED,
    BOOKING_IMPORTANT_CHANGE,
    BOOKING_RESCHEDULED,
    BOOKING_NEED_EDIT,
    BOOKING_NEED_RESCHEDULE,
    BOOKING_NOT_APPROVED,
    BOOKING_UNDER_REVIEW,
    PARTICIPANT_CONFIRMED,
    PARTICIPANT_REJECTED,
};

// Has to be seen before the first decode of a NotificationType, so it stands in the header beside
// the enum.
template <>
struct json::WireNames<NotificationType>
{
    static constexpr QLatin1StringView type{"NotificationType"};
    // In the order of the enumerators, BOOKING_INVITATION first and PARTICIPANT_REJECTED last. The
    // length comes from the list itself, so a name left out shortens the array without an error
    // here.
    static constexpr std::array names{
        QLatin1StringView("BOOKING_INVITATION"), QLatin1StringView("BOOKING_CONFIRMED"),
        QLatin1StringView("BOOKING_APPROVED"), QLatin1StringView("BOOKING_UPDATED"),
        QLatin1StringView("BOOKING_CANCELLED"), QLatin1StringView("BOOKING_IMPORTANT_CHANGE"),
        QLatin1StringView("BOOKING_RESCHEDULED"), QLatin1StringView("BOOKING_NEED_EDIT"),
        QLatin1StringView("BOOKING_NEED_RESCHEDULE"), QLatin1StringView("BOOKING_NOT_APPROVED"),
        QLatin1StringView("BOOKING_UNDER_REVIEW"), QLatin1StringView("PARTICIPANT_CONFIRMED"),
        QLatin1StringView("PARTICIPANT_REJECTED")};
};

// An in-app notification.
class AppNotification
{
public:
    // The type never fails a decode: kinds the service adds later read as BOOKING_UPDATED.
    static AppNotification fromJson(const QJsonObject &json);

    // Marking read is the only change the app makes to a notification.
    AppNotification copyWith(bool isRead) const;

    const QString &id() const { return m_id; }
    NotificationType type() const { return m_type; }
    const QString &title() const { return m_title; }
    const QString &message() const { return m_message; }
    // The recipient.
    const QString &userId() const { return m_userId; }
    // Empty when the notification names no booking, so test it before use.
    const std::optional<QString> &bookingId() const { return m_bookingId; }
    bool isRead() const { return m_isRead; }
    // The app route to open.
    const std::optional<QString> &actionUrl() const { return m_actionUrl; }
    // The role wire name the notification addresses.
    const std::optional<QString> &forRole() const { return m_forRole; }
    // The approval-area code it addresses.
    const std::optional<QString> &forArea() const { return m_forArea; }
    const std::optional<QJsonObject> &metadata() const { return m_metadata; }
    const QDateTime &createdAt() const { return m_createdAt; }

    // Compares every member, the read state included: an unread notification differs from its
    // copyWith(true), which lets a comparison of old and new notice the change.
    bool operator==(const AppNotification &other) const = default;

private:
    QString m_id;
    // Matches the fallback in fromJson, so a default-built notification has the same kind as one
    // of an unknown type.
    NotificationType m_type = NotificationType::BOOKING_UPDATED;
    QString m_title;
    QString m_message;
    QString m_userId;
    std::optional<QString> m_bookingId;
    // Unread until the JSON or copyWith says otherwise.
    bool m_isRead = false;
    std::optional<QString> m_actionUrl;
    std::optional<QString> m_forRole;
    std::optional<QString> m_forArea;
    std::optional<QJsonObject> m_metadata;
    QDateTime m_createdAt;
};
