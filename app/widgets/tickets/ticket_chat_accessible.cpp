/*
 * Presents the conversation to assistive technology as a list that is also a one-column table, and
 * each row as a list item that is also a table cell. The factory supplies the list's interface
 * when Qt asks about the widget. That interface makes row interfaces on demand, registers them
 * with QAccessible and keeps them in a hash by what the row holds. A row interface stores no text
 * or geometry: it reads them through a persistent index at the moment of the question. It is
 * released once its index has died or when the list's interface goes.
 */
#include "widgets/tickets/ticket_chat_accessible.h"

#include "widgets/tickets/ticket_chat_list.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace ticketchataccess {
namespace {

// One row of the conversation: a list item named by who said what, described by its
// files, time and read state. A row drawn by widgets holds its controls as children.
class ChatRowAccessible : public QAccessibleInterface,
                          public QAccessibleTableCellInterface,
                          public QAccessibleActionInterface
{
public:
    ChatRowAccessible(TicketChatList *list, const QModelIndex &index) : m_list(list), m_index(index) {}

    QPersistentModelIndex index() const { return m_index; }

    // Either half can fail while a client still holds this interface: the list may be destroyed,
    // or the row removed by a change or reset of the model. Methods that read the row check this
    // first.
    bool isValid() const override { return m_list && m_index.isValid(); }
    // No QObject stands for a row, so this interface can be found only by the id it gets when
    // rowInterface registers it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        // With no object of its own, the row borrows the list's top-level window; the handle is
        // still null before that window has a native one.
        QWidget *top = m_list ? m_list->window() : nullptr;
        return top ? top->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list.data()); }

    // A row painted by the delegate has no widget, hence no controls and no children.
    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface *child(int index) const override
    {
        // Gathered anew for each question, because the row's widget can be built or released
        // between two calls.
        const QList<QWidget *> all = controls();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // An interface without a widget behind it casts to null, which is not among the controls,
        // so the answer is -1 as for any stranger.
        return int(controls().indexOf(qobject_cast<QWidget *>(child->object())));
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are screen coordinates, so each control's rectangle is moved to the screen
        // before the test.
        for (QWidget *control : controls())
            if (QRect(control->mapToGlobal(QPoint(0, 0)), control->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(control);
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_index.data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_list->visualRect(m_index);
        // visualRect speaks in viewport coordinates. Mapping through the list instead would be off
        // by the margin that updateGeometries puts above a short conversation.
        return QRect(m_list->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid()) {
            st.invalid = true;
            return st;
        }
        st.focusable = true;
        st.invisible = !m_list->isVisible();
        // A row scrolled out of sight stays in the tree and is only marked offscreen.
        st.offscreen = !m_list->viewport()->rect().intersects(m_list->visualRect(m_index));
        // The current row is active even without the keyboard. It is focused only while the list
        // itself has it, so when a control inside the row takes the focus, the row does not claim
        // it too.
        if (m_list->currentIndex() == QModelIndex(m_index)) {
            st.active = true;
            st.focused = m_list->hasFocus();
        }
        return st;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The result travels as a bare pointer, and each base class sits at its own address within
        // the object, so the cast to the exact interface has to be made here.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // As a cell of a one-column table.
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return isValid() ? m_index.row() : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // Press does what Enter does; the menu is the row's context menu.
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &name) override
    {
        // A client may act on a row that went away after it was read; that request is dropped, as
        // is an unknown action name.
        if (!isValid())
            return;
        if (name == pressAction())
            m_list->activateRow(m_index.row());
        else if (name == showMenuAction())
            m_list->showRowMenu(m_index.row());
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        // These must match the keys that TicketChatList::keyPressEvent handles.
        if (name == pressAction())
            return {QStringLiteral("Return")};
        if (name == showMenuAction())
            return {QStringLiteral("Shift+F10")};
        return {};
    }

private:
    // The row's controls that stand in no other control of it: a control inside another
    // (a sound's play and download buttons) is listed under that one, not a second time
    // beside it.
    QList<QWidget *> controls() const
    {
        if (!isValid())
            return {};
        const QList<QWidget *> all = m_list->rowControls(m_index.row());
        QList<QWidget *> outer;
        for (QWidget *control : all) {
            // isAncestorOf looks through every level, so a control two levels down is dropped as
            // well. With a player, its play button and a separate Retry, the player and Retry
            // remain.
            const bool nested = std::any_of(all.cbegin(), all.cend(), [control](const QWidget *other) {
                return other != control && other->isAncestorOf(control);
            });
            if (!nested)
                outer << control;
        }
        return outer;
    }

    // Turns null by itself when the list is destroyed, since clients can outlive it.
    QPointer<TicketChatList> m_list;
    // Follows the row when others are inserted above it, and turns invalid when the row is removed
    // or the model is reset.
    QPersistentModelIndex m_index;
};

// The conversation as a list (and a one-column table, as item views are read) whose
// item interfaces follow their messages when older ones load above them.
class ChatListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ChatListAccessible(TicketChatList *list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ChatListAccessible() override
    {
        // Registered interfaces belong to QAccessible. Releasing them by id also clears its cache,
        // which a plain delete would leave pointing at freed memory.
        for (ChatRowAccessible *row : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(row));
    }

    // The model counts the top card and the pending messages too, so a child's index equals its
    // model row.
    int childCount() const override { return list()->chatModel()->rowCount(); }
    QAccessibleInterface *child(int index) const override { return rowInterface(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *row = dynamic_cast<const ChatRowAccessible *>(child);
        // The hash must lead back to this very object: a row of another list, or one that has been
        // replaced, gets -1.
        return row && row->isValid() && m_rows.value(key(row->index())) == row ? row->index().row() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? rowInterface(at.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // A control inside a row has the keyboard: the bus asks for it, not the row.
        QWidget *focus = QApplication::focusWidget();
        if (focus && list()->viewport()->isAncestorOf(focus))
            return QAccessible::queryAccessibleInterface(focus);
        const QModelIndex current = list()->currentIndex();
        return current.isValid() && list()->hasFocus() ? rowInterface(current.row()) : nullptr;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int row) const override
    {
        const QModelIndex i = list()->chatModel()->index(row);
        return i.isValid() ? i.data(Qt::AccessibleTextRole).toString() : QString();
    }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    QAccessibleInterface *cellAt(int row, int column) const override { return column == 0 ? rowInterface(row) : nullptr; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Rows came or went: the interfaces of rows that are gone are let go.
    void modelChange(QAccessibleTableModelChangeEvent *) override { prune(); }

private:
    // The cast holds because the constructor accepts nothing but a TicketChatList.
    TicketChatList *list() const { return static_cast<TicketChatList *>(widget()); }

    // A row is known by what it holds (a stored message, one on its way, the top card),
    // not by its place, which moves when older messages arrive.
    static QString key(const QModelIndex &index)
    {
        // The kind is part of the key, so a pending and a stored message that shared an id would
        // still have separate entries.
        return QString::number(index.data(TicketChatModel::KindRole).toInt()) + QLatin1Char(':')
               + index.data(TicketChatModel::IdRole).toString();
    }

    // Returns the known interface for a row or makes one. After a model reset the keys are the
    // same but the old persistent indexes are dead, so each old interface is replaced when its row
    // is next asked for.
    ChatRowAccessible *rowInterface(int row) const
    {
        const QModelIndex index = list()->chatModel()->index(row);
        if (!index.isValid())
            return nullptr;
        const QString k = key(index);
        if (ChatRowAccessible *known = m_rows.value(k)) {
            if (known->isValid() && known->index() == index)
                return known;
            // Taken out of the hash before it is deleted, so that no entry points to a freed
            // interface.
            m_rows.remove(k);
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
        }
        auto *made = new ChatRowAccessible(list(), index);
        // Registration hands ownership to QAccessible and gives the id by which the interface is
        // later deleted.
        QAccessible::registerAccessibleInterface(made);
        m_rows.insert(k, made);
        return made;
    }

    void prune() const
    {
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            if (it.value()->isValid()) {
                ++it;
                continue;
            }
            // The value has to be read before erase, which removes the entry and returns the next
            // one; hence the loop has no step of its own.
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(it.value()));
            it = m_rows.erase(it);
        }
    }

    // Mutable because const questions such as child() fill it on demand. The pointers are not
    // owned here: wherever an interface is deleted, its entry must go too.
    mutable QHash<QString, ChatRowAccessible *> m_rows;
};

// Null tells Qt that the object is not ours, so it goes on to its other factories.
QAccessibleInterface *chatListAccessible(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<TicketChatList *>(object))
        return new ChatListAccessible(list);
    return nullptr;
}

} // namespace

void install(TicketChatList *list)
{
    // A local static is initialised on the first call only, so several lists share one registered
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(chatListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Asked for while the view was still being built, the list may have been given the
    // plain item view interface; it is dropped so that the next question makes ours.
    if (QAccessible::isActive())
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(list);
            made && !dynamic_cast<ChatListAccessible *>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace ticketchataccess
