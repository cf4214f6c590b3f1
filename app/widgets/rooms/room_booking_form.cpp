/*
 * Builds the form that gathers a start, an end, a purpose, a head count and an optional vertical,
 * and the picker that sets either time. Times are minutes since midnight in m_start and m_end; a
 * time button opens the picker, whose answer comes back through setPicked(), and refreshTimes()
 * redraws both buttons. submit() checks the text fields, then the booking as a whole, and hands
 * the JSON to runSubmit(), which keeps the button busy until the callback's task ends.
 * m_submitting bars a second send in between.
 */
#include "widgets/rooms/room_booking_form.h"
#include "widgets/common/spinner.h"
#include "widgets/common/focus_keeper.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/rooms/room_rules.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/form_state.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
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
    followTheme(l, dark, [l](bool d) {
        l->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(hex(textColour(d))));
    });
    return l;
}

// Stays hidden until submit() finds a problem with the field above it. The red is the same in both
// themes, so no followTheme callback is needed.
QLabel *roomErrorLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("color: #F44336; font-size: 12px;"));
    l->setAccessibleDescription(QStringLiteral("alert"));
    l->hide();
    return l;
}

// Gives bare declarations without a selector, so each caller can put them in a rule of its own.
// The closing semicolon must stay, since the time buttons add more declarations straight after it.
QString roomInputStyle(bool dark)
{
    return QStringLiteral("border: 1px solid %1; border-radius: 10px; padding: 8px; color: %2; background: %3;"
                          " font-size: 14px;")
        .arg(hex(borderColour(dark)), hex(textColour(dark)), dark ? QStringLiteral("#27272A") : QStringLiteral("#F9FAFB"));
}

// A text field draws its own focus mark (the shared ring is for buttons): its edge
// darkens, as in the booking form, so a keyboard user sees where typing goes.
QString roomFieldStyle(const char *type, bool dark)
{
    const QString name = QLatin1String(type);
    // One arg() call fills %1 in both places and does not search the inserted style for markers
    // again. For QLineEdit in the light theme the second rule reads QLineEdit:focus {
    // border-color: #111827; }.
    return QStringLiteral("%1 { %2 } %1:focus { border-color: %3; }")
        .arg(name, roomInputStyle(dark), dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#111827"));
}

} // namespace

