/*
 * Shows a ticket's conversation as a list: a model over the shared chat state, a delegate that
 * measures and paints plain messages, and a view that puts real widgets in the rows that need
 * them. Changes of the state have to be announced through the model's methods, because it keeps
 * its own message count and a copy of the pending messages. Scrolling and geometry changes queue a
 * pass that builds media rows near the viewport, releases distant ones and holds the visible rows
 * in place. Measuring, painting and hit tests share one cached Geometry. The keyboard rests on the
 * current row, and the event filter steers it through the controls inside.
 */
#include "widgets/tickets/ticket_chat_list.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "services/tickets/ticket_chat_state.h"
#include "utils/service_text.h"
#include "widgets/common/icon.h"
#include "widgets/tickets/audio_message_player.h"
#include "widgets/tickets/chat_bubble_look.h"
#include "widgets/tickets/ticket_chat_accessible.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace ChatBubbleLook;

namespace {

constexpr int kRowGap = 4;      // above and below each row (8 between two bubbles)
constexpr int kPadding = 8;     // inside a bubble
constexpr int kFileIcon = 32;
constexpr int kMetaGap = 2;
constexpr QRgb kListGrey = 0xFF9CA3AF;

QFont smallFont(const QFont &base)
{
    // Fixed in pixels, so the time and the file sizes stay small however large the message font
    // is.
    QFont f = base;
    f.setPixelSize(11);
    return f;
}

QFont boldFont(const QFont &base)
{
    QFont f = base;
    f.setWeight(QFont::DemiBold);
    return f;
}

QString fileLine(const TicketAttachment &a)
{
    return ticketchat::attachmentLabel(a.fileName()) + QStringLiteral("  ")
           + ticketchat::formatFileSize(a.fileSize());
}

QTextOption wrapOption()
{
    // Words wrap; a word longer than the line (an address) breaks inside rather than
    // running out of the bubble.
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The size of a message's text wrapped at `width`.
QSize textSize(QString text, const QFont &font, int width)
{
    // QTextLayout does not break at a newline; the line separator is what forces a new line there.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption());
    // Lines stand a font's leading apart, as the painter places them.
    const qreal leading = QFontMetricsF(font).leading();
    layout.beginLayout();
    // Starting one leading below zero cancels the one added before the first line, so n lines have
    // n - 1 gaps. Three lines of 15 with a leading of 2 end at 15, 32 and 49.
    qreal height = -leading, natural = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        natural = std::max(natural, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounded up so that no fraction of a line is cut off. The floor at zero covers a layout
    // without lines, where the height is still minus the leading.
    return {int(std::ceil(natural)), int(std::ceil(std::max<qreal>(0, height)))};
}

int widgetHeight(QWidget *w, int width)
{
    // Wrapping content has a different height at each width, so it is asked about the row's width;
    // its plain size hint would answer for some other width.
    if (w->hasHeightForWidth())
        return std::max(w->heightForWidth(width), w->minimumSizeHint().height());
    return std::max(w->sizeHint().height(), w->minimumHeight());
}

} // namespace

QPainterPath TicketChatDelegate::bubblePath(const QRectF &r, bool own)
{
    const double big = 12, small = 3;
    // The corner nearest the sender's side is the sharp one: bottom right for own bubbles, bottom
    // left for the others. The outline runs clockwise from the top left, using each corner as the
    // control point of its curve.
    const double bl = own ? big : small, br = own ? small : big;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + big);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + big);
    path.quadTo(r.left(), r.top(), r.left() + big, r.top());
    return path;
}

// ---- Model

TicketChatModel::TicketChatModel(TicketChatState *state, QObject *parent) : QAbstractListModel(parent), m_state(state)
{
}

int TicketChatModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows have no children.
    if (parent.isValid())
        return 0;
    // Counted from the model's own fields, not from the state, so the total changes only between
    // the begin and end calls that tell the views about it.
    return topRows() + m_messageCount + int(m_pending.size());
}

// The order is the card, the messages, then the pending ones: with a card and three messages, row
// 0 is the card, 1 to 3 are messages and 4 is the first pending. There is no upper bound here, so
// a row past the end also counts as pending; pending() returns null for it.
TicketChatModel::RowKind TicketChatModel::kind(int row) const
{
    if (m_hasTop && row == 0)
        return RowKind::top;
    return row < firstPendingRow() ? RowKind::message : RowKind::pending;
}

// The pointer leads into the state's data, so it must not be kept across a change of the
// conversation. Null means that the row is no message or that the state holds fewer messages than
// were announced.
const TicketMessage *TicketChatModel::message(int row) const
{
    if (row < 0 || kind(row) != RowKind::message)
        return nullptr;
    const int i = row - topRows();
    const auto &list = m_state->messages();
    return i < list.size() ? &list.at(i) : nullptr;
}

const ticketchat::PendingMessage *TicketChatModel::pending(int row) const
{
    const int i = row - firstPendingRow();
    // Rows above the pending block give a negative index, so this may be asked about any row.
    if (i < 0 || i >= m_pending.size())
        return nullptr;
    return &m_pending.at(i);
}

int TicketChatModel::rowOfMessageId(const QString &id) const
{
    const auto &list = m_state->messages();
    // Goes from newest to oldest and stays within both the state's list and the announced count,
    // so the result is a row that the views already know.
    for (int i = int(std::min<qsizetype>(list.size(), m_messageCount)) - 1; i >= 0; --i)
        if (list.at(i).id() == id)
            return rowOfMessage(i);
    return -1;
}

