/*
 * Draws groups of thin vertical bars between two axes and gives each group a hint for pointer and
 * keyboard. Painting, axis labels, hover and keyboard positions each recompute the plot box from
 * the widget's rectangle and both axes, so they agree after a resize. Heights are handled as
 * shares of that box: assign() stores the data and may start an animation, shownHeight() turns
 * value and progress into a share, and paintEvent() turns the share into pixels.
 */
#include "widgets/dashboards/bars_chart.h"

#include "widgets/common/icon.h"
#include "widgets/dashboards/chart_kit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ChartKit {

namespace {

// Centre of slot i when the box is cut into n equal slots: with left 40, width 300 and n 3, the
// centres are 90, 190 and 290. The max keeps n = 0 from dividing by zero.
double groupX(const QRectF &box, int i, int n)
{
    return box.left() + box.width() * (i + 0.5) / std::max(1, n);
}

} // namespace

void BarsChart::setHints(const QStringList &tooltipLines)
{
    m_hints = tooltipLines;
    // Both lambdas read the members when they are called, so later hints, groups and sizes are
    // picked up.
    readByKeyboard(this, [this] { return m_hints; }, [this](int i) {
        const QRectF box = boxRect(rect(), m_y, m_x);
        return QPointF(groupX(box, i, int(m_groups.size())), box.center().y()).toPoint();
    });
}

BarsChart::BarsChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void BarsChart::assign(QList<BarGroup> groups, QList<QColor> colours, double maxValue, AxisY y, AxisX x,
                              QColor grade, QColor axesText)
{
    const bool changed = !m_groups.isEmpty();
    // Each bar moves from the height drawn now (a new bar grows from the axis).
    m_previousGroups.clear();
    // This must run before m_groups and m_maxValue are replaced, because shownHeight() reads both.
    for (int g = 0; g < m_groups.size(); ++g) {
        BarGroup now;
        for (int i = 0; i < m_groups[g].seriesValues.size(); ++i)
            now.seriesValues << shownHeight(g, i);
        m_previousGroups << now;
    }
    m_groups = std::move(groups);
    m_colours = std::move(colours);
    // shownHeight() divides by this, so zero or a negative maximum becomes 1.
    m_maxValue = maxValue > 0 ? maxValue : 1;
    m_y = std::move(y);
    m_x = std::move(x);
    m_grade = grade;
    m_text = axesText;
    // A chart that held no groups skips the animation; with m_progress at its initial 1.0, its
    // first data appears at full height.
    if (changed)
        start(m_animation, this, &m_progress, 150);
    update();
}

double BarsChart::shownHeight(int g, int i) const
{
    if (g < 0 || g >= m_groups.size() || i < 0 || i >= m_groups[g].seriesValues.size())
        return 0;
    // Negative values count as 0. With a maximum of 50, a value of 20 gives 0.4; coming from 0.1
    // at half progress, the bar is drawn at 0.25.
    const double targetValue = std::max(0.0, m_groups[g].seriesValues[i]) / m_maxValue;
    if (m_progress >= 1.0)
        return targetValue;
    double dayBefore = 0;
    if (g < m_previousGroups.size() && i < m_previousGroups[g].seriesValues.size())
        dayBefore = m_previousGroups[g].seriesValues[i];
    return dayBefore + (targetValue - dayBefore) * m_progress;
}

void BarsChart::takeOver(const BarsChart &isOther)
{
    // Going through assign() keeps this chart's own heights as the starting point of the movement.
    copyMeasures(*this, isOther);
    assign(isOther.m_groups, isOther.m_colours, isOther.m_maxValue, isOther.m_y, isOther.m_x, isOther.m_grade, isOther.m_text);
    setHints(isOther.m_hints);
}

QList<AxisXLabel> BarsChart::axisXLabels() const
{
    const int groups = int(m_groups.size());
    const QRectF box = boxRect(rect(), m_y, m_x);
    return layOutAxisXLabels(QRectF(rect()), box, m_x, groups,
                                [&box, groups](int i) { return groupX(box, i, groups); },
                                axisXFont(font(), m_x));
}

void BarsChart::paintEvent(QPaintEvent *)
{
    if (m_groups.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    const QRectF box = boxRect(rect(), m_y, m_x);
    drawAxes(p, box, 0, m_maxValue, m_y, axisXLabels(), m_x, m_grade, m_text, height());
    constexpr double kWidth = 8, kInterval = 3, kRadius = 3;
    for (int g = 0; g < m_groups.size(); ++g) {
        const QList<double> &vs = m_groups[g].seriesValues;
        // Bar sizes are fixed in pixels: three bars take 3 * 8 + 2 * 3 = 30, so the first starts
        // 15 left of the group's centre. The max stops an empty group from counting a gap of -1.
        const double total = vs.size() * kWidth + std::max<qsizetype>(0, vs.size() - 1) * kInterval;
        double x = groupX(box, g, m_groups.size()) - total / 2;
        // x advances in the loop header, so a skipped zero bar still leaves its place empty and
        // the others stay aligned with their series.
        for (int i = 0; i < vs.size(); ++i, x += kWidth + kInterval) {
            const double h = shownHeight(g, i) * box.height();
            if (h <= 0)
                continue;
            const QRectF bar(x, box.bottom() - h, kWidth, h);
            // Rounded at the top only: a rounded rectangle with its lower half squared off.
            const double rr = std::min(kRadius, h);
            QPainterPath path;
            path.moveTo(bar.left(), bar.bottom());
            path.lineTo(bar.left(), bar.top() + rr);
            path.quadTo(bar.left(), bar.top(), bar.left() + rr, bar.top());
            path.lineTo(bar.right() - rr, bar.top());
            path.quadTo(bar.right(), bar.top(), bar.right(), bar.top() + rr);
            path.lineTo(bar.right(), bar.bottom());
            path.closeSubpath();
            p.fillPath(path, i < m_colours.size() ? m_colours[i] : QColor(Qt::gray));
        }
    }
}

void BarsChart::mouseMoveEvent(QMouseEvent *e)
{
    const QRectF box = boxRect(rect(), m_y, m_x);
    const int n = int(m_groups.size());
    // Each slot, gaps included, belongs to its group: 150 pixels into a 300 wide box with 3 groups
    // gives 1.5, so group 1. Outside the groups the index passed is -1.
    const int i = n > 0 && box.width() > 0 ? int((e->position().x() - box.left()) / box.width() * n) : -1;
    tip(this, e, m_hints, i >= 0 && i < n ? i : -1);
}

} // namespace ChartKit
