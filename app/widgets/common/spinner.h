#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A small spinning ring of `size` pixels; it turns only while shown.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(QColor color, QWidget *parent = nullptr, int size = 20);
    QSize sizeHint() const override { return size(); }
    void setColour(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_spin;
    QColor m_color;
    qreal m_angle = 0;
};
