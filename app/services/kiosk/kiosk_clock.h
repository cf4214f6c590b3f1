#pragma once

#include <QDateTime>

// The clock of the kiosk and the wall TV: the venue's clock, since both stand in the
// venue's lobby. Tests and the soak run set the venue's clock (VenueClock::setClock), so
// minutes, days and weeks can be driven without waiting.
namespace KioskClock {

QDateTime now();

} // namespace KioskClock
