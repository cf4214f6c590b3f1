#pragma once

#include <QWidget>

class QVariantAnimation;

// The ring of the waiting screen: 26 x 26, stroke 2, brand orange, turning.
class WaitingRing : public QWidget
{
    Q_OBJECT
public:
    explicit WaitingRing(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {26, 26}; }
    qreal angle() const { return m_angle; }

    static constexpr QRgb kColor = 0xFFF05E1B;
    static constexpr int kSize = 26;
    static constexpr qreal kStroke = 2;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
};

// Shown while the session is restored: black, empty while the intro is about to play
// (so no spinner flashes before it), otherwise the ring in the middle.
class WaitingScreen : public QWidget
{
    Q_OBJECT
public:
    explicit WaitingScreen(bool showIntro, QWidget *parent = nullptr);
    WaitingRing *ring() const { return m_ring; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WaitingRing *m_ring = nullptr;
};
