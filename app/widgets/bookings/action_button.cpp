/*
 * Paints a booking action as an icon and label centred together, coloured by the emphasis in its
 * spec. setBusy keeps two separate states: busy disables and fades the button, while running
 * replaces the icon with a turning arc. The arc's animation exists only while running; it stores
 * an angle and requests a repaint on each tick, and paintEvent reads that angle.
 */
#include "widgets/bookings/action_button.h"

#include "services/bookings/booking_details_rules.h"
#include "widgets/badges/access_badge.h"
#include "widgets/common/icon.h"

#include <QPainter>
#include <QVariantAnimation>

namespace BookingPanels {

ActionButton::ActionButton(const BookingDetails::DetailsButton &buttonSpec, const QString &label, bool dark, QWidget *parent)
    : QPushButton(label, parent), m_spec(buttonSpec), m_dark(dark)
{
    // The name joins icon and action number, so an icon "edit" with action value 2 gives
    // "action_edit_2".
    setObjectName(QStringLiteral("action_") + QString::fromLatin1(buttonSpec.icon) + u'_' + QString::number(int(buttonSpec.shortcutAction)));
    setAccessibleName(label);
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(60);
}

QSize ActionButton::sizeHint() const
{
    // 14 px padding on both sides, a 17 px icon and a 9 px gap: a label 80 px wide asks for 134
    // px.
    return {fontMetrics().horizontalAdvance(text()) + 14 * 2 + 17 + 9, 44};
}

// The flags are independent, so a button can be blocked and faded without showing an arc of its
// own.
void ActionButton::setBusy(bool busy, bool running)
{
    m_busy = busy;
    m_running = running;
    setEnabled(!busy);
    if (running && !m_spin) {
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(900);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        m_spin->start();
    } else if (!running && m_spin) {
        delete m_spin;
        // Must be cleared after the delete, because the next run creates an animation only when
        // this is null.
        m_spin = nullptr;
    }
    update();
}

void ActionButton::paintEvent(QPaintEvent *)
{
    using BookingDetails::Emphasis;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_busy)
        p.setOpacity(0.5);
    QColor fill = Qt::transparent, fg, line;
    switch (m_spec.emphasis) {
    case Emphasis::primary:
        fill = QColor(0xFF059669);
        fg = Qt::white;
        line = fill;
        break;
    case Emphasis::neutral:
        fg = m_dark ? Qt::white : Qt::black;
        line = m_dark ? QColor(0xFF3F3F46) : QColor(0xFFE4E4E7);
        break;
    case Emphasis::danger:
        fg = QColor(0xFFDC2626);
        line = m_dark ? QColor(0xFF7F1D1D) : QColor(0xFFFECACA);
        break;
    }
    if (underMouse() && isEnabled())
        fill = fill.alpha() ? fill.lighter(110) : QColor(fg.red(), fg.green(), fg.blue(), 16);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    // The same padding, icon and gap as in sizeHint: a 200 px button leaves 146 px for the label.
    const int avail = width() - 28 - 17 - 9;
    const QString shown = fm.elidedText(text(), Qt::ElideRight, std::max(avail, 10));
    const int total = 17 + 9 + fm.horizontalAdvance(shown);
    // With a 60 px label the block is 86 px, so in a 200 px button the icon starts at 57 and the
    // text at 83. The lower bound of 14 keeps the left padding when space is short.
    const int x = std::max(14, (width() - total) / 2);
    const QRectF iconRect(x, (height() - 17) / 2.0, 17, 17);
    if (m_running) {
        p.setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Sixteenths of a degree, negated to turn clockwise, with a quarter of the circle left
        // open.
        p.drawArc(iconRect.adjusted(0.5, 0.5, -0.5, -0.5), int(-m_angle * 16), 270 * 16);
    } else {
        Icon::paint(p, iconRect, QString::fromLatin1(m_spec.icon), 17, fg);
    }
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRectF(x + 26, 0, width() - x - 26 - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

} // namespace BookingPanels
