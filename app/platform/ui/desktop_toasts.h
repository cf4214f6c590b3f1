#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// A desktop notification as the operating system shows it.
struct DesktopToast
{
    QString title;
    QString body;
};

// The operating system's desktop notifications. The interface needs nothing of the
// GUI, so the notification services can use it; the real layer lives with the tray.
class DesktopToasts
{
public:
    virtual ~DesktopToasts() = default;
    // Registers the application with the facility; fails when there is none.
    virtual QCoro::Task<void> configure(const QString &appName, const QString &shortcutPolicy) = 0;
    // Shows a toast; `onClick` (may be empty) runs when the user clicks it. Throws when the
    // facility refuses.
    virtual void show(const DesktopToast &toast, std::function<void()> onClick) = 0;

    // A layer put in place of the one the app hands over at start-up (tests); null
    // when none is set. The notification service falls back on the system layer it was
    // given, else on one whose set-up fails (no facility).
    static std::shared_ptr<DesktopToasts> instance();
    // Null removes it.
    static void setInstance(std::shared_ptr<DesktopToasts> layer);
};

// The first of `layers` whose set-up succeeds shows the toasts; each set-up tries them
// again in order, so a notification service that appears later is taken up. The set-up
// fails with the last layer's failure when none works.
std::shared_ptr<DesktopToasts> makeFirstWorkingDesktopToasts(std::vector<std::shared_ptr<DesktopToasts>> layers);

// The desktop toasts of the system tray: the tray icon's balloon messages.
std::shared_ptr<DesktopToasts> makeTrayDesktopToasts();
// The tray reports a click on its newest message.
void trayToastClicked();
