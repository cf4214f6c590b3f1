/*
 * Shows one day of room bookings as a grid of painted cards under a week strip, and leads from a
 * card to the room's day panel, the booking form and the sending of a booking. Day, week, loading
 * flag, error and booked slots are the shared state: the handlers change it, loadAvailability
 * starts a request, and render draws the page from whatever the state then holds. Answers arrive
 * asynchronously, so a load counts only while it is the latest one and the screen still exists.
 * The panels run on their own and come back to the screen through guarded pointers.
 */
#include "screens/rooms/rooms_screen.h"
#include "widgets/common/keyboard_access.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/create_check.h"
#include "services/navigation_service.h"
#include "services/rooms/room_rules.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/quick_fill.h"
#include "utils/session_end.h"
#include "widgets/booking/booking_created_celebration.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/form_state.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/spinner.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/roving_focus.h"
#include "widgets/rooms/room_booking_form.h"
#include "widgets/rooms/room_day_panel.h"
#include "widgets/rooms/rooms_ui.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace RoomsUi;

namespace {

// Qt numbers the days from Monday = 1 to Sunday = 7, so 6 and 7 are the weekend. An invalid date
// has day 0 and counts as a weekday here.
bool weekend(const QDate &d)
{
    return d.dayOfWeek() >= 6;
}

// The code doubles as the key of m_bookedSlots, so every lookup of a room's slots has to go
// through it.
QString code(RoomType room)
{
    return Rooms::roomCode(room);
}

QLabel *centred(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

} // namespace

QString RoomsScreen::codeOf(RoomType room)
{
    return code(room);
}

// The order matters towards the end: retranslate() finishes in render(), which touches the strip,
// all the pages and the cards, so it can run only once they exist. The first load follows it, and
// the refresh timer starts last.
RoomsScreen::RoomsScreen(bool inFlowPanel, QWidget *parent)
    : QWidget(parent), m_inFlowPanel(inFlowPanel), m_selectedDay(now().date())
{
    setObjectName(QStringLiteral("roomsScreen"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 4);
    m_monthLabel = new QLabel(this);
    m_monthLabel->setObjectName(QStringLiteral("roomsMonth"));
    top->addWidget(m_monthLabel, 1);
    m_today = new QPushButton(this);
    m_today->setObjectName(QStringLiteral("roomsToday"));
    m_today->setCursor(Qt::PointingHandCursor);
    connect(m_today, &QPushButton::clicked, this, &RoomsScreen::goToToday);
    top->addWidget(m_today);
    col->addLayout(top);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(8, 4, 8, 8);
    strip->setSpacing(4);
    m_prevWeek = iconButton(QStringLiteral("chevron_left"), L10n::tr("Previous week"), QColor(0x9C, 0xA3, 0xAF), this);
    m_prevWeek->setObjectName(QStringLiteral("previousWeek"));
    connect(m_prevWeek, &QPushButton::clicked, this, [this] { moveWeek(-1); });
    strip->addWidget(m_prevWeek);
    for (int i = 0; i < 7; ++i) {
        auto *cell = new WeekDayCell(this);
        cell->setObjectName(QStringLiteral("dayCell%1").arg(i));
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // One day is chosen: heard as a radio button with its checked state.
        KeyboardAccess::setChoiceRole(cell, QAccessible::RadioButton);
        KeyboardAccess::setChoiceState(cell, false);
        // The date is worked out at the click, not when the cell was drawn. The clock may have
        // passed midnight since the last render, so dayDisabled is asked again instead of relying
        // on the cell's enabled state.
        connect(cell, &QPushButton::clicked, this, [this, i] {
            const QDate day = weekDates().value(i);
            if (!dayDisabled(day))
                selectDay(day);
        });
        // The strip turns by a sideways swipe too; a press that stays put is a tap.
        cell->installEventFilter(this);
        m_dayCells << cell;
        strip->addWidget(cell, 1);
    }
    // The days are one Tab stop, on the chosen day; past and weekend days are passed
    // over. Choosing a day asks the service for its bookings, so the arrows only move
    // and Space or Enter chooses.
    m_dayFocus = new RovingFocus(this);
    m_dayFocus->setItems(QList<QWidget *>(m_dayCells.cbegin(), m_dayCells.cend()));
    m_nextWeek = iconButton(QStringLiteral("chevron_right"), L10n::tr("Next week"), QColor(0x9C, 0xA3, 0xAF), this);
    m_nextWeek->setObjectName(QStringLiteral("nextWeek"));
    connect(m_nextWeek, &QPushButton::clicked, this, [this] { moveWeek(1); });
    strip->addWidget(m_nextWeek);
    col->addLayout(strip);

    // The order in which pages are added counts: weekend 0, loading 1, error 2, cards 3. render()
    // picks the first three by pointer but the cards by the index 3, so a page put in before them
    // would break that choice.
    _stack = new QStackedLayout;
    col->addLayout(_stack, 1);

    m_weekendPage = new QWidget(this);
    auto *wl = new QVBoxLayout(m_weekendPage);
    wl->addStretch(1);
    wl->addWidget(Icon::label(QStringLiteral("weekend"), 56, QColor(0x9C, 0xA3, 0xAF), m_weekendPage), 0, Qt::AlignHCenter);
    m_weekendTitle = centred({}, QStringLiteral("font-size: 18px; font-weight: 700;"), m_weekendPage);
    m_weekendTitle->setObjectName(QStringLiteral("weekendTitle"));
    m_weekendText = centred({}, QStringLiteral("color: #9CA3AF;"), m_weekendPage);
    wl->addWidget(m_weekendTitle);
    wl->addWidget(m_weekendText);
    wl->addStretch(2);
    _stack->addWidget(m_weekendPage);

    m_loadingPage = new QWidget(this);
    auto *ll = new QVBoxLayout(m_loadingPage);
    auto *spinner = new Spinner(QColor(Palette::kAccent), m_loadingPage, 32);
    spinner->setObjectName(QStringLiteral("roomsSpinner"));
    spinner->setAccessibleName(L10n::tr("Loading"));
    ll->addWidget(spinner, 0, Qt::AlignCenter);
    _stack->addWidget(m_loadingPage);

    m_errorPage = new QWidget(this);
    auto *el = new QVBoxLayout(m_errorPage);
    el->addStretch(1);
    el->addWidget(Icon::label(QStringLiteral("error_outline"), 56, QColor(0xF4, 0x43, 0x36), m_errorPage), 0, Qt::AlignHCenter);
    m_errorTitle = centred({}, QStringLiteral("font-size: 18px; font-weight: 700;"), m_errorPage);
    m_errorText = centred({}, QStringLiteral("color: #9CA3AF;"), m_errorPage);
    m_errorText->setObjectName(QStringLiteral("roomsErrorText"));
    m_errorText->setAccessibleDescription(QStringLiteral("alert"));
    m_retry = new QPushButton(m_errorPage);
    m_retry->setObjectName(QStringLiteral("roomsRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this, [this] { loadAvailability(true); });
    m_pullHint = centred({}, QStringLiteral("color: #9CA3AF; font-size: 11px;"), m_errorPage);
    el->addWidget(m_errorTitle);
    el->addWidget(m_errorText);
    el->addWidget(m_retry, 0, Qt::AlignHCenter);
    el->addWidget(m_pullHint);
    el->addStretch(2);
    _stack->addWidget(m_errorPage);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("roomsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_gridPage = new QWidget;
    m_gridPage->setObjectName(QStringLiteral("roomGrid"));
    m_gridPage->setStyleSheet(QStringLiteral("#roomGrid { background: transparent; }"));
    m_grid = new QGridLayout(m_gridPage);
    m_grid->setContentsMargins(16, 16, 16, 16);
    m_grid->setSpacing(12);
    const auto order = RoomBooking::displayOrder();
    for (int i = 0; i < order.size(); ++i) {
        auto *c = new RoomCard(order[i], m_gridPage);
        const RoomType room = order[i];
        connect(c, &RoomCard::tapped, this, [this, room] { showRoomDetail(room); });
        // Two columns, filled row by row: the fourth room, i = 3, lands in row 1, column 1.
        m_grid->addWidget(c, i / 2, i % 2);
        m_cards << c;
    }
    // With up to four rooms, row 2 is empty and takes the spare height, which keeps the cards
    // together at the top.
    m_grid->setRowStretch(2, 1);
    scroll->setWidget(m_gridPage);
    _stack->addWidget(scroll);

    // The error view asks for a pull, the cards allow one: both reload with the spinner.
    QScrollBar *bar = scroll->verticalScrollBar();
    // The pull is allowed only while the cards are scrolled to the very top; further down, the
    // same gesture has to remain a scroll.
    m_pull = new PullToRefresh(this, [bar] { return bar->value() <= bar->minimum(); },
                              [this] { loadAvailability(true); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { loadAvailability(true); });

    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &RoomsScreen::refreshTick);
    retranslate();
    // A theme switch only restyles the page: the chosen day and week, the cards and the
    // reader's place stay, and nothing is asked of the service again.
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &RoomsScreen::render);
    loadAvailability(true);
    m_timer->start();
}

bool RoomsScreen::dark() const
{
    return Palette::isDarkTheme(this);
}

// Seven days from Sunday to Saturday, counted from the current date each time. The remainder turns
// Qt's Sunday, 7, into 0: on a Wednesday (3) the list starts three days back, on a Sunday it
// starts that same day. An offset of 1 shifts the whole list by 7 days, -1 by a week the other
// way.
QList<QDate> RoomsScreen::weekDates() const
{
    const QDate today = now().date();
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7)).addDays(7 * m_weekOffset);
    QList<QDate> out;
    for (int i = 0; i < 7; ++i)
        out << sunday.addDays(i);
    return out;
}

// Today stays open to choice even on a Saturday or Sunday, when the weekend page answers for it.
// Other days are closed if they are past or fall on a weekend.
bool RoomsScreen::dayDisabled(const QDate &day) const
{
    const QDate today = now().date();
    return day != today && (day < today || weekend(day));
}

// Takes the day as given, with no check of dayDisabled; the strip's click handler makes that check
// before it calls.
void RoomsScreen::selectDay(const QDate &day)
{
    m_selectedDay = day;
    loadAvailability(true);
}

void RoomsScreen::goToToday()
{
    // The strip comes back to the current week too, so the selected cell stays in view.
    m_weekOffset = 0;
    selectDay(now().date());
}

// The new week opens on its first weekday. The list begins with Sunday, so the loop passes over
// one day and stops at Monday.
void RoomsScreen::moveWeek(int delta)
{
    m_weekOffset += delta;
    const auto days = weekDates();
    QDate pick = days.constFirst();
    for (const QDate &d : days)
        if (!weekend(d)) {
            pick = d;
            break;
        }
    selectDay(pick);
}

// Content follows the finger: a leftward swipe has a negative velocity and brings the next week, a
// rightward one the week before.
void RoomsScreen::swipeWeek(double velocity)
{
    moveWeek(velocity < 0 ? 1 : velocity > 0 ? -1 : 0);
}

// Watches the mouse on the day cells to tell a swipe from a tap. The press opens m_stripDrag,
// moves update it, and the release closes it. Until the movement is recognised as a swipe, events
// pass through untouched, so an ordinary click on a cell works as usual.
bool RoomsScreen::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<WeekDayCell *>(watched);
    if (!cell || !m_dayCells.contains(cell))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton)
            m_stripDrag = StripDrag{me->globalPosition(), me->globalPosition(), me->globalPosition(), me->timestamp(),
                                    me->timestamp(), false};
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!m_stripDrag || !(me->buttons() & Qt::LeftButton))
            break;
        StripDrag &d = *m_stripDrag;
        // Only the latest two samples are kept, since the speed at the end of the swipe is what
        // counts, not the average over its whole length.
        d.before = d.last;
        d.beforeAt = d.lastAt;
        d.last = me->globalPosition();
        d.lastAt = me->timestamp();
        const QPointF moved = d.last - d.start;
        // The movement has to exceed the slop sideways and be more sideways than vertical. Once
        // recognised, a swipe stays one until the release, even if the pointer wanders back to
        // where it began.
        if (!d.swiping && std::abs(moved.x()) > kSwipeSlop && std::abs(moved.x()) > std::abs(moved.y()))
            d.swiping = true;
        if (d.swiping) {
            // A swipe is no tap: the day under the finger is not chosen on release.
            cell->setDown(false);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton || !m_stripDrag)
            break;
        const StripDrag d = *m_stripDrag;
        // The drag is copied and cleared before anything else happens, so no state is left over
        // for the next press, whichever way this release goes on.
        m_stripDrag.reset();
        if (!d.swiping)
            break;
        cell->setDown(false);
        // The speed over the last stretch of the swipe; a pointer that came to rest
        // before letting go ends it still.
        StripDrag end = d;
        const quint64 at = me->timestamp();
        // A release at a new place counts as one more sample, taken at the time of the release. If
        // the place is unchanged, the time since the last move tells whether the pointer had come
        // to rest.
        if (me->globalPosition() != end.last) {
            end.before = end.last;
            end.beforeAt = end.lastAt;
            end.last = me->globalPosition();
            end.lastAt = at;
        }
        double velocity = 0;
        // The timestamps are unsigned, so their order is checked before each use of a difference;
        // a backward step would otherwise wrap to a huge number. The divisor is at least 1 ms,
        // which covers two samples with the same time. From x = 300 to x = 276 in 12 ms gives -24
        // * 1000 / 12 = -2000 pixels a second. Speeds under kMinFlingVelocity count as zero.
        if (at >= end.lastAt && at - end.lastAt <= quint64(kRestMs) && end.lastAt >= end.beforeAt) {
            const double ms = std::max<double>(1.0, double(end.lastAt - end.beforeAt));
            velocity = (end.last.x() - end.before.x()) * 1000.0 / ms;
            if (std::abs(velocity) < kMinFlingVelocity)
                velocity = 0;
        }
        swipeWeek(velocity);
        break; // the cell, no longer down, takes the release as no click
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// The timer reloads only while today is the chosen day, and without the spinner, so the cards stay
// up while the answer is on its way.
void RoomsScreen::refreshTick()
{
    if (m_selectedDay == now().date())
        loadAvailability(false);
}