RoomBookingForm::RoomBookingForm(RoomType room, const QDate &day, bool dark, Submit submit, std::function<void()> back,
                                 const QString &stepLabel, QWidget *parent)
    : QWidget(parent), m_room(room), m_day(day), m_dark(dark), m_submitCallback(std::move(submit))
{
    setObjectName(QStringLiteral("roomBookingForm"));
    setAccessibleName(L10n::trArgs("Book %s", {RoomBooking::roomLabel(room)}));
    setAttribute(Qt::WA_StyledBackground);
    followTheme(this, dark, [this](bool d) {
        // The time picker opened from here next takes this theme too.
        m_dark = d;
        // The rule names this widget by its id, so the background is not handed down to the fields
        // inside. The object name set above has to match.
        setStyleSheet(QStringLiteral("#roomBookingForm { background: %1; }").arg(hex(panelBackground(d))));
    });
    AdaptivePanel::setSheetExtent(this, SheetExtent{0.75, 0.5, 0.9});
    const auto t = Rooms::initialTimes(day, now());
    m_start = t.start;
    m_end = t.end;

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The developer's sample-data button, shown only for the developer account.
    m_quickFill = iconButton(QStringLiteral("flash_on"), L10n::tr("Fill with mock data"), QColor(0xFF, 0x98, 0x00), this);
    m_quickFill->setObjectName(QStringLiteral("roomFormQuickFill"));
    m_quickFill->setVisible(false);
    connect(m_quickFill, &QPushButton::clicked, this, &RoomBookingForm::fillMockData);
    col->addWidget(new FlowHeader(dark, back, stepLabel, L10n::trArgs("Book %s", {RoomBooking::roomLabel(room)}),
                                  DateFormat::format(day, QStringLiteral("EEEE, MMMM d, yyyy")), {m_quickFill}, this));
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
    // Both columns come from the same code. isStart picks the texts, the object name and the
    // member that receives the button, and the click handler copies it so that each button opens
    // the picker for its own time.
    for (bool isStart : {true, false}) {
        auto *c = new QVBoxLayout;
        c->setSpacing(6);
        c->addWidget(fieldLabel(isStart ? L10n::tr("Start Time") : L10n::tr("End Time"), dark, body));
        auto *b = new QPushButton(body);
        b->setObjectName(isStart ? QStringLiteral("startTime") : QStringLiteral("endTime"));
        b->setAccessibleName(isStart ? L10n::tr("Start Time") : L10n::tr("End Time"));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(44);
        followTheme(b, dark, [b](bool d) {
            b->setIcon(QIcon(Icon::pixmap(QStringLiteral("schedule"), 18, mutedColour(d), 2.0)));
            b->setStyleSheet(QStringLiteral("QPushButton { %1 text-align: left; font-weight: 600; }").arg(roomInputStyle(d)));
        });
        connect(b, &QPushButton::clicked, this, [this, isStart] { pickTime(isStart); });
        (isStart ? m_startButton : m_endButton) = b;
        c->addWidget(b);
        times->addLayout(c, 1);
    }
    f->addLayout(times);
    f->addSpacing(8);

    f->addWidget(fieldLabel(L10n::tr("Purpose"), dark, body));
    m_purpose = new QPlainTextEdit(body);
    m_purpose->setObjectName(QStringLiteral("purpose"));
    m_purpose->setAccessibleName(L10n::tr("Purpose"));
    m_purpose->setPlaceholderText(L10n::tr("What is the meeting about?"));
    m_purpose->setFixedHeight(64);
    followTheme(m_purpose, dark, [field = m_purpose](bool d) {
        field->setStyleSheet(roomFieldStyle("QPlainTextEdit", d));
    });
    f->addWidget(m_purpose);
    m_purposeError = roomErrorLabel(body);
    m_purposeError->setObjectName(QStringLiteral("purposeError"));
    f->addWidget(m_purposeError);
    f->addSpacing(8);

    f->addWidget(fieldLabel(L10n::tr("Number of Attendees"), dark, body));
    m_attendees = new QLineEdit(QStringLiteral("1"), body);
    m_attendees->setObjectName(QStringLiteral("attendees"));
    m_attendees->setAccessibleName(L10n::tr("Number of Attendees"));
    m_attendees->setPlaceholderText(L10n::trArgs("Max: %s", {Rooms::facts(room).capacity}));
    // The hint only steers an on-screen keyboard and refuses nothing; what was typed is checked in
    // submit().
    m_attendees->setInputMethodHints(Qt::ImhDigitsOnly);
    followTheme(m_attendees, dark, [field = m_attendees](bool d) {
        field->setStyleSheet(roomFieldStyle("QLineEdit", d));
    });
    f->addWidget(m_attendees);
    m_attendeesError = roomErrorLabel(body);
    m_attendeesError->setObjectName(QStringLiteral("attendeesError"));
    f->addWidget(m_attendeesError);
    f->addSpacing(8);

    f->addWidget(fieldLabel(L10n::tr("Vertical (optional)"), dark, body));
    _vertical = new QComboBox(body);
    _vertical->setObjectName(QStringLiteral("vertical"));
    _vertical->setAccessibleName(L10n::tr("Vertical (optional)"));
    _vertical->setPlaceholderText(L10n::tr("Select vertical"));
    // The user reads spaces for underscores, but the item's data keeps the code itself for
    // submit() and fillMockData(). A code A_B is listed as A B and sent as A_B.
    for (const QString &code : Rooms::verticalCodes())
        _vertical->addItem(QString(code).replace(u'_', u' '), code);
    // Index -1 means that no vertical is chosen: the placeholder shows, and submit() passes on an
    // empty string.
    _vertical->setCurrentIndex(-1);
    _vertical->setMinimumHeight(40);
    f->addWidget(_vertical);
    f->addSpacing(16);

    m_submitButton = new QPushButton(L10n::tr("Submit Booking"), body);
    m_submitButton->setObjectName(QStringLiteral("submitBooking"));
    m_submitButton->setAccessibleName(L10n::tr("Submit Booking"));
    m_submitButton->setFixedHeight(48);
    m_submitButton->setCursor(Qt::PointingHandCursor);
    m_submitButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                                " font-size: 15px; font-weight: 600; } QPushButton:disabled { background: #9CA3AF; }")
                                     .arg(roomColour(room).name(), QStringLiteral("white")));
    connect(m_submitButton, &QPushButton::clicked, this, &RoomBookingForm::submit);
    // A child of the button, kept centred by the layout put on the button below. It stays hidden
    // until runSubmit() clears the text and shows it.
    m_submitSpinner = new Spinner(Qt::white, m_submitButton, 20);
    m_submitSpinner->setObjectName(QStringLiteral("submitBookingSpinner"));
    m_submitSpinner->hide();
    auto *onButton = new QHBoxLayout(m_submitButton);
    onButton->setContentsMargins(0, 0, 0, 0);
    onButton->addWidget(m_submitSpinner, 0, Qt::AlignCenter);
    f->addWidget(m_submitButton);
    f->addStretch(1);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
    refreshTimes();
}

