#include "widgets/rooms/room_booking_form.h"
#include "widgets/common/focus_keeper.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/rooms/room_rules.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/form_state.h"
#include "widgets/common/icon.h"
#include "widgets/common/snack_bar.h"
#include "widgets/rooms/rooms_ui.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace RoomsUi;

namespace {

QLabel *fieldLabel(const QString &text, bool dark, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(hex(textColour(dark))));
    return l;
}

QLabel *errorLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color: #F44336; font-size: 12px;"));
    l->setAccessibleDescription(QStringLiteral("alert"));
    l->hide();
    return l;
}

QString inputStyle(bool dark)
{
    return QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 8px; color: %2; background: %3;"
                          " font-size: 14px;")
        .arg(hex(borderColour(dark)), hex(textColour(dark)), dark ? QStringLiteral("#27272A") : QStringLiteral("#F9FAFB"));
}

} // namespace

RoomBookingForm::RoomBookingForm(RoomType room, const QDate &day, bool dark, Submit submit, std::function<void()> back,
                                 const QString &stepLabel, QWidget *parent)
    : QWidget(parent), _room(room), _day(day), _dark(dark), _submitCallback(std::move(submit))
{
    setObjectName(QStringLiteral("roomBookingForm"));
    setAccessibleName(L10n::trArgs("Book %s", {RoomBooking::roomLabel(room)}));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#roomBookingForm { background: %1; }").arg(hex(panelBackground(dark))));
    AdaptivePanel::setSheetExtent(this, SheetExtent{0.75, 0.5, 0.9});
    const auto t = Rooms::initialTimes(day, now());
    _start = t.start;
    _end = t.end;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The developer's sample-data button, shown only for the developer account.
    _quickFill = iconButton(QStringLiteral("flash_on"), L10n::tr("Fill with mock data"), QColor(0xFF, 0x98, 0x00), this);
    _quickFill->setObjectName(QStringLiteral("roomFormQuickFill"));
    _quickFill->setVisible(false);
    connect(_quickFill, &QPushButton::clicked, this, &RoomBookingForm::fillMockData);
    col->addWidget(new FlowHeader(dark, back, stepLabel, L10n::trArgs("Book %s", {RoomBooking::roomLabel(room)}),
                                  DateFormat::format(day, QStringLiteral("EEEE, MMMM d, yyyy")), {_quickFill}, this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    body->setStyleSheet(QStringLiteral("#formBody { background: transparent; }"));
    auto *f = new QVBoxLayout(body);
    f->setContentsMargins(20, 16, 20, 20);
    f->setSpacing(8);

    auto *times = new QHBoxLayout;
    times->setSpacing(12);
    for (bool isStart : {true, false}) {
        auto *c = new QVBoxLayout;
        c->setSpacing(6);
        c->addWidget(fieldLabel(isStart ? L10n::tr("Start Time") : L10n::tr("End Time"), dark, body));
        auto *b = new QPushButton(body);
        b->setObjectName(isStart ? QStringLiteral("startTime") : QStringLiteral("endTime"));
        b->setAccessibleName(isStart ? L10n::tr("Start Time") : L10n::tr("End Time"));
        b->setIcon(QIcon(Icon::pixmap(QStringLiteral("schedule"), 18, mutedColour(dark), 2.0)));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        b->setStyleSheet(QStringLiteral("QPushButton { %1 text-align: left; font-weight: 600; }").arg(inputStyle(dark)));
        connect(b, &QPushButton::clicked, this, [this, isStart] { pickTime(isStart); });
        (isStart ? _startButton : _endButton) = b;
        c->addWidget(b);
        times->addLayout(c, 1);
    }
    f->addLayout(times);
    f->addSpacing(8);

    f->addWidget(fieldLabel(L10n::tr("Purpose"), dark, body));
    _purpose = new QPlainTextEdit(body);
    _purpose->setObjectName(QStringLiteral("purpose"));
    _purpose->setAccessibleName(L10n::tr("Purpose"));
    _purpose->setPlaceholderText(L10n::tr("What is the meeting about?"));
    _purpose->setFixedHeight(64);
    _purpose->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(inputStyle(dark)));
    f->addWidget(_purpose);
    _purposeError = errorLabel(body);
    _purposeError->setObjectName(QStringLiteral("purposeError"));
    f->addWidget(_purposeError);
    f->addSpacing(8);

    f->addWidget(fieldLabel(L10n::tr("Number of Attendees"), dark, body));
    _attendees = new QLineEdit(QStringLiteral("1"), body);
    _attendees->setObjectName(QStringLiteral("attendees"));
    _attendees->setAccessibleName(L10n::tr("Number of Attendees"));
    _attendees->setPlaceholderText(L10n::trArgs("Max: %s", {Rooms::facts(room).capacity}));
    _attendees->setInputMethodHints(Qt::ImhDigitsOnly);
    _attendees->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(inputStyle(dark)));
    f->addWidget(_attendees);
    _attendeesError = errorLabel(body);
    _attendeesError->setObjectName(QStringLiteral("attendeesError"));
    f->addWidget(_attendeesError);
    f->addSpacing(8);

    f->addWidget(fieldLabel(L10n::tr("Vertical (optional)"), dark, body));
    _vertical = new QComboBox(body);
    _vertical->setObjectName(QStringLiteral("vertical"));
    _vertical->setAccessibleName(L10n::tr("Vertical (optional)"));
    _vertical->setPlaceholderText(L10n::tr("Select vertical"));
    for (const QString &code : Rooms::verticalCodes())
        _vertical->addItem(QString(code).replace(u'_', u' '), code);
    _vertical->setCurrentIndex(-1);
    _vertical->setMinimumHeight(40);
    f->addWidget(_vertical);
    f->addSpacing(16);

    _submitButton = new QPushButton(L10n::tr("Submit Booking"), body);
    _submitButton->setObjectName(QStringLiteral("submitBooking"));
    _submitButton->setAccessibleName(L10n::tr("Submit Booking"));
    _submitButton->setFixedHeight(48);
    _submitButton->setCursor(Qt::PointingHandCursor);
    _submitButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                                " font-size: 15px; font-weight: 600; } QPushButton:disabled { background: #9CA3AF; }")
                                     .arg(roomColour(room).name(), QStringLiteral("white")));
    connect(_submitButton, &QPushButton::clicked, this, &RoomBookingForm::submit);
    f->addWidget(_submitButton);
    f->addStretch(1);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
    refreshTimes();
}

