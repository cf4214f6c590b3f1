#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DesktopToasts;

// Sets up and shows the desktop toasts of new notifications. A click on a toast opens
// the notification's path through the opener that the app hands over.
class DesktopNotificationService
{
public:
    using Opener = std::function<void(const QString &caminho, const std::optional<QString> &forRole)>;

    static DesktopNotificationService &instance();

    // Sets up the toast facility once; a failure is recorded and a later call tries again.
    QCoro::Task<void> initialize();
    // Records a failure instead of throwing.
    void showNotification(const QString &title, const QString &body,
                          const std::optional<QString> &caminho = std::nullopt,
                          const std::optional<QString> &forRole = std::nullopt);

    // The app's start-up hands over the operating system's toasts (the app library
    // builds them: they need the GUI) and what a click on one opens. Without them, as in
    // tests, the layer a test set is used, else none.
    void attach(std::shared_ptr<DesktopToasts> systemLayer, Opener opener);

    bool isReady() const { return m_ready; }
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void resetForTesting() { m_ready = false; }

private:
    DesktopNotificationService() = default;
    // The layer a test set, else the system layer handed over, else one that has no
    // facility.
    std::shared_ptr<DesktopToasts> layer() const;

    bool m_ready = false;
    Opener m_opener;
    std::shared_ptr<DesktopToasts> m_systemLayer;
};

// Created with the hub; they have no operations of their own on the desktop.
class LocalNotificationService
{
public:
    static LocalNotificationService &instance();
};
class WebNotificationService
{
public:
    static WebNotificationService &instance();
};
