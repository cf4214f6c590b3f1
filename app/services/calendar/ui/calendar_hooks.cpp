#include "services/calendar/ui/calendar_hooks.h"

#include "l10n/l10n.h"
#include "models/booking.h"
#include "services/booking/ui/booking_flow_service.h"
#include "widgets/common/toast_notification.h"

namespace {

CalendarHooks defaults()
{
    CalendarHooks h;
    // Each run of the flow is its own service instance; it keeps itself alive through
    // its steps' callbacks.
    h.iniciarFluxo = [](QWidget *context) { BookingFlowService::criar()->iniciarFluxo(context); };
    h.abrirFormulario = [](QWidget *context, const Booking &, QTime, std::function<void(bool)> done) {
        ToastNotification::show(context, L10n::tr("The booking edit form is not part of this build yet."),
                                ToastType::info);
        if (done)
            done(false);
    };
    return h;
}

} // namespace

CalendarHooks &CalendarHooks::instance()
{
    static CalendarHooks hooks = defaults();
    return hooks;
}

void CalendarHooks::reset()
{
    instance() = defaults();
}
