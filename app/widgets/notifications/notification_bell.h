#pragma once

#include "models/app_notification.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AuthProvider;
class QLabel;
class QToolButton;
class RootNavigator;

// The header's bell: the unread count of the notification hub over a bell button that
// opens the notifications drawer.
class NotificationBell : public QWidget
{
    Q_OBJECT
public:
    explicit NotificationBell(QWidget *parent = nullptr);

    int count() const { return _count; }
    // The badge's text: none for 0, "99+" from 100.
    static QString badgeText(int count);
    QString shownBadge() const;

    void _navigateToNotifications();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setCount(int count);
    void placeBadge();

    int _count = 0;
    QToolButton *_button = nullptr;
    QLabel *_badge = nullptr;
};

// The signed-in session of the app: the provider behind the root navigator.
AuthProvider *appAuth();

// Opens the notifications drawer on the root navigator's overlay: a side sheet 400 px
// wide on wide windows, a bottom sheet at 75 % of the height on narrow ones. Returns the
// sheet (the navigator owns it).
QWidget *openNotificationsDrawer(RootNavigator &navigator, AuthProvider *auth = nullptr);

// Opens a notification from the drawer: switches to the role it addresses when the
// user holds it, closes the sheet holding `context`, then navigates to its destination.
QCoro::Task<void> abrirNotificacao(QPointer<QWidget> context, AppNotification notification);
// Opens the path of a clicked desktop toast once the app has a signed-in screen.
QCoro::Task<void> abrirCaminhoDoAviso(QString path, std::optional<QString> roleText);

// How long and how often a toast click waits for a signed-in screen; tests shorten both.
struct AppWait
{
    std::chrono::milliseconds limit{10000};
    std::chrono::milliseconds pollInterval{300};
    static AppWait &config();
};