// One picture or sound is enough: the whole row is then built as a widget, while messages with
// only other files are painted.
bool TicketChatModel::hasMedia(const TicketMessage &message)
{
    for (const TicketAttachment &a : message.attachments())
        if (ticketchat::fileKind(a.fileName()) != ticketchat::FileKind::other)
            return true;
    return false;
}

QString TicketChatModel::spokenText(int row) const
{
    switch (kind(row)) {
    case RowKind::top:
        return m_state->ticket() ? ServiceText::inStoredOrder(m_state->ticket()->title()) : QString();
    case RowKind::message:
        if (const TicketMessage *m = message(row)) {
            // A message that is only a file is named by the file, so that no two of them
            // are heard as the same bare "You:".
            QString said = m->content();
            if (said.trimmed().isEmpty()) {
                QStringList files;
                for (const TicketAttachment &a : m->attachments())
                    files << L10n::trArgs(QStringLiteral("Attachment %s"), {a.fileName()});
                // An own message without text that carries a.pdf and b.zip is read in English as
                // "You: Attachment a.pdf, Attachment b.zip".
                said = files.join(QStringLiteral(", "));
            }
            return (m_state->isOwn(*m) ? L10n::tr(QStringLiteral("You")) : ServiceText::inStoredOrder(m->author().name()))
                   + QStringLiteral(": ") + said;
        }
        return {};
    case RowKind::pending:
        if (const auto *p = pending(row)) {
            QString said = p->content;
            if (said.trimmed().isEmpty() && p->carriesFile())
                said = L10n::trArgs(QStringLiteral("Attachment %s"), {p->fileName});
            return L10n::tr(QStringLiteral("You")) + QStringLiteral(": ") + said;
        }
        return {};
    }
    return {};
}

QString TicketChatModel::spokenDescription(int row) const
{
    QStringList parts;
    // The top card is neither a message nor pending, so its description stays empty.
    if (const TicketMessage *m = message(row)) {
        for (const TicketAttachment &a : m->attachments())
            parts << L10n::trArgs(QStringLiteral("Attachment %s"), {a.fileName()});
        parts << timeText(m->createdAt());
        parts << (m->readAt() ? L10n::tr(QStringLiteral("Read")) : L10n::tr(QStringLiteral("Not read yet")));
    } else if (const auto *p = pending(row)) {
        if (p->carriesFile())
            parts << L10n::trArgs(QStringLiteral("Attachment %s"), {p->fileName});
        parts << p->timestamp.toString(QStringLiteral("HH:mm"));
        // Failure goes before uploading if both flags are set; with neither, only the file and the
        // time are told.
        if (p->hasFailed)
            parts << L10n::tr(QStringLiteral("Failed"));
        else if (p->isUploading)
            parts << L10n::tr(QStringLiteral("Sending"));
    }
    return parts.join(QStringLiteral(", "));
}

QVariant TicketChatModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return spokenText(row);
    case Qt::AccessibleDescriptionRole:
        return spokenDescription(row);
    case KindRole:
        return int(kind(row));
    case IdRole:
        // Together with KindRole this identifies a row for the accessibility code, so it has to
        // stay the same while the row moves. The card has no id of its own and gets a fixed word.
        if (const TicketMessage *m = message(row))
            return m->id();
        if (const auto *p = pending(row))
            return p->id;
        return QStringLiteral("top");
    case OwnRole:
        if (const TicketMessage *m = message(row))
            return m_state->isOwn(*m);
        // Pending messages are not among the state's messages, but they come from this user and so
        // count as own.
        return kind(row) == RowKind::pending;
    case ReadRole:
        if (const TicketMessage *m = message(row))
            return m->readAt().has_value();
        return false;
    case FileLinesRole: {
        QStringList lines;
        if (const TicketMessage *m = message(row))
            for (const TicketAttachment &a : m->attachments())
                if (ticketchat::fileKind(a.fileName()) == ticketchat::FileKind::other)
                    lines << fileLine(a);
        return lines;
    }
    case MediaRole:
        if (const TicketMessage *m = message(row))
            return hasMedia(*m);
        return false;
    default:
        return {};
    }
}

void TicketChatModel::reset()
{
    beginResetModel();
    // This flag gates the whole model: until the ticket is there and loading is over, there are no
    // rows and the other change methods return at once. Another reset is needed when loading ends,
    // or the list stays empty.
    m_hasTop = m_state->ticket().has_value() && !m_state->loading();
    m_messageCount = m_hasTop ? int(m_state->messages().size()) : 0;
    m_pending = m_hasTop ? m_state->pending() : QList<ticketchat::PendingMessage>();
    endResetModel();
}

void TicketChatModel::olderAdded(int count)
{
    if (count <= 0 || !m_hasTop)
        return;
    // Older messages go in right under the card. With 20 of them, rows 1 to 20 are new and the
    // former row 1 becomes 21; persistent indexes move along, and row widgets with them. The state
    // must already hold the messages at its front, because message() reads from there.
    beginInsertRows({}, topRows(), topRows() + count - 1);
    m_messageCount += count;
    endInsertRows();
}

void TicketChatModel::inserted(int messageIndex)
{
    if (!m_hasTop)
        return;
    // The index counts within the state's messages, so the card's row has to be added to it.
    beginInsertRows({}, rowOfMessage(messageIndex), rowOfMessage(messageIndex));
    ++m_messageCount;
    endInsertRows();
}

