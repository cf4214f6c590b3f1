#pragma once

#include "services/calendar/calendar_occupancy.h"

#include <QDate>
#include <QList>
#include <QWidget>

class DayCell;
class QLabel;

// One month page: the weekday heads (Sunday first) over 6 rows of 7 days. The look of
// every day comes from CalendarOccupancy; this only draws it and reports taps.
// The keyboard meets the grid as one stop (the chosen day, else today, else the first
// open day): the arrows move a day or a week, Home and End go to the first and last
// open day, and Tab leaves the grid. Past the month's last (or before its first) open
// day the arrows, and Page Up and Page Down at any time, ask the owner to go on in the
// month before or after (`keyLeftMonth`).
class MonthView : public QWidget
{
    Q_OBJECT

public:
    explicit MonthView(QWidget *parent = nullptr);
    ~MonthView() override;

    struct Input
    {
        QDate month; // any day of the month shown
        QDate today;
        QDate selected;
        bool reviewer = false;
        bool dark = true;
    };
    void present(const Input &input, const CalendarOccupancy &occupancy);
    QDate month() const { return m_month; }
    DayCell *cellFor(const QDate &day) const;
    // The day the keyboard enters the grid on.
    QDate tabStop() const { return m_tabStop; }
    // Puts the keyboard on `day`, an open day of this month shown on screen; false when
    // it cannot take it.
    bool focusDay(const QDate &day);

Q_SIGNALS:
    void dayTapped(const QDate &day);
    // The keyboard on `day` asked for a day outside this month: `step` days on (an arrow
    // past the month's open days, ±1 or ±7), or `months` months on (Page Up, Page Down).
    void keyLeftMonth(const QDate &day, int step, int months);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nameWeekdays();
    void setTabStop(const QDate &day);
    // The open cell reached from `from` by steps of `step` days, if any.
    DayCell *openCellFrom(const QDate &from, int step) const;
    QDate m_tabStop;
    QDate m_month;
    QList<QLabel *> m_heads;
    QList<DayCell *> m_cells;
};
