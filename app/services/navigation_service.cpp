/*
 * Lets code without a view change the route through one shared service. The navigateTo... methods
 * build a location and pass it to navigateTo, which asks context() for the navigator at each call,
 * so nothing is queued for a navigator attached later.
 */
#include "services/navigation_service.h"

#include "services/router/location.h"

NavigationService &NavigationService::instance()
{
    static NavigationService service;
    return service;
}

void NavigationService::attach(QObject *owner, Navigator *navigator)
{
    m_owner = owner;
    // A null owner detaches the navigator too.
    m_navigator = owner ? navigator : nullptr;
}

Navigator *NavigationService::context() const
{
    // m_owner is a QPointer and turns null when the owner is destroyed, which keeps the raw
    // m_navigator from being used after that.
    return m_owner ? m_navigator : nullptr;
}

void NavigationService::navigateTo(const QString &location) const
{
    if (Navigator *nav = context())
        nav->go(location);
}

void NavigationService::navigateToApprovalsWithBooking(const QString &bookingId) const
{
    navigateTo(QStringLiteral("/app/pending?bookingId=") + encodeUrlValue(bookingId));
}

void NavigationService::navigateToBookingDetails(const QString &bookingId) const
{
    navigateTo(QStringLiteral("/app/my-bookings?bookingId=") + encodeUrlValue(bookingId));
}

void NavigationService::navigateToNotifications() const
{
    navigateTo(QStringLiteral("/app/notifications"));
}

void NavigationService::navigateToApprovals() const
{
    navigateTo(QStringLiteral("/app/pending"));
}
