#pragma once

#include <QObject>
#include <QPointer>

#include <QVariantAnimation>

// The film's time, a value from 0 to 1 that either runs by itself (forward, or towards
// a target in a given time, linearly) or is set from outside frame by frame.
class FilmClock : public QObject
{
    Q_OBJECT
public:
    explicit FilmClock(int durationMs, QObject *parent = nullptr);
    ~FilmClock() override;

    int durationMs() const { return m_durationMs; }
    double value() const { return m_value; }
    // Stops any run and shows `value` (clamped to 0..1); reaching 1 completes.
    void setValue(double value);
    // Runs from where it stands to 1 in the share of the duration that is left.
    void forward();
    // Runs from where it stands to `target` in `ms`, whatever the distance.
    void animateTo(double target, int ms);
    void stop();

    bool isAnimating() const;
    // At 1 and not running: the film is over.
    bool isCompleted() const;
    // The running animation, if any (tests advance it by hand).
    QVariantAnimation *animation() const { return m_animation; }

Q_SIGNALS:
    void valueChanged(double value);
    // Reached 1 at the end of a run, or was set to 1.
    void completed();

private:
    void show(double value);

    int m_durationMs;
    double m_value = 0.0;
    QPointer<QVariantAnimation> m_animation;
};
