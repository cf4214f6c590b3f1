/*
 * Builds and paints one notification card and turns pointer and keyboard input into two signals,
 * tapped and swiped, leaving the opening or removal to whoever listens. The icon and its colour
 * come from a table indexed by notification type. Press, move and release share a pressed flag, a
 * start point and a horizontal offset that is zero at rest and negative during a swipe. That
 * offset moves the content widget and the painted card together, which uncovers the red area
 * beneath.
 */
#include "widgets/notifications/notification_item.h"

#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "utils/notification_rules.h"
#include "utils/service_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <array>

namespace {

// The table below copies these colours while it is being initialised, so they must stay declared
// above it.
const QColor kBlue(0x3B, 0x82, 0xF6);
const QColor kItemGreen(0x10, 0xB9, 0x81);
const QColor kItemOrange(0xF9, 0x73, 0x16);
const QColor kItemRed(0xEF, 0x44, 0x44);
const QColor kDeepOrange(0xEA, 0x58, 0x0C);

// In the order of NotificationType.
const std::array<NotificationTypeStyle, 13> kStyles{{
    {"mail_outline", kBlue},                  // BOOKING_INVITATION
    {"check_circle_outline", kItemGreen},         // BOOKING_CONFIRMED
    {"verified", kItemGreen},                     // BOOKING_APPROVED
    {"update", kItemOrange},                      // BOOKING_UPDATED
    {"highlight_off", kItemRed},                  // BOOKING_CANCELLED
    {"priority_high", kDeepOrange},           // BOOKING_IMPORTANT_CHANGE
    {"event_repeat", kBlue},                  // BOOKING_RESCHEDULED
    {"edit", QColor(0xF5, 0x9E, 0x0B)},       // BOOKING_NEED_EDIT
    {"calendar_month", QColor(0x8B, 0x5C, 0xF6)}, // BOOKING_NEED_RESCHEDULE
    {"block", kItemRed},                          // BOOKING_NOT_APPROVED
    {"rate_review", QColor(0xF0, 0x5E, 0x1B)}, // BOOKING_UNDER_REVIEW
    {"person_add_alt", kItemGreen},               // PARTICIPANT_CONFIRMED
    {"person_remove", kItemRed},                  // PARTICIPANT_REJECTED
}};

// The square behind a type's glyph: the same colour twice, faint for the rounded background and
// full for the icon on top.
class IconTile : public QWidget
{
public:
    IconTile(NotificationType type, QWidget *parent) : QWidget(parent), m_style(typeStyle(type))
    {
        setFixedSize(40, 40);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The 24 px glyph gets a 28 px label, which leaves 6 px on every side of the 40 px tile.
        layout->addWidget(iconLabel(QString::fromLatin1(m_style.icon), 24, m_style.colour, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_style.colour;
        // Only this local copy is made translucent; the stored style keeps its full colour.
        fill.setAlphaF(0.10f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    NotificationTypeStyle m_style;
};

} // namespace

NotificationTypeStyle typeStyle(NotificationType type)
{
    // The enum value is the row number, so a type must lie in 0 to 12. A new or moved type needs
    // its row at the same position in the table, or later types take the wrong icon.
    return kStyles[std::size_t(type)];
}

QLabel *iconLabel(const QString &ligature, int pixelSize, const QColor &colour, QWidget *parent)
{
    auto *label = Icon::glyphLabel(ligature, pixelSize, parent);
    // HexArgb keeps the alpha channel in the style sheet, so a translucent colour stays
    // translucent: opaque blue becomes "#ff3b82f6".
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
    label->setAlignment(Qt::AlignCenter);
    // The 4 extra pixels give the glyph a 2 px margin all round.
    label->setFixedSize(pixelSize + 4, pixelSize + 4);
    return label;
}

QWidget *buildNotificationIcon(NotificationType type, QWidget *parent)
{
    auto *tile = new IconTile(type, parent);
    tile->setObjectName(QStringLiteral("notificationIcon"));
    return tile;
}

// The age is worked out once against `now`, and the unread look of the labels is also fixed here;
// a card does not refresh these by itself.
NotificationCard::NotificationCard(const AppNotification &notification, const QDateTime &now, QWidget *parent)
    : QFrame(parent), m_notification(notification)
{
    // The id in the name tells the cards of one list apart.
    setObjectName(QStringLiteral("notificationCard_") + notification.id());
    // An entry of the drawer's list that opens from the keyboard as from a tap; an
    // unread one says so, as its dot does.
    // Its words come from other people: they read in the order they were stored.
    const QString shownTitle = ServiceText::inStoredOrder(notification.title());
    setAccessibleName(notification.isRead() ? shownTitle : shownTitle + QStringLiteral(", ") + L10n::tr("unread"));
    // Keyboard activation emits the same signal as a click, so listeners need only one handler.
    KeyboardAccess::makeActivatable(this, [this] { Q_EMIT tapped(m_notification); }, QAccessible::ListItem);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground, false);

    const bool dark = ThemeProvider::instance().isDark();
    const bool unread = !notification.isRead();
    const QString grey = dark ? QStringLiteral("#9CA3AF") : QStringLiteral("#6B7280");
    const QString text = dark ? QStringLiteral("#F9FAFB") : QStringLiteral("#111827");

    // Everything visible on the card except its background and border lives in this child, so a
    // swipe can shift it all with one move.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("cardContent"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);

    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // Aligned to the top so the icon stays beside the title when a long message makes the card
    // tall.
    row->addWidget(buildNotificationIcon(notification.type(), m_content), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto *title = new QLabel(shownTitle, m_content);
    title->setObjectName(QStringLiteral("notificationTitle"));
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: %2;")
                             .arg(text, unread ? QStringLiteral("700") : QStringLiteral("500")));
    title->setWordWrap(true);
    // The title takes all the spare width, which pushes the unread dot to the far edge.
    titleRow->addWidget(title, 1);
    if (unread) {
        auto *dot = new QWidget(m_content);
        dot->setObjectName(QStringLiteral("unreadDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: #3B82F6; border-radius: 4px;"));
        titleRow->addWidget(dot, 0, Qt::AlignVCenter);
    }
    column->addLayout(titleRow);

    auto *message = new QLabel(m_content);
    message->setObjectName(QStringLiteral("notificationMessage"));
    message->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(grey));
    // The whole message, wrapped to the card's width: a cut message may lose the very
    // words (a date, a room) the user needs.
    message->setWordWrap(true);
    message->setText(ServiceText::inStoredOrder(notification.message()));
    // Plain text, so characters in a message that look like markup are shown as they are and not
    // interpreted.
    message->setTextFormat(Qt::PlainText);
    column->addWidget(message);

    auto *age = new QLabel(NotificationRules::relativeAge(notification.createdAt(), now), m_content);
    age->setObjectName(QStringLiteral("notificationAge"));
    age->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(grey));
    column->addWidget(age);
    row->addLayout(column, 1);
}

void NotificationCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = ThemeProvider::instance().isDark();
    // The pen is centred on the outline, so the 2 px border of an unread card reaches 1 px
    // outwards; this inset keeps it inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The red is painted first and the card over it, so only the strip the card has left stays
    // red: at an offset of -60, the 60 px at the right.
    if (m_dragX < 0) {
        // What the swipe uncovers: red with a white bin at the trailing side.
        QPainterPath path;
        path.addRoundedRect(r, 12, 12);
        p.fillPath(path, QColor(0xEF, 0x44, 0x44));
        QFont font(QStringLiteral("Material Icons"));
        font.setPixelSize(24);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(r.adjusted(0, 0, -20, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("delete"));
    }
    // Must use the same offset as m_content, or the words would slide apart from the card behind
    // them.
    const QRectF card = r.translated(m_dragX, 0);
    const bool unread = !m_notification.isRead();
    QColor border = unread ? QColor(0x3B, 0x82, 0xF6, 140) : (dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 25));
    p.setPen(QPen(border, unread ? 2.0 : 1.0));
    p.setBrush(dark ? QColor(0x1F, 0x29, 0x37) : Qt::white);
    p.drawRoundedRect(card, 12, 12);
}

