#include "widgets/common/roving_focus.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

const char *const kOwnPolicy = "rovingOwnPolicy";

Qt::FocusPolicy ownPolicy(QWidget *item)
{
    const QVariant kept = item->property(kOwnPolicy);
    if (kept.isValid())
        return Qt::FocusPolicy(kept.toInt());
    // An item that takes no focus of its own still has to take it from the keys.
    Qt::FocusPolicy policy = item->focusPolicy();
    if (!(policy & Qt::TabFocus))
        policy = Qt::FocusPolicy(policy | Qt::TabFocus);
    item->setProperty(kOwnPolicy, int(policy));
    return policy;
}

void setHoldsStop(QWidget *item, bool holds)
{
    const Qt::FocusPolicy own = ownPolicy(item);
    // Off the stop an item keeps a click's focus when it had it, never Tab's.
    item->setFocusPolicy(holds ? own : (own & Qt::ClickFocus) ? Qt::ClickFocus : Qt::NoFocus);
}

} // namespace

RovingFocus::RovingFocus(QWidget *container, int columns)
    : QObject(container)
    , m_container(container)
    , m_columns(columns)
{
    setObjectName(QStringLiteral("rovingFocus"));
}

void RovingFocus::setRows(const QList<QList<QWidget *>> &rows)
{
    QList<QWidget *> all;
    m_rowLengths.clear();
    for (const QList<QWidget *> &row : rows) {
        if (row.isEmpty())
            continue;
        all << row;
        m_rowLengths << int(row.size());
    }
    QList<int> lengths = m_rowLengths;
    setItems(all);
    m_rowLengths = lengths;
}

QList<QList<QWidget *>> RovingFocus::rows() const
{
    QList<QList<QWidget *>> out;
    QList<QWidget *> all;
    for (const QPointer<QWidget> &w : m_items)
        all << w.data(); // a deleted item keeps its place, as nullptr
    if (!m_rowLengths.isEmpty()) {
        qsizetype at = 0;
        for (int n : m_rowLengths) {
            out << all.mid(at, n);
            at += n;
        }
    } else if (m_columns > 0) {
        for (qsizetype at = 0; at < all.size(); at += m_columns)
            out << all.mid(at, m_columns);
    }
    return out;
}

void RovingFocus::setItems(const QList<QWidget *> &items)
{
    m_rowLengths.clear();
    for (const QPointer<QWidget> &old : std::as_const(m_items))
        if (old && !items.contains(old.data()))
            old->removeEventFilter(this);
    m_items.clear();
    for (QWidget *w : items) {
        if (!w)
            continue;
        m_items << QPointer<QWidget>(w);
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    if (m_stop && !items.contains(m_stop.data()))
        m_stop = nullptr;
    applyPolicies();
}

QList<QWidget *> RovingFocus::items() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : m_items)
        if (w)
            out << w.data();
    return out;
}

bool RovingFocus::isOpen(const QWidget *item) const
{
    return item && m_container && item->isEnabled() && !item->isHidden()
           && (item == m_container || item->isVisibleTo(m_container));
}

QWidget *RovingFocus::firstOpen() const
{
    for (const QPointer<QWidget> &w : m_items)
        if (isOpen(w))
            return w.data();
    return nullptr;
}

void RovingFocus::applyPolicies()
{
    if (!isOpen(m_stop))
        m_stop = firstOpen();
    m_applying = true;
    for (const QPointer<QWidget> &w : std::as_const(m_items))
        if (w)
            setHoldsStop(w, w == m_stop);
    m_applying = false;
}

void RovingFocus::setStop(QWidget *item)
{
    QWidget *to = isOpen(item) && m_items.contains(item) ? item : firstOpen();
    if (to == m_stop)
        return;
    m_applying = true;
    if (m_stop)
        setHoldsStop(m_stop, false);
    m_stop = to;
    if (to)
        setHoldsStop(to, true);
    m_applying = false;
}

void RovingFocus::focusItem(QWidget *item)
{
    if (!isOpen(item))
        return;
    setStop(item);
    // Another reason than a click: the shared ring shows, as it does after Tab.
    item->setFocus(Qt::OtherFocusReason);
}

std::optional<RovingFocus::Move> RovingFocus::moveFor(const QKeyEvent *key, Qt::LayoutDirection direction)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool rtl = direction == Qt::RightToLeft;
    if (mods == Qt::ControlModifier) {
        if (key->key() == Qt::Key_PageUp)
            return Move::farUp;
        if (key->key() == Qt::Key_PageDown)
            return Move::farDown;
        return std::nullopt;
    }
    if (mods != Qt::NoModifier)
        return std::nullopt;
    switch (key->key()) {
    case Qt::Key_Left:
        return rtl ? Move::next : Move::previous;
    case Qt::Key_Right:
        return rtl ? Move::previous : Move::next;
    case Qt::Key_Up:
        return Move::up;
    case Qt::Key_Down:
        return Move::down;
    case Qt::Key_Home:
        return Move::rowStart;
    case Qt::Key_End:
        return Move::rowEnd;
    case Qt::Key_PageUp:
        return Move::pageUp;
    case Qt::Key_PageDown:
        return Move::pageDown;
    default:
        return std::nullopt;
    }
}

