#include "services/ui/router/drawer_route_screen.h"

#include "services/ui/router/root_navigator.h"
#include "services/ui/router/router_animations.h"

#include <QCoroTimer>
#include <QPointer>

namespace {

// Runs detached: the page is replaced by the first go, so everything it needs is copied
// in, and the page and the navigator are only reached through guards.
QCoro::Task<> openDrawerOverHome(QPointer<DrawerRouteScreen> page,
                                 QPointer<RootNavigator> navigator, DrawerOpener open, QString drawerType,
                                 QVariantMap params)
{
    navigator->go(QStringLiteral("/app"));
    // Let the home page settle before the drawer slides over it.
    co_await QCoro::sleepFor(RouterAnimations::drawerOpenDelay());
    if (!navigator)
        co_return;
    if (open) {
        co_await open(*navigator, drawerType, params);
        // Only a page that somehow outlived the drawer sends the user home again; the
        // usual replaced page is long gone by now.
        if (page && navigator)
            navigator->go(QStringLiteral("/app"));
    }
}

} // namespace

DrawerRouteScreen::DrawerRouteScreen(const QString &drawerType, const QVariantMap &params,
                                     RootNavigator &navigator, DrawerOpener opener, QWidget *parent)
    : QWidget(parent)
    , m_drawerType(drawerType)
    , m_params(params)
    , m_navigator(navigator)
    , m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("drawerRouteScreen"));
    setAccessibleName(drawerType);
    // Not from inside the navigation that is building this page.
    QMetaObject::invokeMethod(this, &DrawerRouteScreen::start, Qt::QueuedConnection);
}

void DrawerRouteScreen::start()
{
    if (m_opened)
        return;
    m_opened = true;
    openDrawerOverHome(this, &m_navigator, m_opener, m_drawerType, m_params);
}
