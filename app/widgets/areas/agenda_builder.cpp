#include "agenda_builder.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/focus_keeper.h"

#include "app_start.h"
#include "config/guest_pages_config.h"
#include "l10n/l10n.h"
#include "models/room_booking.h"
#include "platform/ui/share.h"
#include "services/api_service.h"
#include "services/areas/agenda_rules.h"
#include "services/areas/budget_rules.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "utils/url_encoding.h"
#include "widgets/areas/area_style.h"
#include "widgets/areas/area_ui.h"
#include "widgets/areas/time_of_day_field.h"
#include <QSpinBox>
#include <QKeyEvent>
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/form_state.h"
#include "widgets/common/icon.h"
#include "widgets/common/wrap_layout.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"
#include "utils/venue_clock.h"

#include <QJsonArray>
#include <QButtonGroup>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QStyle>
#include <QTextCharFormat>
#include <QLocale>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The empty agenda's dashed outline, drawn on whole pixels in the theme's outline colour.
// A dashed style-sheet border with rounded corners falls between pixels and comes out at
// half strength, much fainter than the solid outlines around it.
class DashedBox : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AreaUi::tones(this).borderColour, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

QString roomLabel(const QString &name)
{
    const qsizetype i = AgendaRules::salas().indexOf(name);
    return i < 0 ? L10n::tr(QStringLiteral("No room")) : RoomBooking::roomLabel(RoomType(i));
}

QString agendaText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    return {};
}

QToolButton *agendaIconButton(const QString &icon, const QString &tip, const QString &objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(QIcon(Icon::pixmap(icon, 18, AreaUi::tones(parent).soft, 2.0)));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

AgendaBuilder::AgendaBuilder(const QString &bookingId, bool podeEditar, QWidget *parent)
    : QWidget(parent), m_bookingId(bookingId), _canEdit(podeEditar)
{
    setObjectName(QStringLiteral("agendaBuilder"));
    setAccessibleName(L10n::tr(QStringLiteral("Agenda and rooms")));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    rebuild();
    AppStart::runDetached(loadAll());
}

void AgendaBuilder::openPanel(QWidget *context, const QString &bookingId, bool podeEditar)
{
    AdaptivePanel::open(
        context,
        [bookingId, podeEditar]() -> QWidget * {
            auto *wrap = new QWidget;
            auto *col = new QVBoxLayout(wrap);
            col->setContentsMargins(20, 20, 20, 20);
            col->addWidget(new AgendaBuilder(bookingId, podeEditar, wrap));
            col->addStretch();
            return wrap;
        });
}

QCoro::Task<void> AgendaBuilder::loadAll()
{
    QPointer<AgendaBuilder> self(this);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        auto call = ApiService::instance().getAgenda(m_bookingId);
        reply = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    _carregando = false;
    if (failure)
        m_error = mensagemDeErro(failure);
    else
        apply(reply);
    rebuild();
}

void AgendaBuilder::apply(const QJsonObject &doc)
{
    _blocks = doc.value(QStringLiteral("blocks")).toArray();
    _summary = doc.value(QStringLiteral("summary")).toObject();
}

void AgendaBuilder::answerQuestion(const QJsonObject &reply)
{
    apply(reply);
    rebuild();
    Q_EMIT changed();
    const qsizetype rejected = reply.value(QStringLiteral("rejected")).toArray().size();
    if (!reply.contains(QStringLiteral("published")) || rejected > 0)
        m_publishId.clear();
    if (reply.contains(QStringLiteral("published"))) {
        const qint64 published = BudgetRules::intOf(reply.value(QStringLiteral("published")), 0);
        if (rejected == 0)
            ToastNotification::show(this, L10n::trArgs(QStringLiteral("%s room booking(s) created."), {published}),
                                    ToastType::success, 4s);
        else
            ToastNotification::show(
                this,
                L10n::trArgs(QStringLiteral("%s created, %s could not: the room was already taken."),
                             {published, rejected}),
                ToastType::warning, 4s);
    }
}

void AgendaBuilder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(L10n::tr(QStringLiteral("Agenda and rooms")));
        rebuild();
    }
    QWidget::changeEvent(event);
}

