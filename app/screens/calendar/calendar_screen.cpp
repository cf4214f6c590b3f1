/*
 * Shows bookings on a month grid and a year grid, each paged vertically, with the selected day's
 * events under the month. loadBookings replaces m_occupancy and then has both pagers and the
 * events list redraw from it; realtime booking events run the same load quietly. m_focused holds
 * the period on show and m_selected the day picked, and page numbers are turned into dates by
 * counting from today(). A tap on a month day either goes to the onDateSelected callback or moves
 * the selection. The coroutines and stored callbacks hold a QPointer to the screen, because it can
 * be deleted while a request is under way.
 */
#include "screens/calendar/calendar_screen.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "widgets/common/spinner.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/booking.h"
#include "services/api_service.h"
#include "services/calendar/ui/calendar_hooks.h"
#include "services/navigation_service.h"
#include "services/realtime_service.h"
#include "services/router/navigator.h"
#include "services/router/session_source.h"
#include "widgets/calendar/calendar_day_events.h"
#include "widgets/calendar/day_cell.h"
#include "widgets/calendar/month_view.h"
#include "widgets/calendar/vertical_pager.h"
#include "widgets/calendar/year_view.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include "providers/theme_provider.h"
#include "utils/venue_clock.h"
#include <QVBoxLayout>

namespace {

constexpr int kCalendarAnimMs = 320;
constexpr int kCueFadeMs = 260;
// Tested in retranslate and in resizeEvent, so a change of language cannot bring the hint back on
// a narrow window.
constexpr int kFlowHintMinWidth = 768;

QToolButton *iconButton(const QString &icon, const char *name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The icon's name is kept on the button because its picture depends on the theme: applyTheme
    // reads the name and draws the glyph in the right colour.
    b->setProperty("iconName", icon);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(36, 36);
    b->setIconSize(QSize(24, 24));
    return b;
}

QFont bodyFont(int px, bool bold)
{
    QFont f(QString::fromLatin1(kBodyFontFamily));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

} // namespace

CalendarScreen::Config CalendarScreen::forRoute(std::optional<QString> draftId, SessionSource *session,
                                                Navigator *navigator)
{
    Config c;
    // With a draft the screen opens that draft's form, so the flow for a new booking must not
    // start as well.
    c.startFlow = !draftId;
    c.draftId = std::move(draftId);
    c.session = session;
    c.navigator = navigator;
    return c;
}

CalendarScreen::Config CalendarScreen::forDayPicker(std::function<void(const QDate &)> onDateSelected,
                                                    SessionSource *session, bool hideFlowBar)
{
    Config c;
    // Setting this callback is what makes the screen a picker: it removes the flow bar, redirects
    // month taps and keeps the booking flow from starting.
    c.onDateSelected = std::move(onDateSelected);
    c.session = session;
    c.hideFlowBar = hideFlowBar;
    return c;
}

CalendarScreen::CalendarScreen(Config config, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("calendarScreen"));
    // A caller may hand in its own clock; otherwise the venue's clock decides which day is today.
    if (!m_config.today)
        m_config.today = [] { return VenueClock::today(); };
    // Both dates are set before build(), which already reads them for the title and the events
    // list.
    m_focused = today();
    m_selected = today();
    build();
    retranslate();
    showState();

    setProperty("followsTheme", true);
    // The pages and the events list receive the theme as part of their input, so new style sheets
    // alone would leave them in the old colours.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] {
        applyTheme();
        refreshMonths();
        refreshYears();
        refreshEvents();
    });

    // The returned tasks are dropped on purpose of their design: a QCoro task starts at once and
    // runs to its end without its handle. Each load checks for itself whether the screen still
    // exists.
    loadBookings(true);
    loadDayAvailability(*m_selected);
    setupRealtimeListeners();
    if (m_config.draftId)
        loadAndOpenDraft(*m_config.draftId);
    openFlowIfScheduling();
}

CalendarScreen::~CalendarScreen()
{
    // The realtime service outlives the screen, so the registrations made under this pointer are
    // taken back here.
    removeRealtimeListeners();
}

QDate CalendarScreen::today() const
{
    // The origin of the page numbers. Conversions between pages and dates have to use this same
    // day, or a page would stand for another month than the one shown.
    return m_config.today();
}

bool CalendarScreen::reviewer() const
{
    // The role is read from the session at each call, so a redraw uses the role of that moment.
    // Without a session or a user the answer is no.
    if (!m_config.session)
        return false;
    const auto user = m_config.session->user();
    return user && (user->role == QLatin1String("ADMIN") || user->role == QLatin1String("MANAGER"));
}

bool CalendarScreen::requester() const
{
    // Not the opposite of reviewer(): with no session, no user or some other role both are false.
    if (!m_config.session)
        return false;
    const auto user = m_config.session->user();
    return user && user->role == QLatin1String("USER");
}

bool CalendarScreen::dark() const
{
    return Palette::isDarkTheme(this);
}

bool CalendarScreen::isDateBookable(const QDate &day) const
{
    return CalendarOccupancy::isDateBookable(day, today(), reviewer());
}

