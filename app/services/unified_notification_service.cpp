/*
 * Holds the unread count and two state flags for the process; the coroutines await nothing, so
 * they finish within the call.
 */
#include "services/unified_notification_service.h"

UnifiedNotificationService &UnifiedNotificationService::instance()
{
    static UnifiedNotificationService service;
    return service;
}

QCoro::Task<void> UnifiedNotificationService::initialize()
{
    m_initialized = true;
    co_return;
}

QCoro::Task<void> UnifiedNotificationService::requestPermissionsAfterLogin()
{
    m_connected = true;
    setUnread(0);
    co_return;
}

QCoro::Task<void> UnifiedNotificationService::disconnectWebSocket()
{
    m_connected = false;
    co_return;
}

void UnifiedNotificationService::setUnread(int unread)
{
    // Stored before the signal, so a slot that reads unreadCount gets the new value. The signal
    // also goes out when the count did not change.
    m_unread = unread;
    Q_EMIT badgeChanged(unread);
}
