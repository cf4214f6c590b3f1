#pragma once

#include <QObject>

#include <chrono>
#include <functional>

// Timers and the clock of the chat's media controls, replaceable so tests run time by
// hand.
namespace MediaTimers {
using Scheduler = std::function<void(std::chrono::milliseconds delay, QObject *owner, std::function<void()> fire)>;
// Runs `fire` once after `delay` unless `owner` is gone by then.
void schedule(std::chrono::milliseconds delay, QObject *owner, std::function<void()> fire);
// Empty restores the real timer.
void setScheduler(Scheduler scheduler);
// Milliseconds of a steady clock.
qint64 now();
// Empty restores the steady clock.
void setClock(std::function<qint64()> clock);
} // namespace MediaTimers
