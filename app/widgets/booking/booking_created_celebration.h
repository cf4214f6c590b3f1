#pragma once

#include "services/booking/fit_scenes.h"
#include "widgets/booking/animated_scene.h"

// The short confirmation played in place of the form that made a booking: a green disc
// pops in, a check mark draws itself, a ring ripples out, confetti bursts and falls, and
// the message rises into place. `onFinished` runs once when it has played (at once
// under reduced motion); the host closes it there.
class BookingCreatedCelebration : public AnimatedScene
{
    Q_OBJECT
public:
    static inline constexpr int kDurationMs = Celebration::kSceneDurationMs;
    static inline constexpr int kCanvas = 140;

    explicit BookingCreatedCelebration(std::function<void()> onFinished, QWidget *parent = nullptr,
                                       const Scenes::Draw &randomDraw = Scenes::defaultDraw());

    const QList<Scenes::ScenePoint> &particles() const { return m_particles; }
    // The canvas in widget coordinates (its centre is the burst's centre).
    QRectF canvas() const;
    QSize sizeHint() const override { return {460, 320}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<Scenes::ScenePoint> m_particles;
};
