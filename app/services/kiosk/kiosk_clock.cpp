/*
 * Forwards to VenueClock and keeps no time of its own.
 */
#include "services/kiosk/kiosk_clock.h"

#include "utils/venue_clock.h"

namespace KioskClock {

QDateTime now()
{
    return VenueClock::now();
}

} // namespace KioskClock
