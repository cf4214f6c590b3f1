/*
 * Draws one or more series as smooth lines over shared axes, with an optional filled area under
 * each. `assign` keeps the old series in `m_previous` and starts an animation on `m_progress`, by
 * which painting blends old values into new ones, matched by series and point index. `takeOver`
 * does the same from another chart's data. Painting, axis labels, hover and keyboard hints all
 * place points through `lineX`, using the longest series as the number of points, so they stay
 * aligned.
 */
#include "widgets/dashboards/lines_chart.h"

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

double lineX(const QRectF &box, int i, int n)
{
    // With a left edge of 40, a width of 300 and 4 points, index 2 lies at 40 + 300 * 2 / 3 = 240.
    // A single point sits in the centre, which also avoids dividing by zero.
    return n <= 1 ? box.center().x() : box.left() + box.width() * i / (n - 1);
}

} // namespace

void LinesChart::setHints(const QStringList &tooltipLines)
{
    m_hints = tooltipLines;
    // The position is worked out on each call, so it follows a later resize or new data. It lies
    // at the point's x and halfway up the plot, not on a line.
    readByKeyboard(this, [this] { return m_hints; }, [this](int i) {
        int points = 0;
        for (const Series &s : std::as_const(m_series))
            points = std::max<int>(points, s.seriesValues.size());
        const QRectF box = boxRect(rect(), m_y, m_x);
        return QPointF(lineX(box, i, points), box.center().y()).toPoint();
    });
}

LinesChart::LinesChart(QWidget *parent) : QWidget(parent)
{
    // Hover texts need move events without a pressed button.
    setMouseTracking(true);
}

void LinesChart::assign(QList<Series> series, AxisY y, AxisX x, double smoothness, QColor grade,
                              QColor axesText)
{
    // Has to come before `m_series` is replaced. These are the old target values, not what is on
    // screen mid-change; `takeOver` overwrites them for that reason.
    m_previous = m_series;
    m_series = std::move(series);
    m_y = std::move(y);
    m_x = std::move(x);
    m_smoothness = smoothness;
    m_grade = grade;
    m_text = axesText;
    // The first data is drawn at once, as there is nothing to move from.
    if (!m_previous.isEmpty())
        start(m_animation, this, &m_progress, 150);
    update();
}

double LinesChart::displayedValue(int seriesIndex, int i) const
{
    // An index outside the data yields 0 instead of failing.
    if (seriesIndex < 0 || seriesIndex >= m_series.size() || i < 0 || i >= m_series[seriesIndex].seriesValues.size())
        return 0;
    const double v = m_series[seriesIndex].seriesValues[i];
    // A series or point with no counterpart in the old data shows its final value straight away.
    if (m_progress < 1.0 && seriesIndex < m_previous.size() && i < m_previous[seriesIndex].seriesValues.size()) {
        const double a = m_previous[seriesIndex].seriesValues[i];
        return a + (v - a) * m_progress;
    }
    return v;
}

void LinesChart::takeOver(const LinesChart &isOther)
{
    // From what is drawn now, even mid-change.
    QList<Series> now = m_series;
    // Collected before `assign`, which replaces the series and restarts the progress that
    // `displayedValue` depends on.
    for (int si = 0; si < now.size(); ++si)
        for (int i = 0; i < now[si].seriesValues.size(); ++i)
            now[si].seriesValues[i] = displayedValue(si, i);
    copyMeasures(*this, isOther);
    assign(isOther.m_series, isOther.m_y, isOther.m_x, isOther.m_smoothness, isOther.m_grade, isOther.m_text);
    // Replaces the start values `assign` has just recorded. Repaints requested by `update` wait
    // for the event loop, so the next one already uses these.
    if (!now.isEmpty())
        m_previous = now;
    setHints(isOther.m_hints);
}

QList<AxisXLabel> LinesChart::axisXLabels() const
{
    int points = 0;
    // The longest series sets the spacing. Three values beside a series of five take the first
    // three of the five places.
    for (const Series &s : std::as_const(m_series))
        points = std::max<int>(points, s.seriesValues.size());
    const QRectF box = boxRect(rect(), m_y, m_x);
    return layOutAxisXLabels(QRectF(rect()), box, m_x, points,
                                [&box, points](int i) { return lineX(box, i, points); },
                                axisXFont(font(), m_x));
}

void LinesChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    int points = 0;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    // The range comes from the final values, so the scale is the new one from the first frame
    // while the lines are still moving. A limit set in `m_y` takes precedence over the one found
    // here.
    for (const Series &s : std::as_const(m_series)) {
        points = std::max<int>(points, s.seriesValues.size());
        for (double v : s.seriesValues) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (points == 0)
        return;
    const double minValue = m_y.minValue.value_or(lo);
    double maxValue = m_y.maxValue.value_or(hi);
    // Equal limits would divide by zero further down. If all values are 5, the range becomes 5 to
    // 6 and the line runs along the bottom.
    if (maxValue <= minValue)
        maxValue = minValue + 1;
    const QRectF box = boxRect(rect(), m_y, m_x);
    drawAxes(p, box, minValue, maxValue, m_y, axisXLabels(), m_x, m_grade, m_text, height());

    for (int si = 0; si < m_series.size(); ++si) {
        const Series &s = m_series[si];
        const QList<double> *dayBefore = si < m_previous.size() ? &m_previous[si].seriesValues : nullptr;
        QList<QPointF> pts;
        for (int i = 0; i < s.seriesValues.size(); ++i) {
            double v = s.seriesValues[i];
            if (m_progress < 1.0 && dayBefore && i < dayBefore->size())
                v = (*dayBefore)[i] + (v - (*dayBefore)[i]) * m_progress;
            // Widget y grows downwards, so heights are subtracted from the bottom: 30 in a range
            // of 0 to 120 lies 50 above the bottom of a 200 high box.
            pts.append({lineX(box, i, points), box.bottom() - (v - minValue) / (maxValue - minValue) * box.height()});
        }
        QPainterPath rowLine(pts.first());
        for (int i = 1; i < pts.size(); ++i) {
            // Cubic segments whose handles follow the neighbours: a smooth curve through
            // every point, `smoothness` setting how far the handles reach.
            const QPointF p0 = pts[std::max(0, i - 2)], p1 = pts[i - 1], p2 = pts[i],
                          p3 = pts[std::min<int>(pts.size() - 1, i + 1)];
            // At a smoothness of 0.2, points at x 0, 10 and 20 put the first handle of the last
            // segment at 10 + 20 * 0.2 = 14. Zero puts the handles on the points and gives
            // straight segments. At either end the missing neighbour is replaced by the end point
            // itself.
            const QPointF c1 = p1 + (p2 - p0) * m_smoothness;
            const QPointF c2 = p2 - (p3 - p1) * m_smoothness;
            rowLine.cubicTo(c1, c2, p2);
        }
        // Closes the curve down to the bottom of the box; one point alone encloses no area.
        if (s.areaOpacity > 0 && pts.size() > 1) {
            QPainterPath area = rowLine;
            area.lineTo(pts.last().x(), box.bottom());
            area.lineTo(pts.first().x(), box.bottom());
            area.closeSubpath();
            QColor topEdge = s.colour;
            topEdge.setAlphaF(s.areaOpacity);
            if (s.gradient) {
                // The gradient spans the whole box, not the height of the line, so low stretches
                // of a line get a fainter fill than high ones.
                QLinearGradient g(0, box.top(), 0, box.bottom());
                QColor background = s.colour;
                background.setAlphaF(0);
                g.setColorAt(0, topEdge);
                g.setColorAt(1, background);
                p.fillPath(area, g);
            } else {
                p.fillPath(area, topEdge);
            }
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(s.colour, s.widthPx, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // A path with a single point has no segment to stroke; the round cap makes the point a dot
        // as wide as the line.
        if (pts.size() == 1)
            p.drawPoint(pts.first());
        else
            p.drawPath(rowLine);
    }
}

void LinesChart::mouseMoveEvent(QMouseEvent *e)
{
    int points = 0;
    for (const Series &s : std::as_const(m_series))
        points = std::max<int>(points, s.seriesValues.size());
    const QRectF box = boxRect(rect(), m_y, m_x);
    int best = -1;
    double distance = 1e9;
    for (int i = 0; i < points; ++i) {
        const double d = std::fabs(lineX(box, i, points) - e->position().x());
        // Picks the nearest point by x alone, whatever the pointer's height. Halfway between two
        // points the left one wins, because the comparison is strict. Without points the index
        // stays -1.
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    tip(this, e, m_hints, best);
}

} // namespace ChartKit
