#include "widgets/profile/entry_card.h"

#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/user_avatar.h"
#include "widgets/profile/profile_parts.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QEnterEvent>
#include <QPainter>

namespace profile {

EntryCard::EntryCard(const QString &objectName, const QString &icon, const QString &title,
                     const QString &subtitle, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_subtitle(subtitle)
{
    setObjectName(objectName);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize EntryCard::sizeHint() const
{
    return {260, 68};
}

void EntryCard::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EntryCard::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EntryCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ink ink = inkFor(this);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ink.border, 1));
    p.setBrush(m_hover ? mix(ink.card, ink.text, 0.04) : ink.card);
    p.drawRoundedRect(card, 14, 14);
    const QRectF tile(14, (height() - 36) / 2.0, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.tile);
    p.drawRoundedRect(tile, 10, 10);
    Icon::paint(p, tile, m_icon, 20, ink.text);

    const int left = int(tile.right()) + 12;
    const int right = width() - 40;
    p.setPen(ink.text);
    p.setFont(bodyFont(15, QFont::DemiBold));
    QFontMetrics fm(p.font());
    p.drawText(QRect(left, height() / 2 - fm.height() - 1, right - left, fm.height()),
               Qt::AlignLeft | Qt::AlignBottom, fm.elidedText(text(), Qt::ElideRight, right - left));
    p.setPen(ink.muted);
    p.setFont(bodyFont(12));
    fm = QFontMetrics(p.font());
    p.drawText(QRect(left, height() / 2 + 2, right - left, fm.height()), Qt::AlignLeft | Qt::AlignTop,
               fm.elidedText(m_subtitle, Qt::ElideRight, right - left));
    Icon::paint(p, QRectF(width() - 36, (height() - 24) / 2.0, 24, 24), QStringLiteral("chevron_right"),
                22, ink.muted);
}

} // namespace profile