// Clears the old error and draws at once, then starts the request without waiting for it. With
// showLoading false, m_loading is left as it is: a spinner already showing stays until an answer
// comes, and cards already showing are not taken away.
void RoomsScreen::loadAvailability(bool showLoading)
{
    m_error.reset();
    if (showLoading)
        m_loading = true;
    render();
    AppStart::runDetached(runLoad());
}

// Fetches the slots of the chosen day and draws the outcome. On success the slots are replaced as
// a whole. On failure the old ones are kept, but the error page takes the place of the cards,
// after a silent refresh as well.
QCoro::Task<void> RoomsScreen::runLoad()
{
    QPointer<RoomsScreen> self(this);
    // Each load takes the next number. If one day is chosen and then another, the loads are 1 and
    // 2; when answer 1 arrives, the latest number is 2, so it is dropped and cannot put the first
    // day's slots under the second day's heading.
    const int serial = ++m_loadSerial;
    RoomDaySlots bySlots;
    std::exception_ptr failure;
    try {
        auto call = Rooms::loadBookedSlots(m_selectedDay);
        bySlots = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first because m_loadSerial belongs to the screen, which may have been
    // destroyed during the wait. An overtaken load leaves without clearing m_loading or emitting
    // loadFinished; the newer load does both.
    if (!self || serial != m_loadSerial)
        co_return;
    if (failure) {
        m_error = errorMessage(failure);
    } else {
        m_bookedSlots = bySlots;
    }
    m_loading = false;
    render();
    Q_EMIT loadFinished();
}

// Draws everything from the current state and asks the service for nothing, so it can be called
// after any change: a load, a new language or a theme switch.
void RoomsScreen::render()
{
    const bool dk = dark();
    const QString text = hex(textColour(dk));
    m_monthLabel->setText(DateFormat::format(m_selectedDay, QStringLiteral("MMMM yyyy")));
    m_monthLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(text));
    const QDate today = now().date();
    styleTodayButton(m_today, m_selectedDay != today, dk);
    // Both weekDates() and m_dayCells hold seven entries, and the loop indexes them side by side.
    const auto days = weekDates();
    for (int i = 0; i < 7; ++i) {
        const QDate day = days[i];
        WeekDayCell *cell = m_dayCells[i];
        const bool disabled = dayDisabled(day);
        // A closed day is never drawn as chosen, even when m_selectedDay points at it; in that
        // case the keyboard stop is not moved either.
        const bool selected = day == m_selectedDay && !disabled;
        // Some languages abbreviate with a full stop: "lun." becomes "LUN", with the day number on
        // the line below.
        QString name = DateFormat::format(day, QStringLiteral("EEE")).remove(u'.').toUpper();
        cell->setText(name + u'\n' + QString::number(day.day()));
        cell->setAccessibleName(DateFormat::format(day, QStringLiteral("EEEE, MMMM d")));
        cell->setEnabled(!disabled);
        KeyboardAccess::setChoiceState(cell, selected);
        if (selected)
            m_dayFocus->setStop(cell);
        WeekDayCell::Look look;
        // Today on a weekend can be chosen but has no bookings to show, so it lies between a
        // closed day and an open one: 0.35, 0.5, 1.0.
        look.opacity = disabled ? 0.35 : (day == today && weekend(day)) ? 0.5 : 1.0;
        look.text = selected ? (dk ? QColor(Qt::black) : QColor(Qt::white)) : textColour(dk);
        look.fill = selected ? (dk ? QColor(Qt::white) : QColor(Qt::black)) : QColor(Qt::transparent);
        if (day == today && !selected) {
            look.outline = textColour(dk);
            look.outline.setAlphaF(0.3);
        }
        cell->setLook(look);
    }
    // A new style sheet replaces the former one entirely, so size and weight are repeated here
    // along with the theme's colour.
    m_weekendTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(text));
    m_errorTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(text));
    // The order decides. A weekend day shows its page whatever the load is doing or has returned;
    // then the spinner comes before an error, and the cards appear only when neither applies.
    if (weekend(m_selectedDay))
        _stack->setCurrentWidget(m_weekendPage);
    else if (m_loading)
        _stack->setCurrentWidget(m_loadingPage);
    else if (m_error) {
        m_errorText->setText(*m_error);
        _stack->setCurrentWidget(m_errorPage);
    } else {
        // One time is taken for all cards, so that they agree on which rooms are in use at this
        // moment. A room without an entry in m_bookedSlots gets an empty list.
        const QDateTime n = now();
        for (RoomCard *c : std::as_const(m_cards))
            c->setDay(m_bookedSlots.value(code(c->room())), m_selectedDay, n, dk);
        _stack->setCurrentIndex(3);
    }
}

