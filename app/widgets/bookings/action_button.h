#pragma once

#include "services/bookings/booking_details_rules.h"

#include <QPushButton>

class QVariantAnimation;

namespace BookingPanels {

// A button of the action area: its emphasis decides fill, text and border; while the
// area is busy every button is inert at half opacity and the running one shows a ring.
class ActionButton : public QPushButton
{
    Q_OBJECT
public:
    ActionButton(const BookingDetails::DetailsButton &buttonSpec, const QString &label, bool dark, QWidget *parent = nullptr);
    void setBusy(bool busy, bool running);
    bool isRunning() const { return m_running; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BookingDetails::DetailsButton m_spec;
    bool m_dark;
    bool m_busy = false;
    bool m_running = false;
    double m_angle = 0;
    class QVariantAnimation *m_spin = nullptr;
};

} // namespace BookingPanels
