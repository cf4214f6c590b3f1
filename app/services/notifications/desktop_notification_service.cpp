/*
 * Shows desktop toasts and routes clicks on them to the app. initialize() must succeed before
 * showNotification() shows anything; until then each request is only recorded as given up. Both
 * ask layer() for the toast facility at the time of the call, and both catch what it throws and
 * hand it to DiagnosticoDeAvisos, so a failing facility does not disturb the caller.
 */
#include "services/notifications/desktop_notification_service.h"

#include "l10n/l10n.h"
#include "platform/ui/desktop_toasts.h"
#include "services/notifications/diagnostico_de_avisos.h"
#include "utils/service_text.h"

#include <stdexcept>

namespace {

constexpr auto kAppName = "Orvela Scheduler";
constexpr auto kShortcutPolicy = "requireCreate";

// Stands in when no layer is set, so callers need no null check. Its configure() fails, which
// keeps m_ready false.
class NoDesktopToasts : public DesktopToasts
{
public:
    QCoro::Task<void> configure(const QString &, const QString &) override
    {
        throw std::runtime_error(ORV_TR_NOOP("no desktop notification facility on this system"));
        // Makes this function a coroutine: the exception is then held in the task and comes out at
        // the caller's co_await.
        co_return;
    }
    void show(const DesktopToast &, std::function<void()>) override
    {
        throw std::runtime_error(ORV_TR_NOOP("no desktop notification facility on this system"));
    }
};

std::shared_ptr<DesktopToasts> &desktopToastsSlot()
{
    static std::shared_ptr<DesktopToasts> layer;
    return layer;
}

} // namespace

// The layer's storage lives here, outside the GUI library, so the services can reach it.
std::shared_ptr<DesktopToasts> DesktopToasts::instance()
{
    return desktopToastsSlot();
}

void DesktopToasts::setInstance(std::shared_ptr<DesktopToasts> layer)
{
    desktopToastsSlot() = std::move(layer);
}

DesktopNotificationService &DesktopNotificationService::instance()
{
    static DesktopNotificationService service;
    return service;
}

void DesktopNotificationService::attach(std::shared_ptr<DesktopToasts> systemLayer, Opener opener)
{
    m_systemLayer = std::move(systemLayer);
    m_opener = std::move(opener);
}

std::shared_ptr<DesktopToasts> DesktopNotificationService::layer() const
{
    // Looked up first, so a layer set through setInstance wins over the one given to attach(),
    // even when it is set later.
    if (auto set = DesktopToasts::instance())
        return set;
    if (m_systemLayer)
        return m_systemLayer;
    static const auto none = std::make_shared<NoDesktopToasts>();
    return none;
}

QCoro::Task<void> DesktopNotificationService::initialize()
{
    if (m_ready)
        co_return;
    try {
        // The shared pointer and both strings are locals of the coroutine, so they stay alive
        // while configure(), which takes the strings by reference, is suspended.
        const auto toasts = layer();
        const QString name = QString::fromLatin1(kAppName);
        const QString policy = QString::fromLatin1(kShortcutPolicy);
        co_await toasts->configure(name, policy);
        // Reached only when configure() finished without throwing; after a failure the flag stays
        // false and the next call tries again.
        m_ready = true;
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("configurar avisos do desktop"),
                                                  std::current_exception());
    }
}

void DesktopNotificationService::showNotification(const QString &title, const QString &body,
                                                  const std::optional<QString> &caminho,
                                                  const std::optional<QString> &forRole)
{
    if (!m_ready) {
        DiagnosticoDeAvisos::instancia().registrarDesistencia();
        return;
    }
    try {
        std::function<void()> onClick;
        // A missing or blank path, such as "  ", leaves onClick empty, so the toast is shown
        // without a click action.
        if (caminho && !caminho->trimmed().isEmpty()) {
            // Path and role are copied because the click comes after this call has returned.
            // m_opener is read at the click, so a later setOpener() also applies to toasts already
            // shown.
            onClick = [this, path = *caminho, forRole] {
                if (m_opener)
                    m_opener(path, forRole);
            };
        }
        // Other people's words (a title, a name) read in the order they were stored,
        // in the system's toast and the tray alike.
        layer()->show(DesktopToast{ServiceText::inStoredOrder(title), ServiceText::inStoredOrder(body)},
                      std::move(onClick));
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("aviso do desktop"), std::current_exception());
    }
}

LocalNotificationService &LocalNotificationService::instance()
{
    static LocalNotificationService service;
    return service;
}

WebNotificationService &WebNotificationService::instance()
{
    static WebNotificationService service;
    return service;
}
