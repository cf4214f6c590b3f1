#include "widgets/tickets/ticket_list_rows.h"

#include "l10n/l10n.h"
#include "services/tickets/ticket_list.h"
#include "services/tickets/ticket_preview.h"
#include "utils/service_text.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/user_avatar.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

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

    void setStatus(TicketStatus status)
    {
        if (status != m_status) {
            m_status = status;
            update();
        }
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

// The archived header's words laid out to a width: the lines break between words (inside
// a word only when one alone is wider than the room), so a long translation takes another
// line, and the row grows, instead of losing its end.
class HeaderText
{
public:
    HeaderText(const QString &text, const QFont &font, qreal room) : m_layout(text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        m_layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(std::max<qreal>(1, room));
            line.setPosition(QPointF(0, y));
            m_lastLine = QRectF(0, y, line.naturalTextWidth(), line.height());
            y += line.height();
            m_lines << text.mid(line.textStart(), line.textLength()).trimmed();
            m_width = std::max(m_width, line.naturalTextWidth());
        }
        m_layout.endLayout();
        m_height = y;
    }

    const QStringList &lines() const { return m_lines; }
    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    QRectF lastLine() const { return m_lastLine; }
    void draw(QPainter &p, const QPointF &topLeft) const { m_layout.draw(&p, topLeft); }

private:
    QTextLayout m_layout;
    QStringList m_lines;
    qreal m_width = 0;
    qreal m_height = 0;
    QRectF m_lastLine;
};

QFont headerFont(const QWidget *w)
{
    QFont f = w->font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}

// The separator's text starts right of the archive icon and keeps 16 pixels clear of the
// right edge; 10 pixels above and below it.
constexpr qreal kHeaderTextLeft = 44;
constexpr qreal kSeparatorRightGap = 16;
constexpr int kSeparatorPad = 10;
// The folding header keeps the arrow's box, 40 pixels at the right (the arrow's own
// drawing stands clear inside it); 12 pixels above and below its text.
constexpr qreal kArrowRoom = 40;
constexpr qreal kPillGap = 8;
constexpr int kHeaderPad = 12;

qreal countPillWidth(const QWidget *w, int count)
{
    QFont pillFont = w->font();
    pillFont.setPixelSize(11);
    pillFont.setWeight(QFont::Bold);
    return std::max<qreal>(20, QFontMetricsF(pillFont).horizontalAdvance(QString::number(count)) + 12);
}

// Where the folding header puts its text and its count: the count follows the text's
// last line, or starts a line of its own under the text when that line leaves it no
// room, so the words keep the whole width up to the arrow.
struct HeaderPlace
{
    QRectF text;
    QRectF pill;
    int needed = 0; // the row's height for it
};

HeaderPlace placeHeader(const HeaderText &text, qreal pillWidth, int width, int height)
{
    HeaderPlace out;
    const QRectF last = text.lastLine();
    const bool inLine = kHeaderTextLeft + last.width() + kPillGap + pillWidth <= width - kArrowRoom;
    const qreal block = text.height() + (inLine ? 0 : 4 + 20);
    out.needed = int(std::ceil(block)) + 2 * kHeaderPad;
    const qreal top = (height - block) / 2;
    out.text = QRectF(kHeaderTextLeft, top, text.width(), text.height());
    out.pill = inLine ? QRectF(kHeaderTextLeft + last.width() + kPillGap, top + last.center().y() - 10, pillWidth, 20)
                      : QRectF(kHeaderTextLeft, top + text.height() + 4, pillWidth, 20);
    return out;
}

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
    : QAbstractButton(parent), m_ticketId(ticket.id())
{
    setObjectName(QStringLiteral("ticketRow_") + ticket.id());
    setFocusPolicy(Qt::StrongFocus);
    // A button keeps its preferred width by default; a row takes its list's.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // An entry of the ticket list on the accessibility bus; pressing it opens the ticket.
    KeyboardAccess::makeActivatable(this, [this] { click(); }, QAccessible::ListItem);
    setCursor(Qt::PointingHandCursor);
    setTicket(ticket, person, viewerId, look);
}

