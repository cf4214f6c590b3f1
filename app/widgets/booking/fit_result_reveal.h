#pragma once

#include "services/booking/fit_scenes.h"
#include "widgets/booking/animated_scene.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QPointer>

// The verdict of a fit assessment, revealed as a short motor-racing scene on a card: a
// pit board for "NOT_READY", a fast lap for "QUALIFYING", start lights for "RACE" and a
// trophy for "CHAMPIONSHIP" (a pit board in grey for anything else), then the call
// sign, the headline and the score counting up. A tap ends it early.
class FitResultReveal : public AnimatedScene
{
    Q_OBJECT
public:
    static inline constexpr int kHeight = 300;
    static inline constexpr int kMaxWidth = 460;
    static inline constexpr QSize kCanvas{230, 150};

    FitResultReveal(const QString &veredicto, int total, std::function<void()> aoEncerrar,
                    QWidget *parent = nullptr, const Scenes::Draw &randomDraw = Scenes::defaultDraw());

    const QString &veredicto() const { return m_verdict; }
    int total() const { return m_total; }
    const QList<Scenes::ScenePoint> &faiscas() const { return m_sparks; }
    bool doneImpact() const { return m_doneImpact; }
    // The scene's canvas in widget coordinates, before the shake moves it.
    QRectF canvas() const;

    QSize sizeHint() const override { return {kMaxWidth, kHeight}; }

protected:
    void onStart() override;
    void onAdvance(double t) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QString m_verdict;
    int m_total;
    QList<Scenes::ScenePoint> m_sparks;
    bool m_doneImpact = false;
};

// The modal layer the reveal plays in: a black barrier at 0.9 that taps do not close,
// the reveal card centred at most 460 wide, fading in. It closes itself when the reveal
// ends; `finished` follows.
class FitRevealOverlay : public ModalOverlay
{
    Q_OBJECT
public:
    // None when `context` has no window.
    static FitRevealOverlay *openWindow(QWidget *context, const QString &veredicto, int total);
    FitResultReveal *reveal() const { return m_reveal; }

protected:
    QRect cardGeometry(const QSize &area) const override;
    int enterMs() const override { return 180; }
    QEasingCurve enterCurve() const override { return QEasingCurve(QEasingCurve::OutCubic); }
    void paintBackdrop(QPainter &, const QRect &) override {}
    // Escape, Enter and Space end the scene early, as a tap on it does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    FitRevealOverlay(QWidget *host, const QString &veredicto, int total);
    QPointer<FitResultReveal> m_reveal;
};
