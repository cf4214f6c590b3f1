#pragma once

#include <QWidget>

class QPainter;
class QVariantAnimation;

// The slow rise of faint motes behind the faces; nothing under reduced motion.
class PoeiraAmbiente : public QWidget
{
    Q_OBJECT
public:
    explicit PoeiraAmbiente(QWidget *parent = nullptr);
    qreal wavePhase() const { return m_phase; }
    void setPhase(qreal t);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    qreal m_phase = 0;
    QVariantAnimation *m_cycle = nullptr;
};

// Paints the dust at phase t into `size` (for the widget and for tests).
void paintDust(QPainter &p, const QSizeF &size, qreal t);
