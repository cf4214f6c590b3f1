/*
 * Builds a room booking's card from its JSON object and renews it in place when the list reloads.
 * The constructor fills the base card's row, appends the watch mark and adds the step row;
 * setRoomBooking() then pushes new facts through the same helpers. m_map holds the object last
 * shown, which both the comparison on reload and placeWatchMark() read.
 */
#include "widgets/bookings/room_booking_card.h"

#include "providers/theme_provider.h"
#include "services/bookings/booking_review_rules.h"
#include "widgets/bookings/booking_status_stepper.h"
#include "widgets/common/icon.h"
#include "l10n/l10n.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
// The review reason's badge text and colour; no text when the map names no reason.
std::pair<QString, QRgb> reasonBadge(const QJsonObject &map)
{
    const QJsonValue reason = map.value(QLatin1String("reviewReason"));
    if (!reason.isString())
        return {QString(), 0};
    const auto b = BookingReview::reviewBadge(reason.toString());
    return {b.text, b.colour};
}
} // namespace

RoomBookingCard::RoomBookingCard(const QJsonObject &map, std::function<void()> onTap, QWidget *parent)
    : ReviewCard(BookingReview::salaEsperaAcao(map), std::move(onTap), parent), m_map(map)
{
    setObjectName(QStringLiteral("roomBookingCard_") + map.value(QLatin1String("id")).toString());
    const auto [badge, colour] = reasonBadge(map);
    buildRow(QStringLiteral("meeting_room"), BookingReview::roomCardTitle(map), badge, colour,
             BookingReview::roomCardWhen(map));
    placeWatchMark();
    setStepRow(new StepRow(BookingReview::roomSteps(BookingReview::statusDaSala(map)), dark(), this));
}

void RoomBookingCard::setRoomBooking(const QJsonObject &map)
{
    // An equal object leaves row, steps and mark untouched. Otherwise m_map is replaced before
    // placeWatchMark() runs, since that reads the source from it.
    if (map == m_map)
        return;
    m_map = map;
    const auto [badge, colour] = reasonBadge(map);
    setRaised(BookingReview::salaEsperaAcao(map));
    // The steps change before the row texts: setRowTexts() ends in nameForListeners(), which reads
    // the current step, so the other order would announce the old status.
    stepRow()->setSteps(BookingReview::roomSteps(BookingReview::statusDaSala(map)));
    setRowTexts(BookingReview::roomCardTitle(map), badge, colour, BookingReview::roomCardWhen(map));
    placeWatchMark();
}

void RoomBookingCard::placeWatchMark()
{
    m_watch = m_map.value(QLatin1String("source")).toString() == u"watch";
    if (!m_watch) {
        delete m_watchMark;
        m_watchMark = nullptr;
        return;
    }
    if (m_watchMark)
        return;
    auto *mark = Icon::label(QStringLiteral("watch"), 14, dark() ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80),
                             this);
    mark->setObjectName(QStringLiteral("watchMark"));
    mark->setToolTip(L10n::tr(QStringLiteral("Booked from the watch")));
    mark->setAccessibleName(mark->toolTip());
    row()->addWidget(mark);
    // The mark is the connection's context, so deleting it in the branch above also ends this
    // connection.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, mark, [mark] {
        const bool d = ThemeProvider::instance().isDark();
        mark->setPixmap(Icon::pixmap(QStringLiteral("watch"), 14, d ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80),
                                     mark->devicePixelRatioF()));
    });
    m_watchMark = mark;
}
