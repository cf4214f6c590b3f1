/*
 * Shows a year as twelve small month grids whose days can be tapped or reached by keys. The
 * constructor builds the cells once, and present() fills them again for the year it is given, from
 * the occupancy and availability passed in. Filling and lookup by date share one flat cell list,
 * in which each month owns a run of 42. Taps leave as dayTapped, and key moves to a day without an
 * open cell here as dayWanted. Lookups compare with m_year, so present() has to run before a day
 * can be found.
 */
#include "widgets/calendar/year_view.h"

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
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

// The titles read the same in every language; only what a screen reader says follows it.
constexpr const char *kMonthTitles[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

YearView::YearView(QWidget *parent)
    : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(8, 4, 8, 8);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(10);
    QList<QWidget *> items;
    for (int m = 0; m < 12; ++m) {
        auto *box = new QWidget(this);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *title = new QLabel(box);
        title->setObjectName(QStringLiteral("yearMonthTitle"));
        QFont f(QString::fromLatin1(kBodyFontFamily));
        f.setPixelSize(13);
        f.setBold(true);
        title->setFont(f);
        column->addWidget(title);
        auto *days = new QGridLayout;
        days->setSpacing(0);
        for (int i = 0; i < 42; ++i) {
            auto *cell = new DayCell(DayCell::Size::year, box);
            days->addWidget(cell, i / 7, i % 7);
            // The day is read at the click, since the same cell can show another day after the
            // next present().
            connect(cell, &QAbstractButton::clicked, this, [this, cell] { Q_EMIT dayTapped(cell->day()); });
            m_cells << cell;
            items << cell;
        }
        column->addLayout(days, 1);
        KeyboardAccess::setAccessibleRole(box, QAccessible::List);
        m_months << box;
        m_titles << title;
    }
    m_keys = new RovingFocus(this);
    m_keys->setItems(items);
    m_keys->setMove([this](QWidget *from, RovingFocus::Move m) { return move(from, m); });
    KeyboardAccess::setAccessibleRole(this, QAccessible::Grouping);
    nameMonths();
    layOut();
}

void YearView::present(const Input &in, const CalendarOccupancy &occupancy,
                    const QHash<QString, DayAvailability> &availability)
{
    // Read before the cells are filled again, which can change the day the stop's cell holds.
    const QDate was = tabStop();
    m_year = in.year;
    nameMonths();
    const QColor strong = in.dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor grey(0xFF9CA3AFu);
    const QColor orange(0xFFF05E1Bu);
    for (int m = 0; m < 12; ++m) {
        const bool current = in.today.year() == in.year && in.today.month() == m + 1;
        m_titles[m]->setStyleSheet(QStringLiteral("color: %1;").arg((current ? orange : strong).name()));
        const QList<QDate> days = CalendarPages::monthGrid(QDate(in.year, m + 1, 1));
        for (int i = 0; i < 42; ++i) {
            // March (m = 2) takes cells 84 to 125. The month grid must hand back at least 42
            // entries, with invalid dates for the blanks.
            DayCell *cell = m_cells.at(m * 42 + i);
            const QDate day = days.at(i);
            if (!day.isValid()) {
                cell->setVisible(false);
                continue;
            }
            const YearCellState s = occupancy.yearCell(day, in.today, in.reviewer, availability);
            DayCell::Look look;
            look.day = day;
            look.bold = s.isToday;
            // Today stays orange even when it cannot be opened; the bar is for open days, orange
            // when partial, else green.
            look.numberColour = s.isToday ? orange : s.enabled ? strong : grey;
            if (s.enabled)
                look.bar = s.partial ? orange : QColor(0xFF10B981u);
            QStringList status;
            if (s.enabled)
                status << (s.partial ? L10n::tr(QStringLiteral("Partial")) : L10n::tr(QStringLiteral("Available")));
            // Events count on closed days too: a partial day with two events gets both parts, a
            // closed one just the events.
            if (const qsizetype events = dayEntries(occupancy, day, in.requester).size(); events > 0)
                status << Plural::tr(events, ORV_TR_NOOP("%s event"), ORV_TR_NOOP("%s events"));
            look.status = status.join(QStringLiteral(", "));
            cell->setLook(look);
            cell->setEnabled(s.enabled);
            cell->setVisible(true);
        }
    }
    // One Tab stop for the year: where the keyboard was, else the chosen day, else
    // today, else the first open day.
    DayCell *stop = openCell(was);
    // After a change of year the old stop finds no cell, because cellFor() turns down days outside
    // m_year.
    if (!stop)
        stop = openCell(in.selected);
    if (!stop)
        stop = openCell(in.today);
    m_keys->setStop(stop);
}

