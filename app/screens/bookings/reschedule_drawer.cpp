/*
 * Moves an existing booking to another day and start in two requests. A day tapped in the embedded
 * calendar reaches checkDay, which fetches that day's periods and opens the slot picker; a start
 * confirmed there reaches reschedule, which sends the new date and time. Each coroutine sets its
 * own flag and calls syncBusy, so one covering layer blocks the drawer while either runs. Since
 * the drawer can be deleted during a wait, both look at a QPointer to it before touching a member
 * again.
 */
#include "screens/bookings/reschedule_drawer.h"
#include "utils/error_message.h"
#include "utils/session_end.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/day_availability.h"
#include "providers/theme_provider.h"
#include "screens/calendar/calendar_screen.h"
#include "services/navigation_service.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/calendar/slot_picker_content.h"
#include "services/api_service.h"
#include "services/bookings/booking_review_rules.h"
#include "utils/machine_date.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/toast_notification.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The booking is copied into the drawer, so it stays valid through both requests whatever the
// caller does with its own.
RescheduleDrawer::RescheduleDrawer(const Booking &booking, std::function<void()> onClose,
                                   std::function<void()> onRescheduled, QWidget *parent)
    : QWidget(parent), m_booking(booking), m_onClose(std::move(onClose)), m_onRescheduled(std::move(onRescheduled)),
      m_requestId(ApiService::newRequestId())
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
    // Square round its glyph, so the keyboard's ring is a circle about the cross (the
    // glyph font's line is much wider than the cross).
    close->setFixedSize(36, 36);
    KeyboardAccess::setFocusRingShape(close, QMarginsF(), 18);
    connect(close, &QToolButton::clicked, this, [this] {
        // The drawer does not hide or delete itself: closing is left to the owner's callback, and
        // without one the button does nothing.
        if (m_onClose)
            m_onClose();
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

    // The calendar keeps this callback, so it holds a QPointer instead of a bare this; a tap that
    // arrives after the drawer is gone is dropped.
    auto onDay = [self = QPointer<RescheduleDrawer>(this)](QDate d) {
        if (self)
            self->handleDaySelected(d);
    };
    // The venue's availability calendar as a day picker: a tap hands the day over and
    // never starts a booking flow.
    auto *navigator = dynamic_cast<RootNavigator *>(NavigationService::instance().context());
    // If the current context is no RootNavigator the session is null, and the calendar then treats
    // the user as neither reviewer nor requester.
    m_dayPicker = new CalendarScreen(CalendarScreen::forDayPicker(onDay, navigator ? navigator->session() : nullptr,
                                                                 true),
                                    this);
    // Room for six week rows with their status words; at 300 pixels the grid's rows
    // were squeezed to a line each.
    m_dayPicker->setMinimumHeight(440);
    column->addWidget(m_dayPicker, 1);

    // Covers the whole drawer and takes every tap while a request runs.
    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("rescheduleBusyLayer"));
    m_busy->setAttribute(Qt::WA_StyledBackground);
    m_busy->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128);"));
    auto *busyColumn = new QVBoxLayout(m_busy);
    busyColumn->addWidget(new BusyRing(m_busy), 0, Qt::AlignCenter);
    m_busy->hide();
}

QString RescheduleDrawer::engagementTypeName(const Booking &booking)
{
    // A booking without a type is asked about as ORVELA_VISIT; the availability request and the
    // slot picker both take their type from here, so they agree.
    return booking.engagementType() ? QString(json::toWire(*booking.engagementType())) : QStringLiteral("ORVELA_VISIT");
}

QString RescheduleDrawer::startText(int hour, int minute)
{
    // Width 2 with a zero fill pads each number: 9 and 5 give 09:05.
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

void RescheduleDrawer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The busy layer sits in no layout, so it has to follow the drawer's size by hand.
    m_busy->setGeometry(rect());
}

void RescheduleDrawer::syncBusy()
{
    m_busy->setGeometry(rect());
    // Visible while either flag is set, so the end of one request cannot uncover the drawer while
    // the other still runs.
    m_busy->setVisible(m_checking || m_rescheduling);
    m_busy->raise();
}