// Brings both buttons in line with m_start and m_end. Each change of the times has to end here, or
// the form would show one time and send another.
void RoomBookingForm::refreshTimes()
{
    m_startButton->setText(Rooms::fromMinutes(m_start));
    m_endButton->setText(Rooms::fromMinutes(m_end));
    // The spoken name carries the time chosen, as the text shows it.
    m_startButton->setAccessibleName(L10n::tr("Start Time") + QStringLiteral(", ") + m_startButton->text());
    m_endButton->setAccessibleName(L10n::tr("End Time") + QStringLiteral(", ") + m_endButton->text());
}

// Takes x as the start and y as the end, so (540, 630) means 09:00 to 10:30. Unlike setPicked() it
// does not move the end to fit the start: the pair is put back as it was.
void RoomBookingForm::setPickedTimes(const QPoint &times)
{
    m_start = times.x();
    m_end = times.y();
    refreshTimes();
}

// A new start can move the end, since the answer of Rooms::endAfterStart() replaces m_end. A new
// end leaves the start alone.
void RoomBookingForm::setPicked(bool start, int minute)
{
    if (start) {
        m_start = minute;
        m_end = Rooms::endAfterStart(m_start, m_end);
    } else {
        m_end = minute;
    }
    refreshTimes();
}

// Returns as soon as the picker is open, so true does not mean a time was chosen. The choice comes
// later through setPicked(); without Done the old times stay.
bool RoomBookingForm::pickTime(bool start)
{
    const auto range = Rooms::pickerRange(start, m_day, now(), m_start);
    if (range.empty()) {
        SnackBar::show(this, L10n::tr("No available time slots for this date"));
        return false;
    }
    // The time now set may lie outside the range offered, and the picker then opens at the nearest
    // end: with 600 to 1080, a stored 540 opens at 600. std::clamp needs lowest to be no greater
    // than highest, so an empty range has to be turned away first.
    const int initial = std::clamp(start ? m_start : m_end, range.lowest, range.highest);
    const QString title = start ? L10n::tr("Start Time") : L10n::tr("End Time");
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<RoomBookingForm> self(this);
    AdaptivePanelOptions o;
    o.backgroundColor = Qt::transparent;
    o.desktopMaxWidth = 380;
    AdaptivePanel::open(
        this,
        [=]() -> QWidget * {
            // Built again in a new language, the picker takes the theme in force then.
            const bool dark = self ? self->m_dark : Palette::isDarkTheme(nullptr);
            return new RoomTimePicker(title, range.lowest, range.highest, initial, dark, [self, start](int minute) {
                // Tested when Done is pressed, not when the picker is built, as the form may have
                // gone in the meantime.
                if (self)
                    self->setPicked(start, minute);
            });
        },
        o);
    return true;
}

