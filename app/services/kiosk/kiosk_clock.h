#pragma once

#include <QDateTime>

#include <functional>

// The local clock of the kiosk and the wall TV. Tests and the soak run set their own,
// so minutes, days and weeks can be driven without waiting.
namespace KioskClock {

QDateTime now();
// Empty restores the system clock.
void set(std::function<QDateTime()> clock);

} // namespace KioskClock
