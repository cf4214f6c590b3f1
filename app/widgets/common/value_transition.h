#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <functional>

class QVariantAnimation;

// A value that moves toward a target over a set time on Motion's timing. A change
// starts from where the value stands, so a change during a change turns back without a
// jump. Under reduced motion (or a zero motion scale) the value takes its target at
// once. Tests put a running change at any instant through `anim()`.
class ValueTransition : public QObject
{
public:
    ValueTransition(QObject *owner, int ms, const QEasingCurve &curve, std::function<void(double)> onValue,
                    double initial = 0);

    // Moves toward `targetValue`; nothing happens when it is already the target.
    void goTo(double targetValue);
    // Takes `valor` at once, ending a change in progress.
    void assign(double valor);

    double valor() const { return m_value; }
    double targetValue() const { return m_target; }
    int ms() const { return m_ms; }
    // The change in progress, if any.
    QVariantAnimation *anim() const;

private:
    int m_ms;
    QEasingCurve m_curve;
    std::function<void(double)> m_onValue;
    double m_value;
    double m_target;
    QPointer<QVariantAnimation> m_animation;
};
