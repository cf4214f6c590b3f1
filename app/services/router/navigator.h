#pragma once

#include <QString>

// The navigation operations of the app's root navigator, for code that holds no
// widgets (services, callbacks that outlive their screen).
class Navigator
{
public:
    virtual ~Navigator() = default;

    // Replaces the whole stack with the location's page.
    virtual void go(const QString &location) = 0;
    // Shows the location's page on top of the current one; pop returns.
    virtual void push(const QString &location) = 0;
    virtual void pop() = 0;
    // Swaps the topmost page for the location's page.
    virtual void replace(const QString &location) = 0;
    virtual QString currentLocation() const = 0;
    // Re-runs the redirect for the current location and rebuilds its pages.
    virtual void refresh() = 0;
};