// Sets the fixed texts in the current language. It ends in render() because the month, the day
// names and the card badges are translated there, not here.
void RoomsScreen::retranslate()
{
    setAccessibleName(L10n::tr("Rooms"));
    m_today->setText(L10n::tr("Today"));
    m_today->setAccessibleName(L10n::tr("Today"));
    m_prevWeek->setToolTip(L10n::tr("Previous week"));
    m_prevWeek->setAccessibleName(L10n::tr("Previous week"));
    m_nextWeek->setToolTip(L10n::tr("Next week"));
    m_nextWeek->setAccessibleName(L10n::tr("Next week"));
    m_weekendTitle->setText(L10n::tr("No bookings on weekends"));
    m_weekendText->setText(L10n::tr("Room bookings are available Monday to Friday"));
    m_errorTitle->setText(L10n::tr("Error loading rooms"));
    m_retry->setText(L10n::tr("Retry"));
    m_retry->setAccessibleName(L10n::tr("Retry"));
    m_pullHint->setText(L10n::tr("Or pull down to refresh"));
    for (RoomCard *c : std::as_const(m_cards))
        c->setAccessibleName(RoomBooking::roomLabel(c->room()));
    render();
}

void RoomsScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void RoomsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCards();
}

// Chosen anew at each resize: a screen wider than 640 gets 1.45, and one of exactly 640 still gets
// 0.95.
void RoomsScreen::layoutCards()
{
    const double ratio = width() > 640 ? 1.45 : 0.95;
    for (RoomCard *c : std::as_const(m_cards))
        c->setAspect(ratio);
}

