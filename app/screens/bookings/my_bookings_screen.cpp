/*
 * Lists the user's own bookings and room bookings on the shared two-section page. loadBookings
 * starts runLoad, which fetches both kinds, stores them in members and calls render, and render
 * picks the view from those members. One load runs at a time; requests that come in meanwhile are
 * merged into a single quiet reload afterwards. Dropped connections are tried again after a
 * growing wait before the error page shows.
 */
#include "screens/bookings/my_bookings_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/bookings/booking_review_rules.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/bookings/room_booking_card.h"
#include "widgets/common/icon.h"
#include "widgets/common/toast_notification.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace BookingReview;

MyBookingsScreen::MyBookingsScreen(std::optional<QString> bookingId, std::optional<QString> roomBookingId,
                                   QWidget *parent)
    : BookingListScreen(std::move(bookingId), std::move(roomBookingId), parent)
{
    setObjectName(QStringLiteral("myBookingsScreen"));
    setAccessibleName(L10n::tr(QStringLiteral("My bookings")));
    // Before the first load, because render writes into labels created here.
    buildPages();
    // Stacked, the open requests take their whole height and the history scrolls below.
    setStackedScrolling(false);
    showView(View::Loading);
    startListening();
    // A theme switch only restyles the page: the lists, their cards (with their focus
    // and animations) and the scroll positions stay, and nothing is asked of the
    // service again.
    setProperty("followsTheme", true);
    // Only the empty page needs this; fillErrorPage has already connected the error page's
    // colours.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &MyBookingsScreen::colourEmptyPage);
    loadBookings();
}

void MyBookingsScreen::buildPages()
{
    const ErrorParts failed = fillErrorPage();
    m_errorTitle = failed.title;
    m_errorText = failed.text;
    m_retry = failed.retry;
    // Passes false, so pressing Retry clears the error and shows the progress view.
    connect(m_retry, &QPushButton::clicked, this, [this] { loadBookings(false); });

    auto *m = new QVBoxLayout(emptyPage());
    m->addStretch(1);
    // Transparent for now: colourEmptyPage puts in the real picture, in the theme's colour.
    m_emptyIcon = Icon::label(QStringLiteral("event_note"), 56, Qt::transparent, emptyPage());
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m->addWidget(m_emptyIcon, 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(emptyPage());
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m->addWidget(m_emptyTitle);
    m_emptyText = new QLabel(emptyPage());
    m_emptyText->setAlignment(Qt::AlignCenter);
    m->addWidget(m_emptyText);
    m->addStretch(1);
    // This and the texts below need the labels to exist, so they come last.
    colourEmptyPage();
    retranslateTexts();
}

void MyBookingsScreen::colourEmptyPage()
{
    const bool dark = ThemeProvider::instance().isDark();
    const QColor text = dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    // The colour is part of the pixmap, so a theme switch needs a new one, drawn at the screen's
    // pixel ratio to stay sharp.
    m_emptyIcon->setPixmap(Icon::pixmap(QStringLiteral("event_note"), 56, muted, m_emptyIcon->devicePixelRatioF()));
    m_emptyTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(text.name()));
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
}

void MyBookingsScreen::retranslate()
{
    retranslateTexts();
    // Dates and reasons on the cards are written in the language of their day.
    render(true);
}

void MyBookingsScreen::retranslateTexts()
{
    retranslateLists();
    setAccessibleName(L10n::tr(QStringLiteral("My bookings")));
    m_errorTitle->setText(L10n::tr(QStringLiteral("Error Loading Bookings")));
    m_retry->setText(L10n::tr(QStringLiteral("Retry")));
    m_retry->setAccessibleName(m_retry->text());
    m_emptyTitle->setText(L10n::tr(QStringLiteral("No Bookings Yet")));
    m_emptyText->setText(L10n::tr(QStringLiteral("Your bookings will appear here")));
}

// The check covers an event that arrives before buildPages has set the labels. Only the page's
// fixed texts change here; the cards are drawn again through retranslate.
void MyBookingsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_errorTitle)
        retranslateTexts();
    BookingListScreen::changeEvent(event);
}

// Quiet, so the lists stay in view until the reply is in.
void MyBookingsScreen::onRealtime()
{
    loadBookings(true);
}

// A seamless load leaves the present view up; any other drops the error and shows the progress
// first. While a load runs a request only sets a flag: five events during one load cause one more
// load, and that one is seamless whatever was asked.
void MyBookingsScreen::loadBookings(bool seamless)
{
    if (m_loadRunning) {
        m_reloadPending = true;
        return;
    }
    // Set before runLoad starts, so a request made while it runs is merged and not started beside
    // it.
    m_loadRunning = true;
    if (!seamless) {
        m_error.reset();
        m_loading = true;
        render();
    }
    AppStart::runDetached(runLoad());
}

