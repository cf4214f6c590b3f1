#pragma once

#include "platform/ui/desktop_toasts.h"

#include <QList>

namespace fakes {

// Desktop toasts that are recorded instead of shown; a test clicks them.
class FakeDesktopToasts : public DesktopToasts
{
public:
    struct Shown
    {
        DesktopToast toast;
        std::function<void()> onClick;
    };
    bool failSetup = false;
    bool failShow = false;
    int setups = 0;
    QString appName;
    QList<Shown> shown;

    QCoro::Task<void> configure(const QString &name, const QString &policy) override;
    void show(const DesktopToast &toast, std::function<void()> onClick) override;
    // Clicks the toast at `index`; false when it has no click action.
    bool click(int index);
};

} // namespace fakes
