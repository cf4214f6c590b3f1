#pragma once

#include "platform/ui/desktop_toasts.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// Desktop notifications through the freedesktop notification service on the session
// bus: the title and body go out as the service expects them, a click comes back as
// the "default" action of ActionInvoked and runs the toast's click.
class FreedesktopToasts : public QObject, public DesktopToasts
{
    Q_OBJECT
public:
    static inline const QString kServiceName = QStringLiteral("org.freedesktop.Notifications");

    // `service` is the bus name to talk to; tests run a service of their own under
    // another name. `iconPath` is an image file shown beside the text (may be empty).
    explicit FreedesktopToasts(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                               const QString &service = kServiceName, const QString &iconPath = {});

    // True when the bus is up and the service runs or can be started by the bus.
    static bool available(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                          const QString &service = kServiceName);

    // Asks the service for its capabilities; fails when it does not answer.
    QCoro::Task<void> configure(const QString &appName, const QString &shortcutPolicy) override;
    // Sends the notification; a refusal arrives later and is recorded as a failure of
    // the desktop notice, like any other toast failure.
    void show(const DesktopToast &toast, std::function<void()> onClick) override;

    // The body as sent: markup-capable services would render HTML of the scheduling
    // service's text, so it is escaped for them; others show it as it is.
    static QString bodyFor(const QString &text, bool serviceReadsMarkup);

    // How many shown notifications still wait for a click (they leave when closed).
    qsizetype pendingClicks() const { return m_clicks.size(); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_iconPath;
    QString m_appName;
    bool m_markup = false;
    QHash<uint, std::function<void()>> m_clicks;
};
