#include "service_modules.h"

namespace standin::detail {

const QList<RouteModule> &routeModules()
{
    // One line per feature module; keep them in the order the features were added.
    static const QList<RouteModule> modules = {
        calendarModule(),
        bookingReviewModule(),
        ticketChatModule(),
        badgesModule(),
        fitModule(),
        stepsModule(),
        areasModule(),
        budgetModule(),
        roomsModule(),
        areaJourneyModule(),
        areaFeedbackModule(),
        kioskModule(),
        dashboardsModule(),
        watchModule(),
        adminModule(),
        ticketsModule(),
    };
    return modules;
}

} // namespace standin::detail
