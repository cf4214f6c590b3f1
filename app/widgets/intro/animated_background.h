#pragma once

#include <QWidget>
#include <QVariantAnimation>

namespace LandingUi {

// A dark fill with a slowly drifting grid and floating dots (a 20 s cycle).
class AnimatedBackground : public QWidget
{
    Q_OBJECT
public:
    explicit AnimatedBackground(QWidget *parent = nullptr);
    QVariantAnimation *controller() const { return m_controller; }
    static void paintBackground(QPainter &p, const QRectF &area, double t);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_controller;
};

} // namespace LandingUi
