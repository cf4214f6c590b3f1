/*
 * Shows one month of bookings as a timeline of days with tappable cards, and keeps it current from
 * realtime events. Every way of choosing or reloading a month goes through loadMonth(), which
 * shows the spinner and starts runLoad(); the reply fills the held list or sets an error. Realtime
 * events edit that same list directly, without a request. Each change ends in render(), which
 * picks one of four stacked pages from the loading flag, the error and the list, and rebuilds the
 * day rows from nothing when there are bookings.
 */
#include "screens/rooms/agenda_screen.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/keyboard_access.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/bookings/booking_review_rules.h"
#include "services/navigation_service.h"
#include "services/realtime_service.h"
#include "services/rooms/agenda_rules.h"
#include "services/router/session_source.h"
#include "widgets/common/form_state.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/spinner.h"
#include "widgets/rooms/rooms_ui.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace RoomsUi;

namespace {

// The listeners are added and removed under this tag, so both sides have to use the same one.
const QString kTag = QStringLiteral("agenda");

// The label is the untranslated source text; bookingCard() translates it when the card is built,
// so a language change is picked up by the next render.
struct EngagementLook
{
    const char *label;
    quint32 colour;
};

// An empty type, like any value not tested here, falls through to the visit look.
EngagementLook look(const std::optional<EngagementType> &type)
{
    if (type == EngagementType::INNOVATION_EXCHANGE)
        return {ORV_TR_NOOP("Innovation Exchange"), 0xFF06B6D4};
    if (type == EngagementType::HACKATHON)
        return {ORV_TR_NOOP("Hackathon"), 0xFF8B5CF6};
    return {ORV_TR_NOOP("Orvela Visit"), 0xFF3B82F6};
}

// A plain widget that acts as a button for the mouse and the keyboard alike. Both paths read onTap
// at the moment of use, so it may be set after construction and may stay empty.
class TapCard : public QWidget
{
public:
    std::function<void()> onTap;
    explicit TapCard(QWidget *parent = nullptr) : QWidget(parent)
    {
        KeyboardAccess::makeActivatable(this, [this] {
            if (onTap)
                onTap();
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Letting go outside the card cancels the tap, as with a button.
        if (onTap && rect().contains(e->position().toPoint()))
            onTap();
    }
};

// The rail of a day row: a line above and below the weekday pill.
class Rail : public QWidget
{
public:
    Rail(const QString &weekday, bool today, bool first, bool last, bool dark, QWidget *parent)
        : QWidget(parent), m_weekday(weekday), m_today(today), _first(first), _last(last), m_dark(dark)
    {
        // The pill is 44 wide from x = 8, so its centre and the line lie at x = 30, the middle of
        // this width. A change to one needs a change to the others.
        setFixedWidth(60);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor line = m_dark ? QColor(0x3F, 0x3F, 0x46) : QColor(0xD1, 0xD5, 0xDB);
        const QRectF pill(8, 6, 44, 24);
        p.setPen(QPen(line, 2));
        // The first row has no line above its pill and the last none below. Between rows the lines
        // meet, because the list has no spacing and the gap between days is a bottom margin inside
        // the row.
        if (!_first)
            p.drawLine(QPointF(30, 0), QPointF(30, pill.top()));
        if (!_last)
            p.drawLine(QPointF(30, pill.bottom()), QPointF(30, height()));
        const QColor blue = m_dark ? QColor(0x19, 0x76, 0xD2) : QColor(0x1E, 0x88, 0xE5);
        p.setPen(Qt::NoPen);
        p.setBrush(m_today ? blue : (m_dark ? QColor(0x27, 0x27, 0x2A) : QColor(0xF3, 0xF4, 0xF6)));
        p.drawRoundedRect(pill, 12, 12);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(m_today ? QColor(Qt::white) : mutedColour(m_dark));
        p.drawText(pill, Qt::AlignCenter, m_weekday);
    }

private:
    QString m_weekday;
    bool m_today, _first, _last, m_dark;
};

} // namespace

// Builds the header and the four pages, subscribes to booking events, fills in the texts and then
// asks for the current month. The order matters: retranslate() and render() write to labels,
// buttons and the list without null checks, so those must exist first.
AgendaScreen::AgendaScreen(SessionSource *session, QWidget *parent)
    : QWidget(parent), m_session(session), m_month(now().date())
{
    setObjectName(QStringLiteral("agendaScreen"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(12, 12, 16, 8);
    m_prev = iconButton(QStringLiteral("chevron_left"), L10n::tr("Previous month"), QColor(0x9C, 0xA3, 0xAF), this);
    m_prev->setObjectName(QStringLiteral("previousMonth"));
    connect(m_prev, &QPushButton::clicked, this, &AgendaScreen::goToPreviousMonth);
    m_monthLabel = new QLabel(this);
    m_monthLabel->setObjectName(QStringLiteral("agendaMonth"));
    m_monthLabel->setAlignment(Qt::AlignCenter);
    _next = iconButton(QStringLiteral("chevron_right"), L10n::tr("Next month"), QColor(0x9C, 0xA3, 0xAF), this);
    _next->setObjectName(QStringLiteral("nextMonth"));
    connect(_next, &QPushButton::clicked, this, &AgendaScreen::goToNextMonth);
    m_today = new QPushButton(this);
    m_today->setObjectName(QStringLiteral("agendaToday"));
    m_today->setCursor(Qt::PointingHandCursor);
    connect(m_today, &QPushButton::clicked, this, &AgendaScreen::goToToday);
    head->addWidget(m_prev);
    head->addWidget(m_monthLabel, 1);
    head->addWidget(_next);
    head->addSpacing(8);
    head->addWidget(m_today);
    col->addLayout(head);

    // render() chooses pages by number, in the order they are added below: 0 loading, 1 error, 2
    // empty, 3 timeline. A page inserted between them shifts those numbers.
    _stack = new QStackedLayout;
    col->addLayout(_stack, 1);
    auto *loading = new QWidget(this);
    auto *spinner = new Spinner(QColor(Palette::kAccent), loading, 32);
    spinner->setObjectName(QStringLiteral("agendaSpinner"));
    spinner->setAccessibleName(L10n::tr("Loading"));
    (new QVBoxLayout(loading))->addWidget(spinner, 0, Qt::AlignCenter);
    _stack->addWidget(loading);

    auto *errorPage = new QWidget(this);
    auto *el = new QVBoxLayout(errorPage);
    el->addStretch(1);
    el->addWidget(Icon::label(QStringLiteral("error_outline"), 56, QColor(0xF4, 0x43, 0x36), errorPage), 0, Qt::AlignHCenter);
    m_errorTitle = new QLabel(errorPage);
    m_errorTitle->setAlignment(Qt::AlignCenter);
    m_errorText = new QLabel(errorPage);
    m_errorText->setObjectName(QStringLiteral("agendaErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setAccessibleDescription(QStringLiteral("alert"));
    m_errorText->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    m_retry = new QPushButton(errorPage);
    m_retry->setObjectName(QStringLiteral("agendaRetry"));
    // Retries the month in the header, since m_month is set before the request and stays when it
    // fails.
    connect(m_retry, &QPushButton::clicked, this, [this] { loadMonth(m_month); });
    el->addWidget(m_errorTitle);
    el->addWidget(m_errorText);
    el->addWidget(m_retry, 0, Qt::AlignHCenter);
    el->addStretch(2);
    _stack->addWidget(errorPage);

    auto *emptyPage = new QWidget(this);
    auto *ml = new QVBoxLayout(emptyPage);
    ml->addStretch(1);
    ml->addWidget(Icon::label(QStringLiteral("event"), 56, QColor(0x9C, 0xA3, 0xAF), emptyPage), 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(emptyPage);
    m_emptyTitle->setObjectName(QStringLiteral("agendaEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyText = new QLabel(emptyPage);
    m_emptyText->setObjectName(QStringLiteral("agendaEmptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    ml->addWidget(m_emptyTitle);
    ml->addWidget(m_emptyText);
    ml->addStretch(2);
    _stack->addWidget(emptyPage);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("agendaList"));
    // The selector names this widget alone, so the transparent background does not pass down to
    // the cards and chips inside it.
    m_list->setStyleSheet(QStringLiteral("#agendaList { background: transparent; }"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 16, 16, 16);
    m_listLayout->setSpacing(0);
    scroll->setWidget(m_list);
    QScrollBar *bar = scroll->verticalScrollBar();
    // A pull counts only with the list at its very top; elsewhere the same gesture is ordinary
    // scrolling.
    m_pull = new PullToRefresh(this, [bar] { return bar->value() <= bar->minimum(); }, [this] { loadMonth(m_month); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works only while the keyboard focus is on this page or inside it, so it does not reload
    // the agenda from another screen.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { loadMonth(m_month); });
    _stack->addWidget(scroll);

    auto &rt = RealtimeService::instance();
    QPointer<AgendaScreen> self(this);
    // New, changed and approved bookings share one handler, which looks at the status itself. The
    // guarded pointer makes a late call do nothing once the page is gone.
    auto update = [self](const QJsonObject &b) {
        if (self)
            self->handleRealtimeBookingUpdate(b);
    };
    rt.addBookingCreatedListener(this, update, kTag);
    rt.addBookingUpdatedListener(this, update, kTag);
    rt.addBookingApprovedListener(this, update, kTag);
    rt.addBookingDeletedListener(this, [self](const QString &id) {
        if (self)
            self->handleRealtimeBookingDelete(id);
    }, kTag);
    // Sets the texts that the constructor left blank, and renders once before the load begins.
    retranslate();
    // A theme switch only restyles the page: the month shown, the reader's place and the
    // keyboard's stay, and nothing is asked of the service again.
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &AgendaScreen::applyTheme);
    loadMonth(m_month);
}

AgendaScreen::~AgendaScreen()
{
    auto &rt = RealtimeService::instance();
    rt.removeBookingCreatedListener(this, kTag);
    rt.removeBookingUpdatedListener(this, kTag);
    rt.removeBookingApprovedListener(this, kTag);
    rt.removeBookingDeletedListener(this, kTag);
}

bool AgendaScreen::dark() const
{
    return Palette::isDarkTheme(this);
}

// Restyling means drawing the cards again, which would lose the scroll position and the focus.
// Both are noted before render() and put back after it, the focused card by its booking id because
// the widget itself is replaced.
void AgendaScreen::applyTheme()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int place = bar->value();
    // The booking the keyboard is on, to be found again among the cards drawn anew.
    QString focusedBooking;
    // Focus may sit on a child of a card, so the search climbs through the parents and stops at
    // the list. Focus outside the list leaves the id empty, and nothing is refocused later.
    for (QWidget *w = QApplication::focusWidget(); w && w != m_list; w = w->parentWidget()) {
        if (w->objectName() == u"agendaBooking" && m_list->isAncestorOf(w)) {
            focusedBooking = w->property("bookingId").toString();
            break;
        }
    }
    // The header is restyled and the timeline drawn again from the bookings held.
    render();
    FormState::scrollBackTo(bar, place);
    if (focusedBooking.isEmpty())
        return;
    // render() has refilled m_cards, so this finds the new card and not the old one that is
    // waiting to be deleted. If the list was not redrawn, the card found is the one that already
    // stood there.
    for (const QPointer<QWidget> &card : std::as_const(m_cards)) {
        if (card && card->property("bookingId").toString() == focusedBooking) {
            card->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

// Any day of the month will do: 17 March becomes 1 March. Keeping the first also makes the month
// arrows exact, as there is no day 31 to be cut short in a shorter month. The header changes at
// once, while the bookings follow when the reply comes.
void AgendaScreen::loadMonth(const QDate &any)
{
    m_loading = true;
    m_error.reset();
    m_month = QDate(any.year(), any.month(), 1);
    render();
    AppStart::runDetached(runLoad(m_month));
}

// Fetches one month and stores the outcome. The month is passed by value, so it stays the one
// asked for even if m_month moves on during the wait.
QCoro::Task<void> AgendaScreen::runLoad(QDate month)
{
    QPointer<AgendaScreen> self(this);
    // Each request takes the next number. Two quick taps on the arrow may give 2 and 3; when the
    // reply to 2 arrives the counter stands at 3, so that reply is dropped, whichever of the two
    // comes first.
    const int serial = ++m_loadSerial;
    QList<Booking> list;
    std::exception_ptr failure;
    try {
        auto call = ApiService::instance().getConfirmedBookings(month.toString(QStringLiteral("yyyy-MM")));
        const QJsonObject reply = co_await std::move(call);
        list = BookingReview::bookingsFromReply(reply, true);
        Agenda::sortForLoad(list);
    } catch (...) {
        // Kept rather than handled here, so that a failure passes the same check as a reply and an
        // outdated error cannot replace a newer month.
        failure = std::current_exception();
    }
    // The month asked for last wins: a reply for a month the reader has already left
    // (or an older reply for this one) would fill the list under the wrong header.
    if (!self || serial != m_loadSerial)
        co_return;
    // A failure leaves the held bookings as they were, but render() tests the error first, so they
    // are not shown. A success replaces the whole list.
    if (failure)
        m_error = errorMessage(failure);
    else
        _bookings = list;
    m_loading = false;
    render();
    Q_EMIT loadFinished();
}

void AgendaScreen::goToPreviousMonth()
{
    loadMonth(m_month.addMonths(-1));
}

void AgendaScreen::goToNextMonth()
{
    loadMonth(m_month.addMonths(1));
}

// Loads the current month even if it is already shown, so the button also works as a reload.
void AgendaScreen::goToToday()
{
    loadMonth(now().date());
}

// An event that cannot be read as a booking is ignored and the list stays as it is. Otherwise the
// held list is edited and drawn again; during a load or after an error the render keeps that page
// in front.
void AgendaScreen::handleRealtimeBookingUpdate(const QJsonObject &json)
{
    std::optional<Booking> b;
    try {
        b = Booking::fromJson(json);
    } catch (...) {
        return;
    }
    Agenda::applyUpdate(_bookings, *b, b->status() == BookingStatus::APPROVED, m_month);
    render();
}

void AgendaScreen::handleRealtimeBookingDelete(const QString &id)
{
    Agenda::applyDelete(_bookings, id);
    render();
}

// Does nothing without a signed-in user. The role decides the destination: USER goes to the
// booking's own details, any other role to the approvals page with this booking.
void AgendaScreen::onBookingTap(const Booking &booking)
{
    const auto user = m_session ? m_session->user() : std::nullopt;
    if (!user)
        return;
    if (user->role == u"USER")
        NavigationService::instance().navigateToBookingDetails(booking.id());
    else
        NavigationService::instance().navigateToApprovalsWithBooking(booking.id());
}

QList<QDate> AgendaScreen::shownDays() const
{
    return Agenda::dayOrder(_bookings, m_month, now().date());
}

// Brings the whole page in line with the held state and asks nothing of the service, so it can be
// called after any change. The header and the styles are set first, because they apply to each
// page; then loading wins over an error, and an error over an empty list.
void AgendaScreen::render()
{
    const bool dk = dark();
    m_monthLabel->setText(DateFormat::format(m_month, QStringLiteral("MMMM yyyy")));
    m_monthLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(hex(textColour(dk))));
    styleTodayButton(m_today, !Agenda::sameMonth(m_month, now().date()), dk);
    m_errorTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(hex(textColour(dk))));
    m_emptyTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;").arg(hex(textColour(dk))));
    m_emptyText->setText(QStringLiteral("Confirmed bookings for ") + DateFormat::format(m_month, QStringLiteral("MMMM"))
                        + QStringLiteral(" will appear here"));
    if (m_loading) {
        _stack->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        _stack->setCurrentIndex(1);
        return;
    }
    if (_bookings.isEmpty()) {
        _stack->setCurrentIndex(2);
        return;
    }
    // Empties the layout, including the stretch at its end, which has no widget. The rows are
    // deleted later and not at once, because this can run from a handler of a card inside one of
    // them.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const auto days = shownDays();
    QList<QWidget *> cards;
    // One row per day from shownDays(), in that order, each with the bookings whose date falls on
    // it. The position in the list decides where the rail begins and ends; a single day is both
    // first and last.
    for (int i = 0; i < days.size(); ++i) {
        QList<Booking> items;
        for (const Booking &b : std::as_const(_bookings))
            if (b.date().date() == days[i])
                items << b;
        QWidget *row = dayRow(days[i], items, i == 0, i == days.size() - 1);
        // Cards are found by object name, the same name that their style and applyTheme() rely on,
        // so it has to be changed in all of these places together.
        cards << row->findChildren<QWidget *>(QStringLiteral("agendaBooking"));
        m_listLayout->addWidget(row);
        // Shown now rather than on the next pass, so the list drawn anew never lays out
        // empty for a moment (which would throw the reader back to the top).
        row->show();
    }
    m_listLayout->addStretch(1);
    // A busy month's bookings are one Tab stop, walked by Up and Down.
    auto *keys = m_list->findChild<RovingFocus *>(QString(), Qt::FindDirectChildrenOnly);
    if (!keys)
        keys = new RovingFocus(m_list);
    keys->setItems(cards);
    // Guarded pointers, because the cards belong to their rows and a later render deletes those.
    m_cards = QList<QPointer<QWidget>>(cards.cbegin(), cards.cend());
    _stack->setCurrentIndex(3);
}

// Builds the rail on the left and, on the right, the day's number, month and count above its
// cards. The row has no parent yet; adding it to the list layout in render() gives it one.
QWidget *AgendaScreen::dayRow(const QDate &day, const QList<Booking> &items, bool first, bool last)
{
    const bool dk = dark();
    const bool today = day == now().date();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("agendaDay"));
    row->setAccessibleName(DateFormat::format(day, QStringLiteral("EEEE, MMMM d")));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(new Rail(DateFormat::format(day, QStringLiteral("EEE")).toUpper(), today, first, last, dk, row));
    auto *right = new QVBoxLayout;
    // The gap to the next day sits inside the row, so that the rail beside it reaches the full
    // height and joins the next one.
    right->setContentsMargins(0, 0, 0, 24);
    right->setSpacing(8);
    auto *top = new QHBoxLayout;
    const QString blue = dk ? QStringLiteral("#1976D2") : QStringLiteral("#1E88E5");
    auto *num = new QLabel(QString::number(day.day()), row);
    num->setStyleSheet(QStringLiteral("color: %1; font-size: 28px; font-weight: 800;").arg(today ? blue : hex(textColour(dk))));
    top->addWidget(num);
    auto *month = new QLabel(DateFormat::format(day, QStringLiteral("MMMM yyyy")), row);
    month->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(hex(mutedColour(dk))));
    top->addWidget(month, 1, Qt::AlignBottom);
    // Counts the bookings given to this row, so the number always matches the cards below it.
    auto *chip = new QLabel(Plural::tr(items.size(), ORV_TR_NOOP("%s event"), ORV_TR_NOOP("%s events")), row);
    chip->setObjectName(QStringLiteral("dayCount"));
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px; font-size: 12px; font-weight: 600;")
                            .arg(today ? blue : hex(mutedColour(dk)),
                                 today ? QStringLiteral("rgba(30,136,229,0.15)") : (dk ? QStringLiteral("#27272A") : QStringLiteral("#F3F4F6"))));
    top->addWidget(chip);
    right->addLayout(top);
    for (const Booking &b : items)
        right->addWidget(bookingCard(b));
    h->addLayout(right, 1);
    return row;
}

// Builds one card from the booking with the colours of the current theme. Nothing in it is updated
// later; a change of data, language or theme replaces the card.
QWidget *AgendaScreen::bookingCard(const Booking &booking)
{
    const bool dk = dark();
    auto *card = new TapCard;
    card->setObjectName(QStringLiteral("agendaBooking"));
    // Read back by applyTheme() to find the same booking among the new cards.
    card->setProperty("bookingId", booking.id());
    // The time is part of what the card says: two visits of a day differ by it.
    card->setAccessibleName(booking.companyName() + QStringLiteral(", ") + booking.startTime());
    card->setCursor(Qt::PointingHandCursor);
    // A plain QWidget subclass does not draw its style sheet background or border without this.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#agendaBooking { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(dk ? QStringLiteral("#18181B") : QStringLiteral("white"), hex(borderColour(dk))));
    QPointer<AgendaScreen> self(this);
    // The handler keeps its own copy, since the list that the argument comes from can be edited or
    // replaced while the card is still on screen.
    const Booking copy = booking;
    card->onTap = [self, copy] {
        if (self)
            self->onBookingTap(copy);
    };
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(6);
    auto *when = new QHBoxLayout;
    when->addWidget(Icon::label(QStringLiteral("schedule"), 14, mutedColour(dk), card));
    // The duration's number is the index, so its values must run from 0 for 1h to 7 for 8h in this
    // order. A new duration needs an entry here as well.
    static const char *kDur[] = {"1h", "2h", "3h", "4h", "5h", "6h", "7h", "8h"};
    auto *t = new QLabel(booking.startTime() + QStringLiteral("  ·  ") + QString::fromLatin1(kDur[int(booking.duration())]), card);
    t->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; border: none;").arg(hex(mutedColour(dk))));
    when->addWidget(t, 1);
    v->addLayout(when);
    auto *name = new QLabel(booking.companyName(), card);
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 700; border: none;").arg(hex(textColour(dk))));
    v->addWidget(name);
    auto *meta = new QHBoxLayout;
    const auto lk = look(booking.engagementType());
    const QColor c = QColor::fromRgba(lk.colour);
    auto *chip = new QLabel(L10n::tr(QString::fromLatin1(lk.label)), card);
    // One colour serves for the text and, at 15 % strength, for the background: 0xFF3B82F6 gives
    // #3b82f6 on rgba(59,130,246,0.15).
    chip->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,0.15); border: none; border-radius: 8px;"
                                       " padding: 2px 8px; font-size: 11px; font-weight: 600;")
                            .arg(c.name()).arg(c.red()).arg(c.green()).arg(c.blue()));
    meta->addWidget(chip);
    meta->addSpacing(8);
    meta->addWidget(Icon::label(QStringLiteral("people"), 14, mutedColour(dk), card));
    auto *att = new QLabel(Plural::tr(booking.expectedAttendees(), ORV_TR_NOOP("%s attendee"), ORV_TR_NOOP("%s attendees")), card);
    att->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; border: none;").arg(hex(mutedColour(dk))));
    meta->addWidget(att);
    meta->addStretch(1);
    v->addLayout(meta);
    return card;
}

// Sets the fixed texts here and leaves those that contain dates, counts or booking types to
// render(), which builds them again in the new language. The month and the bookings held stay, and
// no request is made.
void AgendaScreen::retranslate()
{
    setAccessibleName(L10n::tr("Agenda"));
    m_prev->setToolTip(L10n::tr("Previous month"));
    m_prev->setAccessibleName(L10n::tr("Previous month"));
    _next->setToolTip(L10n::tr("Next month"));
    _next->setAccessibleName(L10n::tr("Next month"));
    m_today->setText(L10n::tr("Today"));
    m_today->setAccessibleName(L10n::tr("Today"));
    m_errorTitle->setText(L10n::tr("Error loading agenda"));
    m_retry->setText(L10n::tr("Retry"));
    m_retry->setAccessibleName(L10n::tr("Retry"));
    m_emptyTitle->setText(L10n::tr("No events this month"));
    render();
}

void AgendaScreen::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed; it is still passed on so that
    // the base class can handle it too.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