void TicketChatModel::changed(int messageIndex)
{
    // A message that has not yet been announced as a row has nothing to refresh.
    if (!m_hasTop || messageIndex < 0 || messageIndex >= m_messageCount)
        return;
    const QModelIndex i = index(rowOfMessage(messageIndex));
    Q_EMIT dataChanged(i, i);
}

void TicketChatModel::pendingReset()
{
    if (!m_hasTop)
        return;
    if (!m_pending.isEmpty()) {
        // The pending block is replaced as a whole, not compared item by item. The old rows'
        // persistent indexes die here, so their widgets have to be set again for the new rows.
        beginRemoveRows({}, firstPendingRow(), firstPendingRow() + int(m_pending.size()) - 1);
        m_pending.clear();
        endRemoveRows();
    }
    const auto &now = m_state->pending();
    if (!now.isEmpty()) {
        beginInsertRows({}, firstPendingRow(), firstPendingRow() + int(now.size()) - 1);
        // Assigned between begin and end, as rowCount takes the list's size from it.
        m_pending = now;
        endInsertRows();
    }
}

// ---- Delegate

TicketChatDelegate::TicketChatDelegate(TicketChatList *list) : QStyledItemDelegate(list), m_list(list) {}

// Works out a message row in two stages. Parts are first stacked from the left edge of the
// bubble's content; only when the widest part is known can the bubble be placed and the parts
// moved to row coordinates.
TicketChatDelegate::Geometry TicketChatDelegate::measure(const TicketMessage &message, bool own, int rowWidth,
                                                         int maxBubble) const
{
    const QFont base = m_list->font();
    const QFontMetrics bold(boldFont(base));
    const QFontMetrics small(smallFont(base));
    const QString content = message.content();
    const bool hasText = !content.trimmed().isEmpty();
    QList<const TicketAttachment *> files;
    int mediaHeight = 0;
    for (const TicketAttachment &a : message.attachments()) {
        switch (ticketchat::fileKind(a.fileName())) {
        case ticketchat::FileKind::other:
            files << &a;
            break;
        case ticketchat::FileKind::audio:
            mediaHeight += 64; // a close guess; the built row gives the true height
            break;
        default:
            mediaHeight += kMediaSide;
            break;
        }
    }
    const bool hasFiles = !message.attachments().isEmpty();
    // File rows bring their own padding, so a bubble holding nothing but files adds none.
    const int pad = hasFiles && !hasText ? 0 : kPadding;
    // The floor keeps the width usable in a very narrow pane. With a limit of 300, text alone gets
    // 300 - 16 = 284; beside files it is inset by 8 more on each side and gets 268.
    const int innerMax = std::max(40, maxBubble - 2 * pad);
    Geometry g;
    // The icon or the two text lines, whichever is taller, between two paddings: lines of 18 and
    // 13 with a gap of 2 make 33, more than the icon's 32, so the row is 49 high.
    const int fileH = 2 * kPadding + std::max(kFileIcon, bold.height() + 2 + small.height());
    int contentW = 0;
    int y = pad;
    QList<QRect> fileRects;
    for (const TicketAttachment *a : files) {
        const int textW = std::max(bold.horizontalAdvance(ticketchat::attachmentLabel(a->fileName())),
                                   small.horizontalAdvance(ticketchat::formatFileSize(a->fileSize())));
        // Capped at the bubble's inner width; paint shortens a label that does not fit.
        const int w = std::min(innerMax, 2 * kPadding + kFileIcon + 8 + textW + 2);
        fileRects << QRect(0, y, w, fileH);
        contentW = std::max(contentW, w);
        y += fileH;
    }
    // Only room is set aside for media. Once the row's widget exists, sizeHint takes the height
    // from the widget instead.
    y += mediaHeight;
    if (mediaHeight)
        contentW = std::max(contentW, std::min(innerMax, kMediaSide));
    if (hasText) {
        const int textInset = hasFiles ? kPadding : 0;
        const int textMax = std::max(40, innerMax - 2 * textInset);
        const QSize size = textSize(content, base, textMax);
        const int w = std::min(textMax, size.width() + 2);
        g.text = QRect(textInset, y + textInset, w, size.height());
        // The bubble closes around the longest line, but the full limit is kept for painting:
        // wrapping at the narrower width could break lines that fitted when they were counted.
        g.wrapWidth = textMax;
        y += textInset + size.height();
        contentW = std::max(contentW, w + 2 * textInset);
    }
    const int bubbleW = contentW + 2 * pad;
    const int bubbleH = y + pad;
    const int x = own ? rowWidth - kBubbleSide - bubbleW : kBubbleSide;
    g.bubble = QRect(x, kRowGap, bubbleW, bubbleH);
    // Only the row gap is added vertically, because y already started at the padding; sideways the
    // parts started at 0 and still need it.
    const QPoint inner(x + pad, kRowGap);
    g.text.translate(inner);
    for (QRect r : fileRects) {
        // Files follow the sender's side inside a wider bubble.
        if (own)
            r.moveLeft(contentW - r.width());
        g.files << r.translated(inner);
    }
    const int metaH = std::max(14, small.height());
    // QRect::bottom() is the last row of pixels inside, hence the + 1. A bubble at 4 that is 40
    // high has its bottom at 43, so this line starts at 46; at 14 high it ends at 59 and the row's
    // height is 64.
    g.meta = QRect(kBubbleSide, g.bubble.bottom() + 1 + kMetaGap, rowWidth - 2 * kBubbleSide, metaH);
    g.height = g.meta.bottom() + 1 + kRowGap;
    return g;
}

