#pragma once

#include "models/day_availability.h"
#include "services/calendar/calendar_occupancy.h"
#include "widgets/common/roving_focus.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class DayCell;
class QGridLayout;
class QLabel;

// One year page: the twelve months as small grids, 3 columns by 4 rows, or 2 by 6 when
// the page is narrower than 500 pixels.
// The keyboard meets the whole year as one Tab stop, on the chosen day, else today, else
// the first open day; the keys move as in the month view, from one month's grid into the
// next, and a move into another year asks for that day (`dayWanted`).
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
        QDate selected;
        bool requester = false;
    };
    void present(const Input &input, const CalendarOccupancy &occupancy,
              const QHash<QString, DayAvailability> &availability);
    int year() const { return m_year; }
    int columns() const { return m_columns; }
    DayCell *cellFor(const QDate &day) const;
    // Whether a day of any year can be opened; without a rule only this year's open
    // days count.
    void setDayRule(std::function<bool(const QDate &)> open) { m_open = std::move(open); }
    bool focusDay(const QDate &day);
    QDate tabStop() const;
    // A month's small grid, read out as a list named by its month and year.
    QWidget *monthGrid(int month) const { return m_months.value(month - 1); }

Q_SIGNALS:
    void dayTapped(const QDate &day);
    // The keys moved to an open day of another year.
    void dayWanted(const QDate &day);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layOut();
    void nameMonths();
    DayCell *openCell(const QDate &day) const;
    QWidget *move(QWidget *from, RovingFocus::Move move);
    RovingFocus *m_keys = nullptr;
    std::function<bool(const QDate &)> m_open;
    int m_year = 0;
    int m_columns = 0;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_months;
    QList<QLabel *> m_titles;
    QList<DayCell *> m_cells; // 12 × 42
};
