/*
 * Shows one room as a photo card with its state, occupancy and bookings for the day, and emits
 * tapped when it is clicked or activated from the keyboard. setDay works out the day's figures and
 * texts through the Kiosk rules, stores them and asks for a repaint; paintEvent lays out and draws
 * from what was stored. Each paint also refills m_drawn with the boxes of the pieces it drew, at
 * their measured sizes.
 */
#include "widgets/kiosk/kiosk_room_card.h"

#include "l10n/l10n.h"
#include "services/kiosk/kiosk_rules.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/kiosk/kiosk_paint.h"

#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

using namespace KioskPaint;

KioskRoomCard::KioskRoomCard(RoomType room, QWidget *parent) : QWidget(parent), m_room(room)
{
    // The names are indexed by the enum's number, so their order has to match RoomType.
    setObjectName(QStringLiteral("kioskRoomCard_") + json::WireNames<RoomType>::names[int(room)].toString());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(RoomBooking::roomLabel(room));
    // Heard as a button that opens the room (it draws its own focus mark).
    KeyboardAccess::makeActivatable(this, [this] { Q_EMIT tapped(); });
    KeyboardAccess::setOwnFocusMark(this);
    // If loading fails the photo stays null, and paintEvent fills the card with the panel colour
    // instead.
    m_photo.load(Kiosk::facts(room).photo);
}

void KioskRoomCard::setDay(const QList<QJsonObject> &today, int nowMinute, bool compact)
{
    m_inUse = Kiosk::busyNow(today, m_room, nowMinute);
    m_occupancy = Kiosk::dayOccupancy(today, m_room);
    m_compact = compact;
    const QList<QJsonObject> list = Kiosk::dayList(today, m_room);
    if (list.isEmpty()) {
        m_bookings = L10n::tr(QStringLiteral("Free all day"));
    } else {
        QStringList spans;
        // With five bookings a compact card lists the first two and a large one the first three;
        // mid simply stops at the end of a shorter list.
        for (const QJsonObject &e : list.mid(0, compact ? 2 : 3))
            spans << Kiosk::spanText(e);
        m_bookings = spans.join(QStringLiteral("   "));
    }
    m_slots = L10n::trArgs(QStringLiteral("%s slots available today"), {Kiosk::freeStartCount(today, m_room, nowMinute)});
    setAccessibleName(RoomBooking::roomLabel(m_room));
    setAccessibleDescription((m_inUse ? L10n::tr(QStringLiteral("In use")) : L10n::tr(QStringLiteral("Free now")))
                             + QStringLiteral(", ") + m_slots);
    update();
}

int KioskRoomCard::percent() const
{
    return Kiosk::occupancyPercent(m_occupancy);
}

void KioskRoomCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The one-pixel inset leaves room for the outer half of the thin border, whose pen is centred
    // on the shape's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = m_compact ? 16 : 22;
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.save();
    p.setClipPath(shape);
    if (m_photo.isNull()) {
        p.fillRect(r, colour(kPanel));
    } else {
        // Scales the photo to cover the card in its own proportions: 800x600 on a 400x200 area
        // becomes 400x300, and the clip cuts 50 px off the top and the bottom.
        const QSizeF s = QSizeF(m_photo.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        p.drawPixmap(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                     m_photo, QRectF(m_photo.rect()));
    }
    QLinearGradient shade(0, r.top(), 0, r.bottom());
    shade.setColorAt(0, QColor(0, 0, 0, 70));
    shade.setColorAt(0.45, QColor(0, 0, 0, 140));
    shade.setColorAt(1, QColor(0, 0, 0, 235));
    p.fillRect(r, shade);
    p.restore();

    // Bottom block: label, bar, bookings, free starts, laid upward from the bottom edge.
    const QFont labelFont = KioskPaint::font(m_compact ? 22 : 32, QFont::Medium, true);
    const QFont smallFont = KioskPaint::font(m_compact ? 13 : 16);
    const qreal labelH = QFontMetricsF(labelFont).height();
    const qreal smallH = QFontMetricsF(smallFont).height();
    const qreal pillH = m_compact ? 24 : 32;
    const qreal barAbove = smallH + 6 + smallH + 6 + 6; // bar, bookings, free starts
    qreal pad = m_compact ? 14 : 22;
    // A low card (one column of four on a small screen) has no room for the label
    // between the top row and the bar: it moves into the top row, between the state and
    // the occupancy.
    const bool labelOnTop = r.height() - 2 * pad < pillH + 6 + labelH + 8 + barAbove;
    // With small text 16 high and a label 28 high, a compact card needs 24 + 6 + 28 + 8 + 50 plus
    // two pads of 14, so below 144 the label moves up. The pad shrinks only after that test, so
    // the smaller pad cannot flip the choice back.
    if (labelOnTop)
        pad = std::min(pad, 10.0);
    const QRectF inner = r.adjusted(pad, pad, -pad, -pad);
    // With the label up here the row is as high as the taller of pill and label, and each piece is
    // centred in it.
    const qreal rowH = labelOnTop ? std::max(pillH, labelH) : pillH;
    // Without this, boxes from earlier paints would pile up.
    m_drawn.clear();
    p.save();
    p.setClipPath(shape);
    // Top row: state pill and occupancy.
    const QFont pillFont = KioskPaint::font(m_compact ? 12 : 15, QFont::Bold, false, 0.6);
    const QString state = m_inUse ? L10n::tr(QStringLiteral("In use")) : L10n::tr(QStringLiteral("Free now"));
    const QPointF pillAt(inner.left(), inner.top() + (rowH - pillH) / 2);
    const qreal pillW = pill(p, pillAt, pillH, state, pillFont, colour(m_inUse ? Kiosk::kRed : Kiosk::kGreen), Qt::white,
                             m_compact ? 10 : 14);
    m_drawn << KioskPaint::DrawnBox{QStringLiteral("state"), QRectF(pillAt, QSizeF(pillW, pillH))};
    const QString percentText = QString::number(percent()) + QStringLiteral("%");
    const QFont percentFont = KioskPaint::font(m_compact ? 18 : 24, QFont::Bold, true);
    const qreal percentW = line(p, QRectF(inner.left(), inner.top(), inner.width(), rowH), percentText, percentFont,
                                Qt::white, Qt::AlignRight | Qt::AlignVCenter);
    const qreal percentH = QFontMetricsF(percentFont).height();
    m_drawn << KioskPaint::DrawnBox{QStringLiteral("occupancy"),
                                    QRectF(inner.right() - percentW, inner.top() + (rowH - percentH) / 2, percentW, percentH)};

    // From here y is the top of the piece being drawn, and it moves up the card.
    qreal y = inner.bottom() - smallH;
    const qreal slotsW = line(p, QRectF(inner.left(), y, inner.width(), smallH), m_slots,
                              KioskPaint::font(m_compact ? 13 : 16, QFont::DemiBold), colour(Kiosk::kGreen));
    m_drawn << KioskPaint::DrawnBox{QStringLiteral("slots"), QRectF(inner.left(), y, slotsW, smallH)};
    y -= smallH + 6;
    const qreal bookingsW = line(p, QRectF(inner.left(), y, inner.width(), smallH), m_bookings, smallFont, white(0.75));
    m_drawn << KioskPaint::DrawnBox{QStringLiteral("bookings"), QRectF(inner.left(), y, bookingsW, smallH)};
    // Six for the gap and six for the bar's own height, as y is the bar's top.
    y -= 6 + 6;
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.15));
    p.drawRoundedRect(QRectF(inner.left(), y, inner.width(), 6), 3, 3);
    p.setBrush(colour(Kiosk::occupancyColour(m_occupancy)));
    // Nothing is filled at zero. Otherwise the fill is at least 6 wide, so that its round ends of
    // radius 3 keep their form: 1% of 300 would be 3 and is drawn as 6.
    if (m_occupancy > 0)
        p.drawRoundedRect(QRectF(inner.left(), y, std::max(6.0, inner.width() * m_occupancy), 6), 3, 3);
    m_drawn << KioskPaint::DrawnBox{QStringLiteral("bar"), QRectF(inner.left(), y, inner.width(), 6)};
    const QString label = RoomBooking::roomLabel(m_room);
    QRectF labelRect;
    if (labelOnTop) {
        // With inner running from 10 to 290, a pill of 60 and a percentage of 40, the label gets
        // 82 to 238, which leaves 12 clear on each side.
        const qreal left = inner.left() + pillW + 12;
        labelRect = QRectF(left, inner.top() + (rowH - labelH) / 2, inner.right() - percentW - 12 - left, labelH);
    } else {
        labelRect = QRectF(inner.left(), y - labelH - 8, inner.width(), labelH);
    }
    const qreal labelW = line(p, labelRect, label, labelFont, Qt::white);
    m_drawn << KioskPaint::DrawnBox{QStringLiteral("label"), QRectF(labelRect.topLeft(), QSizeF(labelW, labelH))};
    // Ends the clip before the border is drawn, or the outer half of its pen would be cut off.
    p.restore();

    // Border: thicker red while in use; a focus ring for the keyboard.
    p.setBrush(Qt::NoBrush);
    if (m_inUse)
        p.setPen(QPen(colour(Kiosk::kRed), 4));
    else
        p.setPen(QPen(white(0.10), 1));
    p.drawPath(shape);
    if (hasFocus()) {
        p.setPen(QPen(white(0.9), 2, Qt::DashLine));
        p.drawRoundedRect(r.adjusted(4, 4, -4, -4), radius - 3, radius - 3);
    }
}

void KioskRoomCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