TicketChatDelegate::Geometry TicketChatDelegate::geometry(const QModelIndex &index, int rowWidth) const
{
    const TicketMessage *m = m_list->chatModel()->message(index.row());
    if (!m)
        return {};
    // A bubble never reaches past the row it stands in, however wide its limit: in a
    // narrow pane its text wraps inside the pane.
    const int maxBubble = std::min(m_list->hooks().maxBubbleWidth(), rowWidth - 2 * kBubbleSide);
    // Kept by message id, so entries survive when rows move. An entry counts only for the same two
    // widths, so a resize measures anew; a change of font or text shows only after clearCache.
    auto it = m_cache.find(m->id());
    if (it != m_cache.end() && it->rowWidth == rowWidth && it->maxBubble == maxBubble)
        return it->geometry;
    Cached c{rowWidth, maxBubble, measure(*m, index.data(TicketChatModel::OwnRole).toBool(), rowWidth, maxBubble)};
    m_cache.insert(m->id(), c);
    return c.geometry;
}

int TicketChatDelegate::fileAt(const QModelIndex &index, int rowWidth, const QPoint &pos) const
{
    const TicketMessage *m = m_list->chatModel()->message(index.row());
    // Rows with media leave clicks to their widget. The result counts painted files only and is
    // not an index into attachments(); pos is relative to the row's corner.
    if (!m || TicketChatModel::hasMedia(*m))
        return -1;
    const Geometry g = geometry(index, rowWidth);
    for (int i = 0; i < g.files.size(); ++i)
        if (g.files[i].contains(pos))
            return i;
    return -1;
}

QSize TicketChatDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = std::max(100, m_list->viewport()->width());
    // A row's widget decides its height before any measurement does.
    if (QWidget *w = m_list->rowWidget(index.row()))
        return {width, widgetHeight(w, width)};
    // The card and the pending messages are not painted by the delegate, so they take a single
    // pixel until their widget is set.
    if (m_list->chatModel()->kind(index.row()) != TicketChatModel::RowKind::message)
        return {width, 1};
    return {width, geometry(index, width).height};
}

void TicketChatDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    // The view places row widgets through this call as well; the widget fills the row that
    // sizeHint reserved.
    editor->setGeometry(option.rect);
}

void TicketChatDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TicketMessage *m = m_list->chatModel()->message(index.row());
    // The current row has the focus state, but the frame shows only while the list itself holds
    // the keyboard, not a control inside the row.
    const bool focused = (option.state & QStyle::State_HasFocus) && m_list->hasFocus();
    if (!m || m_list->rowWidget(index.row())) {
        if (focused) {
            // A widget row shows the keyboard's place with a frame around it.
            painter->save();
            painter->setPen(QPen(option.palette.highlight().color(), 2));
            painter->drawRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 8, 8);
            painter->restore();
        }
        return;
    }
    const bool dark = m_list->hooks().dark();
    const bool own = index.data(TicketChatModel::OwnRole).toBool();
    const Geometry g = geometry(index, option.rect.width());
    const QPoint origin = option.rect.topLeft();
    const QColor text = bubbleText(dark);
    const QFont base = m_list->font();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The geometry is relative to the row, so the painter moves to the row's corner and nothing
    // below adds option.rect again.
    painter->translate(origin);
    const QPainterPath path = bubblePath(QRectF(g.bubble), own);
    painter->fillPath(path, own ? ownBubble(dark) : otherBubble(dark));
    if (focused) {
        painter->setPen(QPen(option.palette.highlight().color(), 2));
        painter->drawPath(bubblePath(QRectF(g.bubble).adjusted(-2, -2, 2, 2), own));
    }

    // File rows: icon, label and size.
    int f = 0;
    for (const TicketAttachment &a : m->attachments()) {
        // Skips the same files as measure did, so the next painted file meets the next measured
        // rectangle. The bound guards against more files than were measured.
        if (ticketchat::fileKind(a.fileName()) != ticketchat::FileKind::other || f >= g.files.size())
            continue;
        const QRect r = g.files[f++];
        Icon::paint(*painter, QRectF(r.left() + kPadding, r.top() + (r.height() - kFileIcon) / 2.0, kFileIcon, kFileIcon),
                    ticketchat::fileIcon(a.fileName()), kFileIcon, text);
        const QFont bold = boldFont(base);
        const QFont small = smallFont(base);
        const int tx = r.left() + kPadding + kFileIcon + 8;
        const int tw = r.right() - kPadding - tx;
        const int lineH = QFontMetrics(bold).height();
        // Centres the two lines as one block: in a row 49 high with lines of 18 and 13, they start
        // (49 - 18 - 2 - 13) / 2 = 8 below its top.
        const int top = r.top() + (r.height() - lineH - 2 - QFontMetrics(small).height()) / 2;
        painter->setPen(text);
        painter->setFont(bold);
        painter->drawText(QRect(tx, top, tw, lineH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(bold).elidedText(ticketchat::attachmentLabel(a.fileName()), Qt::ElideRight, tw));
        painter->setFont(small);
        painter->drawText(QRect(tx, top + lineH + 2, tw, QFontMetrics(small).height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          ticketchat::formatFileSize(a.fileSize()));
    }
    if (!g.text.isEmpty()) {
        painter->setPen(text);
        painter->setFont(base);
        // drawText never reads markup: the message is shown exactly as written. It wraps
        // at the width it was measured with, so the lines break where they were counted.
        painter->drawText(QRectF(g.text.topLeft(), QSizeF(g.wrapWidth, g.text.height() + 2)), m->content(),
                          wrapOption());
    }

    // Under the bubble: the read mark and the time, in the sender's order.
    const QFont small = smallFont(base);
    const QString time = timeText(m->createdAt());
    const int timeW = QFontMetrics(small).horizontalAdvance(time);
    const QString id = m->id();
    // A running fade goes before the stored state. At 0 the mark is grey, at 1 blue, and in
    // between each channel is mixed in proportion.
    const double read = m_list->readFade(id).value_or(m->readAt() ? 1.0 : 0.0);
    const QColor grey = QColor::fromRgba(kListGrey);
    const QColor blue = QColor::fromRgba(kReadBlue);
    const QColor markColour = QColor::fromRgbF(grey.redF() + (blue.redF() - grey.redF()) * read,
                                               grey.greenF() + (blue.greenF() - grey.greenF()) * read,
                                               grey.blueF() + (blue.blueF() - grey.blueF()) * read);
    QRect mark(0, g.meta.top(), 16, 14);
    QRect timeRect(0, g.meta.top(), timeW, g.meta.height());
    // Own rows read mark then time, ending at the bubble's right edge; the others read time then
    // mark, starting at its left edge.
    if (own) {
        timeRect.moveRight(g.bubble.right());
        mark.moveRight(timeRect.left() - 4);
    } else {
        timeRect.moveLeft(g.bubble.left());
        mark.moveLeft(timeRect.right() + 4);
    }
    Icon::paint(*painter, QRectF(mark), QStringLiteral("done_all"), 14, markColour);
    painter->setPen(grey);
    painter->setFont(small);
    painter->drawText(timeRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, time);
    painter->restore();
}

// ---- List

TicketChatList::TicketChatList(TicketChatState *state, Hooks hooks, QWidget *parent)
    : QListView(parent), m_state(state), m_hooks(std::move(hooks)), m_model(new TicketChatModel(state, this))
{
    // In the constructor's body the object already is a TicketChatList, so the factory's cast
    // recognises it; while the base class was being built it would not have.
    ticketchataccess::install(this);
    setModel(m_model);
    setItemDelegate(new TicketChatDelegate(this));
    // The current index alone marks the reader's place. The accessible interface relies on this
    // and reports nothing as selected.
    setSelectionMode(QAbstractItemView::NoSelection);
    // layoutKeepingPlace adds pixel distances to the scroll bar's value, which works only if the
    // bar counts pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, moves arrive only with a button held, and the hand cursor over files would
    // not appear.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(24);
    // The chat's own background shows through, as behind any page.
    viewport()->setBackgroundRole(QPalette::NoRole);
    viewport()->setAutoFillBackground(false);
}

QWidget *TicketChatList::rowWidget(int row) const
{
    // Null for a row that is painted or does not exist.
    return indexWidget(m_model->index(row));
}

void TicketChatList::setRowWidget(int row, QWidget *widget)
{
    const QModelIndex index = m_model->index(row);
    if (!index.isValid()) {
        // The list takes over the widget in every case, so it is deleted here if its row is gone.
        delete widget;
        return;
    }
    QWidget *old = indexWidget(index);
    if (old == widget)
        return;
    if (old) {
        // The focus has to leave before the widget is hidden, since hiding the focused widget
        // makes Qt pass the focus on.
        keepFocusOutOf(old);
        old->hide();
    }
    if (widget)
        adoptControls(widget);
    // Null takes the widget away; a message row is then measured and painted by the delegate
    // again.
    setIndexWidget(index, widget);
    // Deleted later, because this may run inside a click handler of one of the old widget's own
    // controls.
    if (old)
        old->deleteLater();
}

void TicketChatList::keepFocusOutOf(QWidget *rowWidget)
{
    // A row drawn anew or taken away (a failed message sent again from its Retry) must
    // not hand the keyboard to whatever control comes next in the window: the
    // conversation keeps it.
    QWidget *focus = QApplication::focusWidget();
    if (focus && rowWidget && rowWidget->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void TicketChatList::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // Done before the base class handles the removal, while the index still leads to the row's
    // widget.
    for (int row = start; row <= end; ++row)
        keepFocusOutOf(indexWidget(m_model->index(row, 0, parent)));
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void TicketChatList::forEachWidgetRow(const std::function<void(QWidget *)> &fn) const
{
    // Row widgets are direct children of the viewport. One that was replaced and still waits for
    // its deletion is among them too.
    for (QWidget *w : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        fn(w);
}

void TicketChatList::focusInEvent(QFocusEvent *event)
{
    // The keyboard arrives at the newest message, where the reader is, not at the top.
    if (!currentIndex().isValid() && m_model->rowCount() > 0)
        selectionModel()->setCurrentIndex(m_model->index(m_model->rowCount() - 1), QItemSelectionModel::NoUpdate);
    QListView::focusInEvent(event);
}

int TicketChatList::builtMediaRows() const
{
    int n = 0;
    // An index may have died since the last pass, or its row may have lost its widget; neither
    // counts.
    for (const QPersistentModelIndex &index : m_mediaRows)
        if (index.isValid() && rowWidget(index.row()))
            ++n;
    return n;
}

void TicketChatList::layoutNow()
{
    // Rows have to be placed first, because the preparation finds the visible ones by their
    // positions.
    doItemsLayout();
    prepareVisibleRows();
}

void TicketChatList::relayout()
{
    // Cleared before the layout, which would otherwise reuse the old heights.
    static_cast<TicketChatDelegate *>(itemDelegate())->clearCache();
    if (isVisible())
        doItemsLayout();
    viewport()->update();
}

int TicketChatList::rowAtY(int y) const
{
    // The first row whose bottom is below y (rows are laid out top to bottom).
    int lo = 0, hi = m_model->rowCount() - 1, found = hi;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (visualRect(m_model->index(mid)).bottom() >= y) {
            found = mid;
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return std::max(0, found);
}

void TicketChatList::prepareVisibleRows()
{
    // Building and laying out rows can lead back here, so the flag keeps one pass from starting
    // inside another.
    if (m_preparing || !m_hooks.buildMediaRow || m_model->rowCount() == 0 || !isVisible())
        return;
    m_preparing = true;
    const int h = viewport()->height();
    // Reaches kPrepareMargin beyond both edges, so that rows are built before they scroll into
    // view.
    const int first = rowAtY(-kPrepareMargin);
    const int last = rowAtY(h + kPrepareMargin);
    bool built = false;
    for (int row = first; row <= last && row < m_model->rowCount(); ++row) {
        const TicketMessage *m = m_model->message(row);
        if (!m || !TicketChatModel::hasMedia(*m) || rowWidget(row))
            continue;
        QWidget *w = m_hooks.buildMediaRow(*m);
        setRowWidget(row, w);
        // Persistent, so the entry still names the same message after older ones load above it.
        m_mediaRows.append(QPersistentModelIndex(m_model->index(row)));
        built = true;
    }
    // Far rows let go of their widgets, unless a sound is playing in one.
    const int keepFrom = rowAtY(-kReleaseMargin);
    const int keepTo = rowAtY(h + kReleaseMargin);
    // True drops the entry: the row is gone, its widget is gone, or it is released here. False
    // keeps both the entry and the widget.
    m_mediaRows.removeIf([&](const QPersistentModelIndex &index) {
        if (!index.isValid())
            return true;
        const int row = index.row();
        QWidget *w = rowWidget(row);
        if (!w)
            return true;
        if (row >= keepFrom && row <= keepTo)
            return false;
        for (auto *audio : w->findChildren<AudioMessagePlayer *>())
            if (audio->playing())
                return false;
        setRowWidget(row, nullptr);
        return true;
    });
    // The built rows give their true heights.
    if (built)
        layoutKeepingPlace();
    m_preparing = false;
}

void TicketChatList::layoutKeepingPlace()
{
    // What is on screen stays in place while the rows above it change height.
    QScrollBar *bar = verticalScrollBar();
    // The topmost visible row is the anchor. If its top was at -10 and rows above grow by 60, it
    // lands at 50; adding 60 to the bar brings it back to -10.
    const int anchor = rowAtY(0);
    const int anchorTop = visualRect(m_model->index(anchor)).top();
    // Read before the layout, which changes the maximum. Within 4 pixels of the end counts as the
    // bottom, and the view then stays with the newest message.
    const bool atBottom = bar->value() >= bar->maximum() - 4;
    doItemsLayout();
    if (atBottom)
        bar->setValue(bar->maximum());
    else
        bar->setValue(bar->value() + visualRect(m_model->index(anchor)).top() - anchorTop);
}

void TicketChatList::schedulePrepare()
{
    if (m_prepareQueued)
        return;
    // Many scroll steps before the next turn of the event loop become one pass, and widgets are
    // not built in the middle of a scroll or layout.
    m_prepareQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a change caused by the pass can queue another.
        m_prepareQueued = false;
        prepareVisibleRows();
    });
}

void TicketChatList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    schedulePrepare();
}

bool TicketChatList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        auto *resize = static_cast<QResizeEvent *>(event);
        // A scroll bar that comes or goes narrows or widens the rows without the chat
        // itself changing size.
        if (resize->size().width() != resize->oldSize().width())
            emit rowWidthChanged();
    }
    return QListView::viewportEvent(event);
}

