/*
 * Paints a moving backdrop from a single phase t that a looping animation runs from 0 to 1. The
 * animation's value changes just ask for a repaint, and paintEvent hands the current phase to a
 * static painter that needs no widget of its own. The loop runs while the widget is shown and
 * pauses when it is hidden.
 */
#include "widgets/intro/animated_background.h"

#include "platform/reduced_motion.h"
#include "widgets/common/icon.h"
#include "widgets/intro/landing_widgets.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <random>

namespace LandingUi {

AnimatedBackground::AnimatedBackground(QWidget *parent)
    : QWidget(parent), m_controller(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("landingBackground"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt skips clearing the widget first, so paintBackground has to fill the whole area before
    // drawing on it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(20000);
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void AnimatedBackground::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // With reduced motion the loop isn't started here. After a hide, start() carries on from the
    // paused phase.
    if (!ReducedMotion::instance()->enabled() && m_controller->state() != QAbstractAnimation::Running)
        m_controller->start();
}

void AnimatedBackground::hideEvent(QHideEvent *event)
{
    m_controller->pause();
    QWidget::hideEvent(event);
}

void AnimatedBackground::paintBackground(QPainter &p, const QRectF &area, double t)
{
    p.fillRect(area, kPageColour);
    p.save();
    p.translate(area.topLeft());
    const double w = area.width();
    const double h = area.height();
    p.setPen(QPen(whiteAlpha(0.02), 1));
    // Over one cycle the grid moves exactly one 100 px cell, so the jump from t = 1 to 0 can't be
    // seen. At t = 0.25 the lines fall at -75, 25, 125 and so on.
    for (double x = 100 * t - 100; x < w + 100; x += 100)
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    for (double y = 100 * t - 100; y < h + 100; y += 100)
        p.drawLine(QPointF(0, y), QPointF(w, y));
    // The same seed on every paint, so the dots keep their places and only bob.
    std::mt19937 random(42);
    // Divides a 32-bit draw by 2 to the 32nd, giving 0 up to but not including 1.
    auto unit = [&random] { return double(random()) / 4294967296.0; };
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAlpha(0.10));
    for (int i = 0; i < 30; ++i) {
        const double u1 = unit(), u2 = unit(), u3 = unit();
        const double r = 2 + 2 * u3;
        p.drawEllipse(QPointF(u1 * w, u2 * h + 20 * std::sin(i + 2 * M_PI * t)), r, r);
    }
    p.restore();
}

void AnimatedBackground::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBackground(p, rect(), m_controller->currentValue().toDouble());
}

} // namespace LandingUi