RoomCard *RoomsScreen::card(RoomType room) const
{
    for (RoomCard *c : m_cards)
        if (c->room() == room)
            return c;
    return nullptr;
}

// Opens the room's day as a panel. Slots and day are copied at this point, so a later refresh or
// change of day does not alter an open panel, and building it again in another language shows the
// same bookings.
void RoomsScreen::showRoomDetail(RoomType room)
{
    const QList<BookedSlot> daySlots = m_bookedSlots.value(code(room));
    const QDate day = m_selectedDay;
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<RoomsScreen> self(this);
    const bool flow = m_inFlowPanel;
    PanelBuilder builder = [=]() -> QWidget * {
        // Built again in a new language, the panel takes the theme in force then.
        const bool dk = Palette::isDarkTheme(self);
        auto onBook = [self, room] {
            if (self)
                self->showBookingForm(room);
        };
        if (flow)
            return new RoomDayPanel(room, daySlots, day, dk, onBook, [] { rebobinarPainel(); },
                                    L10n::trArgs("Step %s of %s", {2, 3}));
        return new RoomDayPanel(room, daySlots, day, dk, onBook);
    };
    AdaptivePanelOptions o;
    o.backgroundColor = Qt::transparent;
    o.replace = true;
    o.desktopMaxWidth = 560;
    // The values are passed as parameters, not captured: a coroutine keeps its parameters in its
    // own frame, while captures live in the lambda object, which is gone at the end of this
    // statement. Captured values would dangle after the first wait.
    AppStart::runDetached([](QWidget *ctx, PanelBuilder b, AdaptivePanelOptions opts) -> QCoro::Task<void> {
        auto shown = showAdaptivePanel(ctx, std::move(b), std::move(opts));
        co_await std::move(shown);
    }(this, std::move(builder), std::move(o)));
}

