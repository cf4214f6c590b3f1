/*
 * Paints a card whose height follows its wrapped subtitle. subtitleRect() holds the vertical
 * layout: heightForWidth() recovers the card height from it, and paintEvent() places the title by
 * counting back from it, so measuring and drawing agree as long as both use the same fonts and
 * gaps. Enter and leave events only flip the hover flag and ask for a repaint.
 */
#include "widgets/profile/entry_card.h"

#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/user_avatar.h"
#include "widgets/profile/profile_parts.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QEnterEvent>
#include <QPainter>

#include <algorithm>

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
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

namespace {

constexpr int kMinHeight = 68;
// 14 px margin, 36 px tile and 12 px gap put the text at 62; paintEvent() draws the tile with the
// same 14 and 36.
constexpr int kTextLeft = 14 + 36 + 12; // after the icon tile
constexpr int kTextRightGap = 40;       // the chevron's room
constexpr int kTitleGap = 4;

} // namespace

QSize EntryCard::sizeHint() const
{
    return {260, heightForWidth(260)};
}

int EntryCard::titleHeight() const
{
    return QFontMetrics(bodyFont(15, QFont::DemiBold)).height();
}

// Centres title, gap and subtitle as one block. With a 20 px title and a 15 px subtitle the block
// is 39, the height stays 68 and the subtitle starts at 14 + 20 + 4 = 38. A 45 px subtitle makes
// the block 69, the height 93 and the start 36.
QRect EntryCard::subtitleRect(int width) const
{
    // Keeps the wrapping width positive in very narrow cards; the 10000 below is merely ample
    // height for the wrapped lines.
    const int textWidth = std::max(1, width - kTextLeft - kTextRightGap);
    const QRect needed = QFontMetrics(bodyFont(12)).boundingRect(QRect(0, 0, textWidth, 10000),
                                                                  Qt::AlignLeft | Qt::TextWordWrap, m_subtitle);
    const int block = titleHeight() + kTitleGap + needed.height();
    const int height = std::max(kMinHeight, block + 2 * 12);
    const int top = (height - block) / 2 + titleHeight() + kTitleGap;
    return QRect(kTextLeft, top, textWidth, needed.height());
}

int EntryCard::heightForWidth(int width) const
{
    const QRect sub = subtitleRect(width);
    // Adds the space above the title again below the subtitle: 36 + 45 + 12 = 93. An odd remainder
    // is rounded down, as in 38 + 15 + 14 = 67, and the minimum brings that back to 68.
    return std::max(kMinHeight, sub.bottom() + 1 + (sub.top() - titleHeight() - kTitleGap));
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
    // The half-pixel inset centres the 1 px border on whole pixels, which keeps it sharp and
    // unclipped.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ink.border, 1));
    p.setBrush(m_hover ? mix(ink.card, ink.text, 0.04) : ink.card);
    p.drawRoundedRect(card, 14, 14);
    const QRectF tile(14, (height() - 36) / 2.0, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.tile);
    p.drawRoundedRect(tile, 10, 10);
    Icon::paint(p, tile, m_icon, 20, ink.text);

    const QRect sub = subtitleRect(width());
    const int left = sub.left();
    const int right = width() - kTextRightGap;
    p.setPen(ink.text);
    p.setFont(bodyFont(15, QFont::DemiBold));
    QFontMetrics fm(p.font());
    const int titleTop = sub.top() - kTitleGap - titleHeight();
    // The title stays on one line and is elided, since the height calculation allows for a single
    // title line; only the subtitle may wrap.
    p.drawText(QRect(left, titleTop, right - left, titleHeight()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text(), Qt::ElideRight, right - left));
    p.setPen(ink.muted);
    p.setFont(bodyFont(12));
    p.drawText(sub, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_subtitle);
    Icon::paint(p, QRectF(width() - 36, (height() - 24) / 2.0, 24, 24), QStringLiteral("chevron_right"),
                22, ink.muted);
}

} // namespace profile