void AgendaBuilder::rebuild()
{
    m_focus.take(this);
    AreaUi::clear(m_column);
    const AreaUi::Tones t = AreaUi::tones(this);
    if (_carregando) {
        auto *ring = new BusyRing(this);
        ring->setFixedSize(24, 24);
        m_column->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    if (m_error) {
        auto *e = AreaUi::label(*m_error, t.muted, 13, 400, this);
        e->setObjectName(QStringLiteral("agendaError"));
        m_column->addWidget(e);
        return;
    }
    m_column->addWidget(AreaUi::label(L10n::tr(QStringLiteral("Agenda and rooms")).toUpper(), t.soft, 12, 700, this));
    m_column->addWidget(
        AreaUi::label(L10n::tr(QStringLiteral("Build the day here. Publishing books the rooms.")), t.soft, 13, 400, this));

    if (_blocks.isEmpty()) {
        auto *box = new DashedBox(this);
        box->setObjectName(QStringLiteral("agendaEmpty"));
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(14, 14, 14, 14);
        col->addWidget(AreaUi::label(L10n::tr(QStringLiteral("No agenda yet.")), t.text, 14, 600, box));
        col->addWidget(AreaUi::label(
            L10n::tr(QStringLiteral("Start from a suggested day and adjust — an empty screen usually stays empty.")),
            t.muted, 12, 400, box));
        m_column->addWidget(box);
    } else {
        for (const auto &day : AgendaRules::groupByDay(_blocks)) {
            auto *heading = AreaUi::label(AgendaRules::dayLabel(day.data), t.text, 13, 700, this);
            heading->setObjectName(QStringLiteral("agendaDay"));
            m_column->addWidget(heading);
            for (const QJsonValue &b : day.agendaBlocks)
                m_column->addWidget(blockLine(b.toObject()));
        }
    }

    const QColor orange = Palette::colour(Palette::kAccent);
    for (const QJsonValue &c : _summary.value(QStringLiteral("conflitos")).toArray()) {
        auto *row = new QHBoxLayout;
        row->addWidget(Icon::label(QStringLiteral("warning"), 14, orange, this), 0, Qt::AlignTop);
        auto *l = AreaUi::label(c.toObject().value(QStringLiteral("mensagem")).toString(), orange, 12, 400, this);
        l->setObjectName(QStringLiteral("agendaConflict"));
        row->addWidget(l, 1);
        m_column->addLayout(row);
    }
    if (_canEdit)
        m_column->addWidget(pulsoActions());
    m_focus.putBack(this, {QStringLiteral("agendaAdd")});
}

QWidget *AgendaBuilder::blockLine(const QJsonObject &block)
{
    const AreaUi::Tones t = AreaUi::tones(this);
    const QJsonArray problems = block.value(QStringLiteral("problems")).toArray();
    const QColor red = Palette::colour(Palette::kRed);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("agendaBlock"));
    frame->setProperty("problems", !problems.isEmpty());
    frame->setProperty("recordId", agendaText(block.value(QStringLiteral("id"))));
    frame->setStyleSheet(QStringLiteral("QFrame#agendaBlock{border:1px solid %1;border-radius:10px;background:%2;}")
                             .arg(problems.isEmpty() ? t.borderColour.name() : AreaUi::cssRgba(red, 0.6),
                                  problems.isEmpty() ? QStringLiteral("transparent") : AreaUi::cssRgba(red, 0.08)));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(12);

    auto *times = new QVBoxLayout;
    times->setSpacing(2);
    times->addWidget(AreaUi::label(block.value(QStringLiteral("startTime")).toString(), t.text, 13, 700, frame));
    times->addWidget(AreaUi::label(block.value(QStringLiteral("endTime")).toString(), t.muted, 12, 400, frame));
    times->addStretch();
    auto *timesBox = new QWidget(frame);
    timesBox->setLayout(times);
    timesBox->setFixedWidth(56);
    row->addWidget(timesBox);

    auto *mid = new QVBoxLayout;
    mid->setSpacing(4);
    auto *title = AreaUi::label(block.value(QStringLiteral("title")).toString(), t.text, 14, 600, frame);
    title->setObjectName(QStringLiteral("agendaBlockTitle"));
    mid->addWidget(title);
    auto *roomRow = new QHBoxLayout;
    roomRow->setSpacing(4);
    const auto room = AgendaRules::roomOf(block.value(QStringLiteral("room")));
    roomRow->addWidget(Icon::label(room ? QStringLiteral("meeting_room") : QStringLiteral("do_not_disturb_on"), 14, t.muted, frame));
    auto *roomText = AreaUi::label(room ? roomLabel(*room) : L10n::tr(QStringLiteral("No room")), t.soft, 12, 400, frame);
    roomText->setObjectName(QStringLiteral("agendaBlockRoom"));
    roomText->setWordWrap(false);
    roomRow->addWidget(roomText);
    const QJsonValue booked = block.value(QStringLiteral("roomBookingId"));
    if (!booked.isUndefined() && !booked.isNull()) {
        const QColor green = Palette::colour(Palette::kEmerald);
        roomRow->addSpacing(8);
        roomRow->addWidget(Icon::label(QStringLiteral("check_circle"), 14, green, frame));
        auto *b = AreaUi::label(L10n::tr(QStringLiteral("Booked")), green, 12, 600, frame);
        b->setObjectName(QStringLiteral("agendaBooked"));
        b->setWordWrap(false);
        roomRow->addWidget(b);
    }
    roomRow->addStretch();
    mid->addLayout(roomRow);
    for (const QJsonValue &p : problems) {
        auto *l = AreaUi::label(
            AgendaRules::problemText(p.toObject().value(QStringLiteral("codigo")).toString()), red, 12, 500, frame);
        l->setObjectName(QStringLiteral("agendaProblem"));
        mid->addWidget(l);
    }
    row->addLayout(mid, 1);

    if (_canEdit) {
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(0);
        auto *edit = agendaIconButton(QStringLiteral("edit"), L10n::tr(QStringLiteral("Edit")), QStringLiteral("agendaEdit"), frame);
        auto *remove = agendaIconButton(QStringLiteral("delete"), L10n::tr(QStringLiteral("Remove")),
                                  QStringLiteral("agendaRemove"), frame);
        // Every block has the same two buttons: the spoken name says which block.
        const QString blockTitle = block.value(QStringLiteral("title")).toString();
        edit->setAccessibleName(L10n::trArgs(QStringLiteral("Edit %s"), {blockTitle}));
        remove->setAccessibleName(L10n::trArgs(QStringLiteral("Remove %s"), {blockTitle}));
        edit->setEnabled(!isBusy());
        remove->setEnabled(!isBusy());
        connect(edit, &QToolButton::clicked, this, [this, block] { openBlock(block); });
        connect(remove, &QToolButton::clicked, this, [this, block] { removeBlock(block); });
        buttons->addWidget(edit);
        buttons->addWidget(remove);
        buttons->addStretch();
        row->addLayout(buttons);
    }
    return frame;
}

