#include "services/calendar/ui/calendar_hooks.h"

#include "l10n/l10n.h"
#include "models/booking.h"
#include "widgets/common/toast_notification.h"

namespace {

CalendarHooks defaults()
{
    CalendarHooks h;
    h.iniciarFluxo = [](QWidget *context) {
        ToastNotification::show(context, L10n::tr("The guided booking flow is not part of this build yet."),
                                 ToastType::info);
    };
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
