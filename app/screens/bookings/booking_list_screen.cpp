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
    : QWidget(parent), _bookingId(std::move(bookingId)), _roomBookingId(std::move(roomBookingId))
{
    // Opaque, so the page it replaces never shows through while the shell swaps pages.
    setAutoFillBackground(true);
    _stack = new QStackedLayout(this);

    _loadingPage = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(_loadingPage);
    auto *ring = new BusyRing(_loadingPage);
    ring->setObjectName(QStringLiteral("bookingsProgress"));
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    _stack->addWidget(_loadingPage);

    _errorPage = new QWidget(this);
    _errorPage->setObjectName(QStringLiteral("bookingsErrorView"));
    _stack->addWidget(_errorPage);
    _emptyPage = new QWidget(this);
    _emptyPage->setObjectName(QStringLiteral("bookingsEmptyView"));
    _stack->addWidget(_emptyPage);

    _lists = new QWidget(this);
    auto *listsColumn = new QVBoxLayout(_lists);
    listsColumn->setContentsMargins(24, 20, 24, 16);
    listsColumn->setSpacing(14);
    _bannerSlot = new QWidget(_lists);
    new QVBoxLayout(_bannerSlot);
    _bannerSlot->layout()->setContentsMargins(0, 0, 0, 0);
    listsColumn->addWidget(_bannerSlot);
    _sections = new QBoxLayout(QBoxLayout::LeftToRight);
    _sections->setSpacing(24);
    _newSection = new BookingSection(ORV_TR_NOOP("New Requests"), true, QStringLiteral("check_circle_outline"),
                                     ORV_TR_NOOP("All caught up!"), _lists);
    _newSection->setObjectName(QStringLiteral("newRequestsSection"));
    _historySection = new BookingSection(ORV_TR_NOOP("Recent History"), false, QStringLiteral("history"),
                                         ORV_TR_NOOP("No history yet"), _lists);
    _historySection->setObjectName(QStringLiteral("recentHistorySection"));
    _sections->addWidget(_newSection, 1);
    _sections->addWidget(_historySection, 1);
    listsColumn->addLayout(_sections, 1);
    // Stacked lists whose sections do not scroll on their own scroll as one page, so
    // every card can be reached by the wheel and by Tab (the area brings the focused
    // card into view). Side by side each section scrolls and the page fits the window.
    _listsScroll = new QScrollArea(this);
    _listsScroll->setObjectName(QStringLiteral("bookingListsScroll"));
    _listsScroll->setAccessibleName(L10n::tr("Bookings"));
    _listsScroll->setFrameShape(QFrame::NoFrame);
    _listsScroll->setWidgetResizable(true);
    _listsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _listsScroll->setFocusPolicy(Qt::NoFocus);
    _listsScroll->setWidget(_lists);
    _listsScroll->viewport()->setAutoFillBackground(false);
    _lists->setAutoFillBackground(false);
    _stack->addWidget(_listsScroll);
    connect(_newSection, &BookingSection::cardsChanged, this, &BookingListScreen::relayoutSections);
    connect(_historySection, &BookingSection::cardsChanged, this, &BookingListScreen::relayoutSections);

    if (_bookingId || _roomBookingId)
        QTimer::singleShot(0, this, &BookingListScreen::openRouteDrawer);
}

BookingListScreen::~BookingListScreen()
{
    if (!_listening)
        return;
    auto &rt = RealtimeService::instance();
    rt.removeBookingCreatedListener(this);
    rt.removeBookingUpdatedListener(this);
    rt.removeBookingApprovedListener(this);
    rt.removeBookingDeletedListener(this);
    rt.removeRoomBookingChangedListener(this);
}

void BookingListScreen::startListening()
{
    auto &rt = RealtimeService::instance();
    auto onBooking = [this](const QJsonObject &) { onRealtime(); };
    rt.addBookingCreatedListener(this, onBooking);
    rt.addBookingUpdatedListener(this, onBooking);
    rt.addBookingApprovedListener(this, onBooking);
    rt.addBookingDeletedListener(this, [this](const QString &) { onRealtime(); });
    rt.addRoomBookingChangedListener(this, onBooking);
    _listening = true;
}