void RescheduleDrawer::handleDaySelected(const QDate &day)
{
    AppStart::runDetached(checkDay(day));
}

// The day is taken by value: the coroutine lives on after its caller has returned, when a
// reference could dangle.
QCoro::Task<void> RescheduleDrawer::checkDay(QDate day)
{
    QPointer<RescheduleDrawer> self(this);
    m_checking = true;
    syncBusy();
    // The exception is kept and dealt with after the try block, so the check that the drawer still
    // exists comes first for success and failure alike.
    std::exception_ptr failure;
    QList<AvailablePeriod> periods;
    try {
        auto call = ApiService::instance().checkAvailability(day, engagementTypeName(m_booking));
        const QJsonObject reply = co_await std::move(call);
        // A reply without periods becomes an empty list and ends in the same warning as a day with
        // none free.
        periods = DayAvailability::fromJson(reply).allPeriods().value_or(QList<AvailablePeriod>());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_checking = false;
    syncBusy();
    if (failure) {
        // A failure that ended the session gets no toast here.
        if (sessionEnd(failure))
            co_return;
        ToastNotification::show(this, L10n::trArgs(QString::fromLatin1("Error loading availability: %s"),
                                                   {mensagemDeErro(failure, ServiceMessage::asItStands)}),
                                ToastType::error);
        co_return;
    }
    if (periods.isEmpty()) {
        ToastNotification::show(this, L10n::tr(QString::fromLatin1("No time slots available for this date")),
                                ToastType::warning);
        co_return;
    }
    SlotPickerContent::Config config;
    config.date = day;
    config.allPeriods = periods;
    config.subtitle = BookingReview::engagementLabel(m_booking.engagementType());
    config.engagementType = engagementTypeName(m_booking);
    config.isDark = ThemeProvider::instance().isDark();
    // Just the start is taken from the picker; the length sent later is the booking's own
    // duration.
    config.onConfirm = [self, day](QTime start, int) {
        if (self)
            self->performReschedule(day, startText(start.hour(), start.minute()));
    };
    // The picker closes itself; the drawer stays as it was.
    config.onClose = [] {};
    m_slotPanel = SlotPickerContent::open(this, config);
}

void RescheduleDrawer::performReschedule(const QDate &day, const QString &startTime)
{
    // A second confirmation while the first is on its way sends nothing.
    if (m_rescheduling)
        return;
    // The coroutine runs up to its first wait before this returns, so the flag tested above is
    // already set when a second confirmation comes.
    AppStart::runDetached(reschedule(day, startTime));
}

QCoro::Task<void> RescheduleDrawer::reschedule(QDate day, QString startTime)
{
    QPointer<RescheduleDrawer> self(this);
    m_rescheduling = true;
    syncBusy();
    std::exception_ptr failure;
    try {
        // Duration and request id stay the same from one attempt to the next; the date and start
        // are what the user changes.
        auto call = ApiService::instance().userRescheduleBooking(m_booking.id(), MachineDate::date().format(day),
                                                                 startTime,
                                                                 QString(json::toWire(m_booking.duration())),
                                                                 m_requestId);
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The flag is cleared on failure alone. After a success the layer stays up and further
        // confirmations are refused until the owner closes the drawer.
        m_rescheduling = false;
        syncBusy();
        if (sessionEnd(failure))
            co_return;
        ToastNotification::show(this, L10n::trArgs(QString::fromLatin1("Error rescheduling booking: %s"),
                                                   {mensagemDeErro(failure, ServiceMessage::asItStands)}),
                                ToastType::error);
        co_return;
    }
    // The picker stays open during the request and after a failure, so the user can confirm again;
    // it may also have been closed meanwhile, which empties the pointer.
    if (m_slotPanel)
        m_slotPanel->closeWith();
    ToastNotification::show(this,
                            L10n::tr(QString::fromLatin1(
                                "Booking rescheduled successfully! Status changed to Under Review.")),
                            ToastType::success);
    // Kept last because the owner may delete the drawer in this callback; no member is read after
    // it.
    if (m_onRescheduled)
        m_onRescheduled();
}
