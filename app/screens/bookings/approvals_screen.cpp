#include "screens/bookings/approvals_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/bookings/room_booking_card.h"
#include "widgets/common/icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace BookingReview;

ApprovalsScreen::ApprovalsScreen(std::optional<QString> bookingId, std::optional<QString> roomBookingId,
                                 QWidget *parent)
    : BookingListScreen(std::move(bookingId), std::move(roomBookingId), parent)
{
    setObjectName(QStringLiteral("approvalsScreen"));
    const bool dark = ThemeProvider::instance().isDark();
    const QColor text = dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);

    _banner = new QFrame(bannerSlot());
    _banner->setObjectName(QStringLiteral("errorBanner"));
    _banner->setStyleSheet(QStringLiteral("QFrame#errorBanner { background: rgba(239,68,68,30);"
                                          " border: 1px solid rgba(239,68,68,120); border-radius: 10px; }"));
    auto *b = new QHBoxLayout(_banner);
    b->setContentsMargins(12, 8, 8, 8);
    b->addWidget(Icon::label(QStringLiteral("error_outline"), 20, QColor(0xEF, 0x44, 0x44), _banner));
    _bannerText = new QLabel(_banner);
    _bannerText->setObjectName(QStringLiteral("errorBannerText"));
    _bannerText->setWordWrap(true);
    _bannerText->setAccessibleDescription(QStringLiteral("alert"));
    _bannerText->setStyleSheet(QStringLiteral("color: #EF4444; border: none; background: transparent;"));
    b->addWidget(_bannerText, 1);
    _bannerRetry = new QToolButton(_banner);
    _bannerRetry->setObjectName(QStringLiteral("bannerRetryButton"));
    _bannerRetry->setText(Icon::glyph(QStringLiteral("refresh")));
    _bannerRetry->setFont(Icon::font(20));
    _bannerRetry->setAutoRaise(true);
    _bannerRetry->setCursor(Qt::PointingHandCursor);
    _bannerRetry->setStyleSheet(QStringLiteral("color: #EF4444; border: none;"));
    b->addWidget(_bannerRetry);
    connect(_bannerRetry, &QToolButton::clicked, this, &ApprovalsScreen::loadAllBookings);
    bannerSlot()->layout()->addWidget(_banner);
    _banner->hide();

    auto *m = new QVBoxLayout(emptyPage());
    m->addStretch(1);
    auto *inbox = Icon::label(QStringLiteral("inbox"), 56, muted, emptyPage());
    inbox->setAlignment(Qt::AlignCenter);
    m->addWidget(inbox);
    _emptyTitle = new QLabel(emptyPage());
    _emptyTitle->setAlignment(Qt::AlignCenter);
    _emptyTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(text.name()));
    m->addWidget(_emptyTitle);
    _emptyText = new QLabel(emptyPage());
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    m->addWidget(_emptyText);
    _refresh = new QPushButton(emptyPage());
    _refresh->setObjectName(QStringLiteral("refreshButton"));
    _refresh->setIcon(QIcon(Icon::pixmap(QStringLiteral("refresh"), 18, text)));
    _refresh->setCursor(Qt::PointingHandCursor);
    m->addSpacing(8);
    m->addWidget(_refresh, 0, Qt::AlignCenter);
    m->addStretch(1);
    connect(_refresh, &QPushButton::clicked, this, &ApprovalsScreen::loadAllBookings);

    // A first load that failed has nothing to keep: the failure fills the screen.
    const ErrorParts failed = fillErrorPage();
    _errorTitle = failed.title;
    _errorText = failed.text;
    _retry = failed.retry;
    connect(_retry, &QPushButton::clicked, this, &ApprovalsScreen::loadAllBookings);
    retranslateTexts();

    // Stacked, each section takes half of the height and scrolls on its own.
    setStackedScrolling(true);
    showView(View::Loading);
    startListening();
    loadAllBookings();
}

void ApprovalsScreen::retranslate()
{
    retranslateTexts();
    // Dates and reasons on the cards are written in the language of their day.
    render();
}