// The coroutine can outlive the screen, so results are gathered in locals, and members are touched
// only after the check on self.
QCoro::Task<void> MyBookingsScreen::runLoad()
{
    QPointer<MyBookingsScreen> self(this);
    std::exception_ptr failure;
    QList<Booking> bookings;
    QList<QJsonObject> rooms;
    try {
        auto bookingsCall = ApiService::instance().get(QString::fromLatin1("/api/bookings?mine=true"));
        const QJsonObject reply = co_await std::move(bookingsCall);
        // The inner try confines a failure of the rooms call. One in the bookings call, or in
        // reading its reply, lands in the outer catch and fails the whole load.
        try {
            auto roomsCall = ApiService::instance().get(QString::fromLatin1("/api/rooms?mine=true"));
            const QJsonObject roomReply = co_await std::move(roomsCall);
            rooms = roomBookingsFromReply(roomReply);
        } catch (...) {
            // Room bookings are extra: without them the bookings still show.
            rooms.clear();
        }
        bookings = bookingsFromReply(reply, true);
    } catch (...) {
        // Kept for later, since whether the screen still exists has to be settled before the
        // failure is handled.
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    if (!failure) {
        const MyLists lists = categorizeMine(bookings);
        m_newRequests = lists.newRequests;
        m_history = lists.history;
        m_roomBookings = rooms;
        m_loading = false;
        m_error.reset();
        m_retryCount = 0;
    } else {
        const QString text = failureText(failure);
        // The wait grows with each try: one kRetryStepMs before the first, two before the second.
        // After kMaxRetries, or for any other kind of failure, the error is shown.
        if (isDroppedConnection(failure) && m_retryCount < kMaxRetries) {
            ++m_retryCount;
            // Must be released here, or the scheduled loadBookings would only mark a pending
            // reload and no load would start.
            m_loadRunning = false;
            ToastNotification::schedule(std::chrono::milliseconds(kRetryStepMs * m_retryCount), this, [self] {
                if (self)
                    self->loadBookings(false);
            });
            // Sent for an attempt that will be repeated too, so it marks the end of one attempt
            // and not a final result.
            Q_EMIT loadFinished();
            co_return;
        }
        m_error = text;
        m_loading = false;
        // Back to zero, so pressing Retry later gets the full number of tries again.
        m_retryCount = 0;
    }
    // Released before the signal, so a handler of loadFinished can start a load of its own.
    m_loadRunning = false;
    render();
    Q_EMIT loadFinished();
    if (m_reloadPending) {
        // Cleared before the call, so a request arriving during the new load is noted afresh.
        m_reloadPending = false;
        loadBookings(true);
    }
}

// Loading comes before an error, and an error before the lists; the sections' cards are left alone
// in both of those cases.
void MyBookingsScreen::render(bool redrawCards)
{
    if (m_loading) {
        showView(View::Loading);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        showView(View::Error);
        return;
    }
    // A reload keeps the cards it finds again in the same section, changed in place, so
    // the keyboard's card, the scroll place and running motion survive; only new cards
    // come in (with their entrance).
    QHash<QString, QWidget *> shownOpen, shownDone;
    // With redrawCards the maps stay empty, so each lookup below misses and each card is built
    // anew.
    if (!redrawCards) {
        shownOpen = newRequestsSection()->cardsByRecord();
        shownDone = historySection()->cardsByRecord();
    }
    // The "r:" prefix keeps a room booking and a booking with the same id apart. take() removes
    // the entry, so a card is reused at most once and a repeated id gets a new one. Closing the
    // drawer of a room booking reloads the lists quietly.
    auto roomCard = [this](const QJsonObject &r, QHash<QString, QWidget *> &shown) -> QWidget * {
        const QString id = r.value(QLatin1String("id")).toString();
        if (auto *kept = qobject_cast<RoomBookingCard *>(shown.take(QStringLiteral("r:") + id))) {
            kept->setRoomBooking(r);
            return kept;
        }
        return new RoomBookingCard(r, [this, id] { openRoomBookingDrawer(id, [this] { loadBookings(true); }); });
    };
    // Works like roomCard with the prefix "b:", but its drawer has no afterClose, so closing it
    // starts no reload.
    auto bookingCard = [this](const Booking &b, QHash<QString, QWidget *> &shown) -> QWidget * {
        if (auto *kept = qobject_cast<BookingCard *>(shown.take(QStringLiteral("b:") + b.id()))) {
            kept->setBooking(b);
            return kept;
        }
        const QString id = b.id();
        return new BookingCard(b, [this, id] { openBookingDrawer(id); });
    };
    QList<QWidget *> open, done;
    int openRooms = 0, doneRooms = 0;
    // Rooms go in before the bookings, so they head both sections. Each record is looked up only
    // among the cards of the section it now belongs to; one that moved from open to done gets a
    // new card there.
    for (const QJsonObject &r : std::as_const(m_roomBookings)) {
        if (userRoomInNewRequests(r)) {
            open << roomCard(r, shownOpen);
            ++openRooms;
        } else {
            done << roomCard(r, shownDone);
            ++doneRooms;
        }
    }
    for (const Booking &b : std::as_const(m_newRequests))
        open << bookingCard(b, shownOpen);
    for (const Booking &b : std::as_const(m_history))
        done << bookingCard(b, shownDone);
    if (open.isEmpty() && done.isEmpty()) {
        // Emptied before the switch, so no old cards stay behind the empty view.
        newRequestsSection()->setCards({}, 0);
        historySection()->setCards({}, 0);
        showView(View::Empty);
        return;
    }
    // The count covers both kinds: two open rooms and three open bookings make 5.
    newRequestsSection()->setCards(open, openRooms + int(m_newRequests.size()));
    historySection()->setCards(done, doneRooms + int(m_history.size()));
    showView(View::Lists);
}
