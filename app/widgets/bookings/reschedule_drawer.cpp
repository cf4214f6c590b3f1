/*
 * Moves a booking to another day in two requests joined by a picker. A tapped day goes to
 * checkDay, which asks the service for that day's periods and opens the period picker in a panel;
 * the confirmed start comes back through performReschedule to reschedule, which sends it. Both
 * requests are coroutines that may outlive the drawer, so they hold a QPointer to it and test that
 * after waiting. The flags _checking and _rescheduling drive one busy layer through syncBusy. The
 * day and period pickers come from replaceable factories, with simple built-in ones as fallback.
 */
#include "widgets/bookings/reschedule_drawer.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/day_availability.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/bookings/booking_review_rules.h"
#include "utils/machine_date.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/toast_notification.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One factory for the whole process, created on first use so that setting it does not depend on
// static initialisation order. It starts empty, which makes the drawer's constructor fall back to
// plainDayPicker.
RescheduleDrawer::DayPickerFactory &dayFactory()
{
    static RescheduleDrawer::DayPickerFactory f;
    return f;
}

// Empty until set, like the day factory, but read each time a picker is built, so a new factory
// also reaches drawers that are already open.
RescheduleDrawer::SlotPickerFactory &slotFactory()
{
    static RescheduleDrawer::SlotPickerFactory f;
    return f;
}

QWidget *plainDayPicker(std::function<void(QDate)> onDay, QWidget *parent)
{
    auto *calendar = new QCalendarWidget(parent);
    calendar->setObjectName(QStringLiteral("rescheduleCalendar"));
    calendar->setAccessibleName(L10n::tr(QStringLiteral("Choose New Date")));
    calendar->setMinimumDate(QDate::currentDate());
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const bool dark = ThemeProvider::instance().isDark();
    const QString text = dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#111827");
    // The navigation bar is an inner widget of QCalendarWidget and can only be styled through the
    // object name Qt gives it.
    calendar->setStyleSheet(QStringLiteral(
                                "QWidget#qt_calendar_navigationbar { background: transparent; }"
                                " QCalendarWidget QToolButton { color: %1; background: transparent; border: none;"
                                " font-weight: 600; padding: 4px 8px; }"
                                " QCalendarWidget QToolButton::menu-indicator { image: none; }"
                                " QCalendarWidget QAbstractItemView { selection-background-color: #F05E1B;"
                                " selection-color: white; outline: 0; }")
                                .arg(text));
    // Days before today cannot be chosen; they read as such.
    QTextCharFormat past;
    past.setForeground(QColor(dark ? 0x52 : 0xB0, dark ? 0x52 : 0xB0, dark ? 0x5B : 0xB8));
    // The minimum date keeps the calendar from paging before the current month. On the 31st that
    // page can reach back 30 days plus a leading week, 37 in all, which 45 covers.
    for (QDate d = QDate::currentDate().addDays(-45); d < QDate::currentDate(); d = d.addDays(1))
        calendar->setDateTextFormat(d, past);
    // A mouse click emits clicked, while Return or a double-click emits activated; listening to
    // both lets a day be chosen from the keyboard too.
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, [onDay](QDate d) { onDay(d); });
    QObject::connect(calendar, &QCalendarWidget::activated, calendar, [onDay](QDate d) { onDay(d); });
    return calendar;
}

// Rethrows the stored exception to learn its type. The pointer must not be null, so callers test
// it first.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

// Affects drawers constructed afterwards, since the day picker is built once in the constructor.
// An empty function brings the plain calendar back.
void RescheduleDrawer::setDayPickerFactory(DayPickerFactory factory)
{
    dayFactory() = std::move(factory);
}

void RescheduleDrawer::setSlotPickerFactory(SlotPickerFactory factory)
{
    slotFactory() = std::move(factory);
}