// ---- Building

void CalendarScreen::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without booking mode the bar is not built and its widgets stay null, which is why later code
    // tests m_flowBar, m_back, m_flowTitle and m_flowHint before using them.
    const bool bookingMode = !m_config.onDateSelected && !m_config.hideFlowBar;
    if (bookingMode) {
        m_flowBar = buildFlowBar();
        column->addWidget(m_flowBar);
    }

    // The order in which pages are added matters: 0 is the spinner, 1 the error, 2 the calendar.
    // showState, previous and next use these numbers.
    m_state = new QStackedWidget(this);
    m_state->setObjectName(QStringLiteral("calendarState"));
    auto *spinnerPage = new QWidget(m_state);
    auto *spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addStretch();
    spinnerColumn->addWidget(new Spinner(QColor(Palette::kAccent), spinnerPage, 32), 0, Qt::AlignCenter);
    spinnerColumn->addStretch();
    m_state->addWidget(spinnerPage);

    auto *errorPage = new QWidget(m_state);
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->addStretch();
    auto *errorIcon = Icon::label(QStringLiteral("error_outline"), 48, QColor(Palette::kRed), errorPage);
    errorIcon->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorIcon);
    m_errorLabel = new QLabel(errorPage);
    m_errorLabel->setObjectName(QStringLiteral("calendarError"));
    m_errorLabel->setTextFormat(Qt::PlainText); // the service's own words
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAccessibleDescription(QStringLiteral("alert"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: #EF4444;"));
    errorColumn->addWidget(m_errorLabel);
    m_retry = new QPushButton(errorPage);
    m_retry->setObjectName(QStringLiteral("calendarRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    // A retry asks for the spinner, unlike the quiet reloads after realtime events.
    connect(m_retry, &QPushButton::clicked, this, [this] { loadBookings(true); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch();
    m_state->addWidget(errorPage);

    auto *content = new QWidget(m_state);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(12, 8, 12, 8);
    contentColumn->setSpacing(8);
    m_box = new QWidget(content);
    m_box->setObjectName(QStringLiteral("calendarBox"));
    auto *boxColumn = new QVBoxLayout(m_box);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(4);
    boxColumn->addWidget(buildHeader());

    m_views = new QStackedWidget(m_box);
    const QPointer<CalendarScreen> self(this);
    // The pager is given two functions: the first makes the page for an index, the second brings
    // an existing page up to date. Both go through monthInput, so a new page and a refreshed one
    // are drawn from the same data.
    m_monthPager = new VerticalPager(
        CalendarPages::kMonthHome, CalendarPages::kMaxPage,
        [self](int page) -> QWidget * {
            auto *view = new MonthView;
            view->setObjectName(QStringLiteral("monthPage-%1").arg(page));
            if (self) {
                // The rule looks at m_occupancy when it is called, not when the page is made, so a
                // page kept across a reload answers from the new bookings.
                view->setDayRule([self](const QDate &d) {
                    return self && self->m_occupancy.monthCell(d, self->today(), self->reviewer()).enabled;
                });
                view->present(self->monthInput(page), self->m_occupancy);
                connect(view, &MonthView::dayTapped, self, &CalendarScreen::onMonthDayTapped);
                connect(view, &MonthView::dayWanted, self, &CalendarScreen::onMonthDayWanted);
            }
            return view;
        },
        [self](QWidget *page, int index) {
            if (!self)
                return;
            // The cast holds because the function above is the one that makes this pager's pages,
            // and it makes MonthViews.
            static_cast<MonthView *>(page)->present(self->monthInput(index), self->m_occupancy);
        },
        m_views);
    m_monthPager->setObjectName(QStringLiteral("monthPager"));
    connect(m_monthPager, &VerticalPager::pageChanged, this, &CalendarScreen::onMonthPageChanged);
    m_views->addWidget(m_monthPager);

    m_yearPager = new VerticalPager(
        CalendarPages::kYearHome, CalendarPages::kMaxPage,
        [self](int page) -> QWidget * {
            auto *view = new YearView;
            view->setObjectName(QStringLiteral("yearPage-%1").arg(page));
            if (self) {
                // Unlike the month rule, this one also weighs the availability loaded for single
                // days.
                view->setDayRule([self](const QDate &d) {
                    return self
                           && self->m_occupancy.yearCell(d, self->today(), self->reviewer(), self->m_availability)
                                  .enabled;
                });
                view->present(self->yearInput(page), self->m_occupancy, self->m_availability);
                connect(view, &YearView::dayTapped, self, &CalendarScreen::onYearDayTapped);
                connect(view, &YearView::dayWanted, self, &CalendarScreen::onYearDayWanted);
            }
            return view;
        },
        [self](QWidget *page, int index) {
            if (!self)
                return;
            static_cast<YearView *>(page)->present(self->yearInput(index), self->m_occupancy, self->m_availability);
        },
        m_views);
    m_yearPager->setObjectName(QStringLiteral("yearPager"));
    connect(m_yearPager, &VerticalPager::pageChanged, this, &CalendarScreen::onYearPageChanged);
    m_views->addWidget(m_yearPager);
    boxColumn->addWidget(m_views, 1);

    // Scroll cues over the month pager; they never take taps.
    for (QLabel **cue : {&m_cueTop, &m_cueBottom}) {
        *cue = new QLabel(m_monthPager);
        (*cue)->setAttribute(Qt::WA_TransparentForMouseEvents);
        (*cue)->setAlignment(Qt::AlignCenter);
    }
    // The cues are placed by hand inside the pager, so its resizes have to be watched to keep them
    // in their corners.
    m_monthPager->installEventFilter(this);
    m_cueTop->setObjectName(QStringLiteral("scrollCueTop"));
    m_cueBottom->setObjectName(QStringLiteral("scrollCueBottom"));

    // The grid and the events list share the height 7 to 3; when the year view hides the list, the
    // grid takes it all.
    contentColumn->addWidget(m_box, 7);
    m_events = new CalendarDayEvents(content);
    // Requesters are taken to the booking's own details, others to the approvals page with that
    // booking.
    connect(m_events, &CalendarDayEvents::bookingOpened, this, [](const QString &id, bool asRequester) {
        if (asRequester)
            NavigationService::instance().navigateToBookingDetails(id);
        else
            NavigationService::instance().navigateToApprovalsWithBooking(id);
    });
    contentColumn->addWidget(m_events, 3);
    m_state->addWidget(content);
    column->addWidget(m_state, 1);
    // These come last because they need widgets made above: the events list, the header's title,
    // and the pager with its cues.
    refreshEvents();
    updateTitle();
    updateCues();
}

QWidget *CalendarScreen::buildFlowBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("calendarFlowBar"));
    // The width hint is ignored so that long translated texts cannot force a minimum width on the
    // window.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 16, 6);
    row->setSpacing(10);
    m_back = iconButton(QStringLiteral("arrow_back"), "calendarBack", bar);
    connect(m_back, &QToolButton::clicked, this, [this] {
        // A screen made without a navigator, as forDayPicker does, has nowhere to go back to.
        if (m_config.navigator)
            m_config.navigator->go(QStringLiteral("/app/book"));
    });
    row->addWidget(m_back, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    auto *dot = new QLabel(bar);
    dot->setFixedSize(8, 8);
    // A radius of 4 on an 8 pixel square makes the dot a circle.
    dot->setStyleSheet(QStringLiteral("background: #10B981; border-radius: 4px;"));
    captionRow->addWidget(dot, 0, Qt::AlignVCenter);
    m_flowCaption = new QLabel(bar);
    m_flowCaption->setObjectName(QStringLiteral("calendarFlowCaption"));
    m_flowCaption->setFont(bodyFont(11, true));
    m_flowCaption->setStyleSheet(QStringLiteral("color: #10B981; letter-spacing: 1px;"));
    captionRow->addWidget(m_flowCaption);
    captionRow->addStretch();
    texts->addLayout(captionRow);
    m_flowTitle = new QLabel(bar);
    m_flowTitle->setObjectName(QStringLiteral("calendarFlowTitle"));
    m_flowTitle->setFont(bodyFont(20, true));
    texts->addWidget(m_flowTitle);
    row->addLayout(texts, 1);
    m_flowHint = new QLabel(bar);
    m_flowHint->setObjectName(QStringLiteral("calendarFlowHint"));
    m_flowHint->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    row->addWidget(m_flowHint, 0, Qt::AlignBottom);
    return bar;
}

QWidget *CalendarScreen::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("calendarHeader"));
    // Its width follows the window; the rows rearrange below 600 pixels instead of
    // holding the window wide.
    header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // One row on wide windows; on narrow ones the buttons go under the title.
    m_headerBox = new QBoxLayout(QBoxLayout::LeftToRight, header);
    m_headerBox->setContentsMargins(0, 0, 0, 0);
    m_headerBox->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    m_prev = iconButton(QStringLiteral("chevron_left"), "calendarPrevious", header);
    m_next = iconButton(QStringLiteral("chevron_right"), "calendarNext", header);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("calendarTitle"));
    m_title->setFont(bodyFont(18, true));
    connect(m_prev, &QToolButton::clicked, this, &CalendarScreen::previous);
    connect(m_next, &QToolButton::clicked, this, &CalendarScreen::next);
    titleRow->addWidget(m_prev);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_next);
    titleRow->addStretch(1);
    // The title row takes the spare width, which keeps the buttons at the far end when both share
    // a row.
    m_headerBox->addLayout(titleRow, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    m_today = new QPushButton(header);
    m_today->setObjectName(QStringLiteral("calendarToday"));
    m_today->setCursor(Qt::PointingHandCursor);
    connect(m_today, &QPushButton::clicked, this, &CalendarScreen::goToToday);
    buttons->addWidget(m_today);
    buttons->addSpacing(6);
    m_monthToggle = new QPushButton(header);
    m_monthToggle->setObjectName(QStringLiteral("calendarMonthToggle"));
    m_yearToggle = new QPushButton(header);
    m_yearToggle->setObjectName(QStringLiteral("calendarYearToggle"));
    for (QPushButton *b : {m_monthToggle, m_yearToggle}) {
        b->setCheckable(true);
        // One view at a time: read as radio buttons, not as check boxes.
        KeyboardAccess::setChoiceRole(b, QAccessible::RadioButton);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    buttons->addStretch(0);
    m_headerBox->addLayout(buttons);
    m_monthToggle->setChecked(true);
    // Switching the view loads nothing and leaves the page where it is: the arrows
    // choose as they move, as in any radio group.
    m_viewSwitch = new RovingFocus(header);
    m_viewSwitch->setItems({m_monthToggle, m_yearToggle});
    m_viewSwitch->setChoosesOnMove(true);
    m_viewSwitch->setStop(m_monthToggle);
    connect(m_monthToggle, &QPushButton::clicked, this, [this] { setViewMode(ViewMode::month); });
    connect(m_yearToggle, &QPushButton::clicked, this, [this] { setViewMode(ViewMode::year); });
    return header;
}

// Sets the colours that depend on the theme on the screen's own widgets. It can be run again at
// any time, since each call replaces the former styles and icons.
void CalendarScreen::applyTheme()
{
    const bool isDark = dark();
    const QString text = isDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#111827");
    const QString border = isDark ? QStringLiteral("#3F3F46") : QStringLiteral("#D1D5DB");
    const QString hover = isDark ? QStringLiteral("#27272A") : QStringLiteral("#F3F4F6");
    const QColor iconColour = isDark ? QColor(Qt::white) : QColor(0xFF111827u);
    for (QToolButton *b : {m_back, m_prev, m_next}) {
        if (!b)
            continue;
        // The colour is part of the pixmap, so a change of theme needs a new one; drawing it at
        // the device's pixel ratio keeps it sharp on dense screens.
        b->setIcon(QIcon(Icon::pixmap(b->property("iconName").toString(), 24, iconColour, devicePixelRatioF())));
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; border-radius: 18px; }"
                                        "QToolButton:hover { background: %1; }")
                             .arg(hover));
    }
    const QString plain = QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " padding: 5px 12px; border-radius: 8px; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(text, border, hover);
    m_today->setStyleSheet(plain);
    // The checked rule stands after the hover rule. With equal weight the later one wins, so the
    // chosen toggle stays orange under the pointer.
    const QString segment = plain
        + QStringLiteral("QPushButton:checked { background: #F05E1B; color: white; border-color: #F05E1B; }");
    m_monthToggle->setStyleSheet(segment);
    m_yearToggle->setStyleSheet(segment);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(text));
    if (m_flowTitle)
        m_flowTitle->setStyleSheet(QStringLiteral("color: %1;").arg(text));
    m_retry->setStyleSheet(plain);
    const QColor cue(0xFF9CA3AFu);
    m_cueTop->setPixmap(Icon::pixmap(QStringLiteral("keyboard_arrow_up"), 20, cue, devicePixelRatioF()));
    m_cueBottom->setPixmap(Icon::pixmap(QStringLiteral("keyboard_arrow_down"), 20, cue, devicePixelRatioF()));
    updateCues();
}

void CalendarScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor does not style the widgets, so the first show is what gives the header its
    // colours; later shows pick up a theme changed in between.
    applyTheme();
}

bool CalendarScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The event is just observed: it still goes on to the pager.
    if (watched == m_monthPager && event->type() == QEvent::Resize)
        updateCues();
    return QWidget::eventFilter(watched, event);
}

// Sets the words of the flow bar, header, error page and pagers. build() leaves these texts empty,
// so this runs once after it and again at each change of language.
void CalendarScreen::retranslate()
{
    setAccessibleName(L10n::tr("Engagement calendar"));
    if (m_flowBar) {
        m_back->setToolTip(L10n::tr("Back to booking options"));
        m_back->setAccessibleName(m_back->toolTip());
        // The editing caption is shown as it stands.
        m_flowCaption->setText(m_config.draftId ? QStringLiteral("ENGAGEMENT · EDITING")
                                                : L10n::tr("ENGAGEMENT · DATE"));
        m_flowTitle->setText(L10n::tr("Choose a date"));
        m_flowHint->setText(L10n::tr("Pick an available day to continue"));
        m_flowHint->setVisible(width() >= kFlowHintMinWidth);
    }
    m_prev->setToolTip(L10n::tr("Previous"));
    m_prev->setAccessibleName(m_prev->toolTip());
    m_next->setToolTip(L10n::tr("Next"));
    m_next->setAccessibleName(m_next->toolTip());
    m_today->setText(L10n::tr("Today"));
    m_today->setAccessibleName(m_today->text());
    m_monthToggle->setText(L10n::tr("Month"));
    m_monthToggle->setAccessibleName(m_monthToggle->text());
    m_yearToggle->setText(L10n::tr("Year"));
    m_yearToggle->setAccessibleName(m_yearToggle->text());
    m_retry->setText(L10n::tr("Retry"));
    m_retry->setAccessibleName(m_retry->text());
    m_cueTop->setAccessibleName(L10n::tr("Earlier months above"));
    m_cueBottom->setAccessibleName(L10n::tr("Later months below"));
    m_monthPager->setAccessibleName(L10n::tr("Months"));
    m_yearPager->setAccessibleName(L10n::tr("Years"));
    // The month's name is a word too, so the title is formatted again.
    updateTitle();
}

void CalendarScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The day pages and the events list hold texts of their own, which are renewed by
        // presenting their data again.
        refreshMonths();
        refreshYears();
        refreshEvents();
    }
    QWidget::changeEvent(event);
}

void CalendarScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_flowHint)
        m_flowHint->setVisible(event->size().width() >= kFlowHintMinWidth);
    // At 599 pixels the buttons drop under the title; at 600 they share its row.
    m_headerBox->setDirection(event->size().width() < 600 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    updateCues();
}

// ---- State shown

void CalendarScreen::showState()
{
    // Loading outranks an error, and an error outranks the calendar. Code that changes m_loading
    // or m_error has to call this for the change to show.
    if (m_loading)
        m_state->setCurrentIndex(0);
    else if (m_error)
        m_state->setCurrentIndex(1);
    else
        m_state->setCurrentIndex(2);
    if (m_error)
        m_errorLabel->setText(*m_error);
}

void CalendarScreen::setViewMode(ViewMode mode)
{
    // Done before the early return: a click on the toggle already chosen has just unchecked it,
    // and this checks it again.
    m_monthToggle->setChecked(mode == ViewMode::month);
    m_yearToggle->setChecked(mode == ViewMode::year);
    m_viewSwitch->setStop(mode == ViewMode::month ? m_monthToggle : m_yearToggle);
    if (mode == m_mode)
        return;
    // Set before the jump, because the page handlers compare it to decide whether a page change
    // may move m_focused.
    m_mode = mode;
    // The other view opens on the period the user moved to, not on the one it showed
    // last: the title and the grids then agree.
    if (mode == ViewMode::year)
        m_yearPager->jumpTo(CalendarPages::pageOfYear(today(), m_focused.year()));
    else
        m_monthPager->jumpTo(CalendarPages::pageOfMonth(today(), m_focused));
    m_views->setCurrentWidget(mode == ViewMode::month ? static_cast<QWidget *>(m_monthPager) : m_yearPager);
    // The events list belongs to the month view only.
    m_events->setVisible(mode == ViewMode::month);
    fade(m_views, 250);
    updateTitle();
    updateCues();
}

