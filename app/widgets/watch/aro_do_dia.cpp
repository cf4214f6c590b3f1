/*
 * Paints a 270 degree ring with its track, progress up to the current time, item marks and a tick,
 * all from one AroDoDia value. paintAroDoDia clamps the numbers it receives, times the opening
 * from abertura and the moving parts from energia, and draws back to front, so the tick lies over
 * the marks and the marks over the strands. The widget keeps the last value it was given and
 * repaints it whole. No timer runs here, so motion comes from repeated setRim calls.
 */
#include "widgets/watch/aro_do_dia.h"

#include "widgets/watch/watch_kit.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

using OrvelaWatch::branco;
using OrvelaWatch::orange;

// NaN and both infinities become 0, so +inf does not end up at 1; std::clamp alone would let NaN
// through to the angles.
double ringClamp(double v)
{
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// Fast at first and slow at the end: 0.5 gives 1 - 0.125 = 0.875.
double ringEaseOut(double t)
{
    const double u = 1 - t;
    return 1 - u * u * u;
}

// Slow at both ends: 0.25 gives 0.0625 and 0.75 gives 0.9375.
double ringEaseInOut(double t)
{
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

// Blends alpha along with the colour. `t` is not clamped here, so callers keep it within 0..1.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

struct RimGeometry
{
    QPointF c;
    double r;

    QPointF em(double fracao, double radius) const
    {
        // Place 0.5 gives 270 degrees, which is the top of the ring because y grows downwards.
        const double a = AroDoDia::angleOf(fracao) * M_PI / 180.0;
        return {c.x() + radius * std::cos(a), c.y() + radius * std::sin(a)};
    }
    QPointF em(double fracao) const { return em(fracao, r); }
    QRectF boxRect(double radius) const { return {c.x() - radius, c.y() - radius, 2 * radius, 2 * radius}; }
};

// An arc from place a to place b (clockwise on screen).
void arc(QPainter &p, const RimGeometry &g, double radius, double a, double b)
{
    if (b - a <= 1e-6)
        return;
    // drawArc counts counter-clockwise in sixteenths of a degree, hence both minus signs: places 0
    // to 0.5 give a start and a span of -135 degrees, each passed as -2160.
    const double start = -AroDoDia::angleOf(a);
    const double span = -270.0 * (b - a);
    p.drawArc(g.boxRect(radius), int(std::lround(start * 16)), int(std::lround(span * 16)));
}

// A strand that leaves the ring at place 0, waves `waves` times and rejoins it at `ate`.
QPolygonF wavyThread(const RimGeometry &g, double ate, int waves, double amplitude, double phase)
{
    QPolygonF poly;
    // Half a ring gets 110 steps and so 111 points; the minimum of 8 keeps a short strand curved
    // and the divisor below above zero.
    const int steps = std::max(8, int(ate * 220));
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        // Zero at both ends, which pins the strand to the ring whatever its phase.
        const double envelope = std::sin(M_PI * t);
        // `waves` is the count for a full ring: 9 waves with `ate` 0.5 make 4.5, so a wave keeps
        // its length as the strand grows.
        const double off = amplitude * envelope * std::sin(2 * M_PI * waves * t * ate + phase);
        poly << g.em(ate * t, g.r + off);
    }
    return poly;
}

// Leaves the painter with no pen and its own brush, as halo does, so a stroke drawn afterwards has
// to set its pen again.
void drawDot(QPainter &p, const QPointF &at, double radius, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
}

void halo(QPainter &p, const QPointF &at, double radius, const QColor &colour)
{
    QRadialGradient rg(at, radius);
    rg.setColorAt(0, colour);
    QColor edge = colour;
    edge.setAlpha(0);
    rg.setColorAt(1, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(rg);
    p.drawEllipse(at, radius, radius);
}

} // namespace

void paintAroDoDia(QPainter &p, const QRectF &area, const AroDoDia &rim)
{
    const double visibilidade = ringClamp(rim.visibilidade);
    if (visibilidade <= 0.01 || area.width() < 20 || area.height() < 20)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplies the caller's opacity instead of replacing it, so an outer fade still counts;
    // restore() puts it back.
    p.setOpacity(p.opacity() * ringEaseOut(visibilidade));

    // The inset of 6 fits the tick, which reaches 5 outside the ring plus 1 for the round cap of
    // its pen. The wider glows go past it.
    const RimGeometry g{area.center(), std::min(area.width(), area.height()) / 2 - 6};
    const double o = ringClamp(rim.abertura);
    // The track is complete at an opening of 0.45, while the progress runs from 0.30 to 0.95, so
    // the two overlap: at 0.45 the progress has covered only about 5% of its way.
    const double track = ringEaseOut(ringClamp(o / 0.45));
    const double advanceProgress = ringEaseInOut(ringClamp((o - 0.30) / 0.65));
    const double agora = ringClamp(rim.agora);
    const double energia = ringClamp(rim.energia);
    const bool opening = o < 1.0;
    const bool withEnergy = energia > 0;
    // While the ring opens it flickers a little and its strands are a touch thicker.
    const double tremor = opening ? 0.85 + 0.15 * std::sin(o * 47.0) : 1.0;
    const double thickness = opening ? 0.5 * (1 - o) : 0.0;
    // Swings between 0.56 and 1 over one energy cycle and scales only the wide glow strokes.
    const double breathingRoom = withEnergy ? 0.78 + 0.22 * std::sin(2 * M_PI * energia) : 1.0;

    // Track.
    QPen pen(branco(0.07), 2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    arc(p, g, g.r, 0, track);
    if (track > 0 && track < 0.999)
        drawDot(p, g.em(track), 1.8, branco(0.9));

    // Progress of the day.
    const double end = agora * advanceProgress;
    if (end > 0.001) {
        // The glow: a few wide, faint strokes stand in for a blur.
        for (const auto &[width, alpha] : {std::pair{15.0, 0.05}, std::pair{11.0, 0.08}, std::pair{7.0, 0.22}}) {
            p.setPen(QPen(orange(alpha * tremor * breathingRoom), width, Qt::SolidLine, Qt::RoundCap));
            arc(p, g, g.r, 0, end);
        }
        const double wavePhase = 2 * M_PI * energia;
        // Orange and white strands.
        p.setPen(QPen(orange(0.85 * tremor), 1.1 + thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(wavyThread(g, end, 9, 3.2, wavePhase));
        p.setPen(QPen(branco(0.55 * tremor), 0.8 + thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(wavyThread(g, end, 14, 2.4, -wavePhase * 1.3));
        // The third strand brightens towards now.
        const QPolygonF third = wavyThread(g, end, 11, 2.8, wavePhase * 0.7 + 1.1);
        for (int i = 1; i < third.size(); ++i) {
            const double t = double(i) / (third.size() - 1);
            // The pen changes with every segment, which is why this strand is drawn line by line
            // and not as one polyline.
            p.setPen(QPen(mix(orange(0.35 * tremor), QColor(255, 190, 160, int(240 * tremor)), t), 1.0 + thickness,
                          Qt::SolidLine, Qt::RoundCap));
            p.drawLine(third[i - 1], third[i]);
        }
        if (withEnergy) {
            // Sparks riding the third strand.
            for (int k = 0; k < 4; ++k) {
                double t = energia + k / 4.0;
                // Keeps the fraction only, so the four sparks stay a quarter apart and wrap to the
                // start: energia 0.5 with k = 3 gives 1.25, then 0.25.
                t -= std::floor(t);
                const int idx = std::clamp(int(t * (third.size() - 1)), 0, int(third.size()) - 1);
                halo(p, third[idx], 3.0, orange(0.6));
                drawDot(p, third[idx], 0.9, branco(0.95));
            }
            // Once open, a short runner travels from the start to now once per cycle.
            if (!opening) {
                const double arcLength = 0.12 * end;
                const double head = energia * end;
                // Held at the start of the ring, so the runner grows out of place 0. With `end`
                // 0.5 and energia 0.5 it spans 0.19 to 0.25.
                const double tail = std::max(0.0, head - arcLength);
                const int stepKeys = 12;
                for (int i = 0; i < stepKeys; ++i) {
                    const double a = tail + (head - tail) * i / stepKeys;
                    const double b = tail + (head - tail) * (i + 1) / stepKeys;
                    p.setPen(QPen(mix(orange(0.2), branco(0.95), double(i + 1) / stepKeys), 2.2, Qt::SolidLine,
                                  Qt::RoundCap));
                    arc(p, g, g.r, a, b);
                }
            }
        }
        if (advanceProgress > 0 && advanceProgress < 0.999) {
            // The growing front: a glow and small zigzag sparks.
            const QPointF front = g.em(end);
            halo(p, front, 9, orange(0.55));
            p.setPen(QPen(orange(0.9), 0.9, Qt::SolidLine, Qt::RoundCap));
            for (int k = 0; k < 3; ++k) {
                // Adding 90 gives the direction in which the ring advances; the three sparks fan
                // out by 35 degrees and turn together as the opening moves on.
                const double a = (AroDoDia::angleOf(end) + 90 + k * 35 + o * 400) * M_PI / 180.0;
                const QPointF d(std::cos(a), std::sin(a));
                const QPointF n(-d.y(), d.x());
                QPolygonF zig;
                zig << front + d * 3 << front + d * 5 + n * 1.5 << front + d * 7 - n * 1.5 << front + d * 9;
                p.drawPolyline(zig);
            }
        }
    }

    // Marks of today's items, once the track has reached them.
    for (const RimMark &m : rim.itens) {
        const double f = ringClamp(m.fracao);
        // The small margin keeps a mark that sits exactly at the track's end from being lost to
        // rounding.
        if (f > track + 1e-9)
            continue;
        const QPointF at = g.em(f);
        if (opening && advanceProgress > 0 && std::abs(f - end) < 0.03)
            halo(p, at, 8, branco(0.6)); // flashes as the front passes
        if (!m.passou) {
            halo(p, at, 7, orange(0.35));
            drawDot(p, at, 2.8, orange());
        } else {
            drawDot(p, at, 2.0, branco(0.25));
        }
    }

    // The current time, once the opening is nearly done.
    if (o >= 0.9) {
        const QPointF inside = g.em(agora, g.r - 5);
        const QPointF outside = g.em(agora, g.r + 5);
        // At energia 0.94 the flash is 0.75 and the halo radius 9.5; both fall back to 0.5 and 8
        // when the cycle restarts.
        double flash = 0.5;
        if (withEnergy && !opening && energia > 0.88)
            flash = 0.5 + 0.5 * (energia - 0.88) / 0.12; // the runner arrives
        halo(p, g.em(agora), 8 + 6 * (flash - 0.5), orange(flash));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(inside, outside);
    }
    p.restore();
}

AroDoDiaWidget::AroDoDiaWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchDayRing"));
    // Lets clicks and touches reach the widgets beneath the ring.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AroDoDiaWidget::setRim(const AroDoDia &rim)
{
    // The comparison is exact and covers the marks too; a NaN in any field never equals itself, so
    // such a value repaints on each call.
    if (rim == m_rim)
        return;
    m_rim = rim;
    update();
}

void AroDoDiaWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintAroDoDia(p, rect(), m_rim);
}
