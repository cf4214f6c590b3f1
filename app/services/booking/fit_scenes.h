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

namespace Cenas {

// A uniform number in [0, 1); scenes draw their dots once from it.
using Sorteio = std::function<double()>;
// An unseeded generator.
Sorteio sorteioPadrao();

double clamp01(double x);
// The standard curves.
double easeOut(double x);
double easeOutCubic(double x);
double easeInOutCubic(double x);
double easeOutBack(double x);
double elasticOut(double x);

// One dot of a burst: its direction, flight distance, radius, colour and the share of
// the burst it waits before it flies.
struct Ponto
{
    double angulo = 0;
    double distancia = 0;
    double raio = 0;
    quint32 cor = 0;
    double atraso = 0;
};

// Where a flying dot is at its own progress, how big and how opaque.
struct Voo
{
    QPointF centro;
    double raio = 0;
    double opacidade = 0;
};

} // namespace Cenas

namespace Revelacao {

enum class Impacto { leve, medio, pesado };

int duracaoMs(const QString &verdict);
int numeroDeFaiscas(const QString &verdict);
double amplitudeDoTremor(const QString &verdict);
Impacto impactoDe(const QString &verdict);
// Only the trophy and the start lights throw their sparks.
bool desenhaFaiscas(const QString &verdict);
bool temBrilho(const QString &verdict);

QList<Cenas::Ponto> faiscas(const QString &verdict, const Cenas::Sorteio &sorteio);

// The score line counting up from 0 to the total between t = 0.5 and 0.9.
int placar(int total, double t);
// The text block fades in and rises from 12 px below between t = 0.55 and 1.
double opacidadeDoTexto(double t);
double deslocamentoDoTexto(double t);
// The score's pop after t = 0.86.
double escalaDoPlacar(double t);
// The sideways shake after the impact.
double tremor(double amplitude, double t);

struct Onda
{
    double raio = 0;
    double espessura = 0;
    double opacidade = 0;
};
// The shock wave from t = 0.5 to 0.8 on a card `largura` wide; none outside it.
std::optional<Onda> onda(double t, double largura);
// The shine over the call sign ("CHAMPIONSHIP"): its progress while it sweeps.
std::optional<double> brilho(double t);

// A spark at burst progress x around the origin; none before it flies or once it
// is spent.
std::optional<Cenas::Voo> voo(const Cenas::Ponto &faisca, double x, const QPointF &origem);

} // namespace Revelacao

namespace Celebracao {

inline constexpr int kDuracaoMs = 1250;
inline constexpr int kParticulas = 26;
// How far from the centre a confetti dot can reach: its longest flight, its fall and its
// largest radius. The scene's clip must hold all of it.
inline constexpr double kAlcance = 130 + 12 + 4.6;

QList<Cenas::Ponto> particulas(const Cenas::Sorteio &sorteio);

// The disc (radius), the ripple, the check mark's drawn share and the message, at t.
double raioDoDisco(double t);
struct Anel
{
    double raio = 0;
    double espessura = 0;
    double opacidade = 0;
};
std::optional<Anel> anel(double t);
double traco(double t);
double opacidadeDaMensagem(double t);
double deslocamentoDaMensagem(double t);
// A confetti dot at t around the centre `c`; none before launch or after landing.
std::optional<Cenas::Voo> confete(const Cenas::Ponto &p, double t, const QPointF &c);

} // namespace Celebracao
