#include "services/booking/fit_scenes.h"

#include "services/booking/fit_rules.h"

#include <QEasingCurve>
#include <QRandomGenerator>

#include <cmath>
#include <numbers>

namespace Cenas {

Sorteio sorteioPadrao()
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

double easeOutBack(double x)
{
    static const QEasingCurve c(QEasingCurve::OutBack);
    return c.valueForProgress(clamp01(x));
}

double elasticOut(double x)
{
    QEasingCurve c(QEasingCurve::OutElastic);
    c.setAmplitude(1.0);
    c.setPeriod(0.4);
    return c.valueForProgress(clamp01(x));
}

} // namespace Cenas

using namespace Cenas;

namespace Revelacao {

int duracaoMs(const QString &v)
{
    if (v == u"CHAMPIONSHIP")
        return 2400;
    if (v == u"RACE")
        return 2200;
    if (v == u"QUALIFYING")
        return 2000;
    return 1800;
}

int numeroDeFaiscas(const QString &v)
{
    return v == u"CHAMPIONSHIP" ? 34 : 20;
}

double amplitudeDoTremor(const QString &v)
{
    if (v == u"CHAMPIONSHIP")
        return 5;
    if (v == u"RACE")
        return 3.5;
    if (v == u"QUALIFYING")
        return 2;
    return 0;
}

Impacto impactoDe(const QString &v)
{
    if (v == u"CHAMPIONSHIP" || v == u"RACE")
        return Impacto::pesado;
    if (v == u"QUALIFYING")
        return Impacto::medio;
    return Impacto::leve;
}

bool desenhaFaiscas(const QString &v)
{
    return v == u"CHAMPIONSHIP" || v == u"RACE";
}

bool temBrilho(const QString &v)
{
    return v == u"CHAMPIONSHIP";
}

QList<Ponto> faiscas(const QString &verdict, const Sorteio &sorteio)
{
    const int n = numeroDeFaiscas(verdict);
    const quint32 cor = RegrasDoFit::corDoVeredicto(verdict);
    QList<Ponto> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        Ponto p;
        p.angulo = double(i) / n * 2 * std::numbers::pi + sorteio() * 0.35;
        p.distancia = sorteio() * 80 + 60;
        p.raio = sorteio() * 2.6 + 1.8;
        p.cor = i % 3 == 0 ? 0xFFFFFFFF : cor;
        p.atraso = sorteio() * 0.14;
        out << p;
    }
    return out;
}

int placar(int total, double t)
{
    return int(std::lround(total * easeOutCubic(clamp01((t - 0.5) / 0.4))));
}

double opacidadeDoTexto(double t)
{
    return easeOut(clamp01((t - 0.55) / 0.45));
}

double deslocamentoDoTexto(double t)
{
    return 12 * (1 - opacidadeDoTexto(t));
}

double escalaDoPlacar(double t)
{
    if (t <= 0.86)
        return 1;
    return 1 + 0.35 * (1 - elasticOut(clamp01((t - 0.86) / 0.14)));
}

double tremor(double amplitude, double t)
{
    if (t <= 0.5 || amplitude <= 0)
        return 0;
    const double d = t - 0.5;
    return amplitude * std::sin(42 * d) * std::exp(-9 * d);
}

std::optional<Onda> onda(double t, double largura)
{
    const double w = easeOut(clamp01((t - 0.5) / 0.3));
    if (w <= 0 || w >= 1)
        return std::nullopt;
    return Onda{20 + 0.55 * largura * w, 0.5 + 2.5 * (1 - w), 0.5 * (1 - w)};
}

std::optional<double> brilho(double t)
{
    // The end of the sweep is t = 1 exactly, whatever the rounding of the division.
    const double x = clamp01((t - 0.68) / 0.32);
    if (x <= 0 || x >= 1 - 1e-9)
        return std::nullopt;
    return x;
}

std::optional<Voo> voo(const Ponto &f, double x, const QPointF &origem)
{
    if (x <= 0)
        return std::nullopt;
    const double a = clamp01((x - f.atraso) / 0.9);
    if (a <= 0 || a >= 1)
        return std::nullopt;
    const double d = f.distancia * easeOut(a);
    return Voo{origem + QPointF(std::cos(f.angulo) * d, std::sin(f.angulo) * d + 16 * a * a),
               f.raio * (1 - 0.55 * a), 1 - a};
}

} // namespace Revelacao

namespace Celebracao {

QList<Ponto> particulas(const Sorteio &sorteio)
{
    QList<Ponto> out;
    out.reserve(kParticulas);
    for (int i = 0; i < kParticulas; ++i) {
        Ponto p;
        p.angulo = double(i) / kParticulas * 2 * std::numbers::pi + 0.4 * sorteio();
        p.distancia = 70 + 60 * sorteio();
        p.raio = 2.2 + 2.4 * sorteio();
        p.cor = i % 3 == 0 ? 0xFFF05E1B : 0xFF10B981;
        p.atraso = 0.12 * sorteio();
        out << p;
    }
    return out;
}

double raioDoDisco(double t)
{
    return 34 * easeOutBack(clamp01(t / 0.45));
}

std::optional<Anel> anel(double t)
{
    const double r = clamp01((t - 0.25) / 0.5);
    if (r <= 0 || r >= 1)
        return std::nullopt;
    return Anel{34 + 46 * r, 2 * (1 - r), 0.6 * (1 - r)};
}

double traco(double t)
{
    return easeOutCubic(clamp01((t - 0.18) / 0.4));
}

double opacidadeDaMensagem(double t)
{
    return easeOut(clamp01((t - 0.55) / 0.45));
}

double deslocamentoDaMensagem(double t)
{
    return (1 - opacidadeDaMensagem(t)) * 10;
}

std::optional<Voo> confete(const Ponto &p, double t, const QPointF &c)
{
    const double f = clamp01((t - 0.3 - p.atraso) / 0.6);
    if (f <= 0 || f >= 1)
        return std::nullopt;
    const double g = easeOut(f);
    return Voo{c + QPointF(std::cos(p.angulo) * p.distancia * g, std::sin(p.angulo) * p.distancia * g + 12 * f * f),
               p.raio * (1 - 0.6 * f), 1 - f};
}

} // namespace Celebracao
