#include "widgets/tickets/ticket_list_rows.h"

#include "l10n/l10n.h"
#include "services/tickets/ticket_list.h"
#include "services/tickets/ticket_preview.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/user_avatar.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

std::function<QDateTime()> &rowClock()
{
    static std::function<QDateTime()> c;
    return c;
}

QColor rowInk(bool dark, qreal alpha = 1.0)
{
    QColor c = dark ? QColor(Qt::white) : QColor(Qt::black);
    c.setAlphaF(alpha);
    return c;
}

const QColor kRowGrey(0xFF9E9E9E);

// The small white circle with the status icon, above the avatar.
class TicketStatusDot : public QWidget
{
public:
    TicketStatusDot(TicketStatus status, QWidget *parent) : QWidget(parent), m_status(status)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(r.translated(0, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(r);
        const TicketStatusBadge badge = ticketStatusBadge(m_status);
        Icon::paint(p, r, QString::fromLatin1(badge.icon), 14, QColor::fromRgba(badge.colour));
    }

private:
    TicketStatus m_status;
};

void activateOnEnter(QAbstractButton *button, QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        button->click();
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace

TicketStatusBadge ticketStatusBadge(TicketStatus status)
{
    switch (status) {
    case TicketStatus::RESOLVED: return {"check_circle", 0xFF4CAF50};
    case TicketStatus::CLOSED: return {"cancel", 0xFF9E9E9E};
    case TicketStatus::WAITING_USER: return {"schedule", 0xFFFF9800};
    case TicketStatus::IN_PROGRESS: return {"pending", 0xFF9C27B0};
    case TicketStatus::OPEN:
    case TicketStatus::WAITING_ADMIN: break;
    }
    return {"circle", 0xFF2196F3};
}

void TicketRow::setClockForTesting(std::function<QDateTime()> c)
{
    rowClock() = std::move(c);
}

QDateTime TicketRow::now()
{
    return rowClock() ? rowClock()() : QDateTime::currentDateTimeUtc();
}

TicketRow::TicketRow(const Ticket &ticket, const User &person, const QString &viewerId, Look look, QWidget *parent)
    : QAbstractButton(parent), m_ticketId(ticket.id()), m_title(ticket.title()), m_status(ticket.status()), m_look(look)
{
    setObjectName(QStringLiteral("ticketRow_") + ticket.id());
    setFocusPolicy(Qt::StrongFocus);
    // A button keeps its preferred width by default; a row takes its list's.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // An entry of the ticket list on the accessibility bus; pressing it opens the ticket.
    KeyboardAccess::makeActivatable(this, [this] { click(); }, QAccessible::ListItem);
    KeyboardAccess::setChoiceState(this, look.selected);
    setCursor(Qt::PointingHandCursor);
    m_time = TicketList::timeLabel(TicketList::lastActivity(ticket), now());
    m_preview = previaDaConversa(ticket.description(), TicketList::lastMessage(ticket));
    m_unread = TicketList::unreadCount(ticket, viewerId);
    m_initial = person.name().isEmpty() ? QStringLiteral("?") : person.name().left(1).toUpper();
    setToolTip(ticket.title());
    QString name = ticket.title() + QStringLiteral(", ") + Ticket::statusLabel(ticket.status());
    if (m_unread > 0)
        name += QStringLiteral(", ") + L10n::trArgs("%s unread", {badgeText()});
    setAccessibleName(name);
    setAccessibleDescription(m_preview);

    const int size = m_look.avatarSize;
    if (!TicketList::_getAvatarUrl(person.avatarUrl()).isEmpty()) {
        auto *avatar = new AvatarDoUsuario(*person.avatarUrl(), person.name(), size, this);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->setGeometry(16, (sizeHint().height() - size) / 2, size, size);
        m_avatar = avatar;
    }
    auto *dot = new TicketStatusDot(m_status, this);
    dot->move(16 + size - 18, (sizeHint().height() - size) / 2 + size - 18);
    dot->raise();
}

QString TicketRow::badgeText() const
{
    return TicketList::unreadBadge(m_unread);
}

QSize TicketRow::sizeHint() const
{
    return {260, m_look.avatarSize + 24};
}

QSize TicketRow::minimumSizeHint() const
{
    return {m_look.avatarSize + 100, m_look.avatarSize + 24};
}

void TicketRow::keyPressEvent(QKeyEvent *event)
{
    activateOnEnter(this, event);
    if (!event->isAccepted())
        QAbstractButton::keyPressEvent(event);
}

void TicketRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_look.dark;
    if (m_look.selected)
        p.fillRect(rect(), rowInk(dark, m_look.selectedAlpha));
    else if (underMouse())
        p.fillRect(rect(), rowInk(dark, 0.03));

    const int size = m_look.avatarSize;
    const QRectF avatar(16, (height() - size) / 2.0, size, size);
    if (!m_avatar) {
        QLinearGradient g(avatar.topLeft(), avatar.bottomRight());
        g.setColorAt(0, dark ? QColor(Qt::white) : QColor(Qt::black));
        g.setColorAt(1, dark ? QColor(0xFFBDBDBD) : QColor(0xFF616161));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(avatar);
        QFont f = font();
        f.setPixelSize(size * 2 / 5);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(dark ? Qt::black : Qt::white);
        p.drawText(avatar, Qt::AlignCenter, m_initial);
    }

    const bool unread = m_unread > 0;
    const qreal left = avatar.right() + 14;
    const qreal right = width() - 16;
    const qreal mid = height() / 2.0;

    QFont timeFont = font();
    timeFont.setPixelSize(12);
    timeFont.setWeight(unread ? QFont::DemiBold : QFont::Normal);
    const QFontMetricsF tm(timeFont);
    const qreal timeWidth = tm.horizontalAdvance(m_time);
    p.setFont(timeFont);
    p.setPen(unread ? rowInk(dark) : kRowGrey);
    p.drawText(QRectF(right - timeWidth, mid - 24, timeWidth, 22), Qt::AlignRight | Qt::AlignVCenter, m_time);

    QFont titleFont = font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(unread ? QFont::Bold : QFont::Medium);
    const QFontMetricsF fm(titleFont);
    const qreal titleWidth = std::max<qreal>(0, right - timeWidth - 8 - left);
    p.setFont(titleFont);
    p.setPen(rowInk(dark));
    p.drawText(QRectF(left, mid - 24, titleWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(m_title, Qt::ElideRight, titleWidth));

    QFont previewFont = font();
    previewFont.setPixelSize(13);
    previewFont.setWeight(unread ? QFont::Medium : QFont::Normal);
    qreal previewRight = right;
    if (unread) {
        QFont pillFont = font();
        pillFont.setPixelSize(11);
        pillFont.setWeight(QFont::Bold);
        const QString text = badgeText();
        const qreal w = std::max<qreal>(20, QFontMetricsF(pillFont).horizontalAdvance(text) + 12);
        const QRectF pill(right - w, mid + 4, w, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(rowInk(dark));
        p.drawRoundedRect(pill, 10, 10);
        p.setFont(pillFont);
        p.setPen(dark ? Qt::black : Qt::white);
        p.drawText(pill, Qt::AlignCenter, text);
        previewRight = pill.left() - 8;
    }
    const qreal previewWidth = std::max<qreal>(0, previewRight - left);
    p.setFont(previewFont);
    p.setPen(unread ? rowInk(dark, dark ? 0.9 : 0.8) : kRowGrey);
    p.drawText(QRectF(left, mid + 2, previewWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(previewFont).elidedText(m_preview, Qt::ElideRight, previewWidth));
}

ArchivedSeparator::ArchivedSeparator(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
{
    setObjectName(QStringLiteral("archivedSeparator"));
    setAccessibleName(L10n::tr("Archived Conversations"));
    setMinimumHeight(40);
}

void ArchivedSeparator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = rowInk(m_dark, 0.4);
    Icon::paint(p, QRectF(16, 0, 20, height()), QStringLiteral("archive"), 18, colour);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(colour);
    // A narrow list (a long translation beside the conversation) cuts the text with an
    // ellipsis, as the staff inbox's archived header does.
    const qreal room = width() - 60;
    p.drawText(QRectF(44, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f).elidedText(L10n::tr("Archived Conversations"), Qt::ElideRight, room));
}

ArchivedHeaderRow::ArchivedHeaderRow(int count, bool expanded, bool dark, QWidget *parent)
    : QAbstractButton(parent), m_count(count), m_expanded(expanded), m_dark(dark)
{
    setObjectName(QStringLiteral("archivedHeader"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setAccessibleName(L10n::tr("Archived Conversations") + QStringLiteral(" (") + QString::number(count)
                      + QStringLiteral(")"));
    setAccessibleDescription(expanded ? L10n::tr("Hide archived tickets") : L10n::tr("Show archived tickets"));
    KeyboardAccess::setExpandedState(this, expanded);
}

void ArchivedHeaderRow::keyPressEvent(QKeyEvent *event)
{
    activateOnEnter(this, event);
    if (!event->isAccepted())
        QAbstractButton::keyPressEvent(event);
}

void ArchivedHeaderRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse())
        p.fillRect(rect(), rowInk(m_dark, 0.03));
    const QColor colour = rowInk(m_dark, 0.6);
    Icon::paint(p, QRectF(16, 0, 20, height()), QStringLiteral("archive"), 18, colour);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(colour);
    const QString text = L10n::tr("Archived Conversations");
    const QFontMetricsF fm(f);
    const qreal textWidth = std::min<qreal>(fm.horizontalAdvance(text), width() - 44 - 80);
    p.drawText(QRectF(44, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text, Qt::ElideRight, textWidth));

    QFont pillFont = font();
    pillFont.setPixelSize(11);
    pillFont.setWeight(QFont::Bold);
    const QString count = QString::number(m_count);
    const qreal w = std::max<qreal>(20, QFontMetricsF(pillFont).horizontalAdvance(count) + 12);
    const QRectF pill(44 + textWidth + 8, height() / 2.0 - 10, w, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(rowInk(m_dark, 0.12));
    p.drawRoundedRect(pill, 10, 10);
    p.setFont(pillFont);
    p.setPen(colour);
    p.drawText(pill, Qt::AlignCenter, count);

    Icon::paint(p, QRectF(width() - 40, 0, 24, height()),
                m_expanded ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"), 22, colour);
}
