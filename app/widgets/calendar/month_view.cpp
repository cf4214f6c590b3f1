#include "widgets/calendar/month_view.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "widgets/calendar/day_cell.h"
#include "widgets/calendar/day_grid_keys.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/theme.h"

#include <QGridLayout>
#include <QEvent>
#include <QLabel>

namespace {

// The heads read the same in every language; only what a screen reader says follows it.
constexpr const char *kWeekdayHeads[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

} // namespace

MonthView::MonthView(QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 0, 4, 4);
    grid->setSpacing(2);
    for (int c = 0; c < 7; ++c) {
        auto *head = new QLabel(this);
        head->setAlignment(Qt::AlignCenter);
        head->setObjectName(QStringLiteral("weekdayHead"));
        QFont f(QString::fromLatin1(kBodyFontFamily));
        f.setPixelSize(12);
        f.setBold(true);
        head->setFont(f);
        grid->addWidget(head, 0, c);
        m_heads << head;
    }
    // The last name's room changes whenever the layout gives its column a new width.
    m_heads.last()->installEventFilter(this);
    nameWeekdays();
    QList<QWidget *> items;
    for (int i = 0; i < 42; ++i) {
        auto *cell = new DayCell(DayCell::Size::month, this);
        grid->addWidget(cell, 1 + i / 7, i % 7);
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { Q_EMIT dayTapped(cell->day()); });
        m_cells << cell;
        items << cell;
    }
    for (int r = 1; r <= 6; ++r)
        grid->setRowStretch(r, 1);
    m_keys = new RovingFocus(this, 7);
    m_keys->setItems(items);
    m_keys->setMove([this](QWidget *from, RovingFocus::Move m) { return move(from, m); });
    KeyboardAccess::setAccessibleRole(this, QAccessible::List);
}

void MonthView::present(const Input &in, const CalendarOccupancy &occupancy)
{
    const QDate was = tabStop();
    m_month = QDate(in.month.year(), in.month.month(), 1);
    nameGrid();
    const QColor headColour = in.dark ? QColor(0xFF9CA3AFu) : QColor(0xFF6B7280u);
    for (QLabel *h : std::as_const(m_heads))
        h->setStyleSheet(QStringLiteral("color: %1;").arg(headColour.name()));
    const QList<QDate> days = CalendarPages::monthGrid(m_month);
    const QColor strong = in.dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor dim = in.dark ? QColor(0xFF666666u) : QColor(0xFFD1D5DBu);
    for (int i = 0; i < 42; ++i) {
        DayCell *cell = m_cells.at(i);
        const QDate day = days.at(i);
        if (!day.isValid()) {
            cell->setVisible(false);
            continue;
        }
        const MonthCellState s = occupancy.monthCell(day, in.today, in.reviewer);
        DayCell::Look look;
        look.day = day;
        look.label = s.label ? L10n::tr(QString::fromLatin1(s.label)) : QString();
        look.labelColour = QColor::fromRgba(CalendarOccupancy::toneColour(s.tone));
        look.numberColour = s.numberGrey ? dim : strong;
        look.todayBar = s.isToday;
        look.selected = day == in.selected;
        // A screen reader hears the status and how many events the day's list holds.
        QStringList status;
        if (!look.label.isEmpty())
            status << look.label;
        if (const qsizetype events = dayEntries(occupancy, day, in.requester).size(); events > 0)
            status << Plural::tr(events, ORV_TR_NOOP("%s event"), ORV_TR_NOOP("%s events"));
        look.status = status.join(QStringLiteral(", "));
        cell->setLook(look);
        cell->setEnabled(s.enabled);
        cell->setVisible(true);
    }
    // The grid's one Tab stop: where the keyboard was, else the chosen day, else today,
    // else the first open day.
    DayCell *stop = openCell(was);
    if (!stop)
        stop = openCell(in.selected);
    if (!stop)
        stop = openCell(in.today);
    m_keys->setStop(stop);
}

QDate MonthView::tabStop() const
{
    auto *c = qobject_cast<DayCell *>(m_keys->stop());
    return c ? c->day() : QDate();
}

DayCell *MonthView::openCell(const QDate &day) const
{
    if (!day.isValid() || day.year() != m_month.year() || day.month() != m_month.month())
        return nullptr;
    DayCell *c = cellFor(day);
    return c && c->isEnabled() ? c : nullptr;
}

bool MonthView::focusDay(const QDate &day)
{
    DayCell *c = openCell(day);
    if (!c)
        return false;
    m_keys->focusItem(c);
    return true;
}

QWidget *MonthView::move(QWidget *from, RovingFocus::Move m)
{
    const QDate day = static_cast<DayCell *>(from)->day();
    const auto open = [this](const QDate &d) {
        if (openCell(d))
            return true;
        return m_open && (d.year() != m_month.year() || d.month() != m_month.month()) && m_open(d);
    };
    const QDate to = DayGridKeys::reach(day, m, open);
    if (!to.isValid())
        return nullptr;
    if (DayCell *c = openCell(to))
        return c;
    // Another month: the screen turns the page and puts the focus there.
    Q_EMIT dayWanted(to);
    return nullptr;
}

DayCell *MonthView::cellFor(const QDate &day) const
{
    for (DayCell *c : m_cells)
        if (c->isVisibleTo(this) && c->day() == day)
            return c;
    return nullptr;
}

void MonthView::nameGrid()
{
    if (m_month.isValid())
        setAccessibleName(DateFormat::format(m_month, QStringLiteral("MMMM yyyy")));
}

void MonthView::nameWeekdays()
{
    // "Sun" to "Sat", Sunday first as the grid's weeks are; a screen reader hears the
    // whole name in the language's locale.
    const QLocale locale = DateFormat::currentLocale();
    for (int c = 0; c < m_heads.size(); ++c) {
        const int weekday = c == 0 ? Qt::Sunday : c;
        m_heads[c]->setText(QString::fromLatin1(kWeekdayHeads[c]));
        m_heads[c]->setAccessibleName(locale.standaloneDayName(weekday, QLocale::LongFormat));
    }
    keepCornerClear();
}

void MonthView::keepCornerClear()
{
    // On a narrow window the last column is barely wider than its name, so a centred
    // name runs under the cue. The name moves left only as far as it must, so it stays
    // as near the middle of its column as the corner allows.
    QLabel *last = m_heads.isEmpty() ? nullptr : m_heads.last();
    if (!last || last->width() <= 0)
        return;
    const int labelWidth = last->width();
    const int textWidth = last->fontMetrics().horizontalAdvance(last->text());
    // How far into the label, from its right edge, the cue reaches.
    const int reach = kCornerCueWidth - (width() - last->geometry().right() - 1);
    int inset = std::max(0, textWidth + 2 * reach - labelWidth);
    inset = std::min(inset, std::max(0, labelWidth - textWidth));
    if (last->contentsMargins().right() != inset)
        last->setContentsMargins(0, 0, inset, 0);
}

void MonthView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepCornerClear();
}

bool MonthView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && !m_heads.isEmpty() && watched == m_heads.last())
        keepCornerClear();
    return QWidget::eventFilter(watched, event);
}

void MonthView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        nameWeekdays();
        nameGrid();
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        keepCornerClear();
    }
    QWidget::changeEvent(event);
}