QWidget *AgendaBuilder::pulsoActions()
{
    const AreaUi::Tones t = AreaUi::tones(this);
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 4, 0, 0);
    col->setSpacing(8);
    if (!_blocks.isEmpty()) {
        QString line = L10n::trArgs(
            QStringLiteral("%s in the agenda"),
            {AgendaRules::durationText(int(BudgetRules::intOf(_summary.value(QStringLiteral("minutos")), 0)))});
        const qint64 withoutRoom = BudgetRules::intOf(_summary.value(QStringLiteral("semSala")), 0);
        if (withoutRoom > 0)
            line += QStringLiteral(" · ") + L10n::trArgs(QStringLiteral("%s without a room"), {withoutRoom});
        auto *l = AreaUi::label(line, t.soft, 12, 500, box);
        l->setObjectName(QStringLiteral("agendaTotals"));
        col->addWidget(l);
    }
    auto *pair = new QHBoxLayout;
    auto *add = AreaUi::outlineButton(L10n::tr(QStringLiteral("Add block")), QStringLiteral("add"),
                                      QStringLiteral("agendaAdd"), box);
    auto *suggest = AreaUi::outlineButton(L10n::tr(QStringLiteral("Suggest a day")), QStringLiteral("auto_awesome"),
                                          QStringLiteral("agendaSuggest"), box);
    connect(add, &QPushButton::clicked, this, [this] { openBlock(); });
    connect(suggest, &QPushButton::clicked, this, &AgendaBuilder::suggestBlocks);
    pair->addWidget(add);
    pair->addWidget(suggest);
    col->addLayout(pair);
    auto *publish = AreaUi::fullButton(L10n::tr(QStringLiteral("Publish and book the rooms")), QStringLiteral("event_available"),
                                       Palette::colour(Palette::kEmerald), QStringLiteral("agendaPublish"), box);
    connect(publish, &QPushButton::clicked, this, &AgendaBuilder::publishBlocks);
    col->addWidget(publish);
    auto *share = AreaUi::outlineButton(L10n::tr(QStringLiteral("Share the invite")), QStringLiteral("share"),
                                        QStringLiteral("agendaShare"), box);
    connect(share, &QPushButton::clicked, this, &AgendaBuilder::shareAgenda);
    col->addWidget(share);
    const bool free = !m_changes.busy();
    add->setEnabled(free);
    suggest->setEnabled(free);
    share->setEnabled(free);
    publish->setEnabled(free && _summary.value(QStringLiteral("podePublicar")) == QJsonValue(true));
    return box;
}

namespace {

// The values the block dialog works on: what it shows is what "Save" sends. They live
// outside the dialog's widgets so a rebuild of the dialog (a language change) keeps them.
struct BlockInEdit
{
    QString title;
    QString day;
    QString start;
    QString end;
    std::optional<QString> room;
};

// The day picker's weekday heads: the language's own short day names, whole. A column
// too narrow for the longest of them (a Malayalam name on a narrow window) sets the
// heads in smaller type until it fits, rather than cutting every name to an ellipsis.
class AgendaDayHeads : public QObject
{
public:
    AgendaDayHeads(QCalendarWidget *calendar, QAbstractItemView *grid, const QColor &colour)
        : QObject(calendar)
        , m_calendar(calendar)
        , m_grid(grid)
        , m_colour(colour)
    {
        m_grid->viewport()->installEventFilter(this);
        fit();
    }

