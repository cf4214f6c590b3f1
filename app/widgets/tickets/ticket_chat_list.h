#pragma once

#include "models/ticket.h"
#include "services/tickets/ticket_chat_rules.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class TicketChatState;

// The rows of a ticket's conversation, oldest at the top: the top item (the ticket's
// opening card, or a spinner while older messages wait), the stored messages, then the
// messages sent from here that the service has not echoed yet. It follows the chat
// state's signals; the rows read the state's lists, so nothing is copied per message.
class TicketChatModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class RowKind { top, message, pending };
    enum Role {
        KindRole = Qt::UserRole + 1,
        IdRole,
        OwnRole,
        ReadRole,
        // One line per file row the bubble paints: its label and size ("[document]  1.2 KB").
        FileLinesRole,
        // True when the message carries a picture, a video or a sound, drawn by widgets.
        MediaRole,
    };

    explicit TicketChatModel(TicketChatState *state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    RowKind kind(int row) const;
    // The stored message of a row; nullptr for other rows.
    const TicketMessage *message(int row) const;
    const ticketchat::PendingMessage *pending(int row) const;
    int rowOfMessage(int messageIndex) const { return topRows() + messageIndex; }
    int rowOfMessageId(const QString &id) const;
    int firstPendingRow() const { return topRows() + m_messageCount; }
    bool hasTop() const { return m_hasTop; }

    // What the state did, as row changes.
    void reset();
    void olderAdded(int count);
    void inserted(int messageIndex);
    void changed(int messageIndex);
    void pendingReset();

    // Whether a stored message is drawn by widgets rather than painted.
    static bool hasMedia(const TicketMessage &message);
    // The text a screen reader says for a row.
    QString spokenText(int row) const;
    QString spokenDescription(int row) const;

private:
    int topRows() const { return m_hasTop ? 1 : 0; }

    TicketChatState *m_state;
    bool m_hasTop = false;
    int m_messageCount = 0;
    QList<ticketchat::PendingMessage> m_pending;
};

// The conversation list: a view that paints text and file messages itself and holds
// widgets only for the rows that need them (the top item, pending messages, and the
// messages with pictures, video or sound while they are within reach of the visible
// area). Each message is a row of the model, so the keyboard moves through them and
// assistive technology reads every one. Enter or Space on a message opens its
// attachment (a menu when it has several), Ctrl+C copies its text, and the context
// menu offers both. The list is one Tab stop: the controls inside widget rows take no
// Tab of their own. Enter on a row without a message of its own (the opening card, a
// message on its way) gives the keyboard to its first control; Tab and Shift+Tab then
// walk the row's controls and Escape comes back to the row.
class TicketChatList : public QListView
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<int()> maxBubbleWidth;
        std::function<bool()> dark;
        // The widget row of a stored message with pictures, video or sound.
        std::function<QWidget *(const TicketMessage &)> buildMediaRow;
        std::function<void(const TicketAttachment &)> open;
    };
    // How far beyond the visible area rows are prepared, and how far built widget
    // rows stay before they are let go.
    static constexpr int kPrepareMargin = 1000;
    static constexpr int kReleaseMargin = 2500;

    TicketChatList(TicketChatState *state, Hooks hooks, QWidget *parent = nullptr);

    TicketChatModel *chatModel() const { return m_model; }
    const Hooks &hooks() const { return m_hooks; }

    // The widget of a row drawn by widgets (top, pending, media), or nullptr.
    QWidget *rowWidget(int row) const;
    void setRowWidget(int row, QWidget *widget);
    // Refits built widget rows to a new bubble width.
    void forEachWidgetRow(const std::function<void(QWidget *)> &fn) const;
    int builtMediaRows() const;

    // Lays the rows out now and builds the media rows in reach.
    void layoutNow();
    // Measures the painted rows again (language or font change).
    void relayout();
    // Builds the media rows near the visible area and lets go of the far ones.
    void prepareVisibleRows();
    // Lays the rows out again after their heights changed, keeping the newest message
    // in view when it was, else the message at the top where it stood.
    void layoutKeepingPlace();

    // The cross-fade of a read mark, 0 (grey) to 1 (blue), while it runs.
    std::optional<double> readFade(const QString &id) const;
    void fadeReadMark(int row, bool read);

    void openAttachmentsOf(int row, const QPoint &globalPos);
    bool copyTextOf(int row);
    // What Enter does on a row.
    void activateRow(int row);
    // The row's context menu (copy, open), beside the row or at `globalPos`.
    void showRowMenu(int row, std::optional<QPoint> globalPos = std::nullopt);
    // The controls a widget row holds (pictures, players, buttons), in focus order.
    QList<QWidget *> rowControls(int row) const;

Q_SIGNALS:
    // The rows became narrower or wider (the chat was resized, or a scroll bar came or went).
    void rowWidthChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // Letters typed on the list do not jump between messages.
    void keyboardSearch(const QString &) override {}
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    void schedulePrepare();
    int rowAtY(int y) const;
    // Takes the row's controls out of the Tab order; their keys come here.
    void adoptControls(QWidget *rowWidget);
    // The row a widget inside the viewport belongs to, or -1.
    int rowOf(const QWidget *inside) const;
    // Back to the list, on `row`.
    void returnToRow(int row, Qt::FocusReason reason);
    // Gives the keyboard to the list when it is inside a row widget about to go.
    void keepFocusOutOf(QWidget *rowWidget);

    TicketChatState *m_state;
    Hooks m_hooks;
    TicketChatModel *m_model;
    bool m_preparing = false;
    int m_topGap = 0;
    bool m_prepareQueued = false;
    QHash<QString, double> m_fades;
    QList<QPersistentModelIndex> m_mediaRows; // rows whose widgets are built
};

// Paints the stored text and file messages of the chat and sizes every row.
class TicketChatDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // A message bubble: round corners, the one by the sender's side nearly square.
    static QPainterPath bubblePath(const QRectF &r, bool own);
    explicit TicketChatDelegate(TicketChatList *list);

    // Where the parts of a painted message stand inside its row.
    struct Geometry
    {
        int height = 0;
        QRect bubble;
        QRect text;
        int wrapWidth = 0;
        QList<QRect> files;
        QRect meta;
    };
    Geometry geometry(const QModelIndex &index, int rowWidth) const;
    // The attachment under a point of a row (row coordinates), or -1.
    int fileAt(const QModelIndex &index, int rowWidth, const QPoint &pos) const;
    void clearCache() { m_cache.clear(); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    struct Cached
    {
        int rowWidth = -1;
        int maxBubble = -1;
        Geometry geometry;
    };
    Geometry measure(const TicketMessage &message, bool own, int rowWidth, int maxBubble) const;

    TicketChatList *m_list;
    mutable QHash<QString, Cached> m_cache;
};
