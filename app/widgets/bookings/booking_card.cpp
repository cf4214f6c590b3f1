#include "widgets/bookings/booking_card.h"

#include "app_start.h"
#include "services/bookings/booking_review_rules.h"
#include "services/shell/ui/drawer_service.h"
#include "widgets/bookings/booking_status_stepper.h"

#include <QPointer>

namespace {
// The review reason's badge text and colour; no text when the booking has no reason.
std::pair<QString, QRgb> reasonBadge(const Booking &booking)
{
    if (!booking.reviewReason())
        return {QString(), 0};
    const auto b = BookingReview::reviewBadge(*booking.reviewReason());
    return {b.text, b.colour};
}
} // namespace

BookingCard::BookingCard(const Booking &booking, std::function<void()> onTap, QWidget *parent)
    : ReviewCard(BookingReview::awaitsReview(booking.status()), std::move(onTap), parent), m_booking(booking)
{
    setObjectName(QStringLiteral("bookingCard_") + booking.id());
    const auto [badge, colour] = reasonBadge(booking);
    buildRow(QStringLiteral("info_outline"), booking.companyName(), badge, colour,
             BookingReview::bookingCardWhen(booking));
    auto *stepper = BookingStatusStepper::continuing(booking.id(), booking.status(), dark(), this);
    // Named by the booking, so a card never animates from another booking's status.
    stepper->setObjectName(QStringLiteral("stepper_") + booking.id());
    setStepRow(stepper);
}

void BookingCard::setBooking(const Booking &booking)
{
    if (booking == m_booking)
        return;
    m_booking = booking;
    const auto [badge, colour] = reasonBadge(booking);
    setRaised(BookingReview::awaitsReview(booking.status()));
    // A new status moves the steps on from the one shown.
    stepper()->setStatus(booking.status());
    setRowTexts(booking.companyName(), badge, colour, BookingReview::bookingCardWhen(booking));
}

BookingStatusStepper *BookingCard::stepper() const
{
    return static_cast<BookingStatusStepper *>(stepRow());
}

PendingApprovalCard::PendingApprovalCard(const Booking &booking, std::function<void()> reload, QWidget *parent)
    : BookingCard(booking, {}, parent), m_reload(std::move(reload))
{
    setOnTap([this] { open(); });
}

namespace {
QCoro::Task<void> openAndReload(QPointer<PendingApprovalCard> card, QString id, std::function<void()> reload)
{
    // Built before the wait: GCC 12 cannot keep a string literal array in a coroutine frame.
    QVariantMap params;
    params.insert(QString::fromLatin1("bookingId"), id);
    auto drawer = DrawerService::instance().openDrawer(card, DrawerType::bookingDetails, params);
    co_await std::move(drawer);
    if (card && reload)
        reload();
}
} // namespace

void PendingApprovalCard::open()
{
    AppStart::runDetached(openAndReload(QPointer<PendingApprovalCard>(this), booking().id(), m_reload));
}