    // The room a head takes beside its text: the grid's cells keep a focus margin on
    // each side.
    static int cellMargin(const QWidget *grid = nullptr)
    {
        const QStyle *style = grid ? grid->style() : QApplication::style();
        return 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    }
    // The widest short day name of `locale` in `font`.
    static int widest(const QFont &font, const QLocale &locale)
    {
        const QFontMetrics metrics(font);
        int out = 0;
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
            out = std::max(out, metrics.horizontalAdvance(locale.dayName(day, QLocale::ShortFormat)));
        return out;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        static constexpr int kSmallestPx = 9;
        const int column = m_grid->viewport()->width() / 7;
        QFont font = m_grid->font();
        const int base = QFontInfo(font).pixelSize();
        int px = base;
        if (column > 0) {
            const int room = column - cellMargin(m_grid);
            for (; px > kSmallestPx; --px) {
                font.setPixelSize(px);
                if (widest(font, m_calendar->locale()) <= room)
                    break;
            }
        }
        if (px == m_px)
            return;
        m_px = px;
        font.setPixelSize(px);
        QTextCharFormat heads;
        heads.setFont(font);
        heads.setForeground(m_colour);
        m_calendar->setHeaderTextFormat(heads);
    }

    QCalendarWidget *m_calendar;
    QAbstractItemView *m_grid;
    QColor m_colour;
    int m_px = 0;
};

// The toolkit's calendar in the panel's colours: its month bar takes the panel's surface
// and text instead of the highlight colours (a white strip in the dark theme), its
// arrows the app's chevrons with names a screen reader says, and the weekend the same
// numbers as the other days instead of red.
void themeAgendaCalendar(QCalendarWidget *calendar, const AreaUi::Tones &t)
{
    const QString hover = AreaUi::cssRgba(t.text, 0.10);
    calendar->setStyleSheet(
        QStringLiteral("QWidget#qt_calendar_navigationbar{background-color:%1;}"
                       "QToolButton#qt_calendar_monthbutton,QToolButton#qt_calendar_yearbutton,"
                       "QToolButton#qt_calendar_prevmonth,QToolButton#qt_calendar_nextmonth{color:%2;"
                       "background:transparent;border:none;border-radius:6px;padding:4px 6px;font-weight:700;}"
                       "QToolButton#qt_calendar_monthbutton:hover,QToolButton#qt_calendar_yearbutton:hover,"
                       "QToolButton#qt_calendar_prevmonth:hover,QToolButton#qt_calendar_nextmonth:hover{background:%3;}"
                       "QToolButton#qt_calendar_monthbutton::menu-indicator{image:none;}"
                       "QSpinBox#qt_calendar_yearedit{color:%2;background:%1;border:1px solid %4;border-radius:6px;}"
                       "QMenu{color:%2;background:%1;border:1px solid %4;}"
                       "QMenu::item:selected{background:%3;}")
            .arg(t.surface.name(), t.text.name(), hover, t.borderColour.name()));
    struct Arrow
    {
        const char *name;
        const char *icon;
        QString spoken;
    };
    const Arrow arrows[] = {
        {"qt_calendar_prevmonth", "chevron_left", L10n::tr(QStringLiteral("Previous month"))},
        {"qt_calendar_nextmonth", "chevron_right", L10n::tr(QStringLiteral("Next month"))},
    };
    for (const auto &[name, icon, spoken] : arrows) {
        auto *arrow = calendar->findChild<QToolButton *>(QLatin1String(name));
        if (!arrow)
            continue;
        arrow->setIcon(QIcon(Icon::pixmap(QLatin1String(icon), 20, t.text, 2.0)));
        arrow->setIconSize(QSize(20, 20));
        arrow->setAccessibleName(spoken);
        arrow->setToolTip(spoken);
    }
    QTextCharFormat weekend;
    weekend.setForeground(t.text);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    // The heads take the numbers' colour: the weekend's format reaches its heads too.
    if (auto *grid = calendar->findChild<QAbstractItemView *>())
        new AgendaDayHeads(calendar, grid, t.text);
    // The calendar takes the width the panel has, not the width its full-size heads
    // ask for, so on a narrow window it shrinks its heads instead of running off the
    // sheet.
    calendar->setMinimumWidth(7 * 28);
}

// A small panel with the toolkit's calendar; the picked day, or nothing on "Cancel".
QCoro::Task<std::optional<QDate>> askAgendaDay(QWidget *context, QDate initial, QDate min, QDate max)
{
    AdaptivePanelOptions o;
    // Wide enough for the language's short day names in whole (the form's margins, the
    // calendar's frame and seven columns); the heads shrink only where the window is
    // narrower than that.
    const int column = AgendaDayHeads::widest(QApplication::font(), QLocale(L10n::intlLocale()))
                       + AgendaDayHeads::cellMargin() + 4;
    o.desktopMaxWidth = std::max(380, 2 * 24 + 4 + 7 * column);
    // The builder is named before the wait: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler, which frees what it holds early.
    PanelBuilder builder = [initial, min, max]() -> QWidget * {
        auto f = AreaUi::makeForm(L10n::tr(QStringLiteral("Day")), L10n::tr(QStringLiteral("OK")),
                                    QStringLiteral("agendaDayPicker"));
        auto *calendar = new QCalendarWidget;
        calendar->setObjectName(QStringLiteral("agendaDayCalendar"));
        calendar->setAccessibleName(L10n::tr(QStringLiteral("Day")));
        calendar->setLocale(QLocale(L10n::intlLocale()));
        calendar->setDateRange(min, max);
        calendar->setSelectedDate(initial);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        themeAgendaCalendar(calendar, AreaUi::tones(nullptr));
        if (auto *grid = calendar->findChild<QAbstractItemView *>())
            FocusKeeper::markFirstFocus(grid);
        f.body->addWidget(calendar);
        QWidget *root = f.root;
        QObject::connect(f.confirm, &QPushButton::clicked, root,
                         [root, calendar] { AdaptivePanel::close(root, QVariant(calendar->selectedDate())); });
        QObject::connect(calendar, &QCalendarWidget::activated, root,
                         [root](QDate d) { AdaptivePanel::close(root, QVariant(d)); });
        return root;
    };
    auto shown = showAdaptivePanel(context, std::move(builder), o);
    const QVariant result = co_await std::move(shown);
    if (!result.canConvert<QDate>() || !result.toDate().isValid())
        co_return std::nullopt;
    co_return result.toDate();
}

// A small panel with the toolkit's time field; the picked time, or nothing on "Cancel".
QCoro::Task<std::optional<QTime>> askAgendaTime(QWidget *context, QTime initial, QString title)
{
    AdaptivePanelOptions o;
    o.desktopMaxWidth = 320;
    // The builder is named before the wait: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler, which frees what it holds early.
    PanelBuilder builder = [initial, title]() -> QWidget * {
        auto f = AreaUi::makeForm(title, L10n::tr(QStringLiteral("OK")), QStringLiteral("agendaTimePicker"));
        auto *edit = new TimeOfDayField(initial, title);
        edit->setObjectName(QStringLiteral("agendaTimeEdit"));
        // The keyboard starts in the field, on the hours: typed digits go in at once.
        FocusKeeper::markFirstFocus(edit->hours());
        f.body->addWidget(edit);
        QWidget *root = f.root;
        QObject::connect(f.confirm, &QPushButton::clicked, root,
                         [root, edit] { AdaptivePanel::close(root, QVariant(edit->time())); });
        return root;
    };
    auto shown = showAdaptivePanel(context, std::move(builder), o);
    const QVariant result = co_await std::move(shown);
    if (!result.canConvert<QTime>() || !result.toTime().isValid())
        co_return std::nullopt;
    co_return result.toTime();
}

AgendaBuilder::DayAsker &agendaDayAsker()
{
    static AgendaBuilder::DayAsker asker = &askAgendaDay;
    return asker;
}

AgendaBuilder::TimeAsker &agendaTimeAsker()
{
    static AgendaBuilder::TimeAsker asker = &askAgendaTime;
    return asker;
}

// A picking field shows what was picked, and its name says which field and what it
// holds ("Starts, 10:30"), so a screen reader listing the dialog hears the value too.
void showChoice(QPushButton *field, const QString &text)
{
    field->setText(text);
    const QString label = field->property("fieldLabel").toString();
    field->setAccessibleName(text.isEmpty() ? label : label + QStringLiteral(", ") + text);
}

// The day field: the working day's heading; a picked day becomes "yyyy-MM-dd".
QCoro::Task<void> pickDay(QPointer<QPushButton> field, std::shared_ptr<BlockInEdit> work)
{
    QDate initial = QDate::fromString(work->day, Qt::ISODate);
    if (!initial.isValid())
        initial = VenueClock::today();
    const QDate min(initial.year() - 1, 1, 1), max(initial.year() + 2, 1, 1);
    auto ask = agendaDayAsker()(field.data(), initial, min, max);
    const std::optional<QDate> picked = co_await std::move(ask);
    if (!picked)
        co_return;
    work->day = AgendaRules::toIso(*picked);
    if (field) {
        showChoice(field, AgendaRules::dayLabel(work->day));
    }
}

// A time field: the working text as it is; a picked time becomes a time text.
QCoro::Task<void> pickTime(QPointer<QPushButton> field, std::shared_ptr<BlockInEdit> work, bool start,
                               QString title)
{
    QString &text = start ? work->start : work->end;
    auto ask = agendaTimeAsker()(field.data(), AgendaRules::timeOf(text), title);
    const std::optional<QTime> picked = co_await std::move(ask);
    if (!picked)
        co_return;
    (start ? work->start : work->end) = AgendaRules::timeText(*picked);
    if (field) {
        showChoice(field, start ? work->start : work->end);
    }
}

QPushButton *choiceField(const QString &text, const QString &label, const QString &objectName, const QString &icon,
                            const AreaUi::Tones &t)
{
    auto *b = new QPushButton;
    b->setObjectName(objectName);
    b->setProperty("fieldLabel", label);
    showChoice(b, text);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    b->setIcon(QIcon(Icon::pixmap(icon, 18, t.soft, 2.0)));
    b->setStyleSheet(QStringLiteral("QPushButton{text-align:left;color:%1;border:1px solid %2;border-radius:8px;"
                                    "padding:6px 10px;background:transparent;font-size:13px;}"
                                    "QPushButton:focus{border-color:%3;}")
                         .arg(t.text.name(), t.borderColour.name(), Palette::colour(Palette::kEmerald).name()));
    return b;
}

} // namespace

