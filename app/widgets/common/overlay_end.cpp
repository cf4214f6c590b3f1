/*
 * Lets a coroutine wait until an overlay finishes or is destroyed. Each constructor connects both
 * signals to one shared state; the first to arrive stores the result, drops both connections and
 * queues the resumption through the application object. If that happened before the co_await, the
 * coroutine does not suspend and reads the stored result directly.
 */
#include "widgets/common/overlay_end.h"

#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/overlay_dialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

struct OverlayEnd::State
{
    bool ended = false;
    QVariant result;
    std::coroutine_handle<> awaiting;
    QMetaObject::Connection onFinished;
    QMetaObject::Connection onDestroyed;

    static void end(const std::shared_ptr<State> &state, const QVariant &result)
    {
        if (state->ended)
            return;
        state->ended = true;
        state->result = result;
        QObject::disconnect(state->onFinished);
        QObject::disconnect(state->onDestroyed);
        // The handle is still null when the overlay ends before anyone awaits it; await_ready()
        // then returns true and there is nothing to resume.
        if (const auto awaiting = state->awaiting) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        }
    }
};

namespace {

// The connections hold the state weakly: once the awaiter is gone nothing is resumed.
template <typename Overlay, typename Signal, typename OnSignal>
std::shared_ptr<OverlayEnd::State> watch(Overlay *overlay, Signal signal, OnSignal onSignal)
{
    auto state = std::make_shared<OverlayEnd::State>();
    // A null overlay counts as already ended, so awaiting it continues at once with an invalid
    // QVariant.
    if (!overlay) {
        state->ended = true;
        return state;
    }
    const std::weak_ptr<OverlayEnd::State> weak = state;
    state->onFinished = QObject::connect(overlay, signal, overlay, onSignal(weak));
    state->onDestroyed = QObject::connect(overlay, &QObject::destroyed, [weak] {
        if (const auto s = weak.lock())
            OverlayEnd::State::end(s, QVariant());
    });
    return state;
}

} // namespace

OverlayEnd::OverlayEnd(ModalOverlay *overlay)
    : m_state(watch(overlay, &ModalOverlay::finished, [](std::weak_ptr<State> weak) {
        return [weak](const QVariant &result) {
            if (const auto s = weak.lock())
                State::end(s, result);
        };
    }))
{
}

// This finished() carries no value, so the result is an invalid QVariant whether the dialog was
// dismissed or destroyed.
OverlayEnd::OverlayEnd(OverlayDialog *dialog)
    : m_state(watch(dialog, &OverlayDialog::finished, [](std::weak_ptr<State> weak) {
        return [weak] {
            if (const auto s = weak.lock())
                State::end(s, QVariant());
        };
    }))
{
}

bool OverlayEnd::await_ready() const noexcept
{
    return m_state->ended;
}

bool OverlayEnd::await_suspend(std::coroutine_handle<> awaiting) noexcept
{
    // Returning false resumes the coroutine immediately instead of leaving it suspended for a
    // signal that has already been handled.
    if (m_state->ended)
        return false;
    m_state->awaiting = awaiting;
    return true;
}

QVariant OverlayEnd::await_resume()
{
    return m_state->result;
}