void CalendarScreen::updateTitle()
{
    const QString text = m_mode == ViewMode::month ? DateFormat::format(m_focused, QStringLiteral("MMMM yyyy"))
                                                   : DateFormat::format(m_focused, QStringLiteral("yyyy"));
    // Without this, calls that change nothing, such as a reload within the same month, would start
    // the fade again.
    if (text == m_title->text())
        return;
    // The very first title appears without a fade, as there is no earlier text to replace.
    const bool animate = !m_title->text().isEmpty();
    m_title->setText(text);
    m_title->setAccessibleName(text);
    if (animate)
        fade(m_title, 300, 8);
}

void CalendarScreen::updateCues()
{
    if (!m_cueTop)
        return;
    // Small arrows in the right-hand corners: a band across the top would sit on the
    // weekday names.
    const int w = m_monthPager->width();
    constexpr int kCue = 26;
    // With a pager 400 pixels wide the cues start at 400 - 26 - 2 = 372. On one narrower than 28
    // the result would be negative, so it stops at 0.
    m_cueTop->setGeometry(std::max(0, w - kCue - 2), 0, kCue, kCue);
    m_cueBottom->setGeometry(std::max(0, w - kCue - 2), m_monthPager->height() - kCue, kCue, kCue);
    const QString round = dark() ? QStringLiteral("rgba(39,39,42,220)") : QStringLiteral("rgba(255,255,255,230)");
    for (QLabel *cue : {m_cueTop, m_cueBottom})
        cue->setStyleSheet(QStringLiteral("color: #9CA3AF; background: %1; border-radius: 13px;").arg(round));
    const bool month = m_mode == ViewMode::month;
    // The upper cue goes out on page 0, where nothing lies above, and the lower one from
    // kLastCuedMonthPage on. In the year view both are off.
    showCue(m_cueTop, month && m_monthPager->currentPage() > 0);
    showCue(m_cueBottom, month && m_monthPager->currentPage() < CalendarPages::kLastCuedMonthPage);
    // Raised at each update so they lie over the other children of the pager.
    m_cueTop->raise();
    m_cueBottom->raise();
}

