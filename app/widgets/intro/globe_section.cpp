/*
 * Paints a still, stylised globe: halo, shaded sphere, grid lines, then optional arcs and points
 * on top. Sizes derive from one radius, so the drawing scales as a whole, and the two constructor
 * flags only switch the last layers.
 */
#include "widgets/intro/globe_section.h"

#include "widgets/intro/landing_widgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <random>

namespace LandingUi {

GlobeSection::GlobeSection(bool showArcs, bool showPoints, QWidget *parent)
    : QWidget(parent), m_arcs(showArcs), m_points(showPoints)
{
    setObjectName(QStringLiteral("landingGlobe"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(sizeHint().height());
}

QSize GlobeSection::sizeHint() const
{
    return {600, 440};
}

void GlobeSection::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    // At the hinted height of 440 this gives 167.2; from about 447 the cap of 170 applies.
    const double r = std::min(170.0, height() * 0.38);
    const QColor accent = QColor::fromRgba(kAccent);
    QRadialGradient halo(c, r * 1.5);
    QColor h = accent;
    h.setAlphaF(0.14f);
    halo.setColorAt(0.55, h);
    h.setAlphaF(0);
    halo.setColorAt(1, h);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, r * 1.5, r * 1.5);
    // The gradient's centre is moved up and left, which makes the ball look lit from there.
    QRadialGradient sphere(c - QPointF(r * 0.35, r * 0.35), r * 1.4);
    sphere.setColorAt(0, QColor(0x27, 0x27, 0x2A));
    sphere.setColorAt(1, QColor(0x09, 0x09, 0x0B));
    p.setBrush(sphere);
    p.setPen(QPen(whiteAlpha(0.18), 1));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(whiteAlpha(0.08), 1));
    for (int i = 1; i < 6; ++i) {
        // Latitudes run from -60 to 60 degrees in steps of 30; the poles are left out because
        // their circles shrink to nothing. Flattening each to 0.16 suggests a slight tilt.
        const double lat = -M_PI / 2 + i * M_PI / 6;
        const double y = c.y() + r * std::sin(lat);
        const double rx = r * std::cos(lat);
        p.drawEllipse(QPointF(c.x(), y), rx, rx * 0.16);
    }
    for (int i = 0; i < 6; ++i) {
        // The cosine turns negative past 90 degrees, hence the absolute value. At i = 3 the
        // ellipse narrows to a vertical line.
        const double rx = r * std::abs(std::cos(i * M_PI / 6));
        p.drawEllipse(c, rx, r);
    }
    // Venues as glowing points, joined by arcs.
    const QPointF points[] = {{-0.35, -0.2}, {0.25, -0.45}, {0.45, 0.15}, {-0.1, 0.4}, {0.05, -0.05}};
    if (m_arcs) {
        p.setPen(QPen(QColor(accent.red(), accent.green(), accent.blue(), 150), 1.5));
        for (int i = 1; i < 5; ++i) {
            // The points are in units of the radius from the centre, and every arc starts at the
            // first one.
            const QPointF a = c + points[0] * r, b = c + points[i] * r;
            QPainterPath arc(a);
            // Screen y grows downwards, so subtracting lifts the control point. The curve's middle
            // rises half as far, 0.175 of the radius.
            arc.quadTo((a + b) / 2 - QPointF(0, r * 0.35), b);
            p.drawPath(arc);
        }
    }
    // Drawn after the arcs so the dots cover the line ends.
    if (m_points) {
        p.setPen(Qt::NoPen);
        for (const QPointF &pt : points) {
            const QPointF at = c + pt * r;
            p.setBrush(QColor(accent.red(), accent.green(), accent.blue(), 60));
            p.drawEllipse(at, 9, 9);
            p.setBrush(accent);
            p.drawEllipse(at, 3.5, 3.5);
        }
    }
}

} // namespace LandingUi
