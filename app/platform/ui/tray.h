#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// One entry of the tray menu; an empty key with `separator` set is a divider line.
struct TrayMenuItem
{
    QString key;
    QString label;
    bool separator = false;
    bool enabled = true;
};

// What happens on the tray icon.
struct TrayEvent
{
    enum class Kind { leftDown, rightDown, buttonUp, menuItem, messageClicked };
    Kind kind;
    QString menuKey; // for menuItem
};

// The operating system's notification area: one icon with a tooltip and a menu.
class Tray
{
public:
    virtual ~Tray() = default;
    // Each throws when the platform has no tray or refuses.
    virtual void setIcon(const QString &iconPath) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setMenu(const QList<TrayMenuItem> &items) = 0;
    virtual void popUpMenu() = 0;
    virtual void destroy() = 0;
    // A balloon message from the icon; throws when the tray cannot show one.
    virtual void showMessage(const QString &title, const QString &body) = 0;
    virtual bool supportsMessages() const = 0;
    // One listener; events of the icon, its menu and its messages.
    virtual void setListener(std::function<void(const TrayEvent &)> listener) = 0;

    static std::shared_ptr<Tray> instance();
    // Null restores the system layer.
    static void setInstance(std::shared_ptr<Tray> layer);
};

class QSystemTrayIcon;
class QMenu;

// The system tray through QSystemTrayIcon. Platforms without a tray (the offscreen one
// among them) refuse the icon, which the tray service takes as "no tray".
class SystemTray : public Tray
{
public:
    ~SystemTray() override;
    void setIcon(const QString &iconPath) override;
    void setToolTip(const QString &text) override;
    void setMenu(const QList<TrayMenuItem> &items) override;
    void popUpMenu() override;
    void destroy() override;
    void showMessage(const QString &title, const QString &body) override;
    bool supportsMessages() const override;
    void setListener(std::function<void(const TrayEvent &)> listener) override;

private:
    void ensureIcon();
    void emitEvent(const TrayEvent &event);

    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    std::function<void(const TrayEvent &)> m_listener;
};
