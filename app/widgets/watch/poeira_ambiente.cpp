/*
 * Paints 14 faint dots whose places follow only from the phase, the size and a fixed seed. While
 * the widget is shown, a looping 50 s animation feeds setPhase, which repaints when the phase has
 * moved far enough; hiding pauses it.
 */
#include "widgets/watch/poeira_ambiente.h"

#include "widgets/common/icon.h"
#include "widgets/watch/watch_kit.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <random>

using namespace OrvelaWatch;

void paintDust(QPainter &p, const QSizeF &size, qreal t)
{
    // Re-seeded on every paint: the motes keep their places without being stored.
    std::mt19937 rng(11);
    // Each mote takes four numbers in a fixed order, so adding, dropping or reordering a draw
    // moves the motes.
    std::uniform_real_distribution<double> uni(0.0, 1.0);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i) {
        const double x = uni(rng);
        const double start = uni(rng);
        const double speed = uni(rng);
        const double sz = uni(rng);
        // Only the fraction counts, so a mote leaving the top comes back at the bottom. Start 0.8,
        // speed 0.5 and t 0.4 give 1.1, so pr is 0.1 and the mote sits at 90% of the height. The
        // sine below is zero at both ends, which hides the wrap.
        const double progress = start + (0.5 + 0.5 * speed) * t;
        const double pr = progress - std::floor(progress);
        p.setBrush(branco(0.09 * std::sin(M_PI * pr)));
        const double r = 0.4 + 1.2 * sz;
        p.drawEllipse(QPointF(x * size.width(), (1 - pr) * size.height()), r, r);
    }
}

PoeiraAmbiente::PoeiraAmbiente(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchDust"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PoeiraAmbiente::setPhase(qreal t)
{
    // The motes rise a few pixels a second: ten repaints a second are plenty, and each
    // one also repaints the faces above.
    if (std::abs(t - m_phase) < 0.002)
        return;
    // Stored only when a step is accepted, so smaller steps add up until they pass the threshold:
    // 0.002 of 50 s is 100 ms.
    m_phase = t;
    update();
}

void PoeiraAmbiente::showEvent(QShowEvent *)
{
    if (withoutMotion())
        return;
    if (!m_cycle) {
        m_cycle = new QVariantAnimation(this);
        m_cycle->setDuration(50000);
        m_cycle->setStartValue(0.0);
        m_cycle->setEndValue(1.0);
        m_cycle->setLoopCount(-1);
        connect(m_cycle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPhase(v.toReal()); });
    }
    m_cycle->start();
}

void PoeiraAmbiente::hideEvent(QHideEvent *)
{
    if (m_cycle)
        m_cycle->pause();
}

void PoeiraAmbiente::paintEvent(QPaintEvent *)
{
    if (withoutMotion())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintDust(p, size(), m_phase);
}
