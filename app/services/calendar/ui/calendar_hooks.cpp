#include "services/calendar/ui/calendar_hooks.h"

#include "l10n/l10n.h"
#include "models/booking.h"
#include "screens/booking/booking_form_screen.h"
#include "services/booking/occupancy.h"
#include "services/booking/ui/booking_flow_service.h"
#include "widgets/common/toast_notification.h"

namespace {

CalendarHooks defaults()
{
    CalendarHooks h;
    // Each run of the flow is its own service instance; it keeps itself alive through
    // its steps' callbacks.
    h.iniciarFluxo = [](QWidget *context) { BookingFlowService::createFlow()->iniciarFluxo(context); };
    h.openForm = [](QWidget *context, const Booking &booking, QTime start, std::function<void(bool)> done) {
        // The request subset leaves out the identifier, and the form saves to it.
        QJsonObject json = booking.toJson();
        json.insert(QStringLiteral("id"), booking.id());
        BookingFormScreen *form = BookingFormScreen::openWindow(context, json, bookingDay(booking), start);
        if (!form) {
            if (done)
                done(false);
            return;
        }
        QObject::connect(form, &ModalOverlay::finished, form, [done](const QVariant &result) {
            if (done)
                done(result.toBool());
        });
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
