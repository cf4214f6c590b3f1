#pragma once

#include "services/calendar/calendar_occupancy.h"

#include <QDate>
#include <QList>
#include <QWidget>

class DayCell;
class QLabel;

// One month page: the weekday heads (Sunday first) over 6 rows of 7 days. The look of
// every day comes from CalendarOccupancy; this only draws it and reports taps.
class MonthView : public QWidget
{
    Q_OBJECT

public:
    explicit MonthView(QWidget *parent = nullptr);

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

Q_SIGNALS:
    void dayTapped(const QDate &day);

protected:
    void changeEvent(QEvent *event) override;

private:
    void nameWeekdays();
    QDate m_month;
    QList<QLabel *> m_heads;
    QList<DayCell *> m_cells;
};
