#pragma once

#include <QCoroTask>
#include <QObject>

// The one road of notifications: the realtime channel feeds it, it keeps the unread
// count and tells the tray and the bell. Until the channel is wired in it connects
// nothing and the count stays 0; the calls exist so the session and the start-up can
// already drive it at the right moments.
class UnifiedNotificationService : public QObject
{
    Q_OBJECT
public:
    static UnifiedNotificationService &instance();

    // Once at start-up, before the first frame.
    QCoro::Task<void> initialize();
    // After every sign-in and successful session check: connects the realtime channel
    // and refreshes the unread count.
    QCoro::Task<void> requestPermissionsAfterLogin();
    QCoro::Task<void> disconnectWebSocket();

    int unreadCount() const { return m_unread; }
    bool isInitialized() const { return m_initialized; }
    bool isConnected() const { return m_connected; }

Q_SIGNALS:
    // Every new unread count.
    void badgeChanged(int unread);

private:
    UnifiedNotificationService() = default;
    void setUnread(int unread);

    int m_unread = 0;
    bool m_initialized = false;
    bool m_connected = false;
};
