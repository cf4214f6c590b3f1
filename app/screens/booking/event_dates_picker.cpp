/*
 * Lets the user choose the days and the window of hours of an event, and previews the days this
 * would block. The picker keeps its own copy of the choice in _dias, _janela and _horarioLivre. A
 * user's change writes to these and then goes through _avisar(), which redraws with rebuild() and
 * reports to the owner through aoMudar; setArgs() brings the owner's values back in and redraws
 * without reporting. Days and times are asked for in coroutines that wait on a panel, or on a
 * replacement set with setDayAsker() or setTimeAsker(), so the picker may be gone when the answer
 * comes.
 */
#include "screens/booking/event_dates_picker.h"
#include "widgets/common/focus_keeper.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "screens/calendar/calendar_screen.h"
#include "services/booking/occupancy.h"
#include "services/booking/step_rules.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/booking/step_controls.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/animated_height.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/value_transition.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace StepRules;

namespace {

// Follows the language chosen in the app, not the system's locale. In English a Monday 5 January
// reads "Mon, Jan 5".
QString shortDay(const QDate &d)
{
    return QLocale(L10n::language()).toString(d, QStringLiteral("ddd, MMM d"));
}

// The colours are worked out once, from the theme in force when the button is made. The 18 px
// radius is half of the fixed 36 px side, which makes the background a circle; change the two
// together.
QToolButton *closeButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("pickerSheetClose"));
    b->setText(Icon::glyph(QStringLiteral("close")));
    b->setFont(Icon::font(20));
    b->setAutoRaise(true);
    b->setToolTip(L10n::tr("Close"));
    b->setAccessibleName(L10n::tr("Close"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(36, 36);
    // Drawn in the sheet's own text colour on a round hover, so it reads in either
    // theme whatever palette the window under the sheet keeps.
    const bool dark = ThemeProvider::instance().isDark();
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; border-radius: 18px; background: %2; }"
                                    " QToolButton:hover:!focus { background: %3; } QToolButton:focus { outline: none; }")
                         .arg(dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#111827"),
                              dark ? QStringLiteral("rgba(255,255,255,0.08)") : QStringLiteral("rgba(0,0,0,0.05)"),
                              dark ? QStringLiteral("rgba(255,255,255,0.18)") : QStringLiteral("rgba(0,0,0,0.12)")));
    return b;
}

// The sheet with the availability calendar; closes with the tapped day.
QCoro::Task<std::optional<QDate>> askDay(QWidget *context, bool first)
{
    // The context may be destroyed while the sheet is open. The guard is read after the wait, and
    // a context that has gone counts as no answer.
    QPointer<QWidget> ctx(context);
    RootNavigator *nav = rootNavigatorOf(context);
    // Null when there is no navigator. The lambda below captures this guard and not a raw pointer,
    // so a session destroyed before the sheet is built reads as null.
    QPointer<SessionSource> session = nav ? nav->session() : nullptr;
    AdaptivePanelOptions o;
    // The panel's own background is transparent because the sheet built below paints one itself.
    o.backgroundColor = Qt::transparent;
    o.desktopMaxWidth = 920;
    o.desktopMaxHeightFactor = 0.92;
    // The builder is named before the wait: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler, which frees what it holds early
    // (here the session's guard, whose object then outlives its own bookkeeping).
    PanelBuilder builder = [first, session]() -> QWidget * {
        auto *sheet = new StepBody;
        sheet->setPaintsBackground(true);
        sheet->setObjectName(QStringLiteral("eventDaySheet"));
        sheet->setMinimumHeight(560);
        auto *column = new QVBoxLayout(sheet);
        column->setContentsMargins(0, 0, 0, 0);
        auto *header = new QWidget(sheet);
        auto *hl = new QHBoxLayout(header);
        hl->setContentsMargins(20, 16, 12, 12);
        auto *texts = new QVBoxLayout;
        auto *title = stepHeading(first ? L10n::tr("Pick a day") : L10n::tr("Add another day"), header);
        title->setObjectName(QStringLiteral("pickerSheetTitle"));
        texts->addWidget(title);
        auto *sub = stepNote(L10n::tr("Only days that are still open can be picked."), header);
        // Caps the note at two lines plus 4 px, for example 36 px with a line spacing of 16, so
        // that a long translation does not take height from the calendar.
        sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 4);
        texts->addWidget(sub);
        hl->addLayout(texts, 1);
        QToolButton *close = closeButton(header);
        hl->addWidget(close, 0, Qt::AlignTop);
        column->addWidget(header);
        auto *line = new QFrame(sheet);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.35);"));
        column->addWidget(line);
        // The calendar reports a tap through a callback that may outlive the sheet, so it checks
        // this guard before it closes anything.
        QPointer<QWidget> guard(sheet);
        auto *calendar = new CalendarScreen(CalendarScreen::forDayPicker(
                                                [guard](const QDate &d) {
                                                    if (guard)
                                                        AdaptivePanel::close(guard, QVariant(d));
                                                },
                                                session, true),
                                            sheet);
        column->addWidget(calendar, 1);
        // Closes without a value. The waiting coroutine then finds nothing that converts to a date
        // and returns nullopt, which callers take as "no change".
        QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { AdaptivePanel::close(sheet); });
        return sheet;
    };
    auto shown = showAdaptivePanel(context, std::move(builder), o);
    // Resumes when the panel closes. The result holds a date if a day was tapped, and is an empty
    // variant if the sheet was closed in another way.
    const QVariant result = co_await std::move(shown);
    if (!ctx || !result.canConvert<QDate>() || !result.toDate().isValid())
        co_return std::nullopt;
    co_return result.toDate();
}