QWidget *RovingFocus::defaultMove(QWidget *from, Move move) const
{
    QList<QWidget *> all;
    for (const QPointer<QWidget> &w : m_items)
        all << w.data();
    const qsizetype at = all.indexOf(from);
    if (at < 0)
        return nullptr;
    const auto scan = [this](const QList<QWidget *> &line, qsizetype start, qsizetype step) -> QWidget * {
        for (qsizetype i = start; i >= 0 && i < line.size(); i += step)
            if (isOpen(line[i]))
                return line[i];
        return nullptr;
    };
    switch (move) {
    case Move::previous:
        return scan(all, at - 1, -1);
    case Move::next:
        return scan(all, at + 1, 1);
    default:
        break;
    }
    const QList<QList<QWidget *>> grid = rows();
    if (grid.isEmpty()) {
        // One line: Up and Down step along it too, Home and End go to its ends.
        switch (move) {
        case Move::up:
            return scan(all, at - 1, -1);
        case Move::down:
            return scan(all, at + 1, 1);
        case Move::rowStart:
            return scan(all, 0, 1);
        case Move::rowEnd:
            return scan(all, all.size() - 1, -1);
        default:
            return nullptr;
        }
    }
    int row = 0;
    qsizetype place = at;
    while (row < grid.size() && place >= grid[row].size())
        place -= grid[row++].size();
    // The nearest open item to `place` in a row, looking back first (a shorter row).
    const auto nearest = [&](const QList<QWidget *> &line) -> QWidget * {
        const qsizetype p = qMin(place, line.size() - 1);
        if (QWidget *w = scan(line, p, -1))
            return w;
        return scan(line, p + 1, 1);
    };
    switch (move) {
    case Move::up:
        for (int r = row - 1; r >= 0; --r)
            if (QWidget *w = nearest(grid[r]))
                return w;
        return nullptr;
    case Move::down:
        for (int r = row + 1; r < grid.size(); ++r)
            if (QWidget *w = nearest(grid[r]))
                return w;
        return nullptr;
    case Move::rowStart:
        return scan(grid[row], 0, 1);
    case Move::rowEnd:
        return scan(grid[row], grid[row].size() - 1, -1);
    case Move::pageUp:
        return scan(all, 0, 1);
    case Move::pageDown:
        return scan(all, all.size() - 1, -1);
    default:
        return nullptr;
    }
}

bool RovingFocus::eventFilter(QObject *watched, QEvent *event)
{
    auto *item = qobject_cast<QWidget *>(watched);
    if (!item || !m_container)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // A click or the owner put the focus here: Tab comes back to it.
        if (item != m_stop && isOpen(item))
            setStop(item);
        return false;
    case QEvent::EnabledChange:
    case QEvent::HideToParent:
    case QEvent::ShowToParent:
        // The stop closed, or the group had none and one opened: the stop moves on, so
        // the collection never drops out of the Tab order.
        if (!m_applying && (item == m_stop ? !isOpen(item) : (!m_stop && isOpen(item))))
            setStop(nullptr);
        return false;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const std::optional<Move> move = moveFor(key, m_container->layoutDirection());
        if (!move)
            return false;
        // A plain line has no pages: Page Up and Page Down go on to the scroll area
        // that holds it. No default move knows a year.
        const bool line = m_rowLengths.isEmpty() && m_columns <= 0;
        if (!m_move
            && (*move == Move::farUp || *move == Move::farDown
                || (line && (*move == Move::pageUp || *move == Move::pageDown))))
            return false;
        // At an edge the key does nothing: a plain button would hand the focus on.
        key->accept();
        QWidget *to = m_move ? m_move(item, *move) : defaultMove(item, *move);
        if (to && to != item) {
            QPointer<QWidget> guard(to);
            focusItem(to);
            Q_EMIT moved(to);
            if (m_choosesOnMove && guard)
                if (auto *button = qobject_cast<QAbstractButton *>(guard.data()); button && !button->isChecked())
                    button->click();
            // Whether it is chosen is not asked now: a choice still on its way (an arrow
            // the other way an instant ago) would answer for a row about to be redrawn.
            if (m_choosesAfterMove && guard)
                if (auto *button = qobject_cast<QAbstractButton *>(guard.data()))
                    QMetaObject::invokeMethod(
                        button, [button] { button->click(); }, Qt::QueuedConnection);
        }
        return true;
    }
    default:
        return false;
    }
}
