#pragma once

#include "services/router/navigator.h"

#include <QObject>
#include <QPointer>
#include <QString>

// Navigation for code without a view: notification clicks, services, callbacks that
// outlive their screen. The root navigator attaches itself once it has drawn its first
// routed frame; until then every request is dropped.
class NavigationService
{
public:
    static NavigationService &instance();

    // `owner` is the object whose lifetime bounds `navigator` (the navigator itself).
    void attach(QObject *owner, Navigator *navigator);
    template<typename T>
    void attach(T *navigator)
    {
        attach(navigator, navigator);
    }

    // The navigator, or none before the first routed frame (or after it is gone).
    Navigator *context() const;

    // Goes to the location when there is a navigator; otherwise does nothing.
    void navigateTo(const QString &location) const;

    // The identifiers are percent-encoded into the query.
    void navigateToApprovalsWithBooking(const QString &bookingId) const;
    void navigateToBookingDetails(const QString &bookingId) const;
    void navigateToNotifications() const;
    void navigateToApprovals() const;

private:
    NavigationService() = default;

    QPointer<QObject> m_owner;
    Navigator *m_navigator = nullptr;
};
