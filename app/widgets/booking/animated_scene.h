#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// A short painted scene driven by one progress value t from 0 to 1. Everything it
// draws is a function of t, so `setProgress` can put it at any instant. After its
// first frame it runs forward over its duration (scaled by the shell's motion scale),
// or, when the platform asks for reduced motion, ends at once without running. Its end
// callback runs exactly once, whatever ends it first.
class AnimatedScene : public QWidget
{
    Q_OBJECT
public:
    AnimatedScene(int durationMs, std::function<void()> aoEncerrar, QWidget *parent = nullptr);

    double progress() const { return m_t; }
    int durationMs() const { return m_durationMs; }
    bool closed() const { return m_closed; }
    bool running() const;

    // Puts the scene at `t` (clamped) and does what that instant does.
    void setProgress(double t);
    // Stops the scene where it is and calls the end callback (once).
    void closeSession();

protected:
    // The scene is about to run (not called under reduced motion).
    virtual void onStart() {}
    // Every new progress value, before the repaint.
    virtual void onAdvance(double) {}
    void showEvent(QShowEvent *event) override;

private:
    void start();

    int m_durationMs;
    std::function<void()> m_onClose;
    QPointer<QVariantAnimation> m_animation;
    double m_t = 0;
    bool m_scheduled = false;
    bool m_closed = false;
};
