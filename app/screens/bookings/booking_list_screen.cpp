/*
 * Builds the page that lists of bookings share: a stacked layout with a loading, an error, an
 * empty and a lists page, of which showView brings one to the front. The subclass fills the error
 * and empty pages, starts the listeners and decides which view shows. Changes of size, cards, view
 * or scroll mode all end in relayoutSections, which works out direction, scrolling and stretch
 * afresh. Ids from the route are stored first, and their drawer opens on a later turn of the event
 * loop.
 */
#include "screens/bookings/booking_list_screen.h"
#include "utils/error_message.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/realtime_service.h"
#include "services/router/route_match.h"
#include "services/shell/ui/drawer_service.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

BookingListScreen::BookingListScreen(std::optional<QString> bookingId, std::optional<QString> roomBookingId,
                                     QWidget *parent)
    : QWidget(parent), m_bookingId(std::move(bookingId)), m_roomBookingId(std::move(roomBookingId))
{
    // Opaque, so the page it replaces never shows through while the shell swaps pages.
    setAutoFillBackground(true);
    _stack = new QStackedLayout(this);

    // Added first, so the stacked layout makes it the current page until showView picks another.
    m_loadingPage = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(m_loadingPage);
    auto *ring = new BusyRing(m_loadingPage);
    ring->setObjectName(QStringLiteral("bookingsProgress"));
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    _stack->addWidget(m_loadingPage);

    // The error and empty pages go in bare, without a layout; fillErrorPage gives the first one
    // its layout and the subclass gives the second one its own.
    m_errorPage = new QWidget(this);
    m_errorPage->setObjectName(QStringLiteral("bookingsErrorView"));
    _stack->addWidget(m_errorPage);
    m_emptyPage = new QWidget(this);
    m_emptyPage->setObjectName(QStringLiteral("bookingsEmptyView"));
    _stack->addWidget(m_emptyPage);

    m_lists = new QWidget(this);
    auto *listsColumn = new QVBoxLayout(m_lists);
    listsColumn->setContentsMargins(24, 20, 24, 16);
    listsColumn->setSpacing(14);
    // With its margins at zero the slot's layout adds no height of its own while no banner is in
    // it.
    m_bannerSlot = new QWidget(m_lists);
    new QVBoxLayout(m_bannerSlot);
    m_bannerSlot->layout()->setContentsMargins(0, 0, 0, 0);
    listsColumn->addWidget(m_bannerSlot);
    // The direction here is provisional; relayoutSections sets the real one from the window's
    // width.
    m_sections = new QBoxLayout(QBoxLayout::LeftToRight);
    m_sections->setSpacing(24);
    // The heads and notes go in as marked source texts, not through L10n::tr, because
    // retranslateLists later calls retranslate() on the section without handing the texts over
    // again.
    m_newSection = new BookingSection(ORV_TR_NOOP("New Requests"), true, QStringLiteral("check_circle_outline"),
                                     ORV_TR_NOOP("All caught up!"), m_lists);
    m_newSection->setObjectName(QStringLiteral("newRequestsSection"));
    m_historySection = new BookingSection(ORV_TR_NOOP("Recent History"), false, QStringLiteral("history"),
                                         ORV_TR_NOOP("No history yet"), m_lists);
    m_historySection->setObjectName(QStringLiteral("recentHistorySection"));
    m_sections->addWidget(m_newSection, 1);
    m_sections->addWidget(m_historySection, 1);
    listsColumn->addLayout(m_sections, 1);
    // Stacked lists whose sections do not scroll on their own scroll as one page, so
    // every card can be reached by the wheel and by Tab (the area brings the focused
    // card into view). Side by side each section scrolls and the page fits the window.
    m_listsScroll = new QScrollArea(this);
    m_listsScroll->setObjectName(QStringLiteral("bookingListsScroll"));
    m_listsScroll->setAccessibleName(L10n::tr("Bookings"));
    m_listsScroll->setFrameShape(QFrame::NoFrame);
    // The area keeps m_lists as wide as its viewport, so the cards wrap to the window and the
    // horizontal bar can stay off.
    m_listsScroll->setWidgetResizable(true);
    m_listsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listsScroll->setFocusPolicy(Qt::NoFocus);
    // Moves m_lists under the area's viewport, which owns it from here on. Qt also turns on the
    // widget's background fill in this call, so the line that turns it off has to come after it.
    m_listsScroll->setWidget(m_lists);
    m_listsScroll->viewport()->setAutoFillBackground(false);
    m_lists->setAutoFillBackground(false);
    _stack->addWidget(m_listsScroll);
    // New or removed cards change the height a section needs when it does not scroll, so the sizes
    // are worked out again.
    connect(m_newSection, &BookingSection::cardsChanged, this, &BookingListScreen::relayoutSections);
    connect(m_historySection, &BookingSection::cardsChanged, this, &BookingListScreen::relayoutSections);

    if (m_bookingId || m_roomBookingId)
        QTimer::singleShot(0, this, &BookingListScreen::openRouteDrawer);
}

