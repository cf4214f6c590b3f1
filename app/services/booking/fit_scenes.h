#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

// The timing of the two short scenes of the booking flow, as pure functions of the
// scene's progress t (0 to 1), so any instant can be computed or painted on its own:
// the verdict reveal after a fit assessment is scored and the celebration after a
// booking is made. Colours are ARGB values.

namespace Scenes {

// A uniform number in [0, 1); scenes draw their dots once from it.
using Draw = std::function<double()>;
// An unseeded generator.
Draw defaultDraw();

double clamp01(double x);
// The standard curves.
double easeOut(double x);
double easeOutCubic(double x);
double easeInOutCubic(double x);
double easeOutBack(double x);
double elasticOut(double x);

// One dot of a burst: its direction, flight distance, radius, colour and the share of
// the burst it waits before it flies.
struct ScenePoint
{
    double angulo = 0;
    double distancia = 0;
    double raio = 0;
    quint32 cor = 0;
    double atraso = 0;
};

// Where a flying dot is at its own progress, how big and how opaque.
struct Flight
{
    QPointF centrePoint;
    double raio = 0;
    double opacityValue = 0;
};

} // namespace Scenes

namespace Reveal {

enum class Impact { light, medium, heavy };

int durationMs(const QString &verdict);
int sparksNumber(const QString &verdict);
double tremorAmplitude(const QString &verdict);
Impact impactOf(const QString &verdict);
// Only the trophy and the start lights throw their sparks.
bool drawsSparks(const QString &verdict);
bool hasGlow(const QString &verdict);

QList<Scenes::ScenePoint> faiscas(const QString &verdict, const Scenes::Draw &randomDraw);

// The score line counting up from 0 to the total between t = 0.5 and 0.9.
int scoreboard(int total, double t);
// The text block fades in and rises from 12 px below between t = 0.55 and 1.
double textOpacity(double t);
double textOffset(double t);
// The score's pop after t = 0.86.
double scoreboardScale(double t);
// The sideways shake after the impact.
double tremor(double amplitude, double t);

struct Wave
{
    double raio = 0;
    double thickness = 0;
    double opacityValue = 0;
};
// The shock wave from t = 0.5 to 0.8 on a card `widthPx` wide; none outside it.
std::optional<Wave> waveAt(double t, double widthPx);
// The shine over the call sign ("CHAMPIONSHIP"): its progress while it sweeps.
std::optional<double> glow(double t);

// A spark at burst progress x around the origin; none before it flies or once it
// is spent.
std::optional<Scenes::Flight> flight(const Scenes::ScenePoint &spark, double x, const QPointF &origin);

} // namespace Reveal

namespace Celebration {

inline constexpr int kSceneDurationMs = 1250;
inline constexpr int kParticles = 26;
// How far from the centre a confetti dot can reach: its longest flight, its fall and its
// largest radius. The scene's clip must hold all of it.
inline constexpr double kReach = 130 + 12 + 4.6;

QList<Scenes::ScenePoint> particles(const Scenes::Draw &randomDraw);

// The disc (radius), the ripple, the check mark's drawn share and the message, at t.
double discRadius(double t);
struct Ring
{
    double raio = 0;
    double thickness = 0;
    double opacityValue = 0;
};
std::optional<Ring> ring(double t);
double stroke(double t);
double messageOpacity(double t);
double messageOffset(double t);
// A confetti dot at t around the centre `c`; none before launch or after landing.
std::optional<Scenes::Flight> confetti(const Scenes::ScenePoint &p, double t, const QPointF &c);

} // namespace Celebration
