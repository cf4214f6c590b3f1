#include "widgets/bookings/booking_card.h"

#include "app_start.h"
#include "services/bookings/booking_review_rules.h"
#include "services/shell/ui/drawer_service.h"
#include "widgets/bookings/booking_status_stepper.h"

#include <QPointer>

BookingCard::BookingCard(const Booking &booking, std::function<void()> onTap, QWidget *parent)
    : ReviewCard(BookingReview::awaitsReview(booking.status()), std::move(onTap), parent), m_booking(booking)
{
    setObjectName(QStringLiteral("bookingCard_") + booking.id());
    QString badge;
    QRgb colour = 0;
    if (booking.reviewReason()) {
        const auto b = BookingReview::reviewBadge(*booking.reviewReason());
        badge = b.text;
        colour = b.colour;
    }
    buildRow(QStringLiteral("info_outline"), booking.companyName(), badge, colour,
             BookingReview::bookingCardWhen(booking));
    auto *stepper = BookingStatusStepper::continuing(booking.id(), booking.status(), dark(), this);
    // Named by the booking, so a card never animates from another booking's status.
    stepper->setObjectName(QStringLiteral("stepper_") + booking.id());
    setStepRow(stepper);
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