void RoomBookingForm::refreshTimes()
{
    _startButton->setText(Rooms::fromMinutes(_start));
    _endButton->setText(Rooms::fromMinutes(_end));
    // The spoken name carries the time chosen, as the text shows it.
    _startButton->setAccessibleName(L10n::tr("Start Time") + QStringLiteral(", ") + _startButton->text());
    _endButton->setAccessibleName(L10n::tr("End Time") + QStringLiteral(", ") + _endButton->text());
}

void RoomBookingForm::setPickedTimes(const QPoint &times)
{
    _start = times.x();
    _end = times.y();
    refreshTimes();
}

void RoomBookingForm::setPicked(bool start, int minute)
{
    if (start) {
        _start = minute;
        _end = Rooms::endAfterStart(_start, _end);
    } else {
        _end = minute;
    }
    refreshTimes();
}

bool RoomBookingForm::pickTime(bool start)
{
    const auto range = Rooms::pickerRange(start, _day, now(), _start);
    if (range.empty()) {
        SnackBar::show(this, L10n::tr("No available time slots for this date"));
        return false;
    }
    const int initial = std::clamp(start ? _start : _end, range.lowest, range.highest);
    const QString title = start ? L10n::tr("Start Time") : L10n::tr("End Time");
    const bool dark = _dark;
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<RoomBookingForm> self(this);
    AdaptivePanelOptions o;
    o.backgroundColor = Qt::transparent;
    o.desktopMaxWidth = 380;
    AdaptivePanel::open(
        this,
        [=]() -> QWidget * {
            return new RoomTimePicker(title, range.lowest, range.highest, initial, dark, [self, start](int minute) {
                if (self)
                    self->setPicked(start, minute);
            });
        },
        o);
    return true;
}

void RoomBookingForm::submit()
{
    if (_submitting)
        return;
    const QString purposeProblem = Rooms::purposeError(_purpose->toPlainText());
    const QString attendeesProblem = Rooms::attendeesError(_attendees->text());
    _purposeError->setText(L10n::tr(purposeProblem));
    _purposeError->setVisible(!purposeProblem.isEmpty());
    _attendeesError->setText(L10n::tr(attendeesProblem));
    _attendeesError->setVisible(!attendeesProblem.isEmpty());
    if (!purposeProblem.isEmpty() || !attendeesProblem.isEmpty())
        return;
    if (const auto refusal = Rooms::checkSubmit(_room, _day, _start, _end, _attendees->text(), now())) {
        SnackBar::show(this, refusal->argument.isEmpty() ? L10n::tr(refusal->message)
                                                         : L10n::trArgs(refusal->message, {refusal->argument}));
        return;
    }
    const QString vertical = _vertical->currentIndex() >= 0 ? _vertical->currentData().toString() : QString();
    AppStart::runDetached(runSubmit(Rooms::bookingMap(_room, _day, _start, _end, _purpose->toPlainText(),
                                                      _attendees->text(), vertical)));
}

