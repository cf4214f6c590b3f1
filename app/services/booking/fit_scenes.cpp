/*
 * Computes the numbers behind two animations, the verdict reveal and the celebration, as functions
 * of a progress value, without painting anything. Randomness is used once, when faiscas or
 * particles builds its list of points; flight and confetti then place those same points for each
 * moment, so a caller must keep the list for the whole run. Elements with a limited life return an
 * empty optional outside their time window, which means there is nothing to draw.
 */
#include "services/booking/fit_scenes.h"

#include "services/booking/fit_rules.h"

#include <QEasingCurve>
#include <QRandomGenerator>

#include <cmath>
#include <numbers>

namespace Scenes {

// The global generator yields values from 0 up to but not including 1, and the ranges in faiscas
// and particles count on that.
Draw defaultDraw()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

double easeOut(double x)
{
    static const QEasingCurve c(QEasingCurve::OutQuad);
    return c.valueForProgress(clamp01(x));
}

double easeOutCubic(double x)
{
    static const QEasingCurve c(QEasingCurve::OutCubic);
    return c.valueForProgress(clamp01(x));
}

double easeInOutCubic(double x)
{
    static const QEasingCurve c(QEasingCurve::InOutCubic);
    return c.valueForProgress(clamp01(x));
}

// The input is clamped but the result is not: this curve passes 1 by about a tenth before it
// settles there.
double easeOutBack(double x)
{
    static const QEasingCurve c(QEasingCurve::OutBack);
    return c.valueForProgress(clamp01(x));
}

// Starts at 0, swings around 1 with shrinking overshoot and ends at 1.
double elasticOut(double x)
{
    QEasingCurve c(QEasingCurve::OutElastic);
    c.setAmplitude(1.0);
    c.setPeriod(0.4);
    return c.valueForProgress(clamp01(x));
}

} // namespace Scenes

using namespace Scenes;

namespace Reveal {

int durationMs(const QString &v)
{
    if (v == u"CHAMPIONSHIP")
        return 2400;
    if (v == u"RACE")
        return 2200;
    if (v == u"QUALIFYING")
        return 2000;
    return 1800;
}

// Gives 20 even for verdicts that show no sparks; drawsSparks makes that decision.
int sparksNumber(const QString &v)
{
    return v == u"CHAMPIONSHIP" ? 34 : 20;
}

double tremorAmplitude(const QString &v)
{
    if (v == u"CHAMPIONSHIP")
        return 5;
    if (v == u"RACE")
        return 3.5;
    if (v == u"QUALIFYING")
        return 2;
    return 0;
}

Impact impactOf(const QString &v)
{
    if (v == u"CHAMPIONSHIP" || v == u"RACE")
        return Impact::heavy;
    if (v == u"QUALIFYING")
        return Impact::medium;
    return Impact::light;
}

bool drawsSparks(const QString &v)
{
    return v == u"CHAMPIONSHIP" || v == u"RACE";
}

bool hasGlow(const QString &v)
{
    return v == u"CHAMPIONSHIP";
}

// Spreads the points evenly around a circle, then shifts each by up to 0.35 radians. Each point
// takes four draws in a fixed order (angle, distance, radius, delay), so reordering them changes
// the result for a given random sequence.
QList<ScenePoint> faiscas(const QString &verdict, const Draw &randomDraw)
{
    const int n = sparksNumber(verdict);
    const quint32 cor = FitRules::verdictColour(verdict);
    QList<ScenePoint> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        ScenePoint p;
        p.angulo = double(i) / n * 2 * std::numbers::pi + randomDraw() * 0.35;
        p.distancia = randomDraw() * 80 + 60;
        p.raio = randomDraw() * 2.6 + 1.8;
        // Points 0, 3, 6 and so on are white, which makes 7 of 20; the rest take the verdict's
        // colour.
        p.cor = i % 3 == 0 ? 0xFFFFFFFF : cor;
        p.atraso = randomDraw() * 0.14;
        out << p;
    }
    return out;
}

// Stays at 0 until t = 0.5 and reaches the total at 0.9. The curve is fast at first: with a total
// of 16 it already shows 14 at t = 0.7.
int scoreboard(int total, double t)
{
    return int(std::lround(total * easeOutCubic(clamp01((t - 0.5) / 0.4))));
}

double textOpacity(double t)
{
    return easeOut(clamp01((t - 0.55) / 0.45));
}