void AgendaBuilder::setPickers(DayAsker day, TimeAsker time)
{
    agendaDayAsker() = day ? std::move(day) : DayAsker(&askAgendaDay);
    agendaTimeAsker() = time ? std::move(time) : TimeAsker(&askAgendaTime);
}

void AgendaBuilder::openBlock(const std::optional<QJsonObject> &existente)
{
    const QJsonObject e = existente.value_or(QJsonObject());
    auto textOr = [&](const char *key, const QString &fallback) {
        const QJsonValue v = e.value(QLatin1String(key));
        return v.isUndefined() || v.isNull() ? fallback : agendaText(v);
    };
    auto work = std::make_shared<BlockInEdit>();
    work->title = textOr("title", {});
    work->start = textOr("startTime", QStringLiteral("09:00"));
    work->end = textOr("endTime", QStringLiteral("10:00"));
    work->day = textOr("date", AgendaRules::defaultDay(_blocks, VenueClock::today()));
    work->room = AgendaRules::roomOf(e.value(QStringLiteral("room")));
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<AgendaBuilder> self(this);
    AdaptivePanel::open(this, [=]() -> QWidget * {
        auto f = AreaUi::makeForm(L10n::tr(existente ? QStringLiteral("Edit block") : QStringLiteral("Add block")),
                                    L10n::tr(QStringLiteral("Save")), QStringLiteral("agendaBlockDialog"));
        const AreaUi::Tones t = AreaUi::tones(nullptr);
        auto label = [&](const QString &text) { f.body->addWidget(AreaUi::label(text, t.soft, 12, 600)); };
        label(L10n::tr(QStringLiteral("What happens here?")));
        auto *titleEdit = new QLineEdit(work->title);
        titleEdit->setObjectName(QStringLiteral("agendaTitle"));
        titleEdit->setAccessibleName(L10n::tr(QStringLiteral("What happens here?")));
        titleEdit->setMaxLength(160);
        titleEdit->setMinimumHeight(36);
        f.body->addWidget(titleEdit);
        // Says why "Save" sent nothing; hidden while the title is fine.
        auto *titleError = AreaUi::label(QString(), AreaStyle::errorColour(AreaStyle::isDark(nullptr)), 12, 500);
        titleError->setObjectName(QStringLiteral("agendaTitleError"));
        titleError->setVisible(false);
        f.body->addWidget(titleError);
        QObject::connect(titleEdit, &QLineEdit::textChanged, titleEdit, [work, titleEdit, titleError](const QString &v) {
            work->title = v;
            if (titleError->isVisible() && v.trimmed().size() >= 2) {
                titleError->hide();
                titleEdit->setAccessibleDescription(QString());
                titleEdit->setStyleSheet(QString());
            }
        });

        // The fields show what "Save" sends: the day's heading (or its text when it is
        // no date) and the times as they are. Only a picker changes them.
        label(L10n::tr(QStringLiteral("Day")));
        auto *dayField = choiceField(AgendaRules::dayLabel(work->day), L10n::tr(QStringLiteral("Day")),
                                        QStringLiteral("agendaDayField"), QStringLiteral("event"), t);
        QObject::connect(dayField, &QPushButton::clicked, dayField, [dayField, work] {
            AppStart::runDetached(pickDay(QPointer<QPushButton>(dayField), work));
        });
        f.body->addWidget(dayField);

        auto *times = new QHBoxLayout;
        auto timeField = [&](const QString &name, bool start, const QString &objectName) {
            auto *col = new QVBoxLayout;
            col->addWidget(AreaUi::label(name, t.soft, 12, 600));
            auto *field = choiceField(start ? work->start : work->end, name, objectName,
                                         QStringLiteral("schedule"), t);
            QObject::connect(field, &QPushButton::clicked, field, [field, work, start, name] {
                AppStart::runDetached(pickTime(QPointer<QPushButton>(field), work, start, name));
            });
            col->addWidget(field);
            times->addLayout(col);
        };
        timeField(L10n::tr(QStringLiteral("Starts")), true, QStringLiteral("agendaStart"));
        timeField(L10n::tr(QStringLiteral("Ends")), false, QStringLiteral("agendaEnd"));
        f.body->addLayout(times);

        label(L10n::tr(QStringLiteral("Room")));
        // The room chips wrap onto more rows: in one row they were wider than the
        // dialog and pushed every field past its right edge.
        auto *chipBox = new QWidget;
        chipBox->setObjectName(QStringLiteral("agendaRooms"));
        auto *chips = new WrapLayout(chipBox, 6, 6);
        chips->setContentsMargins(0, 0, 0, 0);
        auto *group = new QButtonGroup(f.root);
        QStringList names{QString()};
        names << AgendaRules::salas();
        const QColor green = Palette::colour(Palette::kEmerald);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString text = names[i].isEmpty() ? L10n::tr(QStringLiteral("No room")) : roomLabel(names[i]);
            auto *chip = new QPushButton(text);
            chip->setObjectName(QStringLiteral("agendaRoom_") + (names[i].isEmpty() ? QStringLiteral("none") : names[i]));
            chip->setAccessibleName(text);
            chip->setCheckable(true);
            // One room (or none) per block: read as radio buttons.
            KeyboardAccess::setChoiceRole(chip, QAccessible::RadioButton);
            chip->setChecked(names[i] == work->room.value_or(QString()));
            chip->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:1px solid %2;border-radius:14px;padding:5px 10px;"
                                               "background:transparent;font-size:12px;}"
                                               "QPushButton:checked{color:white;background:%3;border-color:%3;}")
                                    .arg(t.soft.name(), t.borderColour.name(), green.name()));
            group->addButton(chip, int(i));
            chips->addWidget(chip);
        }
        // The rooms are one Tab stop on the chosen room. Choosing one only marks it in
        // the form ("Save" sends), so the arrows choose as they move.
        auto *rooms = new RovingFocus(chipBox);
        QList<QWidget *> chipList;
        for (QAbstractButton *b : group->buttons())
            chipList << b;
        rooms->setItems(chipList);
        rooms->setChoosesOnMove(true);
        rooms->setStop(group->checkedButton());
        QObject::connect(group, &QButtonGroup::idClicked, group, [work, names, rooms, group](int id) {
            work->room = id > 0 ? std::optional<QString>(names[id]) : std::nullopt;
            rooms->setStop(group->button(id));
        });
        f.body->addWidget(chipBox);

        QWidget *root = f.root;
        // One block per dialog, however often "Save" is pressed after a failure.
        const auto requestId = std::make_shared<QString>(ApiService::newRequestId());
        QObject::connect(f.confirm, &QPushButton::clicked, root, [=] {
            const BlockInEdit v = *work;
            // A title too short to send keeps the dialog open, with what was typed and
            // a word on why.
            if (v.title.trimmed().size() < 2) {
                const QString why = L10n::tr(QStringLiteral("At least 2 characters"));
                titleError->setText(why);
                titleError->show();
                titleEdit->setAccessibleDescription(why);
                titleEdit->setStyleSheet(QStringLiteral("QLineEdit{border:2px solid %1;}")
                                             .arg(AreaStyle::errorColour(AreaStyle::isDark(titleEdit)).name()));
                titleEdit->setFocus(Qt::OtherFocusReason);
                QAccessibleEvent alert(titleError, QAccessible::Alert);
                QAccessible::updateAccessibility(&alert);
                return;
            }
            if (!self) {
                AdaptivePanel::close(root);
                return;
            }
            self->saveBlock(existente, v.title, v.day, v.start, v.end, v.room,
                              AreaUi::formEnd(root, f.confirm), *requestId);
        });
        return root;
    });
}