// Return or keypad Enter typed in `field` presses `confirm`, as in a dialog. The field
// reads what was typed first; the key it leaves unused reaches the panel, where this
// sits.
class ConfirmOnEnter : public QObject
{
public:
    // The panel becomes the parent, so the filter is deleted along with it and the caller need not
    // keep the pointer.
    ConfirmOnEnter(QWidget *panel, QWidget *field, QAbstractButton *confirm)
        : QObject(panel)
        , m_field(field)
        , m_confirm(confirm)
    {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Enter is taken over while the time field has the focus. With the focus on Cancel the key
        // goes its usual way, so it cannot confirm a time by mistake.
        if (event->type() != QEvent::KeyPress || !m_field || !m_confirm || !m_field->hasFocus())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter arrives with KeypadModifier set, so that flag is masked out before the
        // test. Any other modifier, such as Ctrl or Shift, leaves the key alone.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        key->accept();
        // A held key sends repeats. They are swallowed like the first press but do not click
        // again, so one long press confirms once.
        if (!key->isAutoRepeat())
            m_confirm->click();
        return true;
    }

private:
    QPointer<QWidget> m_field;
    QPointer<QAbstractButton> m_confirm;
};

// A small panel with a time field.
QCoro::Task<std::optional<QTime>> askTime(QWidget *context, QTime initial, const QString &help)
{
    AdaptivePanelOptions o;
    o.desktopMaxWidth = 360;
    // Named before the wait, as above.
    PanelBuilder builder = [initial, help]() -> QWidget * {
        auto *w = new StepBody;
        w->setObjectName(QStringLiteral("timePickerPanel"));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(24, 20, 24, 20);
        l->setSpacing(14);
        l->addWidget(stepHeading(help, w));
        auto *edit = new QTimeEdit(initial, w);
        edit->setObjectName(QStringLiteral("timePickerEdit"));
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
        edit->setAccessibleName(help);
        FocusKeeper::markFirstFocus(edit);
        QFont f = edit->font();
        f.setPixelSize(22);
        edit->setFont(f);
        l->addWidget(edit);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *cancel = new QPushButton(L10n::tr("Cancel"), w);
        cancel->setObjectName(QStringLiteral("timePickerCancel"));
        cancel->setAccessibleName(cancel->text());
        auto *ok = new QPushButton(L10n::tr("OK"), w);
        ok->setObjectName(QStringLiteral("timePickerOk"));
        ok->setAccessibleName(ok->text());
        ok->setDefault(true);
        row->addWidget(cancel);
        row->addWidget(ok);
        l->addLayout(row);
        // The panel is no dialog, so its default button does not answer Enter by itself.
        new ConfirmOnEnter(w, edit, ok);
        QObject::connect(cancel, &QPushButton::clicked, w, [w] { AdaptivePanel::close(w); });
        // The time is read at the moment of the click, so it includes the last edit. Cancel closes
        // with no value, which ends as nullopt below.
        QObject::connect(ok, &QPushButton::clicked, w, [w, edit] { AdaptivePanel::close(w, QVariant(edit->time())); });
        return w;
    };
    auto shown = showAdaptivePanel(context, std::move(builder), o);
    const QVariant result = co_await std::move(shown);
    if (!result.canConvert<QTime>() || !result.toTime().isValid())
        co_return std::nullopt;
    co_return result.toTime();
}

// One replacement shared by all pickers in the process, empty until setDayAsker() fills it. As a
// static inside a function it is built on first use and does not depend on the order in which
// globals are initialised.
EventDatesPicker::DayAsker &datesDayAsker()
{
    static EventDatesPicker::DayAsker asker;
    return asker;
}

