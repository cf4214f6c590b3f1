/*
 * Paints a wide text button by hand and lets its owner slide it in or out of the page. The reveal
 * share sets the widget's fixed height, visibility and focus policy, while painting always lays
 * out the full 52 px button, so a part-revealed one shows its top part and is not squashed. Hover,
 * press and focus are read at paint time, and the setters just store a value and ask for a
 * repaint.
 */
#include "widgets/intro/action_button.h"

#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/intro/intro_chapter_widgets.h"

#include <QPainter>

#include <cmath>
#include <tuple>

namespace IntroUi {

ActionButton::ActionButton(Kind kind, const QString &objectName, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_accent(Qt::white)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = pixelFont(kBodyFontFamily, 15, QFont::DemiBold);
    setFont(f);
}

void ActionButton::setLabel(const QString &text)
{
    // Both are compared, since the text could match while the accessible name still differs.
    if (text == this->text() && text == accessibleName())
        return;
    setText(text);
    setAccessibleName(text);
    update();
}

void ActionButton::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

void ActionButton::setReveal(double share)
{
    m_reveal = std::clamp(share, 0.0, 1.0);
    // A share of 0.5 gives 26 px. The height is fixed, so a layout can't stretch the button past
    // its revealed part.
    setFixedHeight(int(std::lround(kHeight * m_reveal)));
    // Nothing to reach while it is absent.
    setFocusPolicy(m_reveal > 0 ? Qt::StrongFocus : Qt::NoFocus);
    setVisible(m_reveal > 0);
    update();
}

QSize ActionButton::sizeHint() const
{
    return {200, int(std::lround(kHeight * m_reveal))};
}

void ActionButton::enterEvent(QEnterEvent *event)
{
    // paintEvent reads underMouse(), so crossing the edge needs a repaint to change the fill.
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outlined kind fades in as it grows; the filled kind stays opaque and is just uncovered.
    p.setOpacity(m_kind == Kind::outlined ? m_reveal : 1.0);
    // The full-size button, clipped to the revealed height.
    const QRectF r(0.5, 0.5, width() - 1.0, kHeight - 1.0);
    const bool hot = underMouse() || isDown();
    if (m_kind == Kind::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(hot ? QColor(0xE4, 0xE4, 0xE7) : QColor(Qt::white));
        p.drawRoundedRect(r, 9, 9);
        p.setPen(Qt::black);
    } else {
        p.setPen(QPen(withAlpha(m_accent, 0.55), 1));
        p.setBrush(hot ? QColor(255, 255, 255, 18) : QColor(Qt::transparent));
        p.drawRoundedRect(r, 9, 9);
        p.setPen(Qt::white);
    }
    if (hasFocus()) {
        p.save();
        p.setPen(QPen(m_kind == Kind::filled ? m_accent : QColor(Qt::white), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        p.restore();
    }
    p.setFont(font());
    p.drawText(QRectF(0, 0, width(), kHeight), Qt::AlignCenter, text());
}

} // namespace IntroUi
