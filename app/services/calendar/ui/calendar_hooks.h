#pragma once

#include <QTime>

#include <functional>

class Booking;
class QWidget;

// How the calendar reaches the booking flow and the full-screen edit form, which live
// in other features. The defaults start a real run of the flow and open the real edit
// form; tests replace them.
struct CalendarHooks
{
    // Starts a run of the booking flow over the window of `context`.
    std::function<void(QWidget *context)> iniciarFluxo;
    // Opens the edit form for `booking` at `start`; `done(true)` once it saved.
    std::function<void(QWidget *context, const Booking &booking, QTime start, std::function<void(bool)> done)>
        openForm;

    static CalendarHooks &instance();
    // Back to the defaults (tests).
    static void reset();
};
