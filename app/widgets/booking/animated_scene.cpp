/*
 * Drives one progress value from 0 to 1 and closes the scene once. The first show queues start on
 * the event loop, start feeds the animation's values to setProgress, and subclasses draw from the
 * stored value. A normal end, a zero duration, reduced motion and an outside call meet in
 * closeSession, where m_closed lets the callback through a single time.
 */
#include "widgets/booking/animated_scene.h"

#include "platform/reduced_motion.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QTimer>
#include <QVariantAnimation>

AnimatedScene::AnimatedScene(int durationMs, std::function<void()> aoEncerrar, QWidget *parent)
    : QWidget(parent)
    , m_durationMs(durationMs)
    , m_onClose(std::move(aoEncerrar))
{
}

bool AnimatedScene::running() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void AnimatedScene::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_scheduled)
        return;
    // Set on the first show, so hiding and showing the scene again doesn't restart it.
    m_scheduled = true;
    // After the first frame has been drawn; a scene gone by then does nothing.
    QPointer<AnimatedScene> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->start();
    });
}

void AnimatedScene::start()
{
    if (m_closed)
        return;
    const auto motion = ReducedMotion::instance();
    if (motion && motion->enabled()) {
        closeSession();
        return;
    }
    onStart();
    const int ms = Motion::duration(m_durationMs);
    if (ms <= 0) {
        setProgress(1.0);
        closeSession();
        return;
    }
    auto *a = new QVariantAnimation(this);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setProgress(v.toDouble()); });
    connect(a, &QVariantAnimation::finished, this, [this] {
        setProgress(1.0);
        closeSession();
    });
    m_animation = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void AnimatedScene::setProgress(double t)
{
    m_t = std::clamp(t, 0.0, 1.0);
    onAdvance(m_t);
    update();
}

void AnimatedScene::closeSession()
{
    if (m_closed)
        return;
    // Raised before the stop and the callback, so a nested call to closeSession returns at once.
    m_closed = true;
    if (m_animation)
        m_animation->stop();
    if (m_onClose)
        m_onClose();
}
