/*
 * Shows one line of text that a layout may squeeze narrower than the text itself. The full text is
 * kept and handed to the drawing call together with the current width, so a resize needs no change
 * to the stored string.
 */
#include "widgets/dashboards/clipped_label.h"

#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/dashboard_chip.h"

#include <QPainter>

namespace Dashboards {

ClippedLabel::ClippedLabel(const QString &text, const QFont &baseFont, const QColor &c, QWidget *parent,
                             Qt::Alignment textAlignment)
    : QWidget(parent), m_text(text), m_colour(c), m_alignment(textAlignment)
{
    setFont(baseFont);
    // Ignored lets the layout disregard the width hint, so a long text cannot force its parent
    // wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().height() + 1);
    setAccessibleName(text);
}

void ClippedLabel::setButtonText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The width hint depends on the text, so the layout is told as well as the painter.
    updateGeometry();
    update();
}

QSize ClippedLabel::sizeHint() const
{
    return {qRound(ChartKit::measuredTextWidth(font(), m_text)) + 2, fontMetrics().height() + 1};
}

QSize ClippedLabel::minimumSizeHint() const
{
    return {20, fontMetrics().height() + 1};
}

void ClippedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_colour);
    ChartKit::drawTextIn(p, font(), QRectF(rect()), int(m_alignment), m_text, width());
}

} // namespace Dashboards
