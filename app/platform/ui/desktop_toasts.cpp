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

class FirstWorkingDesktopToasts : public DesktopToasts
{
public:
    explicit FirstWorkingDesktopToasts(std::vector<std::shared_ptr<DesktopToasts>> layers)
        : _layers(std::move(layers))
    {
    }

    QCoro::Task<void> configurar(const QString &appName, const QString &policy) override
    {
        _active.reset();
        std::exception_ptr last;
        // A copy: the list must not change under the awaits.
        const std::vector<std::shared_ptr<DesktopToasts>> layers = _layers;
        for (const auto &layer : layers) {
            try {
                co_await layer->configurar(appName, policy);
                _active = layer;
                co_return;
            } catch (...) {
                last = std::current_exception();
            }
        }
        if (last)
            std::rethrow_exception(last);
        throw std::runtime_error(ORV_TR_NOOP("no desktop notification facility on this system"));
    }

    void mostrar(const DesktopToast &toast, std::function<void()> onClick) override
    {
        if (!_active)
            throw std::runtime_error(ORV_TR_NOOP("the desktop notification facility was not initialised"));
        _active->mostrar(toast, std::move(onClick));
    }

private:
    std::vector<std::shared_ptr<DesktopToasts>> _layers;
    std::shared_ptr<DesktopToasts> _active;
};

std::weak_ptr<TrayDesktopToasts> &current()
{
    static std::weak_ptr<TrayDesktopToasts> toasts;
    return toasts;
}

} // namespace

std::shared_ptr<DesktopToasts> makeFirstWorkingDesktopToasts(std::vector<std::shared_ptr<DesktopToasts>> layers)
{
    return std::make_shared<FirstWorkingDesktopToasts>(std::move(layers));
}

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