double textOffset(double t)
{
    return 12 * (1 - textOpacity(t));
}

// Just after t = 0.86 the scale jumps to about 1.35, then springs back to 1, dipping below it on
// the way.
double scoreboardScale(double t)
{
    if (t <= 0.86)
        return 1;
    return 1 + 0.35 * (1 - elasticOut(clamp01((t - 0.86) / 0.14)));
}

// A damped sine that starts from 0 at t = 0.5, so the shake sets in without a jump. An amplitude
// of 5 peaks at about 3.7 and has faded to under 0.06 by t = 1.
double tremor(double amplitude, double t)
{
    if (t <= 0.5 || amplitude <= 0)
        return 0;
    const double d = t - 0.5;
    return amplitude * std::sin(42 * d) * std::exp(-9 * d);
}

// Lives between t = 0.5 and 0.8. With a width of 400 at t = 0.65, w is 0.75 and the values are
// 185, 1.125 and 0.125.
std::optional<Wave> waveAt(double t, double widthPx)
{
    const double w = easeOut(clamp01((t - 0.5) / 0.3));
    if (w <= 0 || w >= 1)
        return std::nullopt;
    return Wave{20 + 0.55 * widthPx * w, 0.5 + 2.5 * (1 - w), 0.5 * (1 - w)};
}

std::optional<double> glow(double t)
{
    // The end of the sweep is t = 1 exactly, whatever the rounding of the division.
    const double x = clamp01((t - 0.68) / 0.32);
    if (x <= 0 || x >= 1 - 1e-9)
        return std::nullopt;
    return x;
}

// The delay shifts each spark's start, and its life then takes 0.9 of x. For a distance of 100 at
// a = 0.5, the spark is 75 out, has dropped 4 through the squared term, and is at half opacity.
std::optional<Flight> flight(const ScenePoint &f, double x, const QPointF &origin)
{
    if (x <= 0)
        return std::nullopt;
    const double a = clamp01((x - f.atraso) / 0.9);
    if (a <= 0 || a >= 1)
        return std::nullopt;
    const double d = f.distancia * easeOut(a);
    return Flight{origin + QPointF(std::cos(f.angulo) * d, std::sin(f.angulo) * d + 16 * a * a),
               f.raio * (1 - 0.55 * a), 1 - a};
}

} // namespace Reveal

namespace Celebration {

QList<ScenePoint> particles(const Draw &randomDraw)
{
    QList<ScenePoint> out;
    out.reserve(kParticles);
    for (int i = 0; i < kParticles; ++i) {
        ScenePoint p;
        p.angulo = double(i) / kParticles * 2 * std::numbers::pi + 0.4 * randomDraw();
        p.distancia = 70 + 60 * randomDraw();
        p.raio = 2.2 + 2.4 * randomDraw();
        p.cor = i % 3 == 0 ? 0xFFF05E1B : 0xFF10B981;
        p.atraso = 0.12 * randomDraw();
        out << p;
    }
    return out;
}

// Grows past 34 to roughly 37 and settles at 34 by t = 0.45.
double discRadius(double t)
{
    return 34 * easeOutBack(clamp01(t / 0.45));
}

// Starts at 34, the disc's resting radius, so it seems to leave the disc's edge. At t = 0.5 it
// gives 57, 1 and 0.3.
std::optional<Ring> ring(double t)
{
    const double r = clamp01((t - 0.25) / 0.5);
    if (r <= 0 || r >= 1)
        return std::nullopt;
    return Ring{34 + 46 * r, 2 * (1 - r), 0.6 * (1 - r)};
}

double stroke(double t)
{
    return easeOutCubic(clamp01((t - 0.18) / 0.4));
}

double messageOpacity(double t)
{
    return easeOut(clamp01((t - 0.55) / 0.45));
}

double messageOffset(double t)
{
    return (1 - messageOpacity(t)) * 10;
}

// A particle with a delay of 0.06 is visible from t = 0.36 to 0.96.
std::optional<Flight> confetti(const ScenePoint &p, double t, const QPointF &c)
{
    const double f = clamp01((t - 0.3 - p.atraso) / 0.6);
    if (f <= 0 || f >= 1)
        return std::nullopt;
    const double g = easeOut(f);
    return Flight{c + QPointF(std::cos(p.angulo) * p.distancia * g, std::sin(p.angulo) * p.distancia * g + 12 * f * f),
               p.raio * (1 - 0.6 * f), 1 - f};
}

} // namespace Celebration