void ApprovalsScreen::retranslateTexts()
{
    setAccessibleName(L10n::tr(QStringLiteral("Approvals")));
    _bannerRetry->setToolTip(L10n::tr(QStringLiteral("Retry")));
    _bannerRetry->setAccessibleName(_bannerRetry->toolTip());
    _emptyTitle->setText(L10n::tr(QStringLiteral("No Bookings Yet")));
    _emptyText->setText(L10n::tr(QStringLiteral("Booking requests will appear here")));
    _refresh->setText(L10n::tr(QStringLiteral("Refresh")));
    _refresh->setAccessibleName(_refresh->text());
    _errorTitle->setText(L10n::tr(QStringLiteral("Error Loading Bookings")));
    _retry->setText(L10n::tr(QStringLiteral("Retry")));
    _retry->setAccessibleName(_retry->text());
}

void ApprovalsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && _refresh)
        retranslateTexts();
    BookingListScreen::changeEvent(event);
}

void ApprovalsScreen::onRealtime()
{
    loadAllBookings();
}

void ApprovalsScreen::loadAllBookings()
{
    if (_bookings.isEmpty()) {
        _loading = true;
        _error.reset();
        render();
    }
    AppStart::runDetached(runLoad());
}

QCoro::Task<void> ApprovalsScreen::runLoad()
{
    QPointer<ApprovalsScreen> self(this);
    std::exception_ptr failure;
    QList<Booking> bookings;
    QList<QJsonObject> rooms;
    try {
        auto bookingsCall = ApiService::instance().getBookings();
        const QJsonObject reply = co_await std::move(bookingsCall);
        try {
            auto roomsCall = ApiService::instance().get(QString::fromLatin1("/api/rooms"));
            const QJsonObject roomReply = co_await std::move(roomsCall);
            rooms = roomBookingsFromReply(roomReply);
        } catch (...) {
            // Room bookings are extra: the queue of bookings still shows.
            rooms.clear();
        }
        bookings = bookingsFromReply(reply, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        _bookings = bookings;
        _roomBookings = rooms;
        _lists = categorizeForReview(_bookings, _roomBookings);
        _loadedOnce = true;
        _error.reset();
    } else {
        _error = failureText(failure);
    }
    _loading = false;
    render();
    Q_EMIT loadFinished();
}

void ApprovalsScreen::render()
{
    if (_loading) {
        showView(View::Loading);
        return;
    }
    if (_error && !_loadedOnce) {
        _banner->hide();
        _errorText->setText(*_error);
        showView(View::Error);
        return;
    }
    _banner->setVisible(_error.has_value());
    if (_error)
        _bannerText->setText(*_error);
    if (_lists.newRequests.isEmpty() && _lists.roomsAwaiting.isEmpty() && _lists.history.isEmpty()) {
        showView(_error ? View::Lists : View::Empty);
        newRequestsSection()->setCards({}, 0);
        historySection()->setCards({}, 0);
        return;
    }
    QPointer<ApprovalsScreen> self(this);
    auto reload = [self] {
        if (self)
            self->loadAllBookings();
    };
    auto roomCard = [this, reload](const QJsonObject &r) {
        const QString id = r.value(QLatin1String("id")).toString();
        return new RoomBookingCard(r, [this, id, reload] { openRoomBookingDrawer(id, reload); });
    };
    QList<QWidget *> open;
    for (const QJsonObject &r : std::as_const(_lists.roomsAwaiting))
        open << roomCard(r);
    for (const Booking &b : std::as_const(_lists.newRequests))
        open << new PendingApprovalCard(b, reload);
    QList<QWidget *> done;
    for (int i = 0; i < std::min<int>(kHistoryShown, int(_lists.history.size())); ++i) {
        const auto &item = _lists.history[i].item;
        if (const auto *b = std::get_if<Booking>(&item))
            done << new PendingApprovalCard(*b, reload);
        else
            done << roomCard(std::get<QJsonObject>(item));
    }
    newRequestsSection()->setCards(open, int(_lists.roomsAwaiting.size() + _lists.newRequests.size()));
    historySection()->setCards(done, int(_lists.history.size()));
    showView(View::Lists);
}
