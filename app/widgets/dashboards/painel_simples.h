#pragma once

#include "models/dashboard_stats.h"

#include <QWidget>

class QVBoxLayout;

namespace Dashboards {

class ChartCard;
class ResponsiveCardGrid;

// The Simple tab: four number tiles, the requests-over-time chart and the donut of
// visits, events and room bookings, all from one statistics record. It fills the
// height it is given; the charts take what the tiles leave.
class PainelSimples : public QWidget
{
    Q_OBJECT
public:
    PainelSimples(const DashboardStats &stats, bool dark, QWidget *parent = nullptr);

    ChartCard *timeCard() const { return m_time; }
    bool isDark() const { return m_dark; }
    ChartCard *donutCard() const { return m_donut; }
    ResponsiveCardGrid *band() const { return m_band; }
    // Whether the two chart cards stand side by side (else stacked).
    bool isSideBySide() const { return m_side; }
    // Whether the donut stands above its legend (a narrow card) rather than beside it.
    bool uprightDonut() const { return m_uprightDonut; }
    // The least height the tab needs at a width so that neither chart is squeezed: a
    // shorter window scrolls instead.
    int minHeight(int widthPx) const;

    // The least height of a chart's body.
    static constexpr int kMinBody = 180;
    // The donut's own height when it stands above its legend, and each legend entry's.
    static constexpr int kUprightDonut = 170;
    static constexpr int kUprightEntry = 30;

Q_SIGNALS:
    // minHeight() for the current width changed.
    void minHeightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBand();
    void layOutCharts();
    bool uprightDonutFor(int widthPx) const;
    int donutMin(int widthPx) const;
    int areaMin(int widthPx) const;
    QWidget *timeBody();
    QWidget *donutBody();

    DashboardStats m_stats;
    bool m_dark;
    int m_perLine = 0;
    bool m_side = true;
    bool m_uprightDonut = false;
    int m_minHeight = -1;
    QVBoxLayout *m_column;
    ResponsiveCardGrid *m_band = nullptr;
    QWidget *m_area;
    ChartCard *m_time;
    ChartCard *m_donut;
};

// Tiles per row of the number band for a width: 4 from 660, 2 from 340, else 1.
int tilesPerLine(int widthPx);

// The donut's legend: roomy (share over label), tight (share and label on a line) or
// tiny (share only), by the height each entry gets.
class DonutLegend : public QWidget
{
    Q_OBJECT
public:
    enum class Density { loose, tight, minimal };
    struct Item
    {
        QString label;
        QColor colour;
        QString share;
    };
    DonutLegend(QList<Item> items, bool dark, QWidget *parent = nullptr);
    static Density densityFor(double heightPerItem);
    Density density() const;
    // Under the donut the entries stand as a block in the middle, not at the left edge.
    void setCentred(bool centred);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Item> m_items;
    bool m_dark;
    bool m_centred = false;
};

} // namespace Dashboards
