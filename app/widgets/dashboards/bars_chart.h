#pragma once

#include "widgets/dashboards/chart_kit.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace ChartKit {

struct BarGroup
{
    QList<double> seriesValues; // one bar per series
};

// Bars in groups (one per x), each bar `widthPx` wide, `pollInterval` apart, the top
// corners rounded.
class BarsChart : public QWidget
{
    Q_OBJECT
public:
    explicit BarsChart(QWidget *parent = nullptr);
    void assign(QList<BarGroup> groups, QList<QColor> colours, double maxValue, AxisY y, AxisX x,
                 QColor grade, QColor axesText);
    const QList<BarGroup> &groups() const { return m_groups; }
    // The labels under the chart at its current size, as paint draws them.
    QList<AxisXLabel> axisXLabels() const;
    // One text per group, shown while the pointer is over it.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`readByKeyboard`).
    void setHints(const QStringList &tooltipLines);
    // Takes the data and look of `isOther`: each bar moves from its height to the new one.
    void takeOver(const BarsChart &isOther);
    // The height drawn now for bar `i` of group `g`, as a share of the plot's height.
    double shownHeight(int g, int i) const;
    QVariantAnimation *anim() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<BarGroup> m_groups;
    // The heights drawn when the data last changed, as shares of the plot's height.
    QList<BarGroup> m_previousGroups;
    QList<QColor> m_colours;
    QStringList m_hints;
    double m_maxValue = 1;
    AxisY m_y;
    AxisX m_x;
    QColor m_grade, m_text;
    double m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace ChartKit
