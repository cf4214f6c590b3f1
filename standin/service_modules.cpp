#include "service_modules.h"

namespace standin::detail {

RouteModule bookingReviewModule();

const QList<RouteModule> &routeModules()
{
    // One line per feature module; keep them in the order the features were added.
    static const QList<RouteModule> modules = {
        bookingReviewModule(),
    };
    return modules;
}

} // namespace standin::detail
