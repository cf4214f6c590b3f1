#include "widgets/calendar/month_view.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "widgets/calendar/day_cell.h"
#include "widgets/common/theme.h"

#include <QGridLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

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
    nameWeekdays();
    for (int i = 0; i < 42; ++i) {
        auto *cell = new DayCell(DayCell::Size::month, this);
        grid->addWidget(cell, 1 + i / 7, i % 7);
        connect(cell, &QAbstractButton::clicked, this, [this, cell] { Q_EMIT dayTapped(cell->day()); });
        cell->installEventFilter(this);
        m_cells << cell;
    }
    for (int r = 1; r <= 6; ++r)
        grid->setRowStretch(r, 1);
}

MonthView::~MonthView()
{
    // The days outlive this part of the view while QWidget deletes them: they must not
    // call back into it.
    for (DayCell *c : std::as_const(m_cells))
        c->removeEventFilter(this);
}

void MonthView::present(const Input &in, const CalendarOccupancy &occupancy)
{
    m_month = QDate(in.month.year(), in.month.month(), 1);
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
        look.status = look.label;
        cell->setLook(look);
        cell->setEnabled(s.enabled);
        cell->setVisible(true);
    }
    // The grid's one Tab stop: where the keyboard was, else the chosen day, else today,
    // else the first open day.
    const auto open = [this](const QDate &d) -> DayCell * {
        DayCell *c = d.isValid() ? cellFor(d) : nullptr;
        return c && c->isEnabled() && c->day().month() == m_month.month() ? c : nullptr;
    };
    DayCell *stop = open(m_tabStop);
    if (!stop)
        stop = open(in.selected);
    if (!stop)
        stop = open(in.today);
    if (!stop)
        stop = openCellFrom(m_month.addDays(-1), 1);
    setTabStop(stop ? stop->day() : QDate());
}

void MonthView::setTabStop(const QDate &day)
{
    m_tabStop = day;
    for (DayCell *c : std::as_const(m_cells)) {
        // The other days take the focus from the arrows only (a click never focused a
        // day, and still does not).
        const bool stop = day.isValid() && c->day() == day && !c->isHidden();
        c->setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
    }
}

DayCell *MonthView::openCellFrom(const QDate &from, int step) const
{
    for (QDate d = from.addDays(step); d.isValid(); d = d.addDays(step)) {
        DayCell *c = cellFor(d);
        if (!c)
            return nullptr; // off the grid
        if (c->isEnabled() && d.month() == m_month.month())
            return c;
    }
    return nullptr;
}

bool MonthView::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<DayCell *>(watched);
    if (!cell || !m_cells.contains(cell))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        if (cell->day() != m_tabStop)
            setTabStop(cell->day());
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    int months = 0;
    DayCell *to = nullptr;
    switch (key->key()) {
    case Qt::Key_Left:
        step = rtl ? 1 : -1;
        break;
    case Qt::Key_Right:
        step = rtl ? -1 : 1;
        break;
    case Qt::Key_Up:
        step = -7;
        break;
    case Qt::Key_Down:
        step = 7;
        break;
    case Qt::Key_PageUp:
        months = -1;
        break;
    case Qt::Key_PageDown:
        months = 1;
        break;
    case Qt::Key_Home:
        to = openCellFrom(m_month.addDays(-1), 1);
        break;
    case Qt::Key_End:
        to = openCellFrom(m_month.addMonths(1), -1);
        break;
    default:
        return false;
    }
    key->accept();
    if (step != 0)
        to = openCellFrom(cell->day(), step);
    if (to) {
        setTabStop(to->day());
        to->setFocus(Qt::OtherFocusReason);
    } else if (step != 0 || months != 0) {
        // Past the month's open days: the owner turns the page (or, at the calendar's
        // edge, nothing happens; a plain button would hand the focus on).
        Q_EMIT keyLeftMonth(cell->day(), step, months);
    }
    return true;
}

bool MonthView::focusDay(const QDate &day)
{
    DayCell *c = cellFor(day);
    if (!c || !c->isEnabled() || day.month() != m_month.month() || !c->isVisible())
        return false;
    setTabStop(day);
    c->setFocus(Qt::OtherFocusReason);
    return c->hasFocus();
}

DayCell *MonthView::cellFor(const QDate &day) const
{
    for (DayCell *c : m_cells)
        if (c->isVisibleTo(this) && c->day() == day)
            return c;
    return nullptr;
}

void MonthView::nameWeekdays()
{
    // Short weekday names of the language's locale ("Sun" to "Sat" in English), Sunday
    // first as the grid's weeks are.
    const QLocale locale = DateFormat::currentLocale();
    for (int c = 0; c < m_heads.size(); ++c) {
        const int weekday = c == 0 ? Qt::Sunday : c;
        m_heads[c]->setText(locale.standaloneDayName(weekday, QLocale::ShortFormat));
        m_heads[c]->setAccessibleName(locale.standaloneDayName(weekday, QLocale::LongFormat));
    }
}

void MonthView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        nameWeekdays();
    QWidget::changeEvent(event);
}
