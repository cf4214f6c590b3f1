/*
 * Shows toasts through D-Bus calls and brings clicks back to the function given with each toast.
 * configure() belongs before show(): it stores the application name and learns whether the service
 * reads markup, and both shape what is sent. The service answers each toast with an id, under
 * which m_clicks keeps the function until the notification closes.
 */
#include "platform/ui/freedesktop_toasts.h"

#include "l10n/l10n.h"
#include "services/notifications/diagnostico_de_avisos.h"

#include <QCoroDBusPendingReply>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QUrl>

#include <stdexcept>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

} // namespace

FreedesktopToasts::FreedesktopToasts(const QDBusConnection &bus, const QString &service,
                                     const QString &iconPath)
    : m_bus(bus), m_service(service), m_iconPath(iconPath)
{
    // The SLOT signatures must match the signals' D-Bus arguments (uint32 and string here, two
    // uint32 below), otherwise nothing is delivered.
    m_bus.connect(m_service, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(m_service, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

bool FreedesktopToasts::available(const QDBusConnection &bus, const QString &service)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(service);
    if (registered.isValid() && registered.value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

QCoro::Task<void> FreedesktopToasts::configure(const QString &appName, const QString &)
{
    // Copied before the first co_await, because the caller's string may be gone once the coroutine
    // is suspended.
    m_appName = appName;
    if (!m_bus.isConnected())
        throw std::runtime_error(ORV_TR_NOOP("the desktop has no session bus"));
    const QDBusMessage call
        = QDBusMessage::createMethodCall(m_service, kPath, kInterface, QStringLiteral("GetCapabilities"));
    QDBusPendingReply<QStringList> pending = m_bus.asyncCall(call);
    const QDBusPendingReply<QStringList> reply = co_await pending;
    if (reply.isError())
        throw std::runtime_error(ORV_TR_NOOP("the notification service does not answer"));
    // Stays false until a service has listed this capability, so bodies go out unescaped by
    // default.
    m_markup = reply.value().contains(QStringLiteral("body-markup"));
}

QString FreedesktopToasts::bodyFor(const QString &text, bool serviceReadsMarkup)
{
    // With markup, "R&D" is sent as "R&amp;D" and is displayed as "R&D" again; escaping for a
    // plain-text service would show the entity itself.
    return serviceReadsMarkup ? text.toHtmlEscaped() : text;
}

void FreedesktopToasts::show(const DesktopToast &toast, std::function<void()> onClick)
{
    if (!m_bus.isConnected())
        throw std::runtime_error(ORV_TR_NOOP("the desktop has no session bus"));
    QStringList actions;
    // Actions travel as a flat list of key and label pairs. Without a click function the list
    // stays empty and the toast offers no action.
    if (onClick)
        actions << kDefaultAction << L10n::tr(QStringLiteral("Open"));
    QVariantMap hints;
    // Sent as uchar because the hint has to be a D-Bus byte; a plain int would go out as an int32.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    const QString icon = m_iconPath.isEmpty() ? QString() : QUrl::fromLocalFile(m_iconPath).toString();

    QDBusMessage call = QDBusMessage::createMethodCall(m_service, kPath, kInterface, QStringLiteral("Notify"));
    // Order and types make up the call's signature, hence the casts. The id 0 replaces no earlier
    // notification, and -1 leaves the display time to the service.
    call << m_appName << uint(0) << icon << toast.title << bodyFor(toast.body, m_markup) << actions << hints
         << int(-1);
    // This object is the watcher's parent and the connection's context, so a reply arriving after
    // its destruction runs nothing.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, click = std::move(onClick)](QDBusPendingCallWatcher *w) mutable {
                const QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                // show() has already returned by now, so a refusal can only be recorded, not
                // thrown.
                if (reply.isError()) {
                    DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("aviso do desktop"),
                                                              reply.error().message());
                    return;
                }
                // The id exists only once the reply is in, so the function travels in the lambda
                // until here; the move is why the lambda is mutable.
                if (click)
                    m_clicks.insert(reply.value(), std::move(click));
            });
}

void FreedesktopToasts::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != kDefaultAction)
        return;
    // An unknown id yields an empty function and is ignored. Calling a copy keeps the function
    // alive even if its entry is removed while it runs.
    const auto click = m_clicks.value(id);
    if (click)
        click();
}

void FreedesktopToasts::onNotificationClosed(uint id, uint)
{
    m_clicks.remove(id);
}