// The same arrangement for the time question: while this is empty, _editarHora() opens the panel
// of askTime().
EventDatesPicker::TimeAsker &datesTimeAsker()
{
    static EventDatesPicker::TimeAsker asker;
    return asker;
}

QColor datesMuted(bool dark)
{
    return dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80);
}

// One of the four hour cards: an icon, the label and a detail line, each on one line
// cut with an ellipsis. Being marked blends in a 1.5 px green border, a 12 % green fill
// and a bold label over 140 ms.
class HourCard : public QPushButton
{
public:
    HourCard(QWidget *parent)
        : QPushButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(56);
        // One window of hours is chosen: read out as radio buttons.
        KeyboardAccess::setChoiceRole(this, QAccessible::RadioButton);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Runs between 0 (unmarked) and 1 (marked) and asks for a repaint on the way; paintEvent()
        // derives the border, fill and icon colour from its value.
        m_mark = new ValueTransition(this, EventDatesPicker::kMarkMs, Motion::easeOutCubic(), [this](double) { update(); });
    }
    void setTexts(const QString &icon, const QString &label, const QString &detail)
    {
        m_icon = icon;
        m_label = label;
        m_detail = detail;
        // The texts are painted by hand and never given to the button as its text, so a screen
        // reader would have nothing to read without this name.
        setAccessibleName(label + QStringLiteral(", ") + detail);
        // sizeHint() is measured from these texts, so the layout has to ask for it again.
        updateGeometry();
        update();
    }
    QString label() const { return m_label; }
    QString detail() const { return m_detail; }
    // A click has already toggled the checkable button when its handler runs, so clicking the
    // marked card unchecks it for a moment. The rebuild that follows calls this with the true
    // state and puts the mark back. Signals are blocked so that this correction is not announced
    // as a toggle.
    void setMarked(bool on, bool animate)
    {
        const QSignalBlocker block(this);
        setChecked(on);
        if (animate)
            m_mark->goTo(on ? 1.0 : 0.0);
        else
            m_mark->assign(on ? 1.0 : 0.0);
    }
    const ValueTransition *checkMark() const { return m_mark; }
    QSize sizeHint() const override
    {
        // The label is measured in bold even when unmarked, so marking a card does not change the
        // size it asks for. The width adds margin, icon, gap, text and margin: a 100 px text gives
        // 12 + 22 + 10 + 100 + 12 = 156. It stops at 260, beyond which the text is cut.
        QFont bold = font();
        bold.setBold(true);
        const int w = 12 + 22 + 10 + std::max(QFontMetrics(bold).horizontalAdvance(m_label),
                                              QFontMetrics(detailFont()).horizontalAdvance(m_detail)) + 12;
        return {std::min(w, 260), std::max(56, QFontMetrics(bold).height() + QFontMetrics(detailFont()).height() + 20)};
    }
    // Lets a narrow layout squeeze the card below the width of its text; paintEvent() then
    // shortens both lines with an ellipsis.
    QSize minimumSizeHint() const override { return {96, 56}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Palette::isDarkTheme(this);
        // Clamped because the value feeds colour channels and an alpha, which must stay between 0
        // and 1.
        const double t = std::clamp(m_mark->valor(), 0.0, 1.0);
        const QColor green = Palette::colour(Palette::kEmerald);
        const QColor resting = underMouse() && isEnabled() ? green : (dark ? QColor(0x52, 0x52, 0x5B) : QColor(0xD1, 0xD5, 0xDB));
        // Half the pen's width falls on either side of the path, so the rectangle is inset by that
        // half to keep the border inside the widget. Fully marked, the border is 1.5 px and the
        // inset 0.75.
        const double bw = 1 + 0.5 * t;
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(mix(resting, green, t), bw));
        p.setBrush(Palette::colour(Palette::kEmerald, 0.12 * t));
        p.drawRoundedRect(r, 10, 10);

        const QColor text = dark ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27);
        const QRectF iconRect(12, (height() - 22) / 2.0, 22, 22);
        Icon::paint(p, iconRect, m_icon, 20, mix(datesMuted(dark), green, t));
        // The icon spans 12 to 34, so the text starts at 44. In a card 200 px wide that leaves 200
        // - 44 - 12 = 144 px for it.
        const double x = iconRect.right() + 10;
        const double w = width() - x - 12;
        QFont label = font();
        // The weight follows the checked state at once; only the colours and the border width move
        // with the transition.
        label.setBold(isChecked());
        const QFont detail = detailFont();
        const QFontMetrics lm(label);
        const QFontMetrics dm(detail);
        // Centres the two lines as one block with 2 px between them. With line heights of 17 and
        // 15 in a 56 px card the block is 34 high and starts at 11.
        const double top = (height() - lm.height() - dm.height() - 2) / 2.0;
        p.setFont(label);
        p.setPen(text);
        p.drawText(QRectF(x, top, w, lm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   lm.elidedText(m_label, Qt::ElideRight, int(w)));
        p.setFont(detail);
        p.setPen(datesMuted(dark));
        p.drawText(QRectF(x, top + lm.height() + 2, w, dm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   dm.elidedText(m_detail, Qt::ElideRight, int(w)));
    }
    // The resting border turns green under the pointer, so entering and leaving each need a
    // repaint.
    void enterEvent(QEnterEvent *e) override { update(); QPushButton::enterEvent(e); }
    void leaveEvent(QEvent *e) override { update(); QPushButton::leaveEvent(e); }

private:
    QFont detailFont() const
    {
        QFont f = font();
        f.setPixelSize(12);
        return f;
    }
    // Blends each channel in a straight line, giving a at 0 and b at 1. Alpha is not blended: the
    // result is opaque.
    static QColor mix(const QColor &a, const QColor &b, double t)
    {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                a.blueF() + (b.blueF() - a.blueF()) * t);
    }

    QString m_icon;
    QString m_label;
    QString m_detail;
    ValueTransition *m_mark;
};

} // namespace


