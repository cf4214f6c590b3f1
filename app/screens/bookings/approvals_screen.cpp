/*
 * Shows bookings and room bookings in two sections, one for requests awaiting a decision and one
 * for history. The buttons, realtime events and card callbacks lead to loadAllBookings(), which
 * starts runLoad(). That coroutine collects the replies in locals, stores them in members once
 * both requests are done, and calls render(). render() chooses between the loading, error, empty
 * and list views from m_loading, m_error and m_loadedOnce, and reuses existing cards where it can.
 */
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

// Creates the banner and the empty and error pages before colouring and translating them, since
// those two steps use the widgets without null checks. The load comes last, so its result finds a
// complete screen.
ApprovalsScreen::ApprovalsScreen(std::optional<QString> bookingId, std::optional<QString> roomBookingId,
                                 QWidget *parent)
    : BookingListScreen(std::move(bookingId), std::move(roomBookingId), parent)
{
    setObjectName(QStringLiteral("approvalsScreen"));

    m_banner = new QFrame(bannerSlot());
    m_banner->setObjectName(QStringLiteral("errorBanner"));
    m_banner->setStyleSheet(QStringLiteral("QFrame#errorBanner { background: rgba(239,68,68,30);"
                                          " border: 1px solid rgba(239,68,68,120); border-radius: 10px; }"));
    auto *b = new QHBoxLayout(m_banner);
    b->setContentsMargins(12, 8, 8, 8);
    b->addWidget(Icon::label(QStringLiteral("error_outline"), 20, QColor(0xEF, 0x44, 0x44), m_banner));
    m_bannerText = new QLabel(m_banner);
    m_bannerText->setObjectName(QStringLiteral("errorBannerText"));
    m_bannerText->setWordWrap(true);
    m_bannerText->setAccessibleDescription(QStringLiteral("alert"));
    m_bannerText->setStyleSheet(QStringLiteral("color: #EF4444; border: none; background: transparent;"));
    b->addWidget(m_bannerText, 1);
    m_bannerRetry = new QToolButton(m_banner);
    m_bannerRetry->setObjectName(QStringLiteral("bannerRetryButton"));
    m_bannerRetry->setText(Icon::glyph(QStringLiteral("refresh")));
    m_bannerRetry->setFont(Icon::font(20));
    m_bannerRetry->setAutoRaise(true);
    m_bannerRetry->setCursor(Qt::PointingHandCursor);
    m_bannerRetry->setStyleSheet(QStringLiteral("color: #EF4444; border: none;"));
    b->addWidget(m_bannerRetry);
    connect(m_bannerRetry, &QToolButton::clicked, this, &ApprovalsScreen::loadAllBookings);
    bannerSlot()->layout()->addWidget(m_banner);
    m_banner->hide();

    auto *m = new QVBoxLayout(emptyPage());
    m->addStretch(1);
    // Transparent for now; colourEmptyPage() draws the icon again in the theme's colour.
    m_inbox = Icon::label(QStringLiteral("inbox"), 56, Qt::transparent, emptyPage());
    m_inbox->setAlignment(Qt::AlignCenter);
    m->addWidget(m_inbox, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(emptyPage());
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m->addWidget(m_emptyTitle);
    m_emptyText = new QLabel(emptyPage());
    m_emptyText->setAlignment(Qt::AlignCenter);
    m->addWidget(m_emptyText);
    m_refresh = new QPushButton(emptyPage());
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    m->addSpacing(8);
    m->addWidget(m_refresh, 0, Qt::AlignCenter);
    m->addStretch(1);
    connect(m_refresh, &QPushButton::clicked, this, &ApprovalsScreen::loadAllBookings);

    // A first load that failed has nothing to keep: the failure fills the screen.
    const ErrorParts failed = fillErrorPage();
    m_errorTitle = failed.title;
    m_errorText = failed.text;
    m_retry = failed.retry;
    connect(m_retry, &QPushButton::clicked, this, &ApprovalsScreen::loadAllBookings);
    colourEmptyPage();
    retranslateTexts();
    // A theme switch only restyles the page: the lists, their cards (with their focus
    // and animations) and the scroll positions stay, and nothing is asked of the
    // service again. The sections, the cards and the error page recolour themselves.
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &ApprovalsScreen::colourEmptyPage);

    // Stacked, each section takes half of the height and scrolls on its own.
    setStackedScrolling(true);
    showView(View::Loading);
    startListening();
    loadAllBookings();
}

// Runs at construction and on each theme change. The icons are redrawn because their colour is
// part of the pixmap and a style sheet cannot change it.
void ApprovalsScreen::colourEmptyPage()
{
    const bool dark = ThemeProvider::instance().isDark();
    const QColor text = dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    m_inbox->setPixmap(Icon::pixmap(QStringLiteral("inbox"), 56, muted, m_inbox->devicePixelRatioF()));
    m_emptyTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(text.name()));
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    m_refresh->setIcon(QIcon(Icon::pixmap(QStringLiteral("refresh"), 18, text)));
}

// Unlike a reload, this passes true to render(), so no card is reused and the texts on them are
// written afresh.
void ApprovalsScreen::retranslate()
{
    retranslateTexts();
    // Dates and reasons on the cards are written in the language of their day.
    render(true);
}