void TicketRow::setTicket(const Ticket &ticket, const User &person, const QString &viewerId, Look look)
{
    Q_ASSERT(ticket.id() == m_ticketId);
    const bool resized = look.avatarSize != m_look.avatarSize;
    // Other people's words read in the order they were stored (ServiceText::inStoredOrder).
    m_title = ServiceText::inStoredOrder(ticket.title());
    m_status = ticket.status();
    m_look = look;
    KeyboardAccess::setChoiceState(this, look.selected);
    m_time = TicketList::timeLabel(TicketList::lastActivity(ticket), now());
    m_preview = ServiceText::inStoredOrder(previaDaConversa(ticket.description(), TicketList::lastMessage(ticket)));
    m_unread = TicketList::unreadCount(ticket, viewerId);
    const QString personName = ServiceText::inStoredOrder(person.name());
    m_initial = personName.isEmpty() ? QStringLiteral("?") : personName.left(1).toUpper();
    setToolTip(m_title);
    QString name = m_title + QStringLiteral(", ") + Ticket::statusLabel(ticket.status());
    if (m_unread > 0)
        name += QStringLiteral(", ") + L10n::trArgs("%s unread", {badgeText()});
    setAccessibleName(name);
    setAccessibleDescription(m_preview);

    const int size = m_look.avatarSize;
    // A picture already shown stays (no new load, no fade-in again) while it is the
    // same person's at the same size.
    const QString avatarUrl = TicketList::_getAvatarUrl(person.avatarUrl()).isEmpty() ? QString() : *person.avatarUrl();
    const QString avatarKey = avatarUrl.isEmpty() ? QString() : avatarUrl + u'\n' + personName;
    if (m_avatar && (resized || avatarKey != m_avatarKey)) {
        delete m_avatar;
        m_avatar = nullptr;
    }
    m_avatarKey = avatarKey;
    if (!m_avatar && !avatarUrl.isEmpty()) {
        auto *avatar = new AvatarDoUsuario(avatarUrl, personName, size, this);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->setGeometry(16, (sizeHint().height() - size) / 2, size, size);
        avatar->show();
        m_avatar = avatar;
    }
    if (!m_dot)
        m_dot = new TicketStatusDot(m_status, this);
    static_cast<TicketStatusDot *>(m_dot)->setStatus(m_status);
    m_dot->move(16 + size - 18, (sizeHint().height() - size) / 2 + size - 18);
    m_dot->raise();
    if (resized)
        updateGeometry();
    update();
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

int archivedHeadingMinWidth(const QWidget *context, bool staff)
{
    // Laid out to no width at all, each line holds one word: the widest line is the
    // widest word.
    QTextLayout layout(L10n::tr("Archived Conversations"), headerFont(context));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // A pixel for the rounding of the laid-out line.
    return int(std::ceil(kHeaderTextLeft + widest + (staff ? kArrowRoom : kSeparatorRightGap))) + 1;
}

ArchivedSeparator::ArchivedSeparator(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
{
    setObjectName(QStringLiteral("archivedSeparator"));
    setAccessibleName(L10n::tr("Archived Conversations"));
    setMinimumHeight(40);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ArchivedSeparator::restyle(bool dark)
{
    m_dark = dark;
    setAccessibleName(L10n::tr("Archived Conversations"));
    // The text may take another number of lines in a new language.
    updateGeometry();
    update();
}

int ArchivedSeparator::heightForWidth(int width) const
{
    const HeaderText text(L10n::tr("Archived Conversations"), headerFont(this),
                          width - kHeaderTextLeft - kSeparatorRightGap);
    return std::max(minimumHeight(), int(std::ceil(text.height())) + 2 * kSeparatorPad);
}

QStringList ArchivedSeparator::textLines() const
{
    return HeaderText(L10n::tr("Archived Conversations"), headerFont(this), width() - kHeaderTextLeft - kSeparatorRightGap)
        .lines();
}

QRectF ArchivedSeparator::textRect() const
{
    const HeaderText text(L10n::tr("Archived Conversations"), headerFont(this),
                          width() - kHeaderTextLeft - kSeparatorRightGap);
    return QRectF(kHeaderTextLeft, (height() - text.height()) / 2, text.width(), text.height());
}

void ArchivedSeparator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = rowInk(m_dark, 0.4);
    Icon::paint(p, QRectF(16, 0, 20, height()), QStringLiteral("archive"), 18, colour);
    p.setPen(colour);
    // A narrow list (a long translation beside the conversation) wraps the text.
    const HeaderText text(L10n::tr("Archived Conversations"), headerFont(this),
                          width() - kHeaderTextLeft - kSeparatorRightGap);
    text.draw(p, QPointF(kHeaderTextLeft, (height() - text.height()) / 2));
}

ArchivedHeaderRow::ArchivedHeaderRow(int count, bool expanded, bool dark, QWidget *parent)
    : QAbstractButton(parent), m_count(count), m_expanded(expanded), m_dark(dark)
{
    setObjectName(QStringLiteral("archivedHeader"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setState(count, expanded, dark);
}

void ArchivedHeaderRow::setState(int count, bool expanded, bool dark)
{
    m_count = count;
    m_expanded = expanded;
    m_dark = dark;
    setAccessibleName(L10n::tr("Archived Conversations") + QStringLiteral(" (") + QString::number(count)
                      + QStringLiteral(")"));
    setAccessibleDescription(expanded ? L10n::tr("Hide archived tickets") : L10n::tr("Show archived tickets"));
    KeyboardAccess::setExpandedState(this, expanded);
    // The count and the words (in a new language) may take another line.
    updateGeometry();
    update();
}

void ArchivedHeaderRow::keyPressEvent(QKeyEvent *event)
{
    activateOnEnter(this, event);
    if (!event->isAccepted())
        QAbstractButton::keyPressEvent(event);
}

qreal ArchivedHeaderRow::textRoom(int width) const
{
    return width - kHeaderTextLeft - kArrowRoom;
}

int ArchivedHeaderRow::heightForWidth(int width) const
{
    const HeaderText text(L10n::tr("Archived Conversations"), headerFont(this), textRoom(width));
    return std::max(minimumHeight(), placeHeader(text, countPillWidth(this, m_count), width, 0).needed);
}

QStringList ArchivedHeaderRow::textLines() const
{
    return HeaderText(L10n::tr("Archived Conversations"), headerFont(this), textRoom(width())).lines();
}

QRectF ArchivedHeaderRow::textRect() const
{
    const HeaderText text(L10n::tr("Archived Conversations"), headerFont(this), textRoom(width()));
    return placeHeader(text, countPillWidth(this, m_count), width(), height()).text;
}

QRectF ArchivedHeaderRow::countRect() const
{
    const HeaderText text(L10n::tr("Archived Conversations"), headerFont(this), textRoom(width()));
    return placeHeader(text, countPillWidth(this, m_count), width(), height()).pill;
}

void ArchivedHeaderRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse())
        p.fillRect(rect(), rowInk(m_dark, 0.03));
    const QColor colour = rowInk(m_dark, 0.6);
    Icon::paint(p, QRectF(16, 0, 20, height()), QStringLiteral("archive"), 18, colour);
    p.setPen(colour);
    // A narrow list wraps the text.
    const HeaderText text(L10n::tr("Archived Conversations"), headerFont(this), textRoom(width()));
    const HeaderPlace place = placeHeader(text, countPillWidth(this, m_count), width(), height());
    text.draw(p, place.text.topLeft());

    QFont pillFont = font();
    pillFont.setPixelSize(11);
    pillFont.setWeight(QFont::Bold);
    p.setPen(Qt::NoPen);
    p.setBrush(rowInk(m_dark, 0.12));
    p.drawRoundedRect(place.pill, 10, 10);
    p.setFont(pillFont);
    p.setPen(colour);
    p.drawText(place.pill, Qt::AlignCenter, QString::number(m_count));

    Icon::paint(p, QRectF(width() - kArrowRoom, 0, 24, height()),
                m_expanded ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"), 22, colour);
}
