#pragma once

#include "models/booking.h"
#include "widgets/bookings/review_card.h"

class BookingStatusStepper;

// One booking in the booking lists: the client company, the review reason, the day
// and start time, and the booking's status stepper.
class BookingCard : public ReviewCard
{
    Q_OBJECT
public:
    BookingCard(const Booking &booking, std::function<void()> onTap, QWidget *parent = nullptr);
    const Booking &booking() const { return m_booking; }
    // Shows the same booking as it is now, in place (a reload of its list).
    void setBooking(const Booking &booking);
    BookingStatusStepper *stepper() const;

private:
    Booking m_booking;
};

// A booking card of the approvals queue: it opens the booking's details drawer and,
// once the drawer closes, reloads the queue (when the card is still shown).
class PendingApprovalCard : public BookingCard
{
    Q_OBJECT
public:
    PendingApprovalCard(const Booking &booking, std::function<void()> reload, QWidget *parent = nullptr);

private:
    void open();
    std::function<void()> m_reload;
};