void NotificationCard::keyPressEvent(QKeyEvent *event)
{
    // What the swipe does with a pointer, Delete does from the keyboard.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Holding the key down emits once. The repeats are still accepted, so they do not travel
        // on to a parent widget.
        if (!event->isAutoRepeat())
            Q_EMIT swiped(m_notification);
        return;
    }
    QFrame::keyPressEvent(event);
}

void NotificationCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // From here until the left button is released, moves count as a drag measured from this point;
    // other buttons never start one.
    m_pressed = true;
    m_pressAt = event->position().toPoint();
    m_dragX = 0;
}

void NotificationCard::mouseMoveEvent(QMouseEvent *event)
{
    // Ignores moves that no left press on this card began.
    if (!m_pressed)
        return;
    // Only towards the leading edge.
    m_dragX = std::min(0, event->position().toPoint().x() - m_pressAt.x());
    // The child widget is moved by hand, while the background is painted by the card itself and
    // needs the repaint asked for below.
    m_content->move(m_dragX, 0);
    update();
}

void NotificationCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // The distance is saved before the reset, and the card is back at rest before any signal goes
    // out, whatever the receiver then does with it.
    const int dx = m_dragX;
    m_dragX = 0;
    m_content->move(0, 0);
    update();
    // More than a third of the width counts as a swipe: on a 300 px card, -101 does and -100 does
    // not.
    if (dx < -width() / 3) {
        Q_EMIT swiped(m_notification);
        return;
    }
    // Under 8 px of leftward travel is a slightly unsteady click. Anything between that and the
    // swipe threshold, such as -8 to -100 on a 300 px card, emits nothing, so a half-made swipe
    // can be abandoned.
    if (std::abs(dx) < 8)
        Q_EMIT tapped(m_notification);
}
