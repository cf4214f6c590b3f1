#pragma once

#include "services/intro/landing_rules.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <QVariantAnimation>

namespace LandingUi {

// One platform of the download grid. An unavailable one is drawn dimmed with a
// "COMING SOON" tag and does nothing when pressed.
class PlatformCard : public QAbstractButton
{
    Q_OBJECT
public:
    PlatformCard(const Landing::PlatformCard &card, bool mobile, QWidget *parent = nullptr);
    const Landing::PlatformCard &card() const { return m_card; }
    bool available() const { return m_card.available; }
    bool rippling() const;
    void retranslate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void startRipple(const QPointF &at);
    Landing::PlatformCard m_card;
    bool m_mobile;
    QPointer<QVariantAnimation> m_ripple;
    QPointF m_rippleAt;
};

} // namespace LandingUi
