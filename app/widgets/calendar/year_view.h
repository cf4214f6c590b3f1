#pragma once

#include "models/day_availability.h"
#include "services/calendar/calendar_occupancy.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>

class DayCell;
class QGridLayout;
class QLabel;

// One year page: the twelve months as small grids, 3 columns by 4 rows, or 2 by 6 when
// the page is narrower than 500 pixels.
class YearView : public QWidget
{
    Q_OBJECT

public:
    explicit YearView(QWidget *parent = nullptr);

    struct Input
    {
        int year = 0;
        QDate today;
        bool reviewer = false;
        bool dark = true;
    };
    void present(const Input &input, const CalendarOccupancy &occupancy,
              const QHash<QString, DayAvailability> &availability);
    int year() const { return m_year; }
    int columns() const { return m_columns; }
    DayCell *cellFor(const QDate &day) const;

Q_SIGNALS:
    void dayTapped(const QDate &day);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layOut();
    void nameMonths();
    int m_year = 0;
    int m_columns = 0;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_months;
    QList<QLabel *> m_titles;
    QList<DayCell *> m_cells; // 12 × 42
};