void TicketChatList::updateGeometries()
{
    QListView::updateGeometries();
    // A short conversation stands at the bottom, next to the input, as chats do.
    const int gap = std::max(0, height() - 2 * frameWidth() - contentsSize().height());
    if (gap != m_topGap) {
        // Stored before the margins are set, because that call can lead back here; the second time
        // the gap is equal and the recursion ends.
        m_topGap = gap;
        setViewportMargins(0, gap, 0, 0);
    }
    schedulePrepare();
}

std::optional<double> TicketChatList::readFade(const QString &id) const
{
    const auto it = m_fades.find(id);
    // No value means that no fade is running, and paint goes by the message's own read state.
    if (it == m_fades.end())
        return std::nullopt;
    return *it;
}

void TicketChatList::fadeReadMark(int row, bool read)
{
    const TicketMessage *m = m_model->message(row);
    if (!m)
        return;
    const QString id = m->id();
    const double target = read ? 1.0 : 0.0;
    if (reducedMotion()) {
        // Without motion the mark shows the stored state at the next repaint.
        m_fades.remove(id);
        viewport()->update(visualRect(m_model->index(row)));
        return;
    }
    auto *anim = new QVariantAnimation(this);
    anim->setDuration(200);
    // Continues from where a running fade stands, or else from the opposite end: 0 when the
    // message becomes read.
    anim->setStartValue(m_fades.value(id, 1.0 - target));
    anim->setEndValue(target);
    connect(anim, &QVariantAnimation::valueChanged, this, [this, id](const QVariant &v) {
        m_fades.insert(id, v.toDouble());
        // The row is looked up at each step by id, since older messages may have moved it; -1
        // means that it is no longer there.
        const int r = m_model->rowOfMessageId(id);
        if (r >= 0)
            viewport()->update(visualRect(m_model->index(r)));
    });
    connect(anim, &QVariantAnimation::finished, this, [this, id] { m_fades.remove(id); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void TicketChatList::openAttachmentsOf(int row, const QPoint &globalPos)
{
    const TicketMessage *m = m_model->message(row);
    if (!m || m->attachments().isEmpty() || !m_hooks.open)
        return;
    // Taken by value, because opening a file may change the conversation and the message pointer
    // would not survive that.
    const QList<TicketAttachment> attachments = m->attachments();
    if (attachments.size() == 1) {
        m_hooks.open(attachments.first());
        return;
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ticketChatAttachmentMenu"));
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const TicketAttachment &a : attachments) {
        QAction *action = menu->addAction(L10n::trArgs(QStringLiteral("Open %s"), {a.fileName()}));
        connect(action, &QAction::triggered, this, [this, a] { m_hooks.open(a); });
    }
    menu->popup(globalPos);
}

bool TicketChatList::copyTextOf(int row)
{
    QString text;
    if (const TicketMessage *m = m_model->message(row))
        text = m->content();
    else if (const auto *p = m_model->pending(row))
        text = p->content;
    // Text of nothing but blanks leaves the clipboard as it was; other text is copied with its
    // blanks kept.
    if (text.trimmed().isEmpty())
        return false;
    QApplication::clipboard()->setText(text);
    return true;
}

void TicketChatList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        // The keypad's Enter carries the keypad modifier, so that one is ignored; with any other
        // modifier the key goes to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            activateRow(current.row());
            event->accept();
            return;
        }
        // The Menu key reaches contextMenuEvent through the platform; Shift+F10 is the
        // other key people use for a context menu, and nothing turns it into one here.
        if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            showRowMenu(current.row());
            event->accept();
            return;
        }
        // The base class would copy the display text, which here is the spoken form with the
        // sender's name in front.
        if (event->matches(QKeySequence::Copy)) {
            copyTextOf(current.row());
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void TicketChatList::activateRow(int row)
{
    const QModelIndex index = m_model->index(row);
    if (!index.isValid())
        return;
    // A message opens its files: one at once, several through a menu, none at all does nothing.
    if (m_model->message(row)) {
        openAttachmentsOf(row, viewport()->mapToGlobal(visualRect(index).center()));
        return;
    }
    // The opening card and messages on their way: their first control takes the key.
    if (QWidget *w = rowWidget(row)) {
        // Controls may have been added to the widget since it was set, so they are taken in again.
        adoptControls(w);
        const QList<QWidget *> controls = rowControls(row);
        if (!controls.isEmpty())
            controls.first()->setFocus(Qt::TabFocusReason);
    }
}

QList<QWidget *> TicketChatList::rowControls(int row) const
{
    QList<QWidget *> out;
    QWidget *w = rowWidget(row);
    if (!w)
        return out;
    // Visibility is judged relative to the row's widget, so it does not depend on whether that
    // widget is itself shown. The order found here is the order in which Tab walks.
    for (QWidget *child : w->findChildren<QWidget *>())
        if (child->focusPolicy() != Qt::NoFocus && child->isEnabled() && child->isVisibleTo(w) && !child->isWindow())
            out << child;
    return out;
}

void TicketChatList::adoptControls(QWidget *rowWidget)
{
    for (QWidget *child : rowWidget->findChildren<QWidget *>()) {
        // Controls adopted before have click focus only and are passed over, so repeated calls do
        // no harm. They must not get NoFocus, because rowControls leaves such controls out.
        if (!(child->focusPolicy() & Qt::TabFocus))
            continue;
        // Every picture and button of every row in reach would be a Tab stop of its own.
        child->setFocusPolicy(Qt::ClickFocus);
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

int TicketChatList::rowOf(const QWidget *inside) const
{
    const QWidget *w = inside;
    // Climbs to the direct child of the viewport that holds the control; null if the control is
    // not inside the viewport.
    while (w && w->parentWidget() != viewport())
        w = w->parentWidget();
    if (!w)
        return -1;
    const QModelIndex index = indexAt(w->geometry().center());
    // A replaced widget waiting for its deletion may lie over the same row, so the row counts only
    // if this widget is the one it has now.
    return index.isValid() && indexWidget(index) == w ? index.row() : -1;
}

void TicketChatList::returnToRow(int row, Qt::FocusReason reason)
{
    const QModelIndex index = m_model->index(row);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setFocus(reason);
}

bool TicketChatList::eventFilter(QObject *watched, QEvent *event)
{
    auto *control = qobject_cast<QWidget *>(watched);
    // A control of a message that takes the keyboard (a picture clicked) makes that
    // message the current one: the conversation takes the keyboard back there when what
    // the control opened closes.
    if (event->type() == QEvent::FocusIn && control && viewport()->isAncestorOf(control)) {
        if (const int row = rowOf(control); row >= 0 && currentIndex().row() != row) {
            // A control taken by a click is where the pointer is: its row becomes current
            // without being scrolled into view, or the list would move under the pointer
            // and the release land beside what was pressed (a picture partly shown would
            // only come into view instead of opening).
            const bool byMouse = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            const bool scrolls = hasAutoScroll();
            if (byMouse)
                setAutoScroll(false);
            selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
            if (byMouse)
                setAutoScroll(scrolls);
        }
        return QListView::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !control || !viewport()->isAncestorOf(control))
        return QListView::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    // Shift+Tab may arrive as Backtab or as Tab with Shift; both mean going back. Tab with Ctrl or
    // Alt is not handled here.
    const bool backtab = key->key() == Qt::Key_Backtab || (tab && (key->modifiers() & Qt::ShiftModifier));
    if (!tab && !backtab && key->key() != Qt::Key_Escape)
        return QListView::eventFilter(watched, event);
    const int row = rowOf(control);
    if (row < 0)
        return QListView::eventFilter(watched, event);
    const QList<QWidget *> controls = rowControls(row);
    const qsizetype at = controls.indexOf(control);
    // Escape returns to the row from any control. Going back does so from the first one, and also
    // from a control no longer listed, whose position is -1.
    if (key->key() == Qt::Key_Escape || (backtab && at <= 0)) {
        returnToRow(row, Qt::BacktabFocusReason);
    } else if (backtab) {
        controls.at(at - 1)->setFocus(Qt::BacktabFocusReason);
    } else if (at >= 0 && at + 1 < controls.size()) {
        controls.at(at + 1)->setFocus(Qt::TabFocusReason);
    } else {
        // Past the row's last control Tab goes on to what follows the list.
        returnToRow(row, Qt::TabFocusReason);
        // Moves on from the widget that has the focus, so the list had to take it first.
        focusNextPrevChild(true);
    }
    key->accept();
    // Stops the key here, so that the control does not act on it as well.
    return true;
}

void TicketChatList::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // visualRect gives the row's place in the viewport, while fileAt wants the point relative to
    // the row's corner.
    const bool onFile = index.isValid()
                        && static_cast<TicketChatDelegate *>(itemDelegate())
                                   ->fileAt(index, visualRect(index).width(),
                                            event->position().toPoint() - visualRect(index).topLeft())
                               >= 0;
    viewport()->setCursor(onFile ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TicketChatList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const QRect r = visualRect(index);
    const int file = static_cast<TicketChatDelegate *>(itemDelegate())
                         ->fileAt(index, r.width(), event->position().toPoint() - r.topLeft());
    if (file < 0)
        return;
    int seen = 0;
    // The message is there, since fileAt gives 0 or more only for message rows.
    for (const TicketAttachment &a : m_model->message(index.row())->attachments()) {
        if (ticketchat::fileKind(a.fileName()) != ticketchat::FileKind::other)
            continue;
        // Counts painted files only, to match fileAt: for the result 1, the first such file raises
        // the count to 1 and the second one matches.
        if (seen++ == file) {
            // Queued: opening the viewer may reach back into the list.
            QMetaObject::invokeMethod(this, [this, a] { if (m_hooks.open) m_hooks.open(a); }, Qt::QueuedConnection);
            return;
        }
    }
}

void TicketChatList::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard the event's position says nothing about the row meant, so the current one
    // is used and showRowMenu picks the place.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    showRowMenu(index.row(), event->reason() == QContextMenuEvent::Mouse ? std::optional<QPoint>(event->globalPos())
                                                                         : std::nullopt);
}

void TicketChatList::showRowMenu(int row, std::optional<QPoint> globalPos)
{
    const QModelIndex index = m_model->index(row);
    const TicketMessage *m = m_model->message(row);
    const auto *p = m_model->pending(row);
    // The top card has no menu of its own.
    if (!index.isValid() || (!m && !p))
        return;
    // Making the row current can scroll it into view, so the positions below are worked out only
    // afterwards.
    setCurrentIndex(index);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ticketChatMessageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString text = m ? m->content() : p->content;
    if (!text.trimmed().isEmpty()) {
        QAction *copy = menu->addAction(L10n::tr(QStringLiteral("Copy text")));
        copy->setObjectName(QStringLiteral("ticketChatCopyText"));
        // The text is captured by value, as the menu is still open after this method has returned.
        connect(copy, &QAction::triggered, this, [this, text] { QApplication::clipboard()->setText(text); });
    }
    if (m)
        for (const TicketAttachment &a : m->attachments()) {
            QAction *open = menu->addAction(L10n::trArgs(QStringLiteral("Open %s"), {a.fileName()}));
            connect(open, &QAction::triggered, this, [this, a] { if (m_hooks.open) m_hooks.open(a); });
        }
    if (menu->isEmpty()) {
        // A menu that was never shown does not close either, so it has to be deleted by hand.
        delete menu;
        return;
    }
    // From the keyboard the menu opens under the message's bubble, not in the middle of
    // its row, which spans the whole conversation.
    QPoint anchor = visualRect(index).center();
    if (!globalPos && !rowWidget(row)) {
        const QRect rowRect = visualRect(index);
        const QRect bubble = static_cast<TicketChatDelegate *>(itemDelegate())->geometry(index, rowRect.width()).bubble;
        // The bubble is relative to its row. For a row at (0, 100) and a bubble at (10, 4) sized
        // 200 by 40, the menu opens at (110, 143), the middle of its lower edge.
        if (!bubble.isEmpty())
            anchor = bubble.translated(rowRect.topLeft()).bottomLeft() + QPoint(bubble.width() / 2, 0);
    }
    menu->popup(globalPos.value_or(viewport()->mapToGlobal(anchor)));
}
