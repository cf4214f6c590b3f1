#pragma once

#include "services/ui/router/shell_context.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QScrollArea;
class QWidget;
class RootNavigator;

// The order matters: the service and its tables are indexed by it.
enum class DrawerType { bookingDetails, notifications, newBooking, supportTicket, roomBookingDetails };

// Opens the detail drawers of the app (a booking, a room booking, the notifications
// list, a support ticket) as adaptive panels on the root navigator, and keeps the
// router's location naming the drawer that is open, so that the same address reached
// from elsewhere opens the same drawer and closing it brings the user back to the
// page it was opened from.
class DrawerService : public QObject
{
    Q_OBJECT
public:
    static inline constexpr int kDesktopMaxWidth = 720;
    static inline constexpr double kDesktopMaxHeightFactor = 0.9;

    static DrawerService &instance();

    // Completes with the panel's result when the drawer closes, or at once with nothing
    // when the same drawer (same type and target) is already open. `context` must lie
    // under the root navigator. A failure while the panel shows is passed on.
    QCoro::Task<QVariant> openDrawer(QWidget *context, DrawerType type, QVariantMap params = {},
                                     bool updateUrl = true);
    // Closes the drawer that holds `inside` (a widget of its content).
    void closeDrawer(QWidget *inside);

    std::optional<DrawerType> openType() const { return m_openType; }
    QVariantMap openParams() const { return m_openParams; }
    QString previousRoute() const { return m_previousRoute; }
    // Forgets everything (tests).
    void reset();

    // The English source of the title the generic header shows.
    static const char *drawerTitle(DrawerType type);
    // The params key that names the drawer's record; null for drawers without one.
    static const char *paramsKey(DrawerType type);
    // The record the drawer shows, when its type has one and the params carry it.
    static std::optional<QString> targetOf(DrawerType type, const QVariantMap &params);
    // The location while the drawer is open, given the page it was opened from; none
    // when the drawer has no address (or lacks its record). Identifiers are encoded.
    static std::optional<QString> buildUrlForDrawer(DrawerType type, const QVariantMap &params,
                                                    const QString &previousRoute);
    // Where closing goes: the page it was opened from (a "/app/booking/..." page means
    // the engagement calendar), else the type's own fallback; none means stay.
    static std::optional<QString> baseRouteFor(DrawerType type, const QString &previousRoute);
    // The type named by a drawer route ("bookingDetails", "notifications", ...).
    static std::optional<DrawerType> typeNamed(const QString &name);
    // Narrow sheets: share of the window height at the start, at most and at least.
    static double initialSheetFactor(DrawerType type);
    static double maxSheetFactor(DrawerType type);
    static inline constexpr double kMinSheetFactor = 0.5;

    // What a drawer shows is built by the feature that owns the record, named by the
    // shell context of the navigator the drawer opens on (ShellContext::drawerContents).
    // A type without a builder shows a plain card naming the record.
    using ContentBuilder = DrawerContentBuilder;

    // What makes drawer addresses ("/app/notifications", "/app/booking/42") open their
    // drawer through this service, for the shell context's `drawerOpener`; the address
    // is the page's own, so the drawer leaves the location alone.
    static DrawerOpener routeOpener();

    // The content of both forms, built with `shell`'s contents (exposed for tests and
    // the screenshots).
    QWidget *buildDrawerContent(DrawerType type, const QVariantMap &params, bool desktop,
                                const ShellContext &shell = {});

private:
    DrawerService() = default;
    void navigateToBaseRoute(RootNavigator *navigator, DrawerType type);

    std::optional<DrawerType> m_openType;
    QVariantMap m_openParams;
    QString m_previousRoute;
};

// The root navigator that holds `context` (or is it).
RootNavigator *rootNavigatorOf(QWidget *context);