// Without a navigator, an AuthProvider as its session or a signed-in user, quickFillEnabled is
// asked with no address at all.
bool RoomsScreen::quickFill() const
{
    RootNavigator *nav = rootNavigatorOf(const_cast<RoomsScreen *>(this));
    auto *auth = nav ? qobject_cast<AuthProvider *>(nav->session()) : nullptr;
    const auto user = auth ? auth->currentUser() : std::nullopt;
    return quickFillEnabled(user ? std::optional<QString>(user->email()) : std::nullopt);
}

// Opens the form for the day chosen at this moment, in place of the panel before it. Within the
// flow the form is step 3 of 3, and its way back opens the room's day panel again.
void RoomsScreen::showBookingForm(RoomType room)
{
    const QDate day = m_selectedDay;
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<RoomsScreen> self(this);
    const bool flow = m_inFlowPanel;
    PanelBuilder builder = [=]() -> QWidget * {
        const bool dk = Palette::isDarkTheme(self);
        // Made once per built form and not per send, so pressing the button again after a failure
        // repeats the request under the same id. A form rebuilt for a new language starts with a
        // new id.
        const QString requestId = ApiService::newRequestId();
        // The captures belong to the lambda object and not to the coroutine's frame, so they are
        // used only before the wait; afterwards only the local result is touched.
        RoomBookingForm::Submit submit = [self, requestId](QJsonObject booking) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            auto sent = self->submitBooking(std::move(booking), requestId);
            const bool ok = co_await std::move(sent);
            co_return ok;
        };
        RoomBookingForm *form = flow ? new RoomBookingForm(room, day, dk, submit, [self, room] {
                                                 if (self)
                                                     self->showRoomDetail(room);
                                             }, L10n::trArgs("Step %s of %s", {3, 3}))
                                           : new RoomBookingForm(room, day, dk, submit);
        form->setQuickFill(self && self->quickFill());
        return form;
    };
    AdaptivePanelOptions o;
    o.backgroundColor = Qt::transparent;
    o.replace = true;
    o.desktopMaxWidth = 560;
    AppStart::runDetached([](QWidget *ctx, PanelBuilder b, AdaptivePanelOptions opts) -> QCoro::Task<void> {
        auto shown = showAdaptivePanel(ctx, std::move(b), std::move(opts));
        co_await std::move(shown);
    }(this, std::move(builder), std::move(o)));
}

