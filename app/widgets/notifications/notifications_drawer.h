#pragma once

#include "models/app_notification.h"
#include "utils/notification_rules.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AuthProvider;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// The row of bucket tabs above the notifications: one chip per bucket with its unread
// count; nothing at all when there are no buckets.
class NotificationRoleTabs : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kTabAnimationMs = 140;
    NotificationRoleTabs(const QList<NotificationRules::CaixaDeNotificacoes> &buckets,
                         const std::optional<QString> &selected,
                         std::function<void(const std::optional<QString> &)> onSelect,
                         QWidget *parent = nullptr, bool animateSelection = false);
    static QString rotulo(const std::optional<QString> &key) { return NotificationRules::label(key); }
};

// "Notification deleted" with "Undo" for 4 s at the foot of the window. One at a time:
// a new one closes the one showing. Whatever closes it, `closed` tells whether the user
// undid the deletion.
class DeletionSnackBar : public QFrame
{
    Q_OBJECT
public:
    DeletionSnackBar(QWidget *window, std::function<void(bool undone)> closed);
    ~DeletionSnackBar() override;
    static DeletionSnackBar *current();

    void undo();
    void dismiss();

private:
    void finish();
    std::function<void(bool)> m_closed;
    bool m_undone = false;
    bool m_finished = false;
    QTimer *m_timer;
};

// The signed-in user's notifications: paged from the service (20 at a time), with the
// ones that arrive live on top, grouped into bucket tabs, sorted unread first. Cards can
// be opened, marked read and swiped away with an undo.
class NotificationsDrawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    // `auth` null means the session behind the root navigator.
    explicit NotificationsDrawer(AuthProvider *auth = nullptr, QWidget *parent = nullptr);
    ~NotificationsDrawer() override;

    // The clock of the relative ages (tests pin it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Loads the first page and starts following live notifications; runs once, on the
    // first show.
    void start();
    // Rebuilds the view (also every 60 s, so ages move on).
    void rebuild();

    const QList<AppNotification> &notifications() const { return m_notifications; }
    QList<AppNotification> shownNotifications() const { return _sortNotifications(); }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool hasMore() const { return m_hasMore; }
    int nextOffset() const { return m_nextOffset; }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<QString> selectedKey() const { return m_selectedKey; }
    void selectBucket(const std::optional<QString> &key);

    QCoro::Task<void> _loadNotifications();
    QCoro::Task<void> _loadMoreNotifications();
    QCoro::Task<void> _handleNotificationTap(AppNotification notification);
    QCoro::Task<void> _markAsRead(AppNotification notification);
    QCoro::Task<void> _markAllAsRead();
    void _handleSwipeDelete(const AppNotification &notification);

Q_SIGNALS:
    // The close button (the panel holding the drawer closes as well).
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;
    // Ctrl+Z takes back the last deletion: its snack bar's Undo lies outside the drawer,
    // where Tab does not go while the drawer is open.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<AppNotification> _sortNotifications() const;
    void _setupRealtimeListener();
    void onIncoming(const QJsonObject &json);
    void replaceById(const AppNotification &notification);
    void insertClamped(int index, const AppNotification &notification);
    AuthProvider *auth() const;
    QWidget *_buildDrawerHeader();
    QWidget *_buildBody();
    QWidget *_buildNotificationCard(const AppNotification &notification);

    QPointer<AuthProvider> m_auth;
    bool m_explicitAuth = false;
    std::function<QDateTime()> m_clock;
    QList<AppNotification> m_notifications;
    bool m_isLoading = true;
    bool m_isLoadingMore = false;
    bool m_hasMore = true;
    int m_nextOffset = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_selectedKey;
    bool m_started = false;
    bool m_animateTabs = false;
    QTimer *m_ageTimer;
    QVBoxLayout *m_layout;
    QWidget *_header = nullptr;
    QWidget *m_tabs = nullptr;
    QWidget *m_body = nullptr;
    int m_scrollValue = 0;
};

