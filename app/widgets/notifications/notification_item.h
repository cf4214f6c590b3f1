#pragma once

#include "models/app_notification.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

// The icon and colour of each notification type.
struct NotificationTypeStyle
{
    const char *icon; // Material Icons ligature
    QColor colour;
};
NotificationTypeStyle typeStyle(NotificationType type);

// A rounded tile of the type's colour at 10 % holding its icon (24 px) in that colour.
QWidget *buildNotificationIcon(NotificationType type, QWidget *parent = nullptr);

// A Material Icons glyph.
QLabel *iconLabel(const QString &ligature, int pixelSize, const QColor &colour, QWidget *parent = nullptr);

// One notification of the drawer. A tap opens it; dragging it towards the leading edge
// past a third of its width deletes it, showing a red bin behind it meanwhile. From the
// keyboard it is a Tab stop that opens with Enter or Space and goes with Delete.
class NotificationCard : public QFrame
{
    Q_OBJECT
public:
    NotificationCard(const AppNotification &notification, const QDateTime &now, QWidget *parent = nullptr);

    const AppNotification &notification() const { return m_notification; }
    // A completed swipe, as the user's drag ends it.
    void swipeAway() { Q_EMIT swiped(m_notification); }

Q_SIGNALS:
    void tapped(const AppNotification &notification);
    void swiped(const AppNotification &notification);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AppNotification m_notification;
    QWidget *m_content = nullptr;
    QPoint m_pressAt;
    int m_dragX = 0;
    bool m_pressed = false;
};