// The realtime service holds lambdas that capture this screen, so each one is taken out before the
// screen goes. A screen that never called startListening has nothing to remove.
BookingListScreen::~BookingListScreen()
{
    if (!m_listening)
        return;
    auto &rt = RealtimeService::instance();
    rt.removeBookingCreatedListener(this);
    rt.removeBookingUpdatedListener(this);
    rt.removeBookingApprovedListener(this);
    rt.removeBookingDeletedListener(this);
    rt.removeRoomBookingChangedListener(this);
}

// Left to the subclass to call, since the handlers end in onRealtime, which is pure virtual here.
// The events' contents are ignored: an event only tells that something changed.
void BookingListScreen::startListening()
{
    auto &rt = RealtimeService::instance();
    auto onBooking = [this](const QJsonObject &) { onRealtime(); };
    rt.addBookingCreatedListener(this, onBooking);
    rt.addBookingUpdatedListener(this, onBooking);
    rt.addBookingApprovedListener(this, onBooking);
    // A deletion delivers a string instead of a JSON object, so the shared handler does not fit.
    rt.addBookingDeletedListener(this, [this](const QString &) { onRealtime(); });
    rt.addRoomBookingChangedListener(this, onBooking);
    m_listening = true;
}

// An absent id never counts as a change, so taking the drawer's query away clears the stored id
// and opens nothing. With "7" stored, "7" again does nothing; no id clears it; a later "7" then
// differs from the empty value and opens the drawer once more.
void BookingListScreen::setRouteIds(std::optional<QString> bookingId, std::optional<QString> roomBookingId)
{
    // Compared before the moves below, which overwrite the old ids.
    const bool changed = (bookingId && bookingId != m_bookingId) || (roomBookingId && roomBookingId != m_roomBookingId);
    m_bookingId = std::move(bookingId);
    m_roomBookingId = std::move(roomBookingId);
    if (changed)
        QTimer::singleShot(0, this, &BookingListScreen::openRouteDrawer);
}

// Leaves it to setRouteIds to decide whether a drawer opens, and answers true whatever the ids
// were.
bool BookingListScreen::takeRouteValues(const RouteMatch &match)
{
    setRouteIds(match.query(QStringLiteral("bookingId")), match.query(QStringLiteral("roomBookingId")));
    return true;
}

void BookingListScreen::retranslateLists()
{
    m_newSection->retranslate();
    m_historySection->retranslate();
    m_listsScroll->setAccessibleName(L10n::tr("Bookings"));
}

// Reads the ids when it runs, not when it was queued, so the latest ones count and with neither
// set nothing opens. No afterClose goes along, so closing such a drawer does not call back into
// the list.
void BookingListScreen::openRouteDrawer()
{
    // A room booking named in the address wins over a booking.
    if (m_roomBookingId)
        openRoomBookingDrawer(*m_roomBookingId);
    else if (m_bookingId)
        openBookingDrawer(*m_bookingId);
}

namespace {
// The arguments are taken by value so they live in the coroutine's frame while the drawer is open.
// The QPointer turns null if the screen is destroyed meanwhile; afterClose, which may capture that
// screen, is then skipped. An empty afterClose is skipped too, as calling it would throw.
QCoro::Task<void> roundTrip(QPointer<QWidget> context, DrawerType type, QVariantMap params,
                            std::function<void()> afterClose)
{
    auto drawer = DrawerService::instance().openDrawer(context, type, params);
    co_await std::move(drawer);
    if (context && afterClose)
        afterClose();
}
} // namespace

// Returns without waiting for the drawer to close: the round trip runs detached, and afterClose
// follows the closing only if this screen still exists.
void BookingListScreen::openBookingDrawer(const QString &id, std::function<void()> afterClose)
{
    AppStart::runDetached(roundTrip(QPointer<QWidget>(this), DrawerType::bookingDetails,
                                    QVariantMap{{QStringLiteral("bookingId"), id}}, std::move(afterClose)));
}

void BookingListScreen::openRoomBookingDrawer(const QString &id, std::function<void()> afterClose)
{
    AppStart::runDetached(roundTrip(QPointer<QWidget>(this), DrawerType::roomBookingDetails,
                                    QVariantMap{{QStringLiteral("roomBookingId"), id}}, std::move(afterClose)));
}