void ApprovalsScreen::retranslateTexts()
{
    retranslateLists();
    setAccessibleName(L10n::tr(QStringLiteral("Approvals")));
    m_bannerRetry->setToolTip(L10n::tr(QStringLiteral("Retry")));
    m_bannerRetry->setAccessibleName(m_bannerRetry->toolTip());
    m_emptyTitle->setText(L10n::tr(QStringLiteral("No Bookings Yet")));
    m_emptyText->setText(L10n::tr(QStringLiteral("Booking requests will appear here")));
    m_refresh->setText(L10n::tr(QStringLiteral("Refresh")));
    m_refresh->setAccessibleName(m_refresh->text());
    m_errorTitle->setText(L10n::tr(QStringLiteral("Error Loading Bookings")));
    m_retry->setText(L10n::tr(QStringLiteral("Retry")));
    m_retry->setAccessibleName(m_retry->text());
}

void ApprovalsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_refresh)
        retranslateTexts();
    BookingListScreen::changeEvent(event);
}

void ApprovalsScreen::onRealtime()
{
    loadAllBookings();
}

// Shows the loading page only when there are no bookings to keep on screen. Otherwise the lists,
// and a banner from an earlier failure, stay up until the new result arrives.
void ApprovalsScreen::loadAllBookings()
{
    if (_bookings.isEmpty()) {
        m_loading = true;
        m_error.reset();
        render();
    }
    AppStart::runDetached(runLoad());
}

// Room bookings are asked for after the bookings have arrived, and have their own try block so
// that their failure does not fail the load. Members are written only after the check that the
// screen still exists.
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
        // Inside the outer try: an exception here fails the whole load, and the rooms already
        // fetched are dropped with it.
        bookings = bookingsFromReply(reply, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        _bookings = bookings;
        m_roomBookings = rooms;
        m_lists = categorizeForReview(_bookings, m_roomBookings);
        // Stays true from here on, so a later failure shows the banner over the old lists and not
        // the error page.
        m_loadedOnce = true;
        m_error.reset();
    } else {
        // The bookings and lists of the last good load are left untouched.
        m_error = failureText(failure);
    }
    m_loading = false;
    render();
    Q_EMIT loadFinished();
}

// The order of the tests matters: loading hides everything else, then a failure with nothing
// loaded fills the screen, and only then are the lists considered. With redrawCards set, the maps
// of reusable cards stay empty.
void ApprovalsScreen::render(bool redrawCards)
{
    if (m_loading) {
        showView(View::Loading);
        return;
    }
    if (m_error && !m_loadedOnce) {
        m_banner->hide();
        m_errorText->setText(*m_error);
        showView(View::Error);
        return;
    }
    m_banner->setVisible(m_error.has_value());
    if (m_error)
        m_bannerText->setText(*m_error);
    if (m_lists.newRequests.isEmpty() && m_lists.roomsAwaiting.isEmpty() && m_lists.history.isEmpty()) {
        // After a failed reload the list view is used even without entries, so the page does not
        // claim that there are no bookings.
        showView(m_error ? View::Lists : View::Empty);
        newRequestsSection()->setCards({}, 0);
        historySection()->setCards({}, 0);
        return;
    }
    QPointer<ApprovalsScreen> self(this);
    // Cards and drawers keep this callback and may call it late, so it checks that the screen
    // still exists.
    auto reload = [self] {
        if (self)
            self->loadAllBookings();
    };
    // A reload keeps the cards it finds again in the same section, changed in place, so
    // the keyboard's card, the scroll place and running motion survive; only new cards
    // come in (with their entrance).
    QHash<QString, QWidget *> shownOpen, shownDone;
    if (!redrawCards) {
        shownOpen = newRequestsSection()->cardsByRecord();
        shownDone = historySection()->cardsByRecord();
    }
    auto roomCard = [this, reload](const QJsonObject &r, QHash<QString, QWidget *> &shown) -> QWidget * {
        // take() removes the card from the map, so one card is not placed twice. The prefixes keep
        // a room booking and a booking with the same id apart: "r:7" and "b:7".
        const QString id = r.value(QLatin1String("id")).toString();
        if (auto *kept = qobject_cast<RoomBookingCard *>(shown.take(QStringLiteral("r:") + id))) {
            kept->setRoomBooking(r);
            return kept;
        }
        return new RoomBookingCard(r, [this, id, reload] { openRoomBookingDrawer(id, reload); });
    };
    auto bookingCard = [reload](const Booking &b, QHash<QString, QWidget *> &shown) -> QWidget * {
        if (auto *kept = qobject_cast<PendingApprovalCard *>(shown.take(QStringLiteral("b:") + b.id()))) {
            kept->setBooking(b);
            return kept;
        }
        return new PendingApprovalCard(b, reload);
    };
    QList<QWidget *> open;
    for (const QJsonObject &r : std::as_const(m_lists.roomsAwaiting))
        open << roomCard(r, shownOpen);
    for (const Booking &b : std::as_const(m_lists.newRequests))
        open << bookingCard(b, shownOpen);
    QList<QWidget *> done;
    // History is cut at kHistoryShown cards, and a shorter list ends the loop sooner.
    for (int i = 0; i < std::min<int>(kHistoryShown, int(m_lists.history.size())); ++i) {
        const auto &item = m_lists.history[i].item;
        if (const auto *b = std::get_if<Booking>(&item))
            done << bookingCard(*b, shownDone);
        else
            done << roomCard(std::get<QJsonObject>(item), shownDone);
    }
    // The second argument is the full count, not the number of cards. Two rooms and three bookings
    // give 5 here; for history it includes the entries beyond the cut.
    newRequestsSection()->setCards(open, int(m_lists.roomsAwaiting.size() + m_lists.newRequests.size()));
    historySection()->setCards(done, int(m_lists.history.size()));
    showView(View::Lists);
}