// Fades a cue in or out. The property cueShown holds the state wanted, which can be ahead of what
// is on screen while a fade runs.
void CalendarScreen::showCue(QLabel *cue, bool shown)
{
    // The wanted state, so a fade under way is not started again by every relayout.
    if (cue->property("cueShown").isValid() && cue->property("cueShown").toBool() == shown)
        return;
    cue->setProperty("cueShown", shown);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(cue->graphicsEffect());
    // Read before show(), which would make a hidden cue count as visible. A fade turned round
    // halfway, say at opacity 0.4, goes on from 0.4 instead of jumping to an end.
    const double from = cue->isVisible() ? (effect ? effect->opacity() : 1.0) : 0.0;
    if (shown)
        cue->show();
    // With motion turned off no effect is made, and the cue is simply shown or hidden at the end
    // of the run.
    if (!effect && Motion::duration(kCueFadeMs) > 0) {
        effect = new QGraphicsOpacityEffect(cue);
        cue->setGraphicsEffect(effect);
    }
    if (effect)
        effect->setOpacity(from);
    QPointer<QLabel> guard(cue);
    Motion::run(cue, kCueFadeMs, from, shown ? 1.0 : 0.0, QEasingCurve(QEasingCurve::InOutCubic),
                [guard](double v) {
                    if (guard)
                        if (auto *e = qobject_cast<QGraphicsOpacityEffect *>(guard->graphicsEffect()))
                            e->setOpacity(v);
                },
                [guard, shown] {
                    // A fade that was overtaken by the opposite one must not finish the job: it
                    // would hide a cue that is now wanted, or the reverse.
                    if (!guard || guard->property("cueShown").toBool() != shown)
                        return;
                    // At rest the cue carries no effect, which is why a visible cue without one
                    // counts as fully opaque above.
                    guard->setGraphicsEffect(nullptr);
                    guard->setVisible(shown);
                });
}

void CalendarScreen::fade(QWidget *w, int ms, int slide)
{
    // With motion turned off the widget stays as it is, at full opacity.
    if (Motion::duration(ms) <= 0)
        return;
    auto *effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(0.0);
    // Qt deletes the effect installed before. That empties the earlier run's pointer to it, so an
    // overlapping fade no longer changes the opacity.
    w->setGraphicsEffect(effect);
    const QMargins rest = w->contentsMargins();
    QPointer<QWidget> guard(w);
    QPointer<QGraphicsOpacityEffect> faded(effect);
    // With a slide of 8 the bottom margin gets 16 extra pixels at the start, 8 at half the way and
    // none at the end. It is doubled because vertically centred text moves by half of what the
    // margin gains.
    Motion::run(w, ms, 0.0, 1.0, QEasingCurve(QEasingCurve::InOutCubic),
                [guard, faded, rest, slide](double v) {
                    if (faded)
                        faded->setOpacity(v);
                    // Coming down from above: the text starts higher and settles.
                    if (guard && slide > 0)
                        guard->setContentsMargins(rest.left(), rest.top(), rest.right(),
                                                  rest.bottom() + int(std::lround((1 - v) * slide * 2)));
                },
                [guard, faded, rest] {
                    if (!guard)
                        return;
                    guard->setContentsMargins(rest);
                    // The effect is removed if it is still this run's own; one installed by a
                    // later fade is left to that fade.
                    if (faded && guard->graphicsEffect() == faded)
                        guard->setGraphicsEffect(nullptr);
                });
}

void CalendarScreen::refreshMonths()
{
    m_monthPager->refreshAll();
}

void CalendarScreen::refreshYears()
{
    m_yearPager->refreshAll();
}

void CalendarScreen::refreshEvents()
{
    // The list gets the current occupancy at each call, so it has to be called after a change of
    // the selection, the bookings, the theme or the language.
    m_events->present({m_selected, today(), requester(), dark()}, m_occupancy);
}

int CalendarScreen::monthPage() const
{
    return m_monthPager->currentPage();
}

int CalendarScreen::yearPage() const
{
    return m_yearPager->currentPage();
}

MonthView *CalendarScreen::currentMonthView() const
{
    return static_cast<MonthView *>(m_monthPager->page(m_monthPager->currentPage()));
}

YearView *CalendarScreen::currentYearView() const
{
    return static_cast<YearView *>(m_yearPager->page(m_yearPager->currentPage()));
}

// ---- Taps and paging

void CalendarScreen::onMonthDayTapped(const QDate &day)
{
    // A picker keeps no selection of its own: the day goes to the owner and the grid stays as it
    // was.
    if (m_config.onDateSelected) {
        m_config.onDateSelected(day);
        return;
    }
    m_selected = day;
    refreshMonths();
    refreshEvents();
}

void CalendarScreen::onYearDayTapped(const QDate &day)
{
    // Opened from the keys, the day keeps the keyboard in the month view; a click
    // leaves the focus where it was.
    const QWidget *focus = QApplication::focusWidget();
    // Asked before the view changes, since hiding the year pager would take the focus away from
    // its cells.
    const bool byKeys = focus && m_yearPager->isAncestorOf(focus);
    m_selected = day;
    // Set before the switch, because setViewMode opens the month view on m_focused. A tap on 17
    // June 2025 makes it 1 June 2025. In a day picker too, a year tap just opens the month; the
    // callback runs on a tap there.
    m_focused = QDate(day.year(), day.month(), 1);
    setViewMode(ViewMode::month);
    m_monthPager->jumpTo(CalendarPages::pageOfMonth(today(), day));
    refreshMonths();
    refreshEvents();
    updateTitle();
    if (byKeys) {
        MonthView *month = currentMonthView();
        // If the day cannot take the focus, the month's tab stop takes it, so keyboard users are
        // not left without a place.
        if (month && !month->focusDay(day)) {
            if (DayCell *stop = month->cellFor(month->tabStop()))
                stop->setFocus(Qt::OtherFocusReason);
        }
    }
}

