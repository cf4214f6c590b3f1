#include "services/kiosk/kiosk_clock.h"

namespace KioskClock {

namespace {
std::function<QDateTime()> &clock()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void set(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

} // namespace KioskClock
