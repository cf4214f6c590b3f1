/*
 * Wraps a child widget and, once, fades it in while it slides up into place. Visibility reports
 * enter through setVisibleFraction, which starts the controller after the delay; the controller's
 * values go into m_progress, and apply turns that one number into the child's opacity and
 * position.
 */
#include "widgets/intro/scroll_reveal.h"

#include "platform/reduced_motion.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <random>

namespace LandingUi {

ScrollReveal::ScrollReveal(QWidget *child, std::chrono::milliseconds delay,
                           std::chrono::milliseconds duration, QWidget *parent)
    : QWidget(parent), m_child(child), m_fade(new QGraphicsOpacityEffect(this)),
      m_controller(new QVariantAnimation(this)), m_delay(delay)
{
    setObjectName(QStringLiteral("scroll-reveal-%1").arg(quintptr(this), 0, 16));
    child->setParent(this);
    child->setGraphicsEffect(m_fade);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(int(duration.count()));
    m_controller->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        apply();
    });
    setSizePolicy(child->sizePolicy());
    apply();
}

void ScrollReveal::apply()
{
    // The curve is applied by the animation; opacity and slide share it.
    m_fade->setOpacity(m_progress);
    // At 1.0 the effect is switched off, so the child is drawn directly instead of through an
    // offscreen picture.
    m_fade->setEnabled(m_progress < 1.0);
    // At height 200 the child sits 100 px low at progress 0 and 50 px low at 0.5; at 1 it fills
    // the wrapper.
    const int shift = int(std::lround(0.5 * height() * (1.0 - m_progress)));
    m_child->setGeometry(0, shift, width(), height());
}

void ScrollReveal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    apply();
}

double ScrollReveal::visibleFractionIn(const QWidget *viewport) const
{
    if (!viewport || !isVisibleTo(viewport->window()) || width() <= 0 || height() <= 0)
        return 0.0;
    // Both rectangles are in window coordinates, so they can be intersected. At full width, 60
    // visible rows of 300 give 0.2, just enough to start.
    const QRect mine(mapTo(viewport->window(), QPoint(0, 0)), size());
    const QRect view(viewport->mapTo(viewport->window(), QPoint(0, 0)), viewport->size());
    const QRect seen = mine.intersected(view);
    if (seen.isEmpty())
        return 0.0;
    return double(seen.width()) * seen.height() / (double(width()) * height());
}

void ScrollReveal::setVisibleFraction(double fraction)
{
    if (fraction >= 0.2 && !m_started)
        _triggerAnimation();
}

void ScrollReveal::_triggerAnimation()
{
    // Set before the delay, so that further reports during the wait do not queue a second run.
    m_started = true;
    QPointer<ScrollReveal> self(this);
    auto run = [self] {
        if (!self)
            return;
        // Asked again here because the setting can change while the delay runs.
        if (ReducedMotion::instance()->enabled()) {
            self->m_progress = 1.0;
            self->apply();
            return;
        }
        self->m_controller->start();
    };
    if (m_delay.count() <= 0 || ReducedMotion::instance()->enabled())
        run();
    else
        QTimer::singleShot(m_delay, this, run);
}

} // namespace LandingUi