// The lists view is the scroll area, not m_lists, which sits inside the area's viewport and is no
// page of the stack.
void BookingListScreen::showView(View view)
{
    switch (view) {
    case View::Loading: _stack->setCurrentWidget(m_loadingPage); break;
    case View::Error: _stack->setCurrentWidget(m_errorPage); break;
    case View::Lists: _stack->setCurrentWidget(m_listsScroll); break;
    case View::Empty: _stack->setCurrentWidget(m_emptyPage); break;
    }
    relayoutSections();
}

// Reverses showView by comparing the current page; whatever is not loading, error or empty counts
// as the lists.
QString BookingListScreen::shownView() const
{
    QWidget *w = _stack->currentWidget();
    if (w == m_loadingPage)
        return QStringLiteral("loading");
    if (w == m_errorPage)
        return QStringLiteral("error");
    if (w == m_emptyPage)
        return QStringLiteral("empty");
    return QStringLiteral("lists");
}

// Matters only while the sections are stacked; side by side they scroll on their own whatever is
// set here.
void BookingListScreen::setStackedScrolling(bool newRequestsScrolls)
{
    m_newRequestsScrollsWhenStacked = newRequestsScrolls;
    relayoutSections();
}

// The breakpoint looks at the whole window, not at this widget, which may be narrower: a window of
// 1023 stacks the sections, one of 1024 puts them side by side.
void BookingListScreen::relayoutSections()
{
    const int width = window() ? window()->width() : this->width();
    m_sideBySide = width >= kSideBySideWidth;
    m_sections->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const bool newScrolls = m_sideBySide || m_newRequestsScrollsWhenStacked;
    // Sections that do not scroll take the height of all their cards, and the page
    // scrolls instead; the history then follows at its full height too.
    const int inner = m_listsScroll ? m_listsScroll->viewport()->width() - 48 : this->width();
    // The 48 taken off the viewport's width is the lists column's left and right margin of 24
    // each, so a viewport of 800 leaves 752 for the cards.
    m_newSection->setScrolls(newScrolls, inner);
    m_historySection->setScrolls(newScrolls, inner);
    // Factor 0 holds the new requests at the height they ask for; factor 1 shares the height
    // evenly with the history.
    m_sections->setStretchFactor(m_newSection, newScrolls ? 1 : 0);
    // Stacked at their full heights, the height the page has to spare goes below the
    // history rather than between the two sections.
    m_sections->setStretchFactor(m_historySection, 1);
}

void BookingListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayoutSections();
}

QString BookingListScreen::failureText(std::exception_ptr failure)
{
    return mensagemDeErro(failure, ServiceMessage::asItStands);
}

namespace {
// The error page's title and failure text in the theme in force.
void colourListErrorWords(QLabel *title, QLabel *failure)
{
    // Read at each call, so the same function serves the first colouring and later theme switches.
    const bool dark = ThemeProvider::instance().isDark();
    const QColor text = dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    // name() writes the colour as #rrggbb, so the light theme's title becomes "color: #111827".
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(text.name()));
    failure->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
}
} // namespace

// Call it once per screen: it installs a layout on the error page, and Qt refuses a second layout
// on a widget that has one.
BookingListScreen::ErrorParts BookingListScreen::fillErrorPage()
{
    auto *e = new QVBoxLayout(m_errorPage);
    // This stretch and the one after the button share the spare height, which keeps the group in
    // the vertical middle.
    e->addStretch(1);
    auto *icon = Icon::label(QStringLiteral("error_outline"), 48, QColor(0xEF, 0x44, 0x44), m_errorPage);
    icon->setAlignment(Qt::AlignCenter);
    e->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(m_errorPage);
    title->setObjectName(QStringLiteral("errorTitle"));
    title->setAlignment(Qt::AlignCenter);
    e->addWidget(title);
    auto *failure = new QLabel(m_errorPage);
    failure->setObjectName(QStringLiteral("errorText"));
    // The text can come from a failed call, so any markup in it shows as plain characters instead
    // of being rendered.
    failure->setTextFormat(Qt::PlainText);
    failure->setAlignment(Qt::AlignCenter);
    failure->setWordWrap(true);
    failure->setAccessibleDescription(QStringLiteral("alert"));
    e->addWidget(failure);
    // Coloured once by hand, since the signal below reports only later switches. The labels are
    // children of the page that serves as the connection's context, so the captured pointers and
    // the connection end together.
    colourListErrorWords(title, failure);
    // A theme switch recolours the words where they stand.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, m_errorPage,
            [title, failure] { colourListErrorWords(title, failure); });
    auto *retry = new QPushButton(m_errorPage);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    e->addSpacing(8);
    e->addWidget(retry, 0, Qt::AlignCenter);
    e->addStretch(1);
    return {title, failure, retry};
}
