/*
 * Records toasts and runs their stored click actions when a test asks, throwing instead when a
 * failure flag is set.
 */
#include "support/fakes/fake_desktop_toasts.h"

#include <stdexcept>

namespace fakes {

QCoro::Task<void> FakeDesktopToasts::configure(const QString &name, const QString &)
{
    // Counted before the failure check, so failed attempts show up here while appName stays
    // unchanged.
    ++setups;
    if (failSetup)
        throw std::runtime_error("toast facility unavailable");
    appName = name;
    co_return;
}

void FakeDesktopToasts::show(const DesktopToast &toast, std::function<void()> onClick)
{
    if (failShow)
        throw std::runtime_error("toast refused");
    shown.append({toast, std::move(onClick)});
}

bool FakeDesktopToasts::click(int index)
{
    if (index < 0 || index >= shown.size() || !shown[index].onClick)
        return false;
    shown[index].onClick();
    return true;
}

} // namespace fakes