MonthView::Input CalendarScreen::monthInput(int page) const
{
    // No selection is passed on as a null date. Today, role and theme are read afresh for each
    // page, so refreshAll is enough to bring pages up to date after one of them changes.
    return {CalendarPages::monthOfPage(today(), page), today(), m_selected.value_or(QDate()), reviewer(), dark(),
            requester()};
}

YearView::Input CalendarScreen::yearInput(int page) const
{
    return {CalendarPages::yearOfPage(today(), page), today(), reviewer(), dark(), m_selected.value_or(QDate()),
            requester()};
}

void CalendarScreen::onMonthDayWanted(const QDate &day)
{
    const int page = CalendarPages::pageOfMonth(today(), day);
    // A day beyond the first or last page is ignored, and the focus stays where it is.
    if (page < 0 || page > CalendarPages::kMaxPage)
        return;
    // The function is handed the page's widget and puts the focus on the wanted day there, since
    // that day is not on the page the user is leaving.
    m_monthPager->jumpWithFocus(page, [day](QWidget *view) { static_cast<MonthView *>(view)->focusDay(day); });
}

void CalendarScreen::onYearDayWanted(const QDate &day)
{
    // Year pages are counted from today's year, so the day's year is all that is needed to find
    // the page.
    const int page = CalendarPages::pageOfYear(today(), day.year());
    if (page < 0 || page > CalendarPages::kMaxPage)
        return;
    m_yearPager->jumpWithFocus(page, [day](QWidget *view) { static_cast<YearView *>(view)->focusDay(day); });
}

void CalendarScreen::onMonthPageChanged(int page)
{
    // Only the pager on show may move m_focused; a page change in the hidden month pager would
    // otherwise overwrite the year the user chose.
    if (m_mode == ViewMode::month)
        m_focused = CalendarPages::monthOfPage(today(), page);
    updateTitle();
    updateCues();
}

void CalendarScreen::onYearPageChanged(int page)
{
    if (m_mode != ViewMode::year)
        return;
    // The month survives paging through years: from March 2025 one page on gives 1 March 2026, and
    // the month view then opens on March 2026. Day 1 exists in each month, so the date is valid.
    m_focused = QDate(CalendarPages::yearOfPage(today(), page), m_focused.month(), 1);
    updateTitle();
}

void CalendarScreen::previous()
{
    // Paging waits until the calendar itself is on show; under the spinner or the error it does
    // nothing.
    if (m_state->currentIndex() != 2)
        return;
    VerticalPager *pager = m_mode == ViewMode::month ? m_monthPager : m_yearPager;
    // On page 0 the target is max(0, -1) = 0, so the pager stays on its first page.
    pager->animateTo(qMax(0, pager->currentPage() - 1), kCalendarAnimMs);
}

void CalendarScreen::next()
{
    if (m_state->currentIndex() != 2)
        return;
    VerticalPager *pager = m_mode == ViewMode::month ? m_monthPager : m_yearPager;
    // The upper end is held in the same way, at kMaxPage.
    pager->animateTo(qMin(CalendarPages::kMaxPage, pager->currentPage() + 1), kCalendarAnimMs);
}

void CalendarScreen::goToToday()
{
    // The pagers count from today, so their home pages are today's month and today's year. The
    // view mode stays as it is, while the selection moves to today in both.
    if (m_mode == ViewMode::month)
        m_monthPager->animateTo(CalendarPages::kMonthHome, kCalendarAnimMs);
    else
        m_yearPager->animateTo(CalendarPages::kYearHome, kCalendarAnimMs);
    m_selected = today();
    refreshMonths();
    refreshEvents();
}

// ---- Loading

QCoro::Task<void> CalendarScreen::loadBookings(bool showLoading)
{
    // Taken before the first wait. With showLoading the spinner covers the calendar; without it
    // the earlier bookings stay in view until the answer comes.
    QPointer<CalendarScreen> self(this);
    if (showLoading)
        m_loading = true;
    // An earlier error is dropped as the load starts, so even a quiet reload takes the error page
    // away while it runs.
    m_error.reset();
    showState();
    // The role is settled before the request, so it decides which bookings are asked for even if
    // the session changes during the wait.
    const bool forReviewers = reviewer();
    try {
        // A named task: GCC 12 destroys temporaries inside a co_await twice.
        auto task = ApiService::instance().getAvailabilityBookings(forReviewers);
        QList<Booking> bookings = co_await std::move(task);
        if (!self)
            co_return;
        // The occupancy is replaced as a whole, not merged, so bookings deleted on the service
        // disappear here too.
        m_occupancy = CalendarOccupancy(std::move(bookings));
        // A quiet load leaves the flag alone: ending during a load with a spinner, it must not
        // take that spinner away early.
        if (showLoading)
            m_loading = false;
    } catch (...) {
        if (!self)
            co_return;
        // The earlier bookings stay; the error view covers them.
        m_error = mensagemDeErro(std::current_exception(), ServiceMessage::asItStands);
        if (showLoading)
            m_loading = false;
    }
    showState();
    // Run after success and failure alike; after a failure the pages are drawn from the bookings
    // kept.
    refreshMonths();
    refreshYears();
    refreshEvents();
    // Sent at the end of each load that the screen has lived to see, also a failed one.
    Q_EMIT bookingsLoaded();
}

