#include "widgets/bookings/room_booking_card.h"

#include "providers/theme_provider.h"
#include "services/bookings/booking_review_rules.h"
#include "widgets/bookings/booking_status_stepper.h"
#include "widgets/common/icon.h"
#include "l10n/l10n.h"

#include <QHBoxLayout>
#include <QLabel>

RoomBookingCard::RoomBookingCard(const QJsonObject &map, std::function<void()> onTap, QWidget *parent)
    : ReviewCard(BookingReview::salaEsperaAcao(map), std::move(onTap), parent), m_map(map)
{
    setObjectName(QStringLiteral("roomBookingCard_") + map.value(QLatin1String("id")).toString());
    QString badge;
    QRgb colour = 0;
    if (const QJsonValue reason = map.value(QLatin1String("reviewReason")); reason.isString()) {
        const auto b = BookingReview::reviewBadge(reason.toString());
        badge = b.text;
        colour = b.colour;
    }
    buildRow(QStringLiteral("meeting_room"), BookingReview::roomCardTitle(map), badge, colour,
             BookingReview::roomCardWhen(map));
    m_watch = map.value(QLatin1String("source")).toString() == u"watch";
    if (m_watch) {
        auto *mark = Icon::label(QStringLiteral("watch"), 14, dark() ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80),
                                 this);
        mark->setObjectName(QStringLiteral("watchMark"));
        mark->setToolTip(L10n::tr(QStringLiteral("Booked from the watch")));
        mark->setAccessibleName(mark->toolTip());
        row()->addWidget(mark);
        connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, mark, [mark] {
            const bool d = ThemeProvider::instance().isDark();
            mark->setPixmap(Icon::pixmap(QStringLiteral("watch"), 14, d ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80),
                                         mark->devicePixelRatioF()));
        });
    }
    setStepRow(new StepRow(BookingReview::roomSteps(BookingReview::statusDaSala(map)), dark(), this));
}
