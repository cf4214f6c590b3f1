#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <utility>

// A coroutine's wait that anything may end: slots call wake(), the loop that awaits
// the gate checks its condition again. The waiting frame resumes from the event loop,
// never inside the slot that woke it, and a wake that comes while nobody waits is kept
// for the next wait instead of being lost. The gate lives in the waiting frame, so a
// frame destroyed while a wake is queued is never resumed (the queued call dies with
// the gate).
//
// It stands in for awaiting a zero-time QTimer's timeout through a signal awaiter:
// that signal is private, and the awaiter's queued call hands its slot a null reference
// for the private tag.
class WakeGate : public QObject
{
public:
    explicit WakeGate(QObject *parent = nullptr) : QObject(parent) {}

    void wake()
    {
        if (m_woken)
            return;
        m_woken = true;
        if (m_waiting)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (const auto waiting = std::exchange(m_waiting, {}))
                        waiting.resume();
                },
                Qt::QueuedConnection);
    }

    struct Woken
    {
        WakeGate *gate;
        bool await_ready() const noexcept { return gate->m_woken; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { gate->m_waiting = waiting; }
        void await_resume() const noexcept { gate->m_woken = false; }
    };
    Woken operator co_await() noexcept { return Woken{this}; }

private:
    bool m_woken = false;
    std::coroutine_handle<> m_waiting;
};