// Replaces the calendar sheet for pickers everywhere in the process. Passing an empty function
// brings the sheet back, since _adicionar() tests for one.
void EventDatesPicker::setDayAsker(DayAsker asker)
{
    datesDayAsker() = std::move(asker);
}

// As above, for the time panel that _editarHora() opens.
void EventDatesPicker::setTimeAsker(TimeAsker asker)
{
    datesTimeAsker() = std::move(asker);
}

// The starting days and window are read from m_args because args has been moved from by then, so
// m_args has to stay declared before _dias and _janela in the class. The texts are left empty
// here: the rebuild() at the end fills them in, and it needs the widgets made above it.
EventDatesPicker::EventDatesPicker(Args args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , _dias(m_args.dias)
    , _janela(m_args.janela)
{
    setObjectName(QStringLiteral("eventDatesPicker"));
    // The growing blocks bring their own gap to what stands above them, so the column
    // itself has none; the fixed part keeps its spacing in its own column.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    outer->addLayout(column);
    m_title = stepHeading(QString(), this);
    m_title->setObjectName(QStringLiteral("eventDatesTitle"));
    column->addWidget(m_title);
    m_note = stepNote(QString(), this);
    column->addWidget(m_note);

    m_chips = new QWidget(this);
    m_chipGrid = new StepFlowLayout(m_chips);
    column->addWidget(m_chips);

    m_hours = new QWidget(this);
    auto *hours = new QVBoxLayout(m_hours);
    hours->setContentsMargins(0, 6, 0, 0);
    hours->setSpacing(0);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // The order is shared with readySlots(): cards 0 to 2 stand for the ready windows at the same
    // index, and card 3 is for free hours. rebuild() and markedCard() rely on the same numbering.
    const QStringList names = {QStringLiteral("hourMorning"), QStringLiteral("hourAfternoon"), QStringLiteral("hourAllDay"),
                               QStringLiteral("hourOther")};
    for (int i = 0; i < 4; ++i) {
        auto *card = new HourCard(m_hours);
        card->setObjectName(names[i]);
        // Fills the grid row by row: cards 0 and 1 on top, 2 and 3 below.
        grid->addWidget(card, i / 2, i % 2);
        m_cards << card;
        if (i < 3)
            connect(card, &QPushButton::clicked, this, [this, i] { _escolherPronto(i); });
        else
            connect(card, &QPushButton::clicked, this, [this] { _abrirHorarioLivre(); });
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The four windows are one Tab stop, two to a row as they are drawn: the arrows walk
    // them and take the one they reach. A window only marks the step's hours ("Other
    // hours" shows its start and end below); nothing opens or is sent until a time is
    // edited.
    m_keys = new RovingFocus(m_hours, 2);
    m_keys->setItems(QList<QWidget *>(m_cards.begin(), m_cards.end()));
    m_keys->setChoosesOnMove(true);
    hours->addLayout(grid);

    m_free = new QWidget;
    m_free->setObjectName(QStringLiteral("freeHours"));
    auto *free = new QVBoxLayout(m_free);
    free->setContentsMargins(0, 0, 0, 0);
    auto *times = new QHBoxLayout;
    m_start = new QPushButton(m_free);
    m_start->setObjectName(QStringLiteral("hourStart"));
    m_end = new QPushButton(m_free);
    m_end->setObjectName(QStringLiteral("hourEnd"));
    for (QPushButton *b : {m_start, m_end}) {
        b->setProperty("stepChip", true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("border-radius: 8px; padding: 8px 12px;"));
        times->addWidget(b, 1);
    }
    connect(m_start, &QPushButton::clicked, this, [this] { AppStart::runDetached(_editarHora(true)); });
    connect(m_end, &QPushButton::clicked, this, [this] { AppStart::runDetached(_editarHora(false)); });
    free->addLayout(times);
    // The note on hours outside the venue's day: an information mark and the words.
    m_outsideLine = new QWidget(m_free);
    m_outsideLine->setObjectName(QStringLiteral("hourOutsideLine"));
    auto *outsideRow = new QHBoxLayout(m_outsideLine);
    outsideRow->setContentsMargins(0, 0, 0, 0);
    outsideRow->setSpacing(6);
    outsideRow->addWidget(Icon::label(QStringLiteral("info_outline"), 14, QColor(0xF0, 0x5E, 0x1B), m_outsideLine), 0,
                          Qt::AlignTop);
    m_outside = new QLabel(m_outsideLine);
    m_outside->setObjectName(QStringLiteral("hourOutsideNote"));
    m_outside->setWordWrap(true);
    m_outside->setStyleSheet(QStringLiteral("color: #F05E1B; font-size: 12px;"));
    outsideRow->addWidget(m_outside, 1);
    free->addWidget(m_outsideLine);
    // Free hours open and close by growing (8 px below the cards come with them).
    m_freeBox = new AnimatedHeight(m_free, kFreeSlotMs, 8, m_hours);
    m_freeBox->setObjectName(QStringLiteral("freeHoursBox"));
    hours->addWidget(m_freeBox);
    column->addWidget(m_hours);

    m_preview = new QFrame;
    m_preview->setObjectName(QStringLiteral("blockingPreview"));
    m_preview->setProperty("stepCard", true);
    auto *pv = new QVBoxLayout(m_preview);
    pv->setContentsMargins(14, 12, 14, 12);
    m_previewRows = new QVBoxLayout;
    m_previewRows->setSpacing(6);
    pv->addLayout(m_previewRows);
    m_previewBox = new AnimatedHeight(m_preview, kPreviewMs, 10, this);
    m_previewBox->setObjectName(QStringLiteral("blockingPreviewBox"));
    outer->addWidget(m_previewBox);
    rebuild();
}

// Takes a value from the owner only if it differs both from what the owner sent last time and from
// what the picker holds. Say the owner sent no days and the user then picked the 5th: no days sent
// again is ignored as old news, the 5th sent back changes nothing, and the 7th is taken.
void EventDatesPicker::setArgs(Args args)
{
    if (args.dias != m_args.dias && args.dias != _dias)
        _dias = args.dias;
    // An owner that sends back the window it was just told about must not end up here, because
    // taking a window closes the free hours the user may still be editing.
    if (args.janela != m_args.janela && args.janela != _janela) {
        _janela = args.janela;
        _horarioLivre = false;
    }
    // Stored after the comparisons, which need the previous arguments. aoMudar is not called from
    // here, so an owner that answers a change with setArgs() does not start a loop.
    m_args = std::move(args);
    rebuild();
}

// The window used as a starting point when none has been chosen; it depends on whether a single
// day is being picked.
JanelaDeHorario EventDatesPicker::defaults() const
{
    return defaultWindow(m_args.umDiaSo);
}

// Gives the index of the card to mark, or -1 for none. Free hours win over a match, so a window
// set by hand that equals a ready one still marks card 3. Without free hours, a window that
// matches no ready slot marks nothing.
int EventDatesPicker::markedCard() const
{
    if (_horarioLivre)
        return 3;
    if (!_janela)
        return -1;
    const auto isReady = prontoEquivalente(*_janela);
    if (!isReady)
        return -1;
    for (int i = 0; i < readySlots().size(); ++i)
        if (readySlots()[i].window == isReady->window)
            return i;
    return -1;
}

// Call this after changing _dias, _janela or _horarioLivre. It redraws first, so the picker
// already shows the new state when the owner hears of it. The owner is given a copy of the list,
// which later changes here do not touch.
void EventDatesPicker::_avisar()
{
    rebuild();
    if (m_args.aoMudar)
        m_args.aoMudar(QList<QDate>(_dias), _janela);
}

QCoro::Task<void> EventDatesPicker::_adicionar()
{
    // The picker can be destroyed during the wait. After it, members are reached through this
    // guard, once it has been checked.
    QPointer<EventDatesPicker> self(this);
    const bool first = _dias.isEmpty();
    std::optional<QDate> day;
    if (datesDayAsker())
        day = co_await datesDayAsker()(this, first);
    else
        day = co_await askDay(this, first);
    // No day means the question was closed without an answer, and the picker stays as it was.
    if (!self || !day)
        co_return;
    self->addDay(*day);
    self->keepKeyboard();
}

void EventDatesPicker::keepKeyboard()
{
    // The chips are made again after a change of days, and the button that had the
    // keyboard may be gone (one-day mode hides "Pick a day" once a day is picked): the
    // keyboard goes on to the next thing to choose instead of back to the panel's top.
    if (!KeyboardAccess::lastInputWasKeyboard())
        return;
    QPointer<EventDatesPicker> self(this);
    // Once the new chips are shown (their layout shows them on the next turn).
    QTimer::singleShot(0, this, [self] {
        // Runs on a later turn of the event loop, when the picker may have gone.
        if (!self)
            return;
        QWidget *now = QApplication::focusWidget();
        // Focus that has already reached some visible widget is left there. It is moved when
        // nothing has it, when its holder is hidden, or when it fell back to the layer itself.
        if (now && now->isVisible() && now != FocusKeeper::layerOf(self))
            return;
        // This finds the new button and not the old one, because rebuild() takes old chips out of
        // the tree at once and does not wait for their deletion.
        QWidget *to = self->m_chips->findChild<QWidget *>(QStringLiteral("addDayButton"));
        if (!to || !to->isVisible())
            to = self->m_keys->stop(); // where Tab enters the hours: the marked one, else the first
        if (to && to->isVisible())
            to->setFocus(Qt::OtherFocusReason);
    });
}

void EventDatesPicker::addDay(const QDate &day)
{
    // The qualifier is needed: inside the class, plain addDay would mean this method. When the
    // rule returns nothing, the day is refused with neither a redraw nor a report.
    const auto newDays = StepRules::addDay(_dias, day);
    if (!newDays)
        return;
    _dias = *newDays;
    _avisar();
}

// Removing the last day hides the hours but leaves _janela as it is, so the same window is marked
// again once another day is added.
void EventDatesPicker::_remover(const QDate &day)
{
    _dias.removeAll(day);
    _avisar();
}

void EventDatesPicker::_escolherPronto(int index)
{
    if (index < 0 || index >= readySlots().size())
        return;
    _janela = readySlots()[index].window;
    // Must be cleared along with setting the window, or markedCard() would go on marking "Other
    // hours" and the start and end buttons would stay open.
    _horarioLivre = false;
    _avisar();
}

void EventDatesPicker::_abrirHorarioLivre()
{
    // A window already chosen is kept as the starting point for editing, so going from a ready
    // slot to "Other hours" does not change its times. The owner is told even if the window is the
    // same as before.
    if (!_janela)
        _janela = defaults();
    _horarioLivre = true;
    _avisar();
}

QCoro::Task<void> EventDatesPicker::_editarHora(bool start)
{
    QPointer<EventDatesPicker> self(this);
    // A copy taken before the wait. The picked time replaces one end of this window, even if
    // _janela changes while the question is open.
    const JanelaDeHorario oldWindow = _janela.value_or(defaults());
    const QTime initial = start ? oldWindow.inicio() : oldWindow.fim();
    const QString help = start ? L10n::tr("Start time") : L10n::tr("End time");
    std::optional<QTime> picked;
    if (datesTimeAsker())
        picked = co_await datesTimeAsker()(this, initial, help);
    else
        picked = co_await askTime(this, initial, help);
    if (!self || !picked)
        co_return;
    self->_janela = editTime(oldWindow, start, *picked);
    // Keeps "Other hours" marked after an edit, even when the new times happen to equal a ready
    // slot.
    self->_horarioLivre = true;
    self->_avisar();
}

double EventDatesPicker::cardMark(int i) const
{
    // The cast relies on the constructor, which puts nothing but HourCard objects in m_cards. An
    // index out of range reads as unmarked.
    return i >= 0 && i < m_cards.size() ? static_cast<const HourCard *>(m_cards[i])->checkMark()->valor() : 0.0;
}

QVariantAnimation *EventDatesPicker::cardAnimation(int i) const
{
    return i >= 0 && i < m_cards.size() ? static_cast<const HourCard *>(m_cards[i])->checkMark()->anim() : nullptr;
}

void EventDatesPicker::changeEvent(QEvent *event)
{
    // The visible texts are set in rebuild(), so running it again is enough to change the
    // language.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

// Brings the widgets in line with m_args, _dias, _janela and _horarioLivre. Chips and preview rows
// are thrown away and made again, while the hour cards are kept and updated, so that their marks
// can blend and they keep the keyboard focus.
void EventDatesPicker::rebuild()
{
    m_title->setText(m_args.umDiaSo ? L10n::tr("When") : L10n::tr("Event days"));
    m_note->setText(m_args.umDiaSo ? L10n::tr("Pick the day and the half of it.")
                                  : L10n::tr("The same event can run on days that are not next to each other."));

    // Chips, then the add button.
    while (QLayoutItem *item = m_chipGrid->takeAt(0)) {
        // Out of the tree at once (a finder must not see it), deleted once its own
        // signal, if any, has returned.
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() hands over the layout item but not the widget in it, so the item is deleted
        // separately.
        delete item;
    }
    QList<QWidget *> items;
    for (const QDate &d : std::as_const(_dias)) {
        auto *chip = new QFrame(m_chips);
        chip->setObjectName(QStringLiteral("dayChip"));
        // The selector names the chip because QLabel is itself a QFrame: a plain QFrame rule would
        // draw the border round the label inside as well.
        chip->setStyleSheet(QStringLiteral("QFrame#dayChip { border: 1px solid #10B981; border-radius: 16px; }"));
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(12, 4, 4, 4);
        auto *label = new QLabel(shortDay(d), chip);
        label->setObjectName(QStringLiteral("dayChipLabel"));
        cl->addWidget(label);
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("dayChipRemove"));
        remove->setText(Icon::glyph(QStringLiteral("close")));
        remove->setFont(Icon::font(16));
        remove->setAutoRaise(true);
        remove->setProperty("stepChipClose", true);
        remove->setToolTip(L10n::tr("Remove"));
        remove->setAccessibleName(L10n::tr("Remove") + QStringLiteral(" ") + shortDay(d));
        // The day is captured by value. A reference into _dias would point at the very element
        // that _remover() takes out.
        connect(remove, &QToolButton::clicked, this, [this, d] {
            _remover(d);
            keepKeyboard();
        });
        cl->addWidget(remove);
        items << chip;
    }
    if (canAdd()) {
        auto *add = new QPushButton(_dias.isEmpty() ? L10n::tr("Pick a day") : L10n::tr("Add a day"), m_chips);
        add->setObjectName(QStringLiteral("addDayButton"));
        add->setAccessibleName(add->text());
        add->setProperty("stepChip", true);
        add->setIcon(QIcon(Icon::pixmap(QStringLiteral("calendar_today"), 16, Palette::colour(Palette::kEmerald),
                                        devicePixelRatioF())));
        add->setCursor(Qt::PointingHandCursor);
        connect(add, &QPushButton::clicked, this, [this] { AppStart::runDetached(_adicionar()); });
        items << add;
    }
    for (QWidget *item : std::as_const(items))
        m_chipGrid->addWidget(item);

    // Hours.
    m_hours->setVisible(!_dias.isEmpty());
    // With -1 the lookup below yields a null card, so no card is set as the Tab stop.
    const int marked = markedCard();
    for (int i = 0; i < 4; ++i) {
        QString label;
        QString detail;
        if (i < 3) {
            label = L10n::tr(readySlots()[i].label);
            detail = readySlots()[i].window.text();
        } else {
            label = L10n::tr("Other hours");
            // The card shows the window's times only while free hours are open. With a ready slot
            // chosen it goes back to the invitation, so the same times do not appear on two cards.
            detail = _horarioLivre && _janela ? _janela->text() : L10n::tr("Set start and end");
        }
        const QString icon = i < 3 ? QString::fromLatin1(readySlots()[i].icon) : QStringLiteral("schedule");
        auto *card = static_cast<HourCard *>(m_cards[i]);
        card->setTexts(icon, label, detail);
        // A card seen on screen blends its mark in; a picker being built shows it at once.
        card->setMarked(i == marked, isVisible());
    }
    // Tab comes back to the marked window, however it was marked.
    m_keys->setStop(m_cards.value(marked));
    const bool free = _horarioLivre && _janela;
    m_free->setVisible(free);
    if (free) {
        m_start->setText(L10n::tr("Starts") + QStringLiteral("  ") + _janela->inicioTexto() + QStringLiteral("  ✎"));
        m_start->setAccessibleName(L10n::tr("Starts") + QStringLiteral(" ") + _janela->inicioTexto());
        m_end->setText(L10n::tr("Ends") + QStringLiteral("  ") + _janela->fimTexto() + QStringLiteral("  ✎"));
        m_end->setAccessibleName(L10n::tr("Ends") + QStringLiteral(" ") + _janela->fimTexto());
        const bool outside = _janela->foraDoExpediente();
        m_outsideLine->setVisible(outside);
        // The hours in this sentence are written here, while foraDoExpediente() decides when it
        // appears. Change both together, or the note will contradict the test.
        m_outside->setText(L10n::trArgs("Outside %s-%s. It still works, the team just needs to know.",
                                        {QStringLiteral("08:00"), QStringLiteral("19:00")}));
        m_outside->setAccessibleName(m_outside->text());
    }

    // Preview of the blocked days.
    while (QLayoutItem *item = m_previewRows->takeAt(0)) {
        // Out of the tree at once (a finder must not see it), deleted once its own
        // signal, if any, has returned.
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        if (item->layout())
            delete item->layout();
        delete item;
    }
    QList<DiaOcupado> busy;
    if (!_dias.isEmpty())
        busy = diasOcupados(_dias, m_args.engagementType.value_or(QString()), m_args.kind);
    // The decision weighs the number of picked days against the number of blocked ones, since a
    // blocked day need not be one the user picked: it may carry a montagem or desmontagem role
    // instead.
    const bool show = showsPreview(int(_dias.size()), int(busy.size()));
    m_preview->setVisible(show);
    if (show) {
        auto *top = new QWidget(m_preview);
        auto *tl = new QHBoxLayout(top);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(8);
        tl->addWidget(Icon::label(QStringLiteral("event_busy"), 18, Palette::colour(Palette::kEmerald), top));
        auto *header = new QLabel(L10n::trArgs("This will block %s day(s)", {int(busy.size())}), top);
        header->setObjectName(QStringLiteral("blockingPreviewHeader"));
        header->setProperty("stepHeading", true);
        tl->addWidget(header, 1);
        m_previewRows->addWidget(top);
        // Shown now rather than on the next turn of the event loop, so the preview's box
        // measures the rows it is about to grow to.
        top->show();
        QList<QLabel *> dates;
        for (const DiaOcupado &o : std::as_const(busy)) {
            QStringList rolesText;
            // Walks the roles in a fixed order, whatever order papeis holds them in. The joined
            // text is translated as one phrase, so the same set of roles must give the same phrase
            // each time.
            for (PapelDoDia p : {PapelDoDia::montagem, PapelDoDia::evento, PapelDoDia::desmontagem})
                if (o.papeis.contains(p))
                    rolesText << QString::fromLatin1(rotuloDoPapel(p));
            // The dot is green if the event itself takes place that day, even when the day has
            // other roles too, and orange if it has none but the others.
            const bool event = o.papeis.contains(PapelDoDia::evento);
            const QString roles = L10n::tr(rolesText.join(QStringLiteral(" + ")));
            auto *row = new QWidget(m_preview);
            row->setObjectName(QStringLiteral("blockingPreviewRow"));
            row->setAccessibleName(shortDay(o.day) + QStringLiteral(": ") + roles);
            auto *rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            rl->setSpacing(10);
            auto *dot = new QLabel(row);
            dot->setFixedSize(7, 7);
            dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;")
                                   .arg(event ? QStringLiteral("#10B981") : QStringLiteral("#F05E1B")));
            rl->addWidget(dot);
            auto *date = new QLabel(shortDay(o.day), row);
            date->setObjectName(QStringLiteral("blockingPreviewDate"));
            rl->addWidget(date);
            dates << date;
            rl->addWidget(stepNote(roles, row), 1);
            m_previewRows->addWidget(row);
            row->show();
        }
        // The dates stand in one column, wide enough for the longest of them in the
        // language shown (some write the weekday and month far longer than others).
        int dateColumn = 96;
        // Two passes, because the width is known only after the last label is measured. Widths of
        // 88, 104 and 97 give a column of 104; widths of 70 and 80 leave it at 96.
        for (QLabel *date : std::as_const(dates)) {
            // Applies the label's style before measuring. A label not yet shown may still lack the
            // font the style gives it, and its size hint would then be off.
            date->ensurePolished();
            dateColumn = std::max(dateColumn, date->sizeHint().width());
        }
        for (QLabel *date : std::as_const(dates))
            date->setFixedWidth(dateColumn);
    }
    // Comes last, when both blocks have their final rows and visibility, so that the boxes move to
    // the right height. An earlier call would work from the previous content.
    m_freeBox->refreshNow();
    m_previewBox->refreshNow();
}
