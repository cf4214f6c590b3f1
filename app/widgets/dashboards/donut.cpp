/*
 * Paints a ring of proportional sections and finds the one under the pointer. `assign` stores new
 * sections and, if there were earlier ones, starts an animation on `m_progress`; `shownValues` and
 * `paintEvent` use it to blend `m_previous` into `m_sections`. Without a matching `m_previous`,
 * the same progress opens the ring from the top instead. `mouseMoveEvent` works on the final
 * values, not the blended ones.
 */
#include "widgets/dashboards/donut.h"

#include "widgets/dashboards/chart_kit.h"

#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ChartKit {

void Donut::setHints(const QStringList &tooltipLines)
{
    m_hints = tooltipLines;
    // The index is ignored: the texts read by keyboard are all anchored at the centre of the
    // widget.
    readByKeyboard(this, [this] { return m_hints; }, [this](int) { return rect().center(); });
}

Donut::Donut(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setMinimumSize(48, 48);
}

void Donut::assign(QList<DonutSection> sections, double holeRatio, double minRadius, double maxRadius, double marginRatio)
{
    const bool changed = !m_sections.isEmpty();
    // The same sections move from the shares drawn now; others sweep the ring again.
    const QList<double> now = shownValues();
    // `shownValues` reads both lists, so it has to run before either is replaced. Mid-change it
    // returns the blend, and the next move starts there without a jump.
    m_previous.clear();
    if (changed && sections.size() == m_sections.size()) {
        m_previous = m_sections;
        for (int i = 0; i < m_previous.size(); ++i)
            m_previous[i].valor = now[i];
    }
    m_sections = std::move(sections);
    m_gap = holeRatio;
    m_min = minRadius;
    m_max = maxRadius;
    m_margin = marginRatio;
    // The first sections appear at once, since `m_progress` starts at 1.
    if (changed)
        start(m_animation, this, &m_progress, 150);
    update();
}

double Donut::radius() const
{
    // A 200 by 120 widget with margin 6 gives 60 - 6 = 54, which is then held between the two
    // limits.
    return std::clamp(std::min(width(), height()) / 2.0 - m_margin, m_min, m_max);
}

QList<double> Donut::shownValues() const
{
    QList<double> out;
    const bool moving = m_progress < 1.0 && m_previous.size() == m_sections.size();
    for (int i = 0; i < m_sections.size(); ++i) {
        const double v = m_sections[i].valor;
        // Going from 20 to 60 at progress 0.25 gives 20 + 40 * 0.25 = 30.
        out << (moving ? m_previous[i].valor + (v - m_previous[i].valor) * m_progress : v);
    }
    return out;
}

void Donut::takeOver(const Donut &isOther)
{
    copyMeasures(*this, isOther);
    assign(isOther.m_sections, isOther.m_gap, isOther.m_min, isOther.m_max, isOther.m_margin);
    setHints(isOther.m_hints);
}

void Donut::paintEvent(QPaintEvent *)
{
    const bool moving = m_progress < 1.0 && m_previous.size() == m_sections.size();
    QList<DonutSection> sections = m_sections;
    if (moving) {
        const QList<double> now = shownValues();
        for (int i = 0; i < sections.size(); ++i)
            sections[i].valor = now[i];
    }
    double total = 0;
    // Negative values count as zero, and a total of zero leaves before the division below.
    for (const DonutSection &s : std::as_const(sections))
        total += std::max(0.0, s.valor);
    if (total <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = radius();
    const double hole = r * m_gap;
    const QPointF c = QRectF(rect()).center();
    const QRectF outside(c.x() - r, c.y() - r, 2 * r, 2 * r);
    const QRectF inside(c.x() - hole, c.y() - hole, 2 * hole, 2 * hole);
    int visibleSet = 0;
    for (const DonutSection &s : std::as_const(sections))
        visibleSet += s.valor > 0;
    // The gap is measured along the middle of the ring, in degrees there.
    const double half = (r + hole) / 2;
    // With radius 100 and hole 44 the middle lies at 72, so 3 pixels are about 2.4 degrees. A lone
    // section needs no gap.
    const double gap = visibleSet > 1 ? 3.0 / half * 180.0 / M_PI : 0.0;
    const double sweep = moving ? 360.0 : 360.0 * m_progress;
    double start = 90.0; // from the top, clockwise
    for (const DonutSection &s : std::as_const(sections)) {
        if (s.valor <= 0)
            continue;
        const double ang = s.valor / total * sweep;
        const double a = std::max(0.0, ang - gap);
        // A lone section is a closed ring without a seam; the two ellipses leave the hole open
        // under the path's default odd-even fill.
        if (visibleSet == 1 && (m_progress >= 1.0 || moving)) {
            QPainterPath ring;
            ring.addEllipse(outside);
            ring.addEllipse(inside);
            p.fillPath(ring, s.colour);
        } else if (a > 0) {
            QPainterPath path;
            path.arcMoveTo(outside, start - gap / 2);
            // Qt counts angles anticlockwise, so the negative sweep runs clockwise and the inner
            // arc comes back.
            path.arcTo(outside, start - gap / 2, -a);
            path.arcTo(inside, start - gap / 2 - a, a);
            path.closeSubpath();
            p.fillPath(path, s.colour);
        }
        // Advances by the full angle, so a section narrower than the gap still keeps its place.
        start -= ang;
    }
}

void Donut::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF c = QRectF(rect()).center();
    const QPointF d = e->position() - c;
    const double r = std::hypot(d.x(), d.y());
    if (r > radius() || r < radius() * m_gap) {
        tip(this, e, m_hints, -1);
        return;
    }
    // Clockwise from the top, as the sections are drawn.
    double ang = std::atan2(d.x(), -d.y()) * 180.0 / M_PI;
    // A pointer straight left of the centre gives -90, which becomes 270.
    if (ang < 0)
        ang += 360.0;
    double total = 0;
    for (const DonutSection &s : std::as_const(m_sections))
        total += std::max(0.0, s.valor);
    double acc = 0;
    int itemIndex = -1;
    for (int i = 0; i < m_sections.size() && total > 0; ++i) {
        acc += std::max(0.0, m_sections[i].valor) / total * 360.0;
        if (ang <= acc) {
            itemIndex = i;
            break;
        }
    }
    tip(this, e, m_hints, itemIndex);
}

} // namespace ChartKit
