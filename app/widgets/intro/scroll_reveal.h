#pragma once

#include <QWidget>
#include <QVariantAnimation>

#include <chrono>

class QGraphicsOpacityEffect;

namespace LandingUi {

// A fade-and-slide entrance that starts the first time a fifth of its content is in
// view, after `delay`; it never runs backwards and never repeats.
class ScrollReveal : public QWidget
{
    Q_OBJECT
public:
    ScrollReveal(QWidget *child, std::chrono::milliseconds delay,
                 std::chrono::milliseconds duration = std::chrono::milliseconds(800),
                 QWidget *parent = nullptr);
    QWidget *child() const { return m_child; }
    bool started() const { return m_started; }
    double progress() const { return m_progress; }
    QVariantAnimation *controller() const { return m_controller; }
    // Reports the visible fraction of this element (0..1).
    void setVisibleFraction(double fraction);
    // The fraction of this element inside `viewport` (a widget it lies within).
    double visibleFractionIn(const QWidget *viewport) const;

    bool hasHeightForWidth() const override { return m_child->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return m_child->heightForWidth(width); }
    QSize sizeHint() const override { return m_child->sizeHint(); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _triggerAnimation();
    void apply();

    QWidget *m_child;
    QGraphicsOpacityEffect *m_fade;
    QVariantAnimation *m_controller;
    std::chrono::milliseconds m_delay;
    bool m_started = false;
    double m_progress = 0.0;
};

} // namespace LandingUi
