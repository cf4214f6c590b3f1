#include "services/notifications/desktop_notification_service.h"

#include "l10n/l10n.h"
#include "platform/ui/desktop_toasts.h"
#include "services/notifications/diagnostico_de_avisos.h"

#include <stdexcept>

namespace {

constexpr auto kAppName = "Orvela Scheduler";
constexpr auto kShortcutPolicy = "requireCreate";

class NoDesktopToasts : public DesktopToasts
{
public:
    QCoro::Task<void> configure(const QString &, const QString &) override
    {
        throw std::runtime_error(ORV_TR_NOOP("no desktop notification facility on this system"));
        co_return;
    }
    void mostrar(const DesktopToast &, std::function<void()>) override
    {
        throw std::runtime_error(ORV_TR_NOOP("no desktop notification facility on this system"));
    }
};

std::shared_ptr<DesktopToasts> &desktopToastsSlot()
{
    static std::shared_ptr<DesktopToasts> layer;
    return layer;
}
std::function<std::shared_ptr<DesktopToasts>()> &factory()
{
    static std::function<std::shared_ptr<DesktopToasts>()> f;
    return f;
}

} // namespace

// The layer's storage lives here, outside the GUI library, so the services can reach it.
std::shared_ptr<DesktopToasts> DesktopToasts::instance()
{
    if (!desktopToastsSlot()) {
        if (factory())
            desktopToastsSlot() = factory()();
        if (!desktopToastsSlot())
            desktopToastsSlot() = std::make_shared<NoDesktopToasts>();
    }
    return desktopToastsSlot();
}

void DesktopToasts::setInstance(std::shared_ptr<DesktopToasts> layer)
{
    desktopToastsSlot() = std::move(layer);
}

void DesktopToasts::setSystemFactory(std::function<std::shared_ptr<DesktopToasts>()> f)
{
    factory() = std::move(f);
}

DesktopNotificationService &DesktopNotificationService::instance()
{
    static DesktopNotificationService service;
    return service;
}

QCoro::Task<void> DesktopNotificationService::initialize()
{
    if (m_ready)
        co_return;
    try {
        const auto layer = DesktopToasts::instance();
        const QString name = QString::fromLatin1(kAppName);
        const QString policy = QString::fromLatin1(kShortcutPolicy);
        co_await layer->configure(name, policy);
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
        if (caminho && !caminho->trimmed().isEmpty()) {
            onClick = [this, path = *caminho, forRole] {
                if (m_opener)
                    m_opener(path, forRole);
            };
        }
        DesktopToasts::instance()->mostrar(DesktopToast{title, body}, std::move(onClick));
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
