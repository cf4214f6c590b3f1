/*
 * Draws a themed button by hand and keeps a child spinner exactly where the icon goes. iconRect()
 * is the shared geometry: painting, resizing and setBusy() take the icon's place from it, and the
 * label starts from its right edge. While busy the button is disabled, paintEvent() leaves the
 * icon out and the spinner shows in the gap.
 */
#include "widgets/profile/action_button.h"

#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/spinner.h"
#include "widgets/common/user_avatar.h"
#include "widgets/profile/profile_parts.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace profile {

ActionButton::ActionButton(const QString &objectName, const QString &text, const QString &icon,
                           QWidget *parent)
    : QPushButton(text, parent), m_icon(icon), m_spinner(new Spinner(Qt::black, this, 18))
{
    setObjectName(objectName);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(46);
    m_spinner->hide();
}

QSize ActionButton::sizeHint() const
{
    return {200, 46};
}

void ActionButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    m_spinner->setColour(Palette::isDarkTheme(this) ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white));
    m_spinner->move(iconRect().topLeft());
    m_spinner->setVisible(busy);
    update();
}

QFont ActionButton::labelFont() const
{
    return bodyFont(15, QFont::DemiBold);
}

// Centres icon, 8 px gap and label as one block, at least 12 px from the left. In a 200 px button,
// a 74 px label gives x = 50; a 200 px one would give -13, so 12 applies.
QRect ActionButton::iconRect() const
{
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    const int total = 18 + 8 + textWidth;
    const int x = std::max(12, (width() - total) / 2);
    return {x, (height() - 18) / 2, 18, 18};
}

void ActionButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    m_spinner->move(iconRect().topLeft());
}

void ActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    const QColor fill = dark ? QColor(Qt::white) : QColor(0x09, 0x09, 0x0B);
    const QColor ink = dark ? QColor(0x09, 0x09, 0x0B) : QColor(Qt::white);
    // Busy also means disabled, yet keeps full strength; a button disabled for another reason
    // fades to half.
    p.setOpacity(isEnabled() || m_busy ? 1.0 : 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(underMouse() && isEnabled() ? fill.darker(108) : fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);

    p.setFont(labelFont());
    const QFontMetrics fm(p.font());
    const QRect iconRect = this->iconRect();
    if (!m_busy)
        Icon::paint(p, iconRect, m_icon, 18, ink);
    p.setPen(ink);
    // right() is the icon's last pixel, so +9 leaves the 8 px gap, and -21 ends the text 12 px
    // before the button's edge.
    p.drawText(QRect(iconRect.right() + 9, 0, width() - iconRect.right() - 21, height()),
               Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text(), Qt::ElideRight, width() - iconRect.right() - 21));
}

} // namespace profile