void BookingListScreen::setRouteIds(std::optional<QString> bookingId, std::optional<QString> roomBookingId)
{
    const bool changed = (bookingId && bookingId != _bookingId) || (roomBookingId && roomBookingId != _roomBookingId);
    _bookingId = std::move(bookingId);
    _roomBookingId = std::move(roomBookingId);
    if (changed)
        QTimer::singleShot(0, this, &BookingListScreen::openRouteDrawer);
}

bool BookingListScreen::takeRouteValues(const RouteMatch &match)
{
    setRouteIds(match.query(QStringLiteral("bookingId")), match.query(QStringLiteral("roomBookingId")));
    return true;
}

void BookingListScreen::openRouteDrawer()
{
    // A room booking named in the address wins over a booking.
    if (_roomBookingId)
        openRoomBookingDrawer(*_roomBookingId);
    else if (_bookingId)
        openBookingDrawer(*_bookingId);
}

namespace {
QCoro::Task<void> roundTrip(QPointer<QWidget> context, DrawerType type, QVariantMap params,
                            std::function<void()> afterClose)
{
    auto drawer = DrawerService::instance().openDrawer(context, type, params);
    co_await std::move(drawer);
    if (context && afterClose)
        afterClose();
}
} // namespace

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

void BookingListScreen::showView(View view)
{
    switch (view) {
    case View::Loading: _stack->setCurrentWidget(_loadingPage); break;
    case View::Error: _stack->setCurrentWidget(_errorPage); break;
    case View::Lists: _stack->setCurrentWidget(_listsScroll); break;
    case View::Empty: _stack->setCurrentWidget(_emptyPage); break;
    }
    relayoutSections();
}

QString BookingListScreen::shownView() const
{
    QWidget *w = _stack->currentWidget();
    if (w == _loadingPage)
        return QStringLiteral("loading");
    if (w == _errorPage)
        return QStringLiteral("error");
    if (w == _emptyPage)
        return QStringLiteral("empty");
    return QStringLiteral("lists");
}

void BookingListScreen::setStackedScrolling(bool newRequestsScrolls)
{
    _newRequestsScrollsWhenStacked = newRequestsScrolls;
    relayoutSections();
}

void BookingListScreen::relayoutSections()
{
    const int width = window() ? window()->width() : this->width();
    _sideBySide = width >= kSideBySideWidth;
    _sections->setDirection(_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const bool newScrolls = _sideBySide || _newRequestsScrollsWhenStacked;
    // Sections that do not scroll take the height of all their cards, and the page
    // scrolls instead; the history then follows at its full height too.
    const int inner = _listsScroll ? _listsScroll->viewport()->width() - 48 : this->width();
    _newSection->setScrolls(newScrolls, inner);
    _historySection->setScrolls(newScrolls, inner);
    _sections->setStretchFactor(_newSection, newScrolls ? 1 : 0);
    _sections->setStretchFactor(_historySection, newScrolls ? 1 : 0);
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

BookingListScreen::ErrorParts BookingListScreen::fillErrorPage()
{
    const bool dark = ThemeProvider::instance().isDark();
    const QColor text = dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x11, 0x18, 0x27);
    const QColor muted = dark ? QColor(0xA1, 0xA1, 0xAA) : QColor(0x6B, 0x72, 0x80);
    auto *e = new QVBoxLayout(_errorPage);
    e->addStretch(1);
    auto *icon = Icon::label(QStringLiteral("error_outline"), 48, QColor(0xEF, 0x44, 0x44), _errorPage);
    icon->setAlignment(Qt::AlignCenter);
    e->addWidget(icon);
    auto *title = new QLabel(_errorPage);
    title->setObjectName(QStringLiteral("errorTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(text.name()));
    e->addWidget(title);
    auto *failure = new QLabel(_errorPage);
    failure->setObjectName(QStringLiteral("errorText"));
    failure->setTextFormat(Qt::PlainText);
    failure->setAlignment(Qt::AlignCenter);
    failure->setWordWrap(true);
    failure->setAccessibleDescription(QStringLiteral("alert"));
    failure->setStyleSheet(QStringLiteral("color: %1;").arg(muted.name()));
    e->addWidget(failure);
    auto *retry = new QPushButton(_errorPage);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    e->addSpacing(8);
    e->addWidget(retry, 0, Qt::AlignCenter);
    e->addStretch(1);
    return {title, failure, retry};
}
