/*
 * Draws an SVG mark scaled to fill a square widget; setMarkHeight sets both sides, so the size can
 * change after construction.
 */
#include "widgets/intro/brand_mark.h"

#include <QPainter>
#include <QSvgRenderer>

namespace LandingUi {

BrandMark::BrandMark(int height, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("landingMark"));
    setAccessibleName(QStringLiteral("Orvela Scheduler"));
    setMarkHeight(height);
}

void BrandMark::setMarkHeight(int height)
{
    setFixedSize(height, height);
    update();
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg(QStringLiteral(":/assets/logos/orvela-mark-w.svg"));
    // An image that fails to load leaves the widget blank, though it keeps its size.
    if (svg.isValid())
        svg.render(&p, QRectF(rect()));
}

} // namespace LandingUi