QCoro::Task<void> CalendarScreen::loadDayAvailability(QDate day)
{
    QPointer<CalendarScreen> self(this);
    try {
        auto task = ApiService::instance().getDayAvailability(day);
        DayAvailability availability = co_await std::move(task);
        if (!self)
            co_return;
        // Keyed by the ISO date, such as 2025-06-17. A later answer for the same day replaces the
        // earlier one.
        m_availability.insert(day.toString(Qt::ISODate), availability);
        // Month cells do not use m_availability, so the years are all that needs redrawing.
        refreshYears();
    } catch (...) {
        // A day without its availability falls back on the loaded bookings.
    }
}

void CalendarScreen::setupRealtimeListeners()
{
    RealtimeService &rt = RealtimeService::instance();
    const QPointer<CalendarScreen> self(this);
    // The generic parameter lets one function serve four kinds of events. What the event carries
    // is ignored: the whole list is fetched again, without the spinner.
    auto reload = [self](const auto &) {
        if (self)
            self->loadBookings(false);
    };
    rt.addBookingCreatedListener(this, reload, QStringLiteral("calendar"));
    rt.addBookingUpdatedListener(this, reload, QStringLiteral("calendar"));
    rt.addBookingApprovedListener(this, reload, QStringLiteral("calendar"));
    rt.addBookingDeletedListener(this, reload, QStringLiteral("calendar"));
}

void CalendarScreen::removeRealtimeListeners()
{
    RealtimeService &rt = RealtimeService::instance();
    // The pointer and the tag have to match those given at registration, so a listener added there
    // needs its counterpart here.
    rt.removeBookingCreatedListener(this, QStringLiteral("calendar"));
    rt.removeBookingUpdatedListener(this, QStringLiteral("calendar"));
    rt.removeBookingApprovedListener(this, QStringLiteral("calendar"));
    rt.removeBookingDeletedListener(this, QStringLiteral("calendar"));
}

QCoro::Task<void> CalendarScreen::loadAndOpenDraft(QString id)
{
    QPointer<CalendarScreen> self(this);
    try {
        auto task = ApiService::instance().getBookingRecord(id);
        const Booking booking = co_await std::move(task);
        if (!self)
            co_return;
        const QDate day = bookingDay(booking);
        // The calendar moves to the draft's day first, so the user sees where it lies even before
        // the form opens.
        m_selected = day;
        m_focused = QDate(day.year(), day.month(), 1);
        m_monthPager->jumpTo(CalendarPages::pageOfMonth(today(), day));
        refreshMonths();
        refreshEvents();
        updateTitle();
        auto availability = loadDayAvailability(day);
        // Waited for so that the day's availability is in place before the form appears.
        // loadDayAvailability swallows its own failures, so one of those does not keep the form
        // from opening.
        co_await std::move(availability);
        if (!self)
            co_return;
        // After the next frame, so the calendar is on screen under the form.
        QTimer::singleShot(0, this, [self, booking] {
            if (self)
                self->showBookingFormWithDraft(booking);
        });
    } catch (...) {
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (!self || sessionEnd(std::current_exception()))
            co_return;
        ToastNotification::show(this,
                                L10n::trArgs("Error loading draft: %s",
                                             {mensagemDeErro(std::current_exception(), ServiceMessage::asItStands)}),
                                ToastType::error);
    }
}

void CalendarScreen::showBookingFormWithDraft(const Booking &booking)
{
    const QPointer<CalendarScreen> self(this);
    // The draft's stored start is split into hour and minute to give the form a plain time.
    const QTime start(hourOf(booking.startTime()), minuteOf(booking.startTime()));
    CalendarHooks::instance().openForm(this, booking, start, [self](bool saved) {
        // A saved form changes the bookings, so they are loaded again with the spinner; a form
        // closed without saving leaves the calendar as it is.
        if (saved && self)
            self->loadBookings(true);
    });
}

void CalendarScreen::openFlowIfScheduling()
{
    // Three cases start no flow: a day picker, a draft whose own form will open, and a
    // configuration that does not ask for one.
    if (m_config.onDateSelected || m_config.draftId || !m_config.startFlow)
        return;
    const QPointer<CalendarScreen> self(this);
    // Put off to the event loop, so the constructor has finished and its caller can place the
    // screen before the flow opens over it.
    QTimer::singleShot(0, this, [self] {
        if (self)
            CalendarHooks::instance().iniciarFluxo(self);
    });
}