// Keeps its own copy of the booking, which the later requests read. Either callback may be empty;
// both are tested before they are called.
RescheduleDrawer::RescheduleDrawer(const Booking &booking, std::function<void()> onClose,
                                   std::function<void()> onRescheduled, QWidget *parent)
    : QWidget(parent), _booking(booking), _onClose(std::move(onClose)), _onRescheduled(std::move(onRescheduled))
{
    setObjectName(QStringLiteral("rescheduleDrawer"));
    setAccessibleName(L10n::tr(QStringLiteral("Choose New Date")));
    const bool dark = ThemeProvider::instance().isDark();
    const QString text = dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#111827");
    const QString muted = dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#6B7280");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("rescheduleCloseButton"));
    close->setText(Icon::glyph(QStringLiteral("close")));
    close->setFont(Icon::font(22));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setAccessibleName(L10n::tr(QStringLiteral("Close")));
    close->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(text));
    // The button only tells the owner; the drawer does not close or delete itself.
    connect(close, &QToolButton::clicked, this, [this] {
        if (_onClose)
            _onClose();
    });
    head->addWidget(close, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(L10n::tr(QStringLiteral("Choose New Date")), this);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 19px; font-weight: 600;").arg(text));
    auto *line = new QLabel(L10n::tr(QStringLiteral("Click on an available date to reschedule")), this);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    line->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(line);
    head->addLayout(titles, 1);
    column->addLayout(head);

    // The day picker may come from a factory and keep this function, so it holds a guarded pointer
    // and does nothing once the drawer is gone.
    auto onDay = [self = QPointer<RescheduleDrawer>(this)](QDate d) {
        if (self)
            self->handleDaySelected(d);
    };
    // The result is used at once, so a plugged-in factory must return a widget, not null.
    _dayPicker = dayFactory() ? dayFactory()(onDay, this) : plainDayPicker(onDay, this);
    _dayPicker->setMinimumHeight(300);
    column->addWidget(_dayPicker, 1);

    // Covers the whole drawer and takes every tap while a request runs.
    _busy = new QWidget(this);
    _busy->setObjectName(QStringLiteral("rescheduleBusyLayer"));
    _busy->setAttribute(Qt::WA_StyledBackground);
    _busy->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128);"));
    auto *busyColumn = new QVBoxLayout(_busy);
    busyColumn->addWidget(new BusyRing(_busy), 0, Qt::AlignCenter);
    // The layer belongs to no layout, so resizeEvent and syncBusy size it by hand. Hiding it
    // explicitly keeps it from appearing when the drawer is shown.
    _busy->hide();
}

// A booking without a type counts as ORVELA_VISIT, both in the availability request and in what
// the picker receives.
QString RescheduleDrawer::engagementTypeName(const Booking &booking)
{
    return booking.engagementType() ? QString(json::toWire(*booking.engagementType())) : QStringLiteral("ORVELA_VISIT");
}

// Hour 9 and minute 5 give "09:05".
QString RescheduleDrawer::startText(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

void RescheduleDrawer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _busy->setGeometry(rect());
}

// Has to follow every change of _checking or _rescheduling. The layer stays while either is true,
// and raising it puts it above siblings so that it catches their taps.
void RescheduleDrawer::syncBusy()
{
    _busy->setGeometry(rect());
    _busy->setVisible(_checking || _rescheduling);
    _busy->raise();
}

void RescheduleDrawer::handleDaySelected(const QDate &day)
{
    AppStart::runDetached(checkDay(day));
}