QCoro::Task<void> RoomBookingForm::runSubmit(QJsonObject booking)
{
    QPointer<RoomBookingForm> self(this);
    _submitting = true;
    _submitButton->setEnabled(false);
    _submitButton->setText(QStringLiteral("…"));
    auto call = _submitCallback(booking);
    co_await std::move(call);
    if (!self)
        co_return;
    _submitting = false;
    _submitButton->setEnabled(true);
    _submitButton->setText(L10n::tr("Submit Booking"));
}

RoomTimePicker::RoomTimePicker(const QString &title, int lowest, int highest, int initial, bool dark,
                               std::function<void(int)> onDone, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("roomTimePicker"));
    setAccessibleName(title);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#roomTimePicker { background: %1; border-top-left-radius: 16px;"
                                 " border-top-right-radius: 16px; }").arg(hex(panelBackground(dark))));
    setMinimumHeight(300);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 12, 20, 20);
    auto *top = new QHBoxLayout;
    auto *t = new QLabel(title, this);
    t->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 700;").arg(hex(textColour(dark))));
    top->addWidget(t, 1);
    _done = new QPushButton(L10n::tr("Done"), this);
    _done->setObjectName(QStringLiteral("pickerDone"));
    _done->setAccessibleName(L10n::tr("Done"));
    _done->setFlat(true);
    _done->setCursor(Qt::PointingHandCursor);
    _done->setStyleSheet(QStringLiteral("QPushButton { color: #3B82F6; font-weight: 700; border: none; font-size: 15px; }"));
    top->addWidget(_done);
    col->addLayout(top);
    auto *wheels = new QHBoxLayout;
    wheels->addStretch(1);
    _hours = new QComboBox(this);
    _hours->setObjectName(QStringLiteral("pickerHours"));
    _hours->setAccessibleName(L10n::tr("Hour"));
    for (int h = lowest / 60; h <= highest / 60; ++h)
        _hours->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), h);
    const int at = _hours->findData(initial / 60);
    _hours->setCurrentIndex(at < 0 ? 0 : at);
    _minutes = new QComboBox(this);
    _minutes->setObjectName(QStringLiteral("pickerMinutes"));
    _minutes->setAccessibleName(L10n::tr("Minute"));
    _minutes->addItem(QStringLiteral("00"), 0);
    _minutes->addItem(QStringLiteral("30"), 30);
    _minutes->setCurrentIndex(initial % 60 == 30 ? 1 : 0);
    for (QComboBox *c : {_hours, _minutes}) {
        c->setMinimumSize(90, 48);
        c->setStyleSheet(QStringLiteral("QComboBox { font-size: 22px; }"));
    }
    FocusKeeper::markFirstFocus(_hours);
    wheels->addWidget(_hours);
    auto *colon = new QLabel(QStringLiteral(":"), this);
    colon->setStyleSheet(QStringLiteral("color: %1; font-size: 24px; font-weight: 700;").arg(hex(textColour(dark))));
    wheels->addWidget(colon);
    wheels->addWidget(_minutes);
    wheels->addStretch(1);
    col->addStretch(1);
    col->addLayout(wheels);
    col->addStretch(2);
    connect(_done, &QPushButton::clicked, this, [this, onDone] {
        const int minute = _hours->currentData().toInt() * 60 + _minutes->currentData().toInt();
        AdaptivePanel::close(this);
        if (onDone)
            onDone(minute);
    });
}

void RoomBookingForm::setQuickFill(bool enabled)
{
    _quickFill->setVisible(enabled);
}

void RoomBookingForm::fillMockData()
{
    if (!_quickFill->isVisible())
        return;
    // A sample booking; the times stay as the user picked them.
    _purpose->setPlainText(L10n::tr("Team sync to plan the next visit"));
    _attendees->setText(QStringLiteral("4"));
    _vertical->setCurrentIndex(_vertical->findData(Rooms::verticalCodes().value(0)));
}
