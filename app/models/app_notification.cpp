/*
 * Decodes a notification from JSON and makes copies of it with another read state.
 */
#include "models/app_notification.h"

using namespace Qt::StringLiterals;

AppNotification AppNotification::fromJson(const QJsonObject &json)
{
    AppNotification n;
    n.m_id = json::text(json, "id"_L1);
    // An unknown type becomes the general BOOKING_UPDATED, so the notification can still be listed
    // with its own title and message.
    n.m_type = json::enumOr(json, "type"_L1, NotificationType::BOOKING_UPDATED);
    n.m_title = json::text(json, "title"_L1);
    n.m_message = json::text(json, "message"_L1);
    n.m_userId = json::text(json, "userId"_L1);
    n.m_bookingId = json::optText(json, "bookingId"_L1);
    n.m_isRead = json::flag(json, "isRead"_L1);
    n.m_actionUrl = json::optText(json, "actionUrl"_L1);
    n.m_forRole = json::optText(json, "forRole"_L1);
    n.m_forArea = json::optText(json, "forArea"_L1);
    n.m_metadata = json::optObject(json, "metadata"_L1);
    // The result is dropped: the read state comes from "isRead" alone, and no time of reading is
    // kept.
    json::optDateTime(json, "readAt"_L1);
    n.m_createdAt = json::dateTime(json, "createdAt"_L1);
    return n;
}

// Changes a copy and leaves this object as it was, so a caller has to put the result in place of
// the old one.
AppNotification AppNotification::copyWith(bool isRead) const
{
    AppNotification copy = *this;
    copy.m_isRead = isRead;
    return copy;
}