DayCell *YearView::openCell(const QDate &day) const
{
    // An invalid date has year 0, as m_year does before the first present(), so it is stopped
    // before cellFor() indexes by month.
    DayCell *c = day.isValid() ? cellFor(day) : nullptr;
    return c && c->isEnabled() ? c : nullptr;
}

QDate YearView::tabStop() const
{
    auto *c = qobject_cast<DayCell *>(m_keys->stop());
    return c ? c->day() : QDate();
}

bool YearView::focusDay(const QDate &day)
{
    DayCell *c = openCell(day);
    if (!c)
        return false;
    m_keys->focusItem(c);
    return true;
}

QWidget *YearView::move(QWidget *from, RovingFocus::Move m)
{
    const QDate day = static_cast<DayCell *>(from)->day();
    const auto open = [this](const QDate &d) {
        if (d.year() == m_year)
            return openCell(d) != nullptr;
        return m_open && m_open(d);
    };
    const QDate to = DayGridKeys::reach(day, m, open);
    if (!to.isValid())
        return nullptr;
    // If the keys reach 1 January 2026 from 31 December 2025, no cell is found here and the day
    // goes out as dayWanted.
    if (DayCell *c = openCell(to))
        return c;
    Q_EMIT dayWanted(to);
    return nullptr;
}

DayCell *YearView::cellFor(const QDate &day) const
{
    if (day.year() != m_year)
        return nullptr;
    for (int i = 0; i < 42; ++i) {
        DayCell *c = m_cells.at((day.month() - 1) * 42 + i);
        // A hidden blank keeps the day of an earlier present(), so it must not match.
        // isVisibleTo() asks relative to this view, so the lookup also works while the whole page
        // is hidden.
        if (c->day() == day && c->isVisibleTo(this))
            return c;
    }
    return nullptr;
}

void YearView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The boxes need new places only when the column count changes; otherwise the grid layout just
    // resizes them.
    if (CalendarPages::yearColumns(event->size().width()) != m_columns)
        layOut();
}

void YearView::layOut()
{
    const int columns = CalendarPages::yearColumns(width());
    m_columns = columns;
    // Taken out first, or a box would sit in the layout twice. August (m = 7) goes to row 2,
    // column 1 with three columns, and to row 3, column 1 with two.
    for (QWidget *box : std::as_const(m_months))
        m_grid->removeWidget(box);
    for (int m = 0; m < 12; ++m)
        m_grid->addWidget(m_months[m], m / columns, m % columns);
}

void YearView::nameMonths()
{
    // "Jan" to "Dec"; a screen reader hears the whole name in the language's locale.
    const QLocale locale = DateFormat::currentLocale();
    for (int m = 0; m < m_titles.size(); ++m) {
        m_titles[m]->setText(QString::fromLatin1(kMonthTitles[m]));
        m_titles[m]->setAccessibleName(locale.standaloneMonthName(m + 1, QLocale::LongFormat));
        // The grid says which month of which year it holds, as the day names do.
        if (m_year > 0)
            m_months[m]->setAccessibleName(DateFormat::format(QDate(m_year, m + 1, 1), QStringLiteral("MMMM yyyy")));
    }
    if (m_year > 0)
        setAccessibleName(DateFormat::format(QDate(m_year, 1, 1), QStringLiteral("yyyy")));
}

void YearView::changeEvent(QEvent *event)
{
    // The cells' status texts are built in present(), so they follow the language with its next
    // call.
    if (event->type() == QEvent::LanguageChange)
        nameMonths();
    QWidget::changeEvent(event);
}
