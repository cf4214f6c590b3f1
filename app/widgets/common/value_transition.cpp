/*
 * Moves a number to a target through one Motion animation at a time, storing each step in m_value
 * before reporting it to the callback.
 */
#include "widgets/common/value_transition.h"

#include "widgets/common/adaptive_panel_modal.h"

#include <QVariantAnimation>

ValueTransition::ValueTransition(QObject *owner, int ms, const QEasingCurve &curve,
                                 std::function<void(double)> onValue, double initial)
    : QObject(owner)
    , m_ms(ms)
    , m_curve(curve)
    , m_onValue(std::move(onValue))
    , m_value(initial)
    , m_target(initial)
{
}

QVariantAnimation *ValueTransition::anim() const
{
    // A stopped animation waits for its deletion; it moves nothing any more.
    return m_animation && m_animation->state() != QAbstractAnimation::Stopped ? m_animation.data() : nullptr;
}

void ValueTransition::goTo(double targetValue)
{
    // A repeated target is ignored while its animation runs or once the value has arrived; if the
    // animation was stopped halfway, the same target starts a new one.
    if (targetValue == m_target && (anim() || m_value == targetValue))
        return;
    m_target = targetValue;
    if (QVariantAnimation *a = anim())
        a->stop();
    m_animation = Motion::run(this, m_ms, m_value, targetValue, m_curve, [this](double v) {
        m_value = v;
        if (m_onValue)
            m_onValue(v);
    });
}

void ValueTransition::assign(double valor)
{
    // Stopping first keeps the old animation from overwriting the assigned value.
    if (QVariantAnimation *a = anim())
        a->stop();
    m_target = valor;
    m_value = valor;
    if (m_onValue)
        m_onValue(valor);
}