// Sends the booking and answers true if it was made, false if not. A lost answer is cleared up
// first by looking among the user's bookings; a real failure is then shown, and success reloads
// the day and opens the celebration.
QCoro::Task<bool> RoomsScreen::submitBooking(QJsonObject booking, QString requestId)
{
    QPointer<RoomsScreen> self(this);
    QString id;
    // Taken before the request goes out, so that a booking made by this send cannot be older than
    // the time the later look starts from.
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    std::exception_ptr failure;
    try {
        // The booking is not moved into the call, because the look for a sent booking needs it
        // again if the answer stays away.
        auto call = Rooms::createRoomBooking(booking, requestId.isEmpty() ? ApiService::newRequestId() : requestId);
        id = co_await std::move(call);
    } catch (...) {
        // The exception is only stored here, since C++ allows no co_await inside a catch block and
        // the look that may follow has to wait.
        failure = std::current_exception();
    }
    if (failure && CreateCheck::uncertain(failure)) {
        // No answer is no proof of failure: the user's own room bookings say whether
        // this one was made before the form invites a second send.
        auto look = Rooms::lookForSentBooking(booking, sentAt);
        const Rooms::SentBookingLook found = co_await std::move(look);
        const bool saved = found.finding == CreateCheck::CheckFinding::wasCreated;
        if (self) {
            if (saved)
                SnackBar::show(self, CreateCheck::message(found.finding));
            else
                SnackBar::failure(self, CreateCheck::message(found.finding));
        }
        // If the booking was not found, its message has already been shown, so this leaves before
        // the general failure message. If it was found, the failure is dropped and its id is used
        // as if the first answer had arrived.
        if (!saved)
            co_return false;
        failure = nullptr;
        id = found.id;
    }
    if (failure) {
        const QString message = errorMessage(failure);
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (self && !sessionEnd(failure))
            SnackBar::failure(self, L10n::trArgs("Failed to book room: %s", {message}));
        co_return false;
    }
    // The booking exists even though the screen is gone, so the answer is still true; only the
    // reload and the celebration are left out.
    if (!self)
        co_return true;
    loadAvailability(true);
    // The celebration takes the form's place; then the new booking opens in my bookings.
    const QString target = id.isEmpty() ? QStringLiteral("/app/my-bookings")
                                        : QStringLiteral("/app/my-bookings?roomBookingId=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
    // Dismissing and dragging are switched off because the way on to the bookings hangs on the
    // celebration's callback; a panel closed by either would skip it.
    AdaptivePanelOptions o;
    o.replace = true;
    o.isDismissible = false;
    o.enableDrag = false;
    PanelBuilder celebrate = [target]() -> QWidget * {
        auto *holder = new QWidget;
        QPointer<QWidget> guard(holder);
        auto *l = new QVBoxLayout(holder);
        l->addWidget(new BookingCreatedCelebration([guard, target] {
            if (guard)
                AdaptivePanel::close(guard);
            // The navigation waits for the next turn of the event loop, when the celebration's
            // callback has returned and no longer runs inside a widget that is being closed. It
            // holds its own copy of the target and needs neither the panel nor the screen.
            QTimer::singleShot(0, [target] { NavigationService::instance().navigateTo(target); });
        }, holder));
        return holder;
    };
    // The celebration is not awaited, so the form gets its answer straight away and not when the
    // celebration closes.
    AppStart::runDetached([](QWidget *ctx, PanelBuilder b, AdaptivePanelOptions opts) -> QCoro::Task<void> {
        auto shown = showAdaptivePanel(ctx, std::move(b), std::move(opts));
        co_await std::move(shown);
    }(this, std::move(celebrate), std::move(o)));
    co_return true;
}

// ---- card

RoomCard::RoomCard(RoomType room, QWidget *parent) : QWidget(parent), m_room(room)
{
    setObjectName(QStringLiteral("roomCard_") + Rooms::roomCode(room));
    setCursor(Qt::PointingHandCursor);
    // Keyboard activation emits the same signal as a mouse release, so whoever listens to tapped
    // serves both.
    KeyboardAccess::makeActivatable(this, [this] { Q_EMIT tapped(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(120);
}

// Works out all that paintEvent shows and stores it, so painting does no counting. Being in use
// wins over the free hours: a busy room shows the red badge however many hours remain. Otherwise 6
// free hours read "6h free", unless the rules answer "Available", which is compared in English and
// translated only for display.
void RoomCard::setDay(const QList<BookedSlot> &daySlots, const QDate &day, const QDateTime &now, bool dark)
{
    const int free = Rooms::availableHoursApproved(daySlots);
    const auto badge = Rooms::freeBadge(free);
    m_busy = Rooms::isRoomBusyNow(daySlots, day, now);
    _badge = m_busy ? QStringLiteral("BUSY") : badge.text == u"Available" ? L10n::tr("Available") : L10n::trArgs("%sh free", {free});
    m_badgeColour = m_busy ? Rooms::kRed : badge.colour;
    m_usage = Rooms::usagePercent(daySlots);
    m_approved = Rooms::countStatus(daySlots, QStringLiteral("APPROVED"));
    m_pending = Rooms::countStatus(daySlots, QStringLiteral("PENDING"));
    m_dark = dark;
    // Said in words: "11h" and a capitalised "BUSY" are read out badly.
    setAccessibleDescription(m_busy ? L10n::tr("In use")
                             : badge.text == u"Available" ? L10n::tr("Available")
                                                          : L10n::trArgs("%s hours free", {free}));
    update();
}

int RoomCard::usedShown() const
{
    return Rooms::usageShown(m_usage);
}

void RoomCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt delivers the release to the widget that was pressed even when the pointer has left it, so
    // moving off the card before letting go cancels the tap.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void RoomCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 pixel leaves room for the busy border: its 2 pixel pen is centred on this
    // edge and reaches exactly to the widget's own.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(r, 16, 16);
    p.fillPath(clip, m_dark ? QColor(0x18, 0x18, 0x1B) : QColor(Qt::white));
    p.save();
    p.setClipPath(clip);
    const double lowerH = 76;
    // The text part keeps 76 pixels and the picture takes the rest, but at least 40. A card 200
    // high has 198 after the inset and a picture of 122; at 100 high, the 22 left over are raised
    // to 40.
    const QRectF pic(r.left(), r.top(), r.width(), std::max(40.0, r.height() - lowerH));
    const QColor colour = roomColour(m_room);
    QPixmap picture(QStringLiteral(":/") + QString::fromLatin1(Rooms::facts(m_room).picture));
    // A picture is stretched to fill its area. Without one, the area gets a pale tint of the
    // room's colour and the room's icon, at 40% of the height and at most 64 pixels: 122 high
    // gives 48.
    if (!picture.isNull()) {
        p.drawPixmap(pic, picture, QRectF(picture.rect()));
    } else {
        QColor tint = colour;
        tint.setAlphaF(0.25);
        p.fillRect(pic, tint);
        const int s = int(std::min(pic.height() * 0.4, 64.0));
        p.drawPixmap(QPointF(pic.center().x() - s / 2.0, pic.center().y() - s / 2.0 - 8),
                     Icon::pixmap(QString::fromLatin1(Rooms::facts(m_room).icon), s, colour, devicePixelRatioF()));
    }
    // Darkens from about 10% at the top to 60% at the bottom, so the white title stays readable on
    // a bright picture.
    QLinearGradient shade(pic.topLeft(), pic.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 26));
    shade.setColorAt(1, QColor(0, 0, 0, 153));
    p.fillRect(pic, shade);
    p.drawPixmap(QPointF(pic.left() + 12, pic.bottom() - 30),
                 Icon::pixmap(QString::fromLatin1(Rooms::facts(m_room).icon), 20, Qt::white, devicePixelRatioF()));
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(15);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(pic.left() + 38, pic.bottom() - 32, pic.width() - 46, 24), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(title).elidedText(RoomBooking::roomLabel(m_room), Qt::ElideRight, int(pic.width() - 46)));
    // badge
    QFont small = font();
    small.setPixelSize(11);
    small.setBold(true);
    p.setFont(small);
    // The busy badge holds a dot before its text, which starts 18 pixels in and leaves 8 behind
    // it, hence 26. Without the dot there are 8 on either side: a text of 40 pixels gives a badge
    // of 66 or 56.
    const int tw = QFontMetrics(small).horizontalAdvance(_badge) + (m_busy ? 26 : 16);
    const QRectF badgeRect(pic.right() - tw - 10, pic.top() + 10, tw, 22);
    QColor bc = QColor::fromRgba(m_badgeColour);
    bc.setAlphaF(0.9);
    p.setPen(Qt::NoPen);
    p.setBrush(bc);
    p.drawRoundedRect(badgeRect, 11, 11);
    p.setPen(Qt::white);
    if (m_busy) {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(badgeRect.left() + 11, badgeRect.center().y()), 3, 3);
        p.drawText(badgeRect.adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, _badge);
    } else {
        p.drawText(badgeRect, Qt::AlignCenter, _badge);
    }
    // lower part
    const QRectF low(r.left() + 12, pic.bottom() + 10, r.width() - 24, lowerH - 20);
    QFont body = font();
    body.setPixelSize(12);
    p.setFont(body);
    p.setPen(mutedColour(m_dark));
    p.drawText(QRectF(low.left(), low.top(), low.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
               L10n::trArgs("Capacity: %s", {Rooms::facts(m_room).capacity}));
    const QRectF bar(low.left(), low.top() + 22, low.width(), 5);
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? QColor(0x3F, 0x3F, 0x46) : QColor(0xE5, 0xE7, 0xEB));
    p.drawRoundedRect(bar, 2.5, 2.5);
    p.setBrush(QColor::fromRgba(Rooms::usageColour(m_usage)));
    // Usage is a fraction and may pass 1, so the filled part is capped at the width of the track.
    p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * std::min(1.0, m_usage), bar.height()), 2.5, 2.5);
    p.setPen(mutedColour(m_dark));
    const QRectF line(low.left(), low.top() + 32, low.width(), 16);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, L10n::trArgs("%s% used", {usedShown()}));
    double x = line.right();
    // Lays out number and dot from right to left, moving x as it goes. From x = 200, a number 7
    // wide starts at 193, its dot is centred at 187, and x ends at 175 for the next pair. A count
    // of zero draws nothing and takes no room.
    auto count = [&](int n, quint32 rgb) {
        if (n <= 0)
            return;
        const QString t = QString::number(n);
        const int w = QFontMetrics(body).horizontalAdvance(t);
        x -= w;
        p.setPen(mutedColour(m_dark));
        p.drawText(QRectF(x, line.top(), w, line.height()), Qt::AlignVCenter, t);
        x -= 10;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(rgb));
        p.drawEllipse(QPointF(x + 4, line.center().y()), 3.5, 3.5);
        x -= 8;
    };
    // The first call gets the right edge, so the pending count stands outermost and the approved
    // one to its left.
    count(m_pending, Rooms::kOrange);
    count(m_approved, Rooms::kGreen);
    // Lifts the rounded clip before the border is drawn; inside the clip, the outer half of the
    // line would be cut away.
    p.restore();
    QColor border = m_busy ? QColor::fromRgba(Rooms::kRed) : borderColour(m_dark);
    if (m_busy)
        border.setAlphaF(0.6);
    p.setPen(QPen(border, m_busy ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 16, 16);
}