void AgendaBuilder::saveBlock(const std::optional<QJsonObject> &existente, const QString &title, const QString &date,
                                const QString &start, const QString &end, const std::optional<QString> &room,
                                DoneCallback done, const QString &requestId)
{
    const QString t = title.trimmed();
    if (t.size() < 2) {
        if (done)
            done(false);
        return;
    }
    const QString booking = m_bookingId;
    // "room" always goes out; null stands for no room.
    const QJsonObject data{{"date", date},
                           {"startTime", start},
                           {"endTime", end},
                           {"title", t},
                           {"room", room ? QJsonValue(*room) : QJsonValue(QJsonValue::Null)}};
    if (existente) {
        const QString id = agendaText(existente->value(QStringLiteral("id")));
        m_changes.send([=] { return ApiService::instance().updateAgendaBlock(booking, id, data); },
                           std::move(done));
    } else {
        const QString path = QStringLiteral("/api/agenda/") + UrlEncoding::component(booking);
        const QString id = requestId.isEmpty() ? ApiService::newRequestId() : requestId;
        QPointer<AgendaBuilder> self(this);
        // After a lost answer the agenda itself says whether the block is in it.
        m_changes.sendBy(
            [=]() -> QCoro::Task<std::optional<QJsonObject>> {
                return AreaUi::sendCreation(
                    self, [=] { return ApiService::instance().post(path, data, id); },
                    [booking] { return ApiService::instance().getAgenda(booking); }, QStringLiteral("blocks"), data,
                    {{QStringLiteral("date"), QStringLiteral("date")},
                     {QStringLiteral("startTime"), QStringLiteral("startTime")},
                     {QStringLiteral("title"), QStringLiteral("title")}});
            },
            std::move(done));
    }
}

