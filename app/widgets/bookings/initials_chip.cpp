/*
 * Paints a fixed-size round chip with a ring and short centred text.
 */
#include "widgets/bookings/initials_chip.h"

#include "widgets/common/icon.h"

#include <QPainter>

namespace BookingPanels {

InitialsChip::InitialsChip(const QString &t, QColor colour, QColor ring, bool solid, QWidget *parent)
    : QWidget(parent), m_text(t), m_colour(colour), m_ring(ring), m_solid(solid)
{
    setObjectName(QStringLiteral("initialsChip"));
    setAccessibleName(t);
    setFixedSize(30, 30);
}

void InitialsChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_ring, 2));
    QColor fill = m_colour;
    if (!m_solid)
        fill.setAlphaF(0.18f);
    // The ring colour goes down first, so a fill at 18% alpha tints that colour and not whatever
    // lies behind the chip.
    p.setBrush(m_ring);
    p.drawEllipse(QRectF(1, 1, 28, 28));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 28, 28));
    QFont f = font();
    f.setBold(true);
    // Three or more characters drop from 11 to 9 pixels to fit the disc.
    f.setPixelSize(m_text.size() < 3 ? 11 : 9);
    p.setFont(f);
    p.setPen(m_solid ? QColor(0xFF71717A) : m_colour);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace BookingPanels
