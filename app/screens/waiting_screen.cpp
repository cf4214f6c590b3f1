/*
 * Paints the black waiting page and its turning ring. An endless one-second animation feeds the
 * ring's angle, and each step asks for a repaint; the ring's show and hide events start and stop
 * it.
 */
#include "screens/waiting_screen.h"

#include "l10n/l10n.h"

#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>

WaitingRing::WaitingRing(QWidget *parent) : QWidget(parent), m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("waitingRing"));
    setAccessibleName(L10n::tr("Loading"));
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TranslucentBackground);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toReal();
        update();
    });
}

void WaitingRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen{QColor::fromRgba(kColor)};
    pen.setWidthF(kStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen is centred on its path, so half the stroke would fall outside the widget. Insetting
    // 1 on each side of 26 leaves a 24 x 24 box and keeps the arc whole.
    const qreal inset = kStroke / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt angles run counter-clockwise in 1/16 degree; a three-quarter arc turning clockwise.
    painter.drawArc(box, int(-m_angle * 16), 270 * 16);
}

void WaitingRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_spin->start();
}

void WaitingRing::hideEvent(QHideEvent *event)
{
    // Without this the endless loop would keep ticking for a hidden ring.
    m_spin->stop();
    QWidget::hideEvent(event);
}

WaitingScreen::WaitingScreen(bool showIntro, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("waitingScreen"));
    setAccessibleName(L10n::tr("Loading"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With the intro on its way no ring is made, so ring() returns null.
    if (!showIntro) {
        m_ring = new WaitingRing(this);
        layout->addWidget(m_ring, 0, 0, Qt::AlignCenter);
    }
}

void WaitingScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}