void AgendaBuilder::removeBlock(const QJsonObject &block)
{
    const QString booking = m_bookingId, id = agendaText(block.value(QStringLiteral("id")));
    QPointer<AgendaBuilder> self(this);
    // A remove whose answer was lost may have gone through: its try again is "not
    // found", and the agenda itself shows the block gone.
    m_changes.sendBy(
        [=]() {
            return AreaUi::sendCheckedChange(
                self, [=] { return ApiService::instance().deleteAgendaBlock(booking, id); },
                [booking] { return ApiService::instance().getAgenda(booking); },
                [id](const QJsonObject &agenda) {
                    const QJsonArray blocks = agenda.value(QStringLiteral("blocks")).toArray();
                    return std::none_of(blocks.begin(), blocks.end(), [&id](const QJsonValue &b) {
                        return agendaText(b.toObject().value(QStringLiteral("id"))) == id;
                    });
                });
        },
        {});
}

void AgendaBuilder::publishBlocks()
{
    if (_summary.value(QStringLiteral("podePublicar")) != QJsonValue(true))
        return;
    const QString booking = m_bookingId;
    if (m_publishId.isEmpty())
        m_publishId = ApiService::newRequestId();
    const QString requestId = m_publishId;
    m_changes.send([=] { return ApiService::instance().publishAgenda(booking, requestId); });
}

