#include "screens/badges/badges_route_page.h"
#include "widgets/common/spinner.h"

#include "l10n/l10n.h"
#include "models/booking.h"
#include "screens/badges/badges_screen.h"
#include "services/api_service.h"
#include "services/router/navigator.h"
#include "utils/error_message.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

BadgesRoutePage::BadgesRoutePage(QString bookingId, Navigator *navigator, QWidget *parent)
    : QWidget(parent)
    , m_bookingId(std::move(bookingId))
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("badgesRoutePage"));
    setAccessibleName(L10n::tr("Badge"));
    // A theme switch leaves the page standing: the spinner and the message are drawn
    // in colours of both themes and the badges restyle themselves, so the booking is
    // not asked for again and the badge in front stays.
    setProperty("followsTheme", true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_layout->addWidget(new Spinner(QColor(0xFFF05E1B), this, 28), 0, Qt::AlignCenter);
    m_layout->addWidget(m_message);
    load();
}

QCoro::Task<void> BadgesRoutePage::load()
{
    QPointer<BadgesRoutePage> self(this);
    QString failure;
    std::optional<Booking> booking;
    try {
        const QString id = m_bookingId;
        auto request = ApiService::instance().getBookingById(id);
        const QJsonObject reply = co_await std::move(request);
        booking = Booking::fromJson(reply.contains(QStringLiteral("booking"))
                                        ? reply.value(QStringLiteral("booking")).toObject()
                                        : reply);
    } catch (const std::exception &e) {
        failure = mensagemDeErro(e);
    }
    if (!self)
        co_return;
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (item->widget() && item->widget() != m_message)
            item->widget()->deleteLater();
        delete item;
    }
    if (!booking) {
        m_message->setText(failure);
        m_layout->addWidget(m_message);
        co_return;
    }
    m_message->hide();
    auto *screen = new BadgesScreen(*booking, this);
    m_layout->addWidget(screen);
    connect(screen, &BadgesScreen::backRequested, this, [this] {
        if (m_navigator)
            m_navigator->pop();
    });
    Q_EMIT ready();
}
