/*
 * Holds the film time and reports its changes, whether set directly or driven by a linear
 * animation. At most one animation is current: starting a run or setting a value first drops the
 * old one through stop.
 */
#include "widgets/intro/film_clock.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

FilmClock::FilmClock(int durationMs, QObject *parent) : QObject(parent), m_durationMs(durationMs) {}

FilmClock::~FilmClock()
{
    if (m_animation)
        m_animation->disconnect(this);
}

void FilmClock::show(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged(m_value);
}

void FilmClock::setValue(double value)
{
    stop();
    show(std::clamp(value, 0.0, 1.0));
    // Completion is signalled even if the value was already 1, although show stays silent then.
    if (m_value >= 1.0)
        Q_EMIT completed();
}

void FilmClock::stop()
{
    if (!m_animation)
        return;
    QVariantAnimation *old = m_animation;
    // Cleared and disconnected before stopping, so the old run can neither move the value nor
    // report an end.
    m_animation = nullptr;
    old->disconnect(this);
    old->stop();
    old->deleteLater();
}

void FilmClock::forward()
{
    // Speed stays constant: at 0.25 of a 4000 ms film, 3000 ms remain.
    animateTo(1.0, int(std::lround(m_durationMs * (1.0 - m_value))));
}

void FilmClock::animateTo(double target, int ms)
{
    stop();
    target = std::clamp(target, 0.0, 1.0);
    if (ms <= 0 || target == m_value) {
        setValue(target);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setObjectName(QStringLiteral("filmClockAnimation"));
    animation->setStartValue(m_value);
    animation->setEndValue(target);
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::Linear);
    m_animation = animation;
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { show(v.toDouble()); });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, target] {
        if (m_animation != animation)
            return;
        // Cleared before completed goes out, so listeners already see isCompleted as true.
        m_animation = nullptr;
        animation->deleteLater();
        show(target);
        if (m_value >= 1.0)
            Q_EMIT completed();
    });
    animation->start();
}

bool FilmClock::isAnimating() const
{
    return m_animation != nullptr;
}

bool FilmClock::isCompleted() const
{
    return m_value >= 1.0 && !isAnimating();
}
