#pragma once

#include <QDateTime>

#include <functional>

// The clock of the kiosk and the wall TV: the venue's clock, since both stand in the
// venue's lobby. Tests and the soak run set their own, so minutes, days and weeks can be
// driven without waiting.
namespace KioskClock {

QDateTime now();
// Empty restores the system clock.
void set(std::function<QDateTime()> clock);

} // namespace KioskClock
