/*
 * Delivers desktop notifications through the first facility that can be configured, the tray's
 * balloon messages being one such layer. Await configure before show: it tries the layers in order
 * and remembers the one that succeeded, and show then goes to that layer alone. Tray clicks come
 * back by another way, through a free function that finds the newest tray layer by a weak
 * reference.
 */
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
    QCoro::Task<void> configure(const QString &, const QString &) override
    {
        if (!Tray::instance()->supportsMessages())
            throw std::runtime_error(ORV_TR_NOOP("the desktop shows no tray messages"));
        co_return;
    }

    void show(const DesktopToast &toast, std::function<void()> onClick) override
    {
        const auto tray = Tray::instance();
        // Stored before the message is shown, replacing the previous toast's handler, so a click
        // finds the handler of the toast on screen.
        m_onClick = std::move(onClick);
        tray->showMessage(toast.title, toast.body);
    }

    void clicked()
    {
        if (m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

class FirstWorkingDesktopToasts : public DesktopToasts
{
public:
    explicit FirstWorkingDesktopToasts(std::vector<std::shared_ptr<DesktopToasts>> layers)
        : m_layers(std::move(layers))
    {
    }

    QCoro::Task<void> configure(const QString &appName, const QString &policy) override
    {
        // Forgets the earlier choice first: if every layer now fails, show() throws instead of
        // using a layer from a previous configure.
        m_active.reset();
        std::exception_ptr last;
        // A copy: the list must not change under the awaits.
        const std::vector<std::shared_ptr<DesktopToasts>> layers = m_layers;
        for (const auto &layer : layers) {
            try {
                co_await layer->configure(appName, policy);
                m_active = layer;
                co_return;
            } catch (...) {
                // A failure only moves on to the next layer. With three layers where the first
                // throws and the second succeeds, the third is not tried; if all throw, the caller
                // sees the last error.
                last = std::current_exception();
            }
        }
        if (last)
            std::rethrow_exception(last);
        // Reached only when the list of layers is empty.
        throw std::runtime_error(ORV_TR_NOOP("no desktop notification facility on this system"));
    }

    void show(const DesktopToast &toast, std::function<void()> onClick) override
    {
        if (!m_active)
            throw std::runtime_error(ORV_TR_NOOP("the desktop notification facility was not initialised"));
        // There is no fallback at this point: an error from the chosen layer goes straight to the
        // caller.
        m_active->show(toast, std::move(onClick));
    }

private:
    std::vector<std::shared_ptr<DesktopToasts>> m_layers;
    std::shared_ptr<DesktopToasts> m_active;
};

// Weak, so this slot does not keep the toasts alive; their owner decides that.
std::weak_ptr<TrayDesktopToasts> &trayToasts()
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
    // A later call takes over the slot, and clicks then reach only the newest object.
    trayToasts() = toasts;
    return toasts;
}

void trayToastClicked()
{
    // The lock keeps the object alive while its handler runs; a click after it is gone is ignored.
    if (const auto toasts = trayToasts().lock())
        toasts->clicked();
}
