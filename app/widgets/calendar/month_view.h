#pragma once

#include "services/calendar/calendar_occupancy.h"
#include "widgets/common/roving_focus.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>

class DayCell;
class QLabel;

// One month page: the weekday heads (Sunday first) over 6 rows of 7 days. The look of
// every day comes from CalendarOccupancy; this only draws it and reports taps.
// The keyboard meets the grid as one Tab stop (where the keyboard was, else the chosen
// day, else today, else the first open day): the arrows move a day or a week, Home and
// End to the ends of the week, Page Up and Page Down a month, with Ctrl a year. Closed
// days are skipped; a move into another month asks for that day (`dayWanted`) so the
// screen turns the page. Tab leaves the grid.
class MonthView : public QWidget
{
    Q_OBJECT

public:
    explicit MonthView(QWidget *parent = nullptr);

    // The screen keeps a small scroll cue in the view's top-right corner, this wide
    // from the right edge; the weekday names stay clear of it.
    static constexpr int kCornerCueWidth = 28;

    struct Input
    {
        QDate month; // any day of the month shown
        QDate today;
        QDate selected;
        bool reviewer = false;
        bool dark = true;
        bool requester = false; // the day's events are counted as its list shows them
    };
    void present(const Input &input, const CalendarOccupancy &occupancy);
    // Whether a day of any month can be opened (as a tap on it would be); without a
    // rule only the open days of this month count.
    void setDayRule(std::function<bool(const QDate &)> open) { m_open = std::move(open); }
    // Gives the day's cell the focus as the keys do; false when it is not open here.
    bool focusDay(const QDate &day);
    QDate month() const { return m_month; }
    DayCell *cellFor(const QDate &day) const;
    // The day the keyboard enters the grid on.
    QDate tabStop() const;

Q_SIGNALS:
    void dayTapped(const QDate &day);
    // The keys moved to an open day of another month.
    void dayWanted(const QDate &day);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nameWeekdays();
    void keepCornerClear();
    void nameGrid();
    DayCell *openCell(const QDate &day) const;
    QWidget *move(QWidget *from, RovingFocus::Move move);
    RovingFocus *m_keys = nullptr;
    std::function<bool(const QDate &)> m_open;
    QDate m_month;
    QList<QLabel *> m_heads;
    QList<DayCell *> m_cells;
};
