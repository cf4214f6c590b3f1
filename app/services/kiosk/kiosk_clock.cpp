#include "services/kiosk/kiosk_clock.h"

#include "utils/venue_clock.h"

namespace KioskClock {

QDateTime now()
{
    return VenueClock::now();
}

void set(std::function<QDateTime()> c)
{
    VenueClock::setClock(std::move(c));
}

} // namespace KioskClock
