#include "screens/waiting_screen.h"

#include "l10n/l10n.h"

#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>

WaitingRing::WaitingRing(QWidget *parent) : QWidget(parent), _spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("waitingRing"));
    setAccessibleName(L10n::tr("Loading"));
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TranslucentBackground);
    _spin->setStartValue(0.0);
    _spin->setEndValue(360.0);
    _spin->setDuration(1000);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _angle = v.toReal();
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
    const qreal inset = kStroke / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt angles run counter-clockwise in 1/16 degree; a three-quarter arc turning clockwise.
    painter.drawArc(box, int(-_angle * 16), 270 * 16);
}

void WaitingRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _spin->start();
}

void WaitingRing::hideEvent(QHideEvent *event)
{
    _spin->stop();
    QWidget::hideEvent(event);
}

WaitingScreen::WaitingScreen(bool mostrarIntro, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("waitingScreen"));
    setAccessibleName(L10n::tr("Loading"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!mostrarIntro) {
        _ring = new WaitingRing(this);
        layout->addWidget(_ring, 0, 0, Qt::AlignCenter);
    }
}

void WaitingScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}
