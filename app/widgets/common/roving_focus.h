#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;


// A collection of many items (the days of a month, the slots of a day, a long row of
// cards) that the keyboard meets as one Tab stop: Tab enters on the item last left (or
// the one the owner names), the arrow keys move the focus among the items, and Tab and
// Shift+Tab leave the collection at once instead of visiting every item.
//
// Only the item holding the stop keeps Tab in its focus policy; the others keep the
// rest of theirs (a card that took the focus by click still does). The moved-to item
// takes the focus as a key press gives it, so it shows the shared focus ring and the
// accessibility bus hears a focus change for it.
class RovingFocus : public QObject
{
    Q_OBJECT

public:
    // What a key asks for, after a right-to-left layout has swapped Left and Right.
    enum class Move {
        previous,   // Left
        next,       // Right
        up,         // Up
        down,       // Down
        rowStart,   // Home
        rowEnd,     // End
        pageUp,     // Page Up
        pageDown,   // Page Down
        farUp,      // Ctrl+Page Up
        farDown,    // Ctrl+Page Down
    };
    // The item a move from `from` lands on, or nullptr to stay (an edge, or a move the
    // owner carries out itself, such as turning a page first).
    using MoveFunction = std::function<QWidget *(QWidget *from, Move move)>;

    // `container` holds the items and decides the layout direction; the helper is its
    // child. With `columns` 0 the items form one line (Left/Up and Right/Down step by
    // one, Home and End go to the ends); else a grid read row by row.
    explicit RovingFocus(QWidget *container, int columns = 0);

    // Replaces the items, in reading order.
    void setItems(const QList<QWidget *> &items);
    // Replaces the items with rows of them (a card's actions, one card to a row) that
    // may differ in length: Left and Right run along the rows, Up and Down go to the
    // same place in the row above or below, Home and End to the row's ends.
    void setRows(const QList<QList<QWidget *>> &rows);
    QList<QWidget *> items() const;
    void setColumns(int columns) { m_columns = columns; }
    // Replaces the default line-or-grid moves.
    void setMove(MoveFunction moveFunction) { m_move = std::move(moveFunction); }
    // For a group of exclusive choices (radio buttons): an arrow key that moves to a
    // button also chooses it, as it does in every radio group of the platform. Leave it
    // off where choosing sends something or opens a page; Space chooses there.
    void setChoosesOnMove(bool chooses) { m_choosesOnMove = chooses; }
    // The same, once the key has been handled: for a row that choosing draws anew,
    // which deletes the buttons (and this helper) while the key is still on its way.
    // The button is clicked even when it looks chosen, so its owner's handler must take
    // a choice of what is already chosen calmly.
    void setChoosesAfterMove(bool chooses) { m_choosesAfterMove = chooses; }

    // Makes `item` the Tab stop; nullptr (or an item that is hidden or disabled) picks
    // the first open item.
    void setStop(QWidget *item);
    QWidget *stop() const { return m_stop.data(); }
    // Makes `item` the stop and gives it the focus as the keyboard does.
    void focusItem(QWidget *item);

    // Whether an item can hold the stop: shown inside the container and enabled.
    bool isOpen(const QWidget *item) const;

Q_SIGNALS:
    // The arrow keys moved the focus to `item`.
    void moved(QWidget *item);

public:

    // The move a key asks for in a layout of `direction`; none for any other key.
    static std::optional<Move> moveFor(const QKeyEvent *key, Qt::LayoutDirection direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *defaultMove(QWidget *from, Move move) const;
    void applyPolicies();
    QWidget *firstOpen() const;
    // The items as rows (from setRows, else cut by the columns); none for one line.
    QList<QList<QWidget *>> rows() const;

    QPointer<QWidget> m_container;
    QList<QPointer<QWidget>> m_items;
    QPointer<QWidget> m_stop;
    MoveFunction m_move;
    int m_columns = 0;
    QList<int> m_rowLengths; // set by setRows
    bool m_applying = false;
    bool m_choosesOnMove = false;
    bool m_choosesAfterMove = false;
};
