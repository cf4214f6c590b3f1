#pragma once

#include <QVariant>

#include <coroutine>
#include <memory>

class ModalOverlay;
class OverlayDialog;

// What a coroutine awaits to learn how an overlay ended: the result its `finished`
// carries, or an empty QVariant when the overlay is destroyed without finishing (its
// host or window went first). A plain wait on `finished` would then never resume and
// its coroutine frame would stay for ever. The resumption is a queued call, so the
// awaiter never runs inside the overlay's own signal or destructor.
//
//     auto ended = OverlayEnd(panel);   // a named awaiter: see adaptive_panel.cpp
//     const QVariant result = co_await std::move(ended);
class OverlayEnd
{
public:
    explicit OverlayEnd(ModalOverlay *overlay);
    explicit OverlayEnd(OverlayDialog *dialog);

    bool await_ready() const noexcept;
    bool await_suspend(std::coroutine_handle<> awaiting) noexcept;
    QVariant await_resume();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
