#pragma once

#include <array>

// The timing and geometry of the intro film, as plain functions of the film time t
// (0 at the black stage, 1 at the end of the dissolve). The painter and the GIF export
// both read these, so any moment of the film can be drawn or checked on its own.
namespace IntroFilm {

inline constexpr int kDurationMs = 3110;
// A skip runs the film from wherever it stands to its end in this long.
inline constexpr int kSkipMs = 420;
// The film gives pointer input back once this little of it is left visible.
inline constexpr double kInputReleaseOpacity = 0.02;
inline constexpr unsigned kAccent = 0xFFF05E1B;

// The film time of a moment in milliseconds.
constexpr double at(double ms) { return ms / kDurationMs; }

enum class Curve { linear, easeIn, easeInOut, easeOutCubic, easeInCubic, easeInOutCubic };

// The curve's value at x in [0, 1] (a cubic Bézier timing function from (0,0) to (1,1)).
double ease(Curve curve, double x);

// The eased progress of one phase at film time t: (t - start) / (end - start) clamped
// to 0..1, then through the curve.
double currentScene(double t, double start, double end, Curve curve = Curve::easeInOut);

// The phases of the film at one moment, each 0..1.
struct Phases
{
    double r = 0; // reveal of the mark
    double k = 0; // rise of the flash
    double g = 0; // ring-out of the flash
    double s = 0; // light sweep across the mark
    double w = 0; // wordmark
    double x = 0; // exit: glow fades, group shrinks
    double v = 0; // veil: the whole film dissolves
};
Phases phasesAt(double t);

// Height of the brand mark for a window whose shorter side is `shorterSide` px.
double markHeight(double shorterSide);
// Pixel size of the wordmark for a mark of height `mark`.
double wordmarkSize(double mark);
inline constexpr double kWordmarkGapFactor = 0.23;

double glowDiameter(const Phases &p);
double glowOpacity(const Phases &p);
double groupScale(const Phases &p);
double blurSigma(const Phases &p);
double markOpacity(const Phases &p);
double wordmarkLetterSpacing(const Phases &p);
// Opacity of everything the film draws.
double filmOpacity(const Phases &p);
// Whether the film still takes pointer input at this moment.
bool holdsInput(const Phases &p);
// The light band's shift to the right, in widths of the mark; none outside the sweep.
bool sweeping(const Phases &p);
double sweepShift(const Phases &p);

// One mote of dust: where it starts (fractions of the area), its radius in px and its
// speed.
struct Mote
{
    double x, y, radius, speed;
};
inline constexpr int kMotes = 26;
// Drawn once per program from a generator seeded with 7, so every showing looks alike.
const std::array<Mote, kMotes> &dust();

// A mote as drawn at one moment: centre in fractions of the area, radius and opacity.
struct MoteAt
{
    double x, y, radius, opacity;
};
// Where a mote is and how bright; opacity 0 or less means it is not drawn.
MoteAt moteAt(const Mote &mote, double t, double reveal);

} // namespace IntroFilm
