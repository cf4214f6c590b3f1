#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// The progress of a run: one segment per step, the first `step` green, then
// "step / total".
class FlowStepDots : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kColourMs = 240;

    FlowStepDots(int step, int total, QWidget *parent = nullptr);
    int step() const { return m_step; }
    int total() const { return m_total; }
    QSize sizeHint() const override;
    QString progressText() const;
    // Moves to `step`; each segment whose colour changes blends over 240 ms.
    void setStep(int step);
    // The colour segment `i` is painted in now.
    QColor segmentColour(int i) const;
    QVariantAnimation *anim(int i) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_step;
    int m_total;
    QList<double> m_colours; // per segment: 0 faint, 1 green
    QMap<int, QPointer<QVariantAnimation>> m_animations;
    bool m_shown = false;
};
