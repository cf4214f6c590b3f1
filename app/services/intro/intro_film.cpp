/*
 * Computes the intro film's look at a moment t, without drawing anything. phasesAt() turns t into
 * eased phases from 0 to 1, and the small functions after it map those phases to sizes, opacities,
 * blur and shifts. The dust is drawn once and then shared, and moteAt() works out each mote's
 * place from t alone, so frames can be computed in any order.
 */
#include "services/intro/intro_film.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace IntroFilm {

namespace {

struct Bezier
{
    double x1, y1, x2, y2;
};

constexpr Bezier bezierOf(Curve curve)
{
    switch (curve) {
    case Curve::easeIn: return {0.42, 0.0, 1.0, 1.0};
    case Curve::easeInOut: return {0.42, 0.0, 0.58, 1.0};
    case Curve::easeOutCubic: return {0.215, 0.61, 0.355, 1.0};
    case Curve::easeInCubic: return {0.55, 0.055, 0.675, 0.19};
    case Curve::easeInOutCubic: return {0.645, 0.045, 0.355, 1.0};
    case Curve::linear: break;
    }
    return {0.0, 0.0, 1.0, 1.0};
}

double bezierAt(double a, double b, double s)
{
    // One coordinate of the curve from 0 through a and b to 1.
    const double u = 1.0 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

double ease(Curve curve, double x)
{
    x = clamp01(x);
    // The exact 0 and 1 returned here matter to sweeping(), which compares with both.
    if (curve == Curve::linear || x == 0.0 || x == 1.0)
        return x;
    const Bezier b = bezierOf(curve);
    // The parameter whose x is `x`, by bisection: x(s) rises monotonically.
    double lo = 0.0, hi = 1.0, s = x;
    // Bisection finds s for x, then the y of the same s is the answer. For easeInOut at 0.5 the
    // first guess, s = 0.5, already fits and gives 0.5.
    for (int i = 0; i < 48; ++i) {
        s = (lo + hi) / 2;
        const double xs = bezierAt(b.x1, b.x2, s);
        if (std::abs(xs - x) < 1e-9)
            break;
        (xs < x ? lo : hi) = s;
    }
    return bezierAt(b.y1, b.y2, s);
}

double currentScene(double t, double start, double end, Curve curve)
{
    // Stays 0 before `start` and 1 after `end`. The two must differ, or this divides by zero.
    return ease(curve, clamp01((t - start) / (end - start)));
}

Phases phasesAt(double t)
{
    Phases p;
    p.r = currentScene(t, at(60), at(200), Curve::easeIn);
    // Nearly a step: it needs a short span of 0.01 because currentScene() cannot take an empty
    // one. It is complete just as p.g starts, so k × (1 − g) in glowOpacity() jumps up and then
    // fades over 0.18.
    p.k = currentScene(t, at(200) - 0.01, at(200), Curve::easeIn);
    p.g = currentScene(t, at(200), at(200) + 0.18, Curve::easeInOut);
    p.s = currentScene(t, at(240), at(820), Curve::easeInOut);
    p.w = currentScene(t, at(200), at(560), Curve::easeOutCubic);
    p.x = currentScene(t, at(2050), 1.0, Curve::easeInCubic);
    p.v = currentScene(t, at(2050), 1.0, Curve::easeInOutCubic);
    return p;
}

double markHeight(double shorterSide)
{
    // A shorter side of 500 gives 170; 300 would give 102 and is raised to 120.
    return std::clamp(0.34 * shorterSide, 120.0, 260.0);
}

double wordmarkSize(double mark)
{
    return std::clamp(0.114 * mark, 13.0, 26.0);
}

double glowDiameter(const Phases &p)
{
    return (0.7 + 0.4 * p.r) * 340.0;
}

double glowOpacity(const Phases &p)
{
    return (0.05 + 0.13 * p.r + 0.3 * p.k * (1 - p.g)) * (1 - p.x);
}

double groupScale(const Phases &p)
{
    return (0.92 + 0.13 * p.r) * (1 - 0.08 * p.x);
}

double blurSigma(const Phases &p)
{
    return 26.0 * (1 - p.r);
}

double markOpacity(const Phases &p)
{
    return clamp01(p.r);
}

double wordmarkLetterSpacing(const Phases &p)
{
    return 9.0 - 4.0 * p.w;
}

double filmOpacity(const Phases &p)
{
    return clamp01(1 - p.v);
}

bool holdsInput(const Phases &p)
{
    return filmOpacity(p) > kInputReleaseOpacity;
}

bool sweeping(const Phases &p)
{
    return p.s > 0.0 && p.s < 1.0;
}

double sweepShift(const Phases &p)
{
    // Runs from −0.7 to 1.7, passing 0.5 at half time.
    return 2.4 * p.s - 0.7;
}

const std::array<Mote, kMotes> &dust()
{
    static const std::array<Mote, kMotes> motes = [] {
        std::array<Mote, kMotes> out{};
        // A fixed generator and a fixed draw, so the dust is the same on every run and
        // every machine.
        std::mt19937 random(7);
        // The standard fixes the numbers mt19937 yields but not how its distributions use them, so
        // the division by 2^32 is done by hand. The order of the draws matters too: one more draw
        // per mote would change all the later values.
        auto unit = [&random] { return double(random()) / 4294967296.0; };
        for (Mote &m : out) {
            m.x = unit();
            m.y = unit();
            m.radius = 0.6 + 1.2 * unit();
            m.speed = 0.35 + 0.65 * unit();
        }
        return out;
    }();
    return motes;
}

MoteAt moteAt(const Mote &mote, double t, double reveal)
{
    // fmod keeps the sign of its first argument, so a mote that passes 0 comes out negative and is
    // moved to the other end: −0.06 becomes 0.94.
    double y = std::fmod(mote.y - 0.16 * t * mote.speed, 1.0);
    if (y < 0)
        y += 1.0;
    // The first factor is 1 in the middle and 0.2 at both ends, so a mote does not change
    // brightness when it wraps.
    const double brightness
        = std::clamp(1.0 - 1.6 * std::abs(y - 0.5), 0.0, 1.0) * (0.05 + 0.16 * reveal);
    return {mote.x, y, mote.radius, brightness};
}

} // namespace IntroFilm