// Takes the day by value because a reference could dangle once the coroutine has suspended and its
// caller has returned.
QCoro::Task<void> RescheduleDrawer::checkDay(QDate day)
{
    QPointer<RescheduleDrawer> self(this);
    _checking = true;
    syncBusy();
    std::exception_ptr failure;
    QList<AvailablePeriod> periods;
    try {
        auto call = ApiService::instance().checkAvailability(day, engagementTypeName(_booking));
        const QJsonObject reply = co_await std::move(call);
        // A reply without periods becomes an empty list and ends in the warning below, not in the
        // error path.
        periods = DayAvailability::fromJson(reply).allPeriods().value_or(QList<AvailablePeriod>());
    } catch (...) {
        // The failure is only stored here, because showing it needs the drawer, which may have
        // been deleted during the wait.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared before the outcomes part ways, so error, empty day and open picker all release the
    // busy layer.
    _checking = false;
    syncBusy();
    if (failure) {
        ToastNotification::show(this, L10n::trArgs(QString::fromLatin1("Error loading availability: %s"),
                                                   {failureText(failure)}),
                                ToastType::error);
        co_return;
    }
    if (periods.isEmpty()) {
        ToastNotification::show(this, L10n::tr(QString::fromLatin1("No time slots available for this date")),
                                ToastType::warning);
        co_return;
    }
    SlotPickerRequest request;
    request.day = day;
    request.periods = periods;
    request.engagementLabel = BookingReview::engagementLabel(_booking.engagementType());
    request.engagementType = engagementTypeName(_booking);
    request.dark = ThemeProvider::instance().isDark();
    // The length in hours is ignored, since reschedule sends the booking's own duration. The
    // picker can outlive the drawer, hence the guard.
    request.onSelected = [self, day](int hour, int minute, int) {
        if (self)
            self->performReschedule(day, startText(hour, minute));
    };
    request.onClose = [] {};
    AdaptivePanelOptions options;
    options.backgroundColor = Qt::transparent;
    options.isDismissible = true;
    options.desktopMaxWidth = 480;
    // Shared by the two panel layouts, and holds the request by value because it may run after
    // this scope. It records the picker in _slotPicker so that reschedule can close it later.
    auto build = [request, self]() -> QWidget * {
        QWidget *picker = slotFactory() ? slotFactory()(request) : new SimpleSlotPicker(request);
        if (self)
            self->_slotPicker = picker;
        return picker;
    };
    options.desktopBuilder = [build]() -> QWidget * { return new PanelSheet(build(), false); };
    auto shown = showAdaptivePanel(this, [build]() -> QWidget * { return new PanelSheet(build()); }, options);
    // Nothing follows this wait, so it does not matter whether the drawer still exists when it
    // ends.
    co_await std::move(shown);
}

void RescheduleDrawer::performReschedule(const QDate &day, const QString &startTime)
{
    // A second confirmation while the first is on its way sends nothing.
    if (_rescheduling)
        return;
    // The picker stays open after "Confirm", so repeated clicks can arrive here; reschedule sets
    // the flag before its first wait, which makes the test above effective.
    AppStart::runDetached(reschedule(day, startTime));
}

// Both arguments are taken by value so that they survive the suspension. A failure leaves the
// picker open for another try; success closes it.
QCoro::Task<void> RescheduleDrawer::reschedule(QDate day, QString startTime)
{
    QPointer<RescheduleDrawer> self(this);
    _rescheduling = true;
    syncBusy();
    std::exception_ptr failure;
    try {
        auto call = ApiService::instance().userRescheduleBooking(_booking.id(), MachineDate::date().format(day),
                                                                 startTime,
                                                                 QString(json::toWire(_booking.duration())));
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Resetting the flag is what lets performReschedule accept the next attempt.
        _rescheduling = false;
        syncBusy();
        ToastNotification::show(this, L10n::trArgs(QString::fromLatin1("Error rescheduling booking: %s"),
                                                   {failureText(failure)}),
                                ToastType::error);
        co_return;
    }
    // The pointer is null if no picker was opened or it has been destroyed since, for instance
    // after the user dismissed it.
    if (_slotPicker)
        AdaptivePanel::close(_slotPicker);
    ToastNotification::show(this,
                            L10n::tr(QString::fromLatin1(
                                "Booking rescheduled successfully! Status changed to Under Review.")),
                            ToastType::success);
    // After success _rescheduling stays true, so the busy layer remains and further confirmations
    // send nothing while the owner reacts. The call comes last, so no member is read after it.
    if (_onRescheduled)
        _onRescheduled();
}

// ---- the stand-in period picker

SimpleSlotPicker::SimpleSlotPicker(const SlotPickerRequest &request, QWidget *parent)
    : QWidget(parent), _request(request)
{
    setObjectName(QStringLiteral("slotPicker"));
    setAccessibleName(L10n::tr(QStringLiteral("Select Period")));
    const QString text = request.dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#111827");
    const QString muted = request.dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#6B7280");
    setStyleSheet(QStringLiteral("QLabel, QRadioButton { color: %1; background: transparent; }"
                                 " QRadioButton:disabled { color: %2; }")
                      .arg(text, muted));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 18, 22, 22);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(L10n::tr(QStringLiteral("Select Period")), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    auto *day = new QLabel(DateFormat::format(request.day, QStringLiteral("MMMM d, yyyy")), this);
    day->setObjectName(QStringLiteral("slotPickerDay"));
    day->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    auto *label = new QLabel(request.engagementLabel, this);
    label->setObjectName(QStringLiteral("slotPickerEngagement"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    titles->addWidget(title);
    titles->addWidget(day);
    titles->addWidget(label);
    head->addLayout(titles, 1);
    _close = new QPushButton(Icon::glyph(QStringLiteral("close")), this);
    _close->setObjectName(QStringLiteral("slotPickerCloseButton"));
    _close->setFont(Icon::font(22));
    _close->setFlat(true);
    _close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                                         " padding: 4px; min-width: 0; }")
                              .arg(text));
    _close->setCursor(Qt::PointingHandCursor);
    _close->setAccessibleName(L10n::tr(QStringLiteral("Close")));
    head->addWidget(_close, 0, Qt::AlignTop);
    column->addLayout(head);

    // Each period gets a row, but only available ones enter _choices and _radios, which must stay
    // parallel. With the first and third of three periods available, the third has index 1.
    for (const AvailablePeriod &p : request.periods) {
        auto *radio = new QRadioButton(p.label() + QStringLiteral(" · ") + p.startTime(), this);
        radio->setEnabled(p.available());
        radio->setAccessibleName(radio->text());
        column->addWidget(radio);
        if (p.available()) {
            const int index = int(_choices.size());
            _choices << p;
            _radios << radio;
            // Radio buttons under one parent exclude each other, so a new choice also toggles the
            // old one off; that signal is ignored.
            connect(radio, &QRadioButton::toggled, this, [this, index](bool on) {
                if (on)
                    choose(index);
            });
        }
    }
    _confirm = new QPushButton(L10n::tr(QStringLiteral("Confirm")), this);
    _confirm->setObjectName(QStringLiteral("slotPickerConfirmButton"));
    _confirm->setAccessibleName(_confirm->text());
    _confirm->setCursor(Qt::PointingHandCursor);
    // Stays disabled until choose has accepted a period.
    _confirm->setEnabled(false);
    column->addSpacing(6);
    column->addWidget(_confirm);

    connect(_confirm, &QPushButton::clicked, this, [this] {
        if (_chosen < 0 || !_request.onSelected)
            return;
        // The start is split at the colon: "09:30" for a HACKATHON calls onSelected(9, 30, 6), and
        // for types other than the two named here the last value is 2. A missing or non-numeric
        // part becomes 0.
        const QString start = _choices[_chosen].startTime();
        const int hours = (_request.engagementType == u"INNOVATION_EXCHANGE" || _request.engagementType == u"HACKATHON")
            ? 6
            : 2;
        _request.onSelected(start.section(u':', 0, 0).toInt(), start.section(u':', 1, 1).toInt(), hours);
    });
    connect(_close, &QPushButton::clicked, this, [this] {
        // Copied first because closing the panel may destroy this picker and its _request with it.
        const auto onClose = _request.onClose;
        AdaptivePanel::close(this);
        if (onClose)
            onClose();
    });
}

// Serves both direct calls and the radio buttons. An index out of range is ignored and keeps the
// earlier choice.
void SimpleSlotPicker::choose(int index)
{
    if (index < 0 || index >= _choices.size())
        return;
    _chosen = index;
    // Checking the button emits toggled, which enters choose again with the same index; by then it
    // is checked, so the recursion stops there.
    if (!_radios[index]->isChecked())
        _radios[index]->setChecked(true);
    _confirm->setEnabled(true);
}
