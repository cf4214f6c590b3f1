/*
 * Draws a three-quarter ring whose starting angle comes from an endlessly looping animation. Each
 * animation step stores the angle and asks for a repaint, while the show and hide events start and
 * stop the loop.
 */
#include "widgets/common/spinner.h"

#include "platform/reduced_motion.h"

#include <QPainter>
#include <QPen>
#include <QVariantAnimation>

Spinner::Spinner(QColor color, QWidget *parent, int size)
    : QWidget(parent), m_spin(new QVariantAnimation(this)), m_color(color)
{
    setObjectName(QStringLiteral("spinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size, size);
    // 0 and 360 draw the same ring, so the loop restarts without a visible jump.
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toReal();
        update();
    });
}

void Spinner::setColour(const QColor &color)
{
    m_color = color;
    update();
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Still under reduced motion: the ring is drawn, it does not turn.
    if (!ReducedMotion::instance()->enabled())
        m_spin->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_color, width() < 20 ? 2.0 : 2.2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the ring
    // turn clockwise, so 90 becomes -1440.
    p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), int(-m_angle * 16), 270 * 16);
}