void AgendaBuilder::suggestBlocks()
{
    const QString booking = m_bookingId;
    if (_blocks.isEmpty()) {
        QPointer<AgendaBuilder> self(this);
        // A suggestion whose answer was lost may have filled the agenda: its try again
        // is refused for the blocks it made, which the agenda itself then shows.
        m_changes.sendBy(
            [=]() {
                return AreaUi::sendCheckedChange(
                    self, [=] { return ApiService::instance().suggestAgenda(booking, false); },
                    [booking] { return ApiService::instance().getAgenda(booking); },
                    [](const QJsonObject &agenda) { return !agenda.value(QStringLiteral("blocks")).toArray().isEmpty(); });
            },
            {});
        return;
    }
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<AgendaBuilder> self(this);
    AdaptivePanel::open(this, [self, booking]() -> QWidget * {
        auto f = AreaUi::makeForm(L10n::tr(QStringLiteral("Replace the agenda?")), L10n::tr(QStringLiteral("Replace")),
                                    QStringLiteral("agendaReplaceDialog"));
        f.body->addWidget(AreaUi::label(
            L10n::tr(QStringLiteral("The current blocks go away, and the rooms they had booked are released.")),
            AreaUi::tones(nullptr).soft, 13));
        // Replacing throws the blocks away: the keyboard starts on Cancel, so an Enter
        // pressed out of habit keeps them.
        FocusKeeper::markFirstFocus(f.root->findChild<QPushButton *>(QStringLiteral("areaFormCancel")));
        QWidget *root = f.root;
        QObject::connect(f.confirm, &QPushButton::clicked, root, [=] {
            AdaptivePanel::close(root);
            if (self)
                self->m_changes.send([=] { return ApiService::instance().suggestAgenda(booking, true); });
        });
        return root;
    });
}

void AgendaBuilder::shareAgenda()
{
    AppStart::runDetached(runShare());
}

QCoro::Task<void> AgendaBuilder::runShare()
{
    QPointer<AgendaBuilder> self(this);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        auto call = ApiService::instance().post(QStringLiteral("/api/bookings/") + UrlEncoding::component(m_bookingId)
                                                    + QStringLiteral("/share"),
                                                QJsonObject{});
        reply = co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        const QString path = reply.value(QStringLiteral("path")).toString();
        if (path.isEmpty()) {
            Q_EMIT shareEnded(false);
            co_return;
        }
        // A path that would leave the public site is not shared; the user still learns
        // that nothing was shared rather than waiting for a sheet that never opens.
        const auto link = AgendaRules::invitationLink(GuestPagesConfig::publicWebUrl(), path);
        if (!link) {
            ToastNotification::show(this, L10n::tr(QStringLiteral("The invite link could not be shared.")),
                                    ToastType::error);
            Q_EMIT shareEnded(false);
            co_return;
        }
        try {
            Share::instance()->shareText(*link, L10n::tr(QStringLiteral("Share the invite")));
            ToastNotification::show(this, L10n::tr(QStringLiteral("Invite link copied.")), ToastType::success);
            Q_EMIT shareEnded(true);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A failure that ended the session shows nothing: the sign-in page says it all.
    if (!sessionEnd(failure))
        ToastNotification::show(this, mensagemDeErro(failure, ServiceMessage::asItStands), ToastType::error);
    Q_EMIT shareEnded(false);
}
