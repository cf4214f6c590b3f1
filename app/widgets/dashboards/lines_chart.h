#pragma once

#include "widgets/dashboards/chart_kit.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace ChartKit {

// A line chart of several series over the same points (x = 0 .. n − 1).
class LinesChart : public QWidget
{
    Q_OBJECT
public:
    explicit LinesChart(QWidget *parent = nullptr);

    void assign(QList<Series> series, AxisY y, AxisX x, double smoothness, QColor grade,
                 QColor axesText);
    const QList<Series> &series() const { return m_series; }
    // The labels under the chart at its current size, as paint draws them.
    QList<AxisXLabel> axisXLabels() const;
    // One text per point, shown while the pointer is over that point's column.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`readByKeyboard`).
    void setHints(const QStringList &tooltipLines);
    // Takes the data and look of `isOther` (the same chart built from newer replies): the
    // values move from what this chart shows to the new ones.
    void takeOver(const LinesChart &isOther);
    // The value drawn now for point `i` of series `seriesIndex`, mid-change included.
    double displayedValue(int seriesIndex, int i) const;
    // The change running, if any (a test sets its time to look at one instant).
    QVariantAnimation *anim() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<Series> m_series;
    QList<Series> m_previous;
    AxisY m_y;
    AxisX m_x;
    double m_smoothness = 0.25;
    QStringList m_hints;
    QColor m_grade;
    QColor m_text;
    double m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace ChartKit
