#include "platform/ui/desktop_toasts.h"

#include "l10n/l10n.h"
#include "platform/ui/tray.h"

#include <stdexcept>

namespace {

// Balloon messages of the tray icon. The tray tells only that "the" message was clicked,
// so the click of the newest toast is the one kept.
class TrayDesktopToasts : public DesktopToasts
{
public:
    QCoro::Task<void> configurar(const QString &, const QString &) override
    {
        if (!Tray::instance()->supportsMessages())
            throw std::runtime_error(ORV_TR_NOOP("the desktop shows no tray messages"));
        co_return;
    }

    void mostrar(const DesktopToast &toast, std::function<void()> onClick) override
    {
        const auto tray = Tray::instance();
        _onClick = std::move(onClick);
        tray->showMessage(toast.title, toast.body);
    }

    void clicked()
    {
        if (_onClick)
            _onClick();
    }

private:
    std::function<void()> _onClick;
};

std::weak_ptr<TrayDesktopToasts> &current()
{
    static std::weak_ptr<TrayDesktopToasts> toasts;
    return toasts;
}

} // namespace

std::shared_ptr<DesktopToasts> makeTrayDesktopToasts()
{
    auto toasts = std::make_shared<TrayDesktopToasts>();
    current() = toasts;
    return toasts;
}

void trayToastClicked()
{
    if (const auto toasts = current().lock())
        toasts->clicked();
}