// Stops at the first group of checks that fails: the two text fields report under themselves, the
// rules for the whole booking in the snack bar. Only when both groups pass is the JSON built.
void RoomBookingForm::submit()
{
    // The disabled button already stops clicks during a send; this stops direct calls as well.
    if (m_submitting)
        return;
    const QString purposeProblem = Rooms::purposeError(m_purpose->toPlainText());
    const QString attendeesProblem = Rooms::attendeesError(m_attendees->text());
    // The checks answer with an untranslated message, or an empty string when the field is fine.
    // Both labels are written on each attempt, so an error since put right disappears even if the
    // other field still fails.
    m_purposeError->setText(L10n::tr(purposeProblem));
    m_purposeError->setVisible(!purposeProblem.isEmpty());
    m_attendeesError->setText(L10n::tr(attendeesProblem));
    m_attendeesError->setVisible(!attendeesProblem.isEmpty());
    if (!purposeProblem.isEmpty() || !attendeesProblem.isEmpty())
        return;
    if (const auto refusal = Rooms::checkSubmit(m_room, m_day, m_start, m_end, m_attendees->text(), now())) {
        SnackBar::show(this, refusal->argument.isEmpty() ? L10n::tr(refusal->message)
                                                         : L10n::trArgs(refusal->message, {refusal->argument}));
        return;
    }
    const QString vertical = _vertical->currentIndex() >= 0 ? _vertical->currentData().toString() : QString();
    // This function cannot wait, so the coroutine is started and left to run by itself. The fields
    // are read here, and later edits do not alter the booking being sent.
    AppStart::runDetached(runSubmit(Rooms::bookingMap(m_room, m_day, m_start, m_end, m_purpose->toPlainText(),
                                                      m_attendees->text(), vertical)));
}

// A QCoro task runs at once up to its first wait, so m_submitting is set and the button locked
// before submit() returns. The booking is taken by value because the coroutine must hold it beyond
// that return.
QCoro::Task<void> RoomBookingForm::runSubmit(QJsonObject booking)
{
    QPointer<RoomBookingForm> self(this);
    m_submitting = true;
    m_submitButton->setEnabled(false);
    // A small spinner in place of the text; the button keeps its accessible name.
    m_submitButton->setText(QString());
    m_submitSpinner->show();
    auto call = m_submitCallback(booking);
    co_await std::move(call);
    // The form can be deleted during the wait. The QPointer is then null, and no member may be
    // touched from here on.
    if (!self)
        co_return;
    // The form is unlocked whichever way the callback answered, so a refused booking can be
    // changed and sent again.
    m_submitting = false;
    m_submitSpinner->hide();
    m_submitButton->setEnabled(true);
    m_submitButton->setText(L10n::tr("Submit Booking"));
}

