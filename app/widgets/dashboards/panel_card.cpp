/*
 * Paints the dashboard decoration behind its children, ending kShadow above the bottom edge so
 * that the shadow has room inside the widget.
 */
#include "widgets/dashboards/panel_card.h"

#include "widgets/dashboards/dashboard_blocks.h"

#include <QPainter>

namespace Dashboards {

PanelCard::PanelCard(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PanelCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintDecoration(p, QRectF(rect()).adjusted(0, 0, 0, -kShadow), m_dark);
}

} // namespace Dashboards
