/*
 * Keeps one shared tray layer and implements it on Qt's tray icon. The icon is built by whichever
 * call needs it first, but only setIcon makes it visible. Clicks on the icon, its menu entries and
 * its messages all pass through emitEvent to the single listener. Destroying the icon keeps that
 * listener, so an icon built later reports to it as well.
 */
#include "platform/ui/tray.h"

#include "l10n/l10n.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace {
std::shared_ptr<Tray> &traySlot()
{
    static std::shared_ptr<Tray> layer;
    return layer;
}
} // namespace

std::shared_ptr<Tray> Tray::instance()
{
    if (!traySlot())
        traySlot() = std::make_shared<SystemTray>();
    return traySlot();
}

void Tray::setInstance(std::shared_ptr<Tray> layer)
{
    traySlot() = std::move(layer);
}

SystemTray::~SystemTray()
{
    // The icon does not own its context menu, so both are deleted here, the icon first so that it
    // never refers to a deleted menu.
    delete m_icon;
    delete m_menu;
}

void SystemTray::ensureIcon()
{
    if (m_icon)
        return;
    // Checked before anything is created: a refusal leaves m_icon null, and the next call tries
    // again.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw std::runtime_error(ORV_TR_NOOP("the desktop has no system tray"));
    m_icon = new QSystemTrayIcon;
    QObject::connect(m_icon, &QSystemTrayIcon::activated, m_icon, [this](QSystemTrayIcon::ActivationReason reason) {
        // Qt reports clicks, not presses: a click stands for the left press, the
        // context request for the right one.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emitEvent({TrayEvent::Kind::leftDown, {}});
        else if (reason == QSystemTrayIcon::Context)
            emitEvent({TrayEvent::Kind::rightDown, {}});
    });
    QObject::connect(m_icon, &QSystemTrayIcon::messageClicked, m_icon,
                     [this] { emitEvent({TrayEvent::Kind::messageClicked, {}}); });
}

void SystemTray::setIcon(const QString &iconPath)
{
    ensureIcon();
    // QIcon reports no error for a missing file, so without this check the tray would just show an
    // empty icon.
    if (!QFileInfo::exists(iconPath))
        throw std::runtime_error(ORV_TR_NOOP("the tray icon file is missing"));
    m_icon->setIcon(QIcon(iconPath));
    m_icon->show();
}

void SystemTray::setToolTip(const QString &text)
{
    ensureIcon();
    m_icon->setToolTip(text);
}

void SystemTray::setMenu(const QList<TrayMenuItem> &items)
{
    ensureIcon();
    auto *menu = new QMenu;
    menu->setObjectName(QStringLiteral("trayMenu"));
    for (const TrayMenuItem &item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        action->setEnabled(item.enabled);
        // The key is copied into the lambda because `items` belongs to the caller and may be gone
        // when the entry is chosen. With the menu as context, the connection ends when the menu is
        // deleted.
        QObject::connect(action, &QAction::triggered, menu,
                         [this, key = item.key] { emitEvent({TrayEvent::Kind::menuItem, key}); });
    }
    // The icon gets the new menu before the old one is deleted, so it is not left pointing at a
    // freed menu.
    m_icon->setContextMenu(menu);
    delete m_menu;
    m_menu = menu;
}

void SystemTray::popUpMenu()
{
    // The tray shows its context menu itself on platforms that have one.
    if (m_menu && !m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}

void SystemTray::destroy()
{
    if (m_icon)
        m_icon->hide();
    delete m_icon;
    // Null again, so ensureIcon builds a fresh icon on the next use and a second destroy or the
    // destructor deletes nothing twice.
    m_icon = nullptr;
    delete m_menu;
    m_menu = nullptr;
}

void SystemTray::showMessage(const QString &title, const QString &body)
{
    ensureIcon();
    if (!QSystemTrayIcon::supportsMessages())
        throw std::runtime_error(ORV_TR_NOOP("the system tray cannot show messages"));
    m_icon->showMessage(title, body, m_icon->icon());
}

bool SystemTray::supportsMessages() const
{
    // Asks Qt's static functions only, so the question creates no icon and does not throw where
    // there is no tray.
    return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

void SystemTray::setListener(std::function<void(const TrayEvent &)> listener)
{
    m_listener = std::move(listener);
}

void SystemTray::emitEvent(const TrayEvent &event)
{
    if (m_listener)
        m_listener(event);
}
