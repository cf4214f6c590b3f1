/*
 * Provides one-shot timers and a millisecond clock, each routed through a replaceable function
 * kept in a static slot, where an empty slot means the real Qt timer or clock.
 */
#include "services/tickets/ui/media_timers.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {
MediaTimers::Scheduler &schedulerSlot()
{
    static MediaTimers::Scheduler scheduler;
    return scheduler;
}

std::function<qint64()> &clockSlot()
{
    static std::function<qint64()> clock;
    return clock;
}
} // namespace

namespace MediaTimers {
void schedule(std::chrono::milliseconds delay, QObject *owner, std::function<void()> fire)
{
    if (schedulerSlot()) {
        schedulerSlot()(delay, owner, std::move(fire));
        return;
    }
    QTimer::singleShot(delay, owner, std::move(fire));
}

void setScheduler(Scheduler scheduler)
{
    schedulerSlot() = std::move(scheduler);
}

qint64 now()
{
    if (clockSlot())
        return clockSlot()();
    // Started by the first call that gets here, so values count from that moment and only
    // differences between them mean anything.
    static QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}

void setClock(std::function<qint64()> clock)
{
    clockSlot() = std::move(clock);
}
} // namespace MediaTimers