// lowest, highest and initial are minutes since midnight, and onDone gets the same unit. The time
// is split over the two wheels here and joined again when Done is pressed.
RoomTimePicker::RoomTimePicker(const QString &title, int lowest, int highest, int initial, bool dark,
                               std::function<void(int)> onDone, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("roomTimePicker"));
    setAccessibleName(title);
    setAttribute(Qt::WA_StyledBackground);
    followTheme(this, dark, [this](bool d) {
        setStyleSheet(QStringLiteral("#roomTimePicker { background: %1; border-top-left-radius: 16px;"
                                     " border-top-right-radius: 16px; }")
                          .arg(hex(panelBackground(d))));
    });
    setMinimumHeight(300);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 12, 20, 20);
    auto *top = new QHBoxLayout;
    auto *t = new QLabel(title, this);
    followTheme(t, dark, [t](bool d) {
        t->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 700;").arg(hex(textColour(d))));
    });
    top->addWidget(t, 1);
    m_done = new QPushButton(L10n::tr("Done"), this);
    m_done->setObjectName(QStringLiteral("pickerDone"));
    m_done->setAccessibleName(L10n::tr("Done"));
    m_done->setFlat(true);
    m_done->setCursor(Qt::PointingHandCursor);
    m_done->setStyleSheet(QStringLiteral("QPushButton { color: #3B82F6; font-weight: 700; border: none; font-size: 15px; }"));
    top->addWidget(m_done);
    col->addLayout(top);
    auto *wheels = new QHBoxLayout;
    wheels->addStretch(1);
    m_hours = new QComboBox(this);
    m_hours->setObjectName(QStringLiteral("pickerHours"));
    m_hours->setAccessibleName(L10n::tr("Hour"));
    // Runs from the hour holding lowest to the hour holding highest, both included: 570 to 1080
    // gives 09 to 18. The data keeps the plain number for the sum made on Done.
    for (int h = lowest / 60; h <= highest / 60; ++h)
        m_hours->addItem(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')), h);
    // findData() answers -1 for an hour that is not listed, and the first hour is taken then.
    const int at = m_hours->findData(initial / 60);
    m_hours->setCurrentIndex(at < 0 ? 0 : at);
    m_minutes = new QComboBox(this);
    m_minutes->setObjectName(QStringLiteral("pickerMinutes"));
    m_minutes->setAccessibleName(L10n::tr("Minute"));
    m_minutes->addItem(QStringLiteral("00"), 0);
    m_minutes->addItem(QStringLiteral("30"), 30);
    // An initial 630 shows 10 and 30; a time not exactly on the half hour shows 00.
    m_minutes->setCurrentIndex(initial % 60 == 30 ? 1 : 0);
    for (QComboBox *c : {m_hours, m_minutes}) {
        c->setMinimumSize(90, 48);
        // The platform's arrow button is painted square over the right end of the
        // rounded box, hiding its border and focus frame there. The drop-down is left
        // bare instead and the arrow is an icon laid over that end.
        c->setStyleSheet(QStringLiteral("QComboBox { font-size: 22px; }"
                                        " QComboBox::drop-down { border: none; background: transparent; width: 28px; }"));
        // This layout sits on the combo box itself. The stretch pushes the icon to the right,
        // where its 20 pixels and the 8 pixel margin fill the 28 pixels left for the drop-down.
        auto *arrowRow = new QHBoxLayout(c);
        arrowRow->setContentsMargins(0, 0, 8, 0);
        arrowRow->addStretch(1);
        auto *arrow = Icon::label(QStringLiteral("arrow_drop_down"), 20, mutedColour(dark), c);
        arrow->setObjectName(QStringLiteral("pickerArrow"));
        followTheme(arrow, dark, [arrow](bool d) {
            arrow->setPixmap(Icon::pixmap(QStringLiteral("arrow_drop_down"), 20, mutedColour(d), arrow->devicePixelRatioF()));
        });
        arrowRow->addWidget(arrow, 0, Qt::AlignVCenter);
    }
    FocusKeeper::markFirstFocus(m_hours);
    wheels->addWidget(m_hours);
    auto *colon = new QLabel(QStringLiteral(":"), this);
    followTheme(colon, dark, [colon](bool d) {
        colon->setStyleSheet(QStringLiteral("color: %1; font-size: 24px; font-weight: 700;").arg(hex(textColour(d))));
    });
    wheels->addWidget(colon);
    wheels->addWidget(m_minutes);
    wheels->addStretch(1);
    col->addStretch(1);
    col->addLayout(wheels);
    col->addStretch(2);
    connect(m_done, &QPushButton::clicked, this, [this, onDone] {
        // Read from the wheels before the panel is closed: 14 and 30 make 14 * 60 + 30 = 870. The
        // callback runs after the close and may be empty.
        const int minute = m_hours->currentData().toInt() * 60 + m_minutes->currentData().toInt();
        AdaptivePanel::close(this);
        if (onDone)
            onDone(minute);
    });
}

void RoomBookingForm::setQuickFill(bool enabled)
{
    m_quickFill->setVisible(enabled);
}

void RoomBookingForm::fillMockData()
{
    if (!m_quickFill->isVisible())
        return;
    // A sample booking; the times stay as the user picked them.
    m_purpose->setPlainText(L10n::tr("Team sync to plan the next visit"));
    m_attendees->setText(QStringLiteral("4"));
    // The first code is looked up by its data, as the shown text differs from it. With no codes at
    // all, findData() gives -1 and nothing is selected.
    _vertical->setCurrentIndex(_vertical->findData(Rooms::verticalCodes().value(0)));
}
