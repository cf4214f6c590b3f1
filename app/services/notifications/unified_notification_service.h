#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <functional>

// What the hub needs of the realtime channel. The default is the app's realtime
// service; tests may put a channel of their own in its place.
struct NoticesChannel
{
    // Sets the channel's three callback slots (notification, connected, disconnected).
    std::function<void(std::function<void(const QJsonObject &)>, std::function<void()>,
                       std::function<void()>)>
        setCallbacks;
    std::function<QCoro::Task<void>()> connect;
    std::function<QCoro::Task<void>()> disconnect;
    std::function<bool()> isConnected;
};

// The one road of in-app notifications: the realtime channel feeds it; it republishes
// each notification to the open notifications list, shows a desktop toast, and keeps
// the unread count that the tray and the bell follow. Nothing of it reaches the user as
// an error: failures go to DiagnosticoDeAvisos.
class UnifiedNotificationService : public QObject
{
    Q_OBJECT
public:
    static UnifiedNotificationService &instance();

    // Once; a failed set-up is recorded and a later call tries again.
    QCoro::Task<void> initialize();
    // After every sign-in, session check and restore: starts the channel and a count
    // refresh without waiting for them. False only when starting them failed at once.
    QCoro::Task<bool> requestPermissionsAfterLogin();
    // At sign-out and session expiry: closes the channel and zeroes the count.
    QCoro::Task<void> disconnectWebSocket();
    // Reads the count from the service; never fails, a failure keeps the count.
    QCoro::Task<void> refreshUnreadCount();
    // Both fail with the request's failure, after resynchronising the count.
    QCoro::Task<void> markAsRead(const QString &notificationId);
    QCoro::Task<void> markAllAsRead();

    int unreadCount() const { return m_unread; }
    bool isInitialized() const { return m_initialized; }
    bool tempoRealConectado() const;
    // "Check again": starts the desktop toasts again when they are not ready (and the
    // rest of the set-up when it never completed) and reopens the realtime channel when
    // it is down while a session wants it. True when both are working afterwards; the
    // reasons of a failure are in DiagnosticoDeAvisos. Never fails.
    QCoro::Task<bool> tentarRegistrarDeNovo();

    // Replaces the realtime channel (tests); an empty channel restores the app's.
    void setChannel(NoticesChannel noticeChannel);
    // Back to the state of a fresh process (tests).
    void resetForTesting();

    // The handling of one "notification" message of the channel.
    void handleIncoming(const QJsonObject &notification);

Q_SIGNALS:
    // The badge stream: every new unread count.
    void badgeChanged(int unread);
    // The notification stream: each notification object as it arrives.
    void notificationReceived(const QJsonObject &notification);
    // The realtime channel opened (true) or went down (false).
    void realTimeChanged(bool connected);

private:
    UnifiedNotificationService();
    void setUnread(int unread);
    void showDesktopToast(const QJsonObject &notification);
    const NoticesChannel &noticeChannel() const;

    int m_unread = 0;
    bool m_initialized = false;
    // Between the connect after sign-in and the disconnect at sign-out: only then may
    // "Check again" reopen the channel.
    bool m_desiredChannel = false;
    NoticesChannel m_channel;
};
