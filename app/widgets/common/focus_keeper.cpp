#include "widgets/common/focus_keeper.h"

#include "services/api_service.h"
#include "widgets/common/keyboard_access.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <utility>

namespace FocusKeeper {
namespace {

const char *const kLayer = "focusLayer";
const char *const kClosing = "focusLayerClosing";
const char *const kHolder = "keyboardHolder";
// A control is mostly away while its request runs, which may last until the request's
// time-out; the answer (a failure too) then still has to be drawn before it is back.
constexpr std::chrono::milliseconds kWait = ApiService::kRequestTimeout + std::chrono::seconds(5);

std::function<std::chrono::milliseconds()> &testClock()
{
    static std::function<std::chrono::milliseconds()> clock;
    return clock;
}

// The wait is measured on a steady clock: a change of the machine's wall clock
// neither ends it early nor stretches it.
std::chrono::milliseconds clockNow()
{
    if (const auto &clock = testClock())
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

bool isOpenLayer(const QWidget *w)
{
    return w && w->property(kLayer).toBool() && !w->property(kClosing).toBool() && w->isVisible();
}

bool canTake(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window()->isVisible();
}

// What can have the keyboard back: a control that takes it, or an item of a roving
// group off the group's Tab stop (the group moves its stop to the item that gets the
// focus; it keeps the item's own policy in "rovingOwnPolicy").
bool canTakeBack(const QWidget *w)
{
    if (canTake(w))
        return true;
    if (!w || !w->isVisible() || !w->isEnabled() || !w->window()->isVisible())
        return false;
    const QVariant own = w->property("rovingOwnPolicy");
    return own.isValid() && (Qt::FocusPolicy(own.toInt()) & Qt::TabFocus);
}

// Inside the layer (or window) of the place, not inside another layer nested in it.
bool inLayer(const QWidget *w, const QWidget *layer)
{
    return w && layer && (w == layer || layer->isAncestorOf(w)) && layerOf(const_cast<QWidget *>(w)) == layer;
}

QWidget *firstControlOf(QWidget *scope);

// The control a layer marked as its start (a picker's field).
QWidget *markedFirst(QWidget *layer)
{
    if (!layer)
        return nullptr;
    for (QWidget *w : layer->findChildren<QWidget *>()) {
        if (w->property("layerFirstFocus").toBool() && canTake(w) && inLayer(w, layer))
            return w;
    }
    return nullptr;
}

// A field that takes typed text; a spin box counts (its digits are typed).
bool takesText(const QWidget *w)
{
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    return false;
}

// Where a dialog's keyboard starts: its first text field, so what is typed at once goes
// in, else its main button, so Enter answers it. Nothing for a layer with no main button.
QWidget *dialogStart(QWidget *layer)
{
    QPushButton *main = defaultButtonIn(layer);
    if (!main)
        return nullptr;
    for (QWidget *w : KeyboardAccess::tabOrder(layer)) {
        if (takesText(w) && canTake(w) && inLayer(w, layer))
            return w;
    }
    return canTake(main) ? main : nullptr;
}

// The first control of the part of `layer` where its keyboard starts, if shown.
QWidget *startOf(QWidget *layer)
{
    if (!layer)
        return nullptr;
    for (QWidget *w : layer->findChildren<QWidget *>()) {
        if (w->property("keyboardStart").toBool() && w->isVisible() && inLayer(w, layer)) {
            if (QWidget *first = firstControlOf(w))
                return first;
        }
    }
    return nullptr;
}

// Counts the widgets named `name` under `root`, stopping at two. A walk of its own:
// a part of the window may be half deleted (Qt empties the slots of deleted children
// one by one), which findChildren does not expect.
int countNamed(const QObject *root, const QString &name, int found = 0)
{
    for (const QObject *child : root->children()) {
        if (!child || !child->isWidgetType())
            continue;
        if (child->objectName() == name && ++found > 1)
            return found;
        found = countNamed(child, name, found);
        if (found > 1)
            return found;
    }
    return found;
}

bool onlyOfItsName(const QWidget *w, const QWidget *layer)
{
    if (!w || !layer || w->objectName().isEmpty())
        return false;
    return countNamed(layer, w->objectName()) == 1;
}

QList<QPointer<QWidget>> holdersOf(QWidget *w, QWidget *layer)
{
    QList<QPointer<QWidget>> out;
    for (QWidget *p = w ? w->parentWidget() : nullptr; p && p != layer && !p->isWindow(); p = p->parentWidget()) {
        if (p->property(kHolder).toBool())
            out.append(p);
    }
    return out;
}

class Keeper : public QObject
{
public:
    explicit Keeper(QObject *parent) : QObject(parent)
    {
        connect(qApp, &QApplication::focusChanged, this, &Keeper::focusChanged);
    }

    QHash<QObject *, Place> openers;

    // The opener of a closed layer is busy or being rebuilt: it gets the focus as soon
    // as it (or its twin) can take it, unless the user moved on.
    void expect(const Place &place, QWidget *parkedOn = nullptr)
    {
        m_lost = place;
        m_substitute = nullptr;
        m_parkedOn = parkedOn;
        m_deadline = clockNow() + kWait;
    }

    void restoreNow(QWidget *w)
    {
        m_restoring = true;
        w->setFocus(Qt::OtherFocusReason);
        m_restoring = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            m_lost = {};
            break;
        case QEvent::KeyPress: {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Tab || k == Qt::Key_Backtab)
                m_lost = {};
            break;
        }
        case QEvent::FocusIn:
            giveFirstFocus(watched);
            break;
        case QEvent::Show:
        case QEvent::EnabledChange:
            if (m_lost.layer && watched->isWidgetType() && watched->objectName() == m_lost.objectName)
                scheduleScan();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The first time a layer takes the focus, a control it marked as the start takes it
    // instead (once: later the layer may hold the focus on purpose).
    void giveFirstFocus(QObject *watched)
    {
        if (!watched->isWidgetType() || !watched->property(kLayer).toBool() || watched->property(kClosing).toBool()
            || watched->property("layerFirstFocusGiven").toBool())
            return;
        auto *layer = static_cast<QWidget *>(watched);
        // A marked start always, and a dialog's first field or main button (a dialog
        // opened by a click takes what is typed next all the same); the first field of
        // a form only for the keyboard (a click keeps the focus where it always went).
        QWidget *first = markedFirst(layer);
        if (!first)
            first = dialogStart(layer);
        if (!first && KeyboardAccess::lastInputWasKeyboard())
            first = startOf(layer);
        if (first) {
            layer->setProperty("layerFirstFocusGiven", true);
            first->setFocus(Qt::OtherFocusReason);
        }
    }

    void focusChanged(QWidget *old, QWidget *now)
    {
        const QPointer<QWidget> before = m_focused;
        const bool beforeOnly = m_focusedOnly;
        m_focused = now;
        m_focusedOnly = now && onlyOfItsName(now, layerOf(now));
        if (!m_restoring && now && keepInTopLayer(old, now))
            return;
        if (m_restoring || !old)
            return;
        // A layer on its way out takes its focus with it; its opener gets it back.
        for (QWidget *w = old; w; w = w->parentWidget()) {
            if (w->property(kClosing).toBool())
                return;
        }
        // A control that could still hold the focus gave it away on purpose (its owner
        // placed it elsewhere before going busy): that choice stands.
        if (now && old->isVisible() && old->isEnabled())
            return;
        // What identifies the old control is read now: it may be on its way to deletion.
        Place was;
        was.widget = old;
        was.objectName = old->objectName();
        was.accessibleName = old->accessibleName();
        was.layer = layerOf(old);
        was.holders = holdersOf(old, was.layer);
        // Known from when it took the focus: the window may be half torn down now.
        was.onlyOfItsName = old == before.data() && beforeOnly;
        QPointer<QWidget> substitute(now);
        // Whether the control lost the keyboard because it could not hold it (and not
        // because its window went to the back): only then is it owed the keyboard back.
        const bool couldNotHold = !old->isVisible() || !old->isEnabled();
        QTimer::singleShot(0, this, [this, was, substitute, couldNotHold] { judge(was, substitute, couldNotHold); });
    }

    // A screen reader can put the focus on any control it lists (its "set focus"
    // action), and a page can refocus one of its controls after a reload, while a modal
    // layer covers that page: the keyboard would then act on the page behind the panel
    // (Tab walks it, Enter presses its buttons). The layers take the focus back: the
    // control of the layer that had it, else the top layer itself. Returns whether the
    // focus is being taken back.
    bool keepInTopLayer(QWidget *old, QWidget *now)
    {
        if (!coveredByLayer(now))
            return false;
        QWidget *back = old && isOpenLayer(layerOf(old)) && canTake(old) ? old : topLayer(now->window());
        QPointer<QWidget> target(back);
        QPointer<QWidget> stray(now);
        QMetaObject::invokeMethod(
            this,
            [this, target, stray] {
                if (target && target->isVisible() && stray && QApplication::focusWidget() == stray)
                    restoreNow(target);
            },
            Qt::QueuedConnection);
        return true;
    }

    // The focus moved off `was`: by the user (nothing to do) or because the control
    // could no longer hold it.
    void judge(const Place &was, const QPointer<QWidget> &substitute, bool couldNotHold)
    {
        if (was.objectName.isEmpty() || !was.layer || !was.layer->isVisible() || was.layer->property(kClosing).toBool())
            return;
        const bool backAlready = was.widget && was.widget->isVisible() && was.widget->isEnabled();
        // Back already, it is owed the keyboard only from Qt's stand-in beside it: a
        // keyboard gone to a dialog opened meanwhile went there on purpose.
        if (backAlready && (!couldNotHold || !inLayer(substitute, was.layer)))
            return;
        if (QApplication::focusWidget() != substitute.data())
            return; // someone placed the focus since
        m_lost = was;
        m_substitute = substitute;
        if (backAlready) {
            // A quick answer made the control ready again before this look: it takes
            // the keyboard back from Qt's stand-in at once, with no stop on its panel.
            m_parkedOn = nullptr;
            m_deadline = clockNow() + kWait;
            scan();
            return;
        }
        // In a panel the focus is parked on the panel itself, where Space and Enter
        // press nothing and Tab stays inside; on a page Qt's choice stands until the
        // control is back, and when Qt chose nothing (the control was deleted) the
        // nearest holder still shown keeps the keyboard meanwhile.
        m_parkedOn = isOpenLayer(was.layer) ? was.layer.data() : (substitute ? nullptr : nearestHolder(was));
        // Parked on its panel, the place waits as long as the panel stays open: a lost
        // answer may be asked for again, one time-out after another, and nothing but the
        // user (whose Tab or click ends the wait) can take the keyboard meanwhile.
        m_deadline = m_parkedOn && m_parkedOn == was.layer.data() ? std::chrono::milliseconds::max()
                                                                  : clockNow() + kWait;
        if (m_parkedOn)
            restoreNow(m_parkedOn);
        scan();
    }

    void scheduleScan()
    {
        if (m_scanQueued)
            return;
        m_scanQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_scanQueued = false;
            scan();
        });
    }

    void scan()
    {
        if (!m_lost.layer)
            return;
        if (clockNow() >= m_deadline) {
            // Back after the wait: the keyboard has been where it is for long, and a
            // jump now would surprise the user.
            m_lost = {};
            return;
        }
        QWidget *focus = QApplication::focusWidget();
        const bool untouched = !focus || focus == m_parkedOn || focus == m_substitute;
        if (!untouched) {
            m_lost = {};
            return;
        }
        if (QWidget *twin = find(m_lost)) {
            m_lost = {};
            restoreNow(twin);
        } else if (!focus && !m_parkedOn) {
            // The holder was hidden too (a list reloading): it keeps the keyboard once
            // it is back.
            m_parkedOn = nearestHolder(m_lost);
            if (m_parkedOn)
                restoreNow(m_parkedOn);
        }
    }

    Place m_lost;
    // What has the focus, and whether no other control of its layer has its name.
    QPointer<QWidget> m_focused;
    bool m_focusedOnly = false;
    QPointer<QWidget> m_parkedOn;
    QPointer<QWidget> m_substitute;
    // Until when the control at m_lost may still take the keyboard back.
    std::chrono::milliseconds m_deadline{0};
    bool m_restoring = false;
    bool m_scanQueued = false;
};

QPointer<Keeper> &installed()
{
    static QPointer<Keeper> k;
    return k;
}

QWidget *topLayerBelow(QWidget *w)
{
    const QObjectList kids = w->children();
    for (qsizetype i = kids.size() - 1; i >= 0; --i) {
        if (!kids[i]->isWidgetType())
            continue;
        auto *child = static_cast<QWidget *>(kids[i]);
        if (!child->isVisible() || child->isWindow())
            continue;
        if (isOpenLayer(child))
            return child;
        if (QWidget *found = topLayerBelow(child))
            return found;
    }
    return nullptr;
}

// The second hop runs after the root navigator's own focus change for the closing
// layer (posted from the same event, maybe after this call).
void settleFocus(const Place &where, const QPointer<QWidget> &gone, const QPointer<QWidget> &window)
{
    QWidget *focus = QApplication::focusWidget();
    const bool free = !focus || !focus->isVisible() || (gone && (focus == gone || gone->isAncestorOf(focus)));
    if (!free)
        return;
    QWidget *top = topLayer(window);
    QWidget *target = find(where);
    if (target && top && !inLayer(target, top))
        target = nullptr; // another layer still covers it
    QWidget *holder = nullptr;
    if (!target && where.layer && (!top || where.layer == top) && !where.objectName.isEmpty()) {
        // Its holder keeps the keyboard until the control (or its twin) is back.
        holder = nearestHolder(where);
        if (Keeper *k = installed().data())
            k->expect(where, holder);
    }
    if (!target)
        target = holder ? holder : top;
    if (!target)
        return;
    if (Keeper *k = installed().data())
        k->restoreNow(target);
    else
        target->setFocus(Qt::OtherFocusReason);
}

void returnTo(const Place &opener, QWidget *closing)
{
    QPointer<QWidget> gone(closing);
    QPointer<QWidget> window(closing ? closing->window() : nullptr);
    const Place where = opener;
    QTimer::singleShot(0, qApp, [where, gone, window] {
        QTimer::singleShot(0, qApp, [where, gone, window] { settleFocus(where, gone, window); });
    });
}

} // namespace

std::chrono::milliseconds waitForLostPlace()
{
    return kWait;
}

void setClockForTesting(std::function<std::chrono::milliseconds()> now)
{
    testClock() = std::move(now);
}

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed())
        return;
    auto *k = new Keeper(app);
    k->setObjectName(QStringLiteral("focusKeeper"));
    app->installEventFilter(k);
    installed() = k;
}

void markLayer(QWidget *layer)
{
    if (layer)
        layer->setProperty(kLayer, true);
}

void opening(QWidget *layer)
{
    KeyboardAccess::install();
    Keeper *k = installed().data();
    if (!layer || !k || k->openers.contains(layer))
        return;
    k->openers.insert(layer, placeOf());
    QObject::connect(layer, &QObject::destroyed, k, [k, layer] { k->openers.remove(layer); });
}

void closing(QWidget *layer)
{
    if (!layer || layer->property(kClosing).toBool())
        return;
    layer->setProperty(kClosing, true);
    // Dropped here rather than handed by Qt to whatever comes next in the window.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == layer || layer->isAncestorOf(focus)))
        focus->clearFocus();
    Keeper *k = installed().data();
    const Place back = k ? k->openers.value(layer) : Place{};
    // A layer opened from this one and still open (a one-time password shown from its
    // form) gives the keyboard back to where this one would have.
    if (k) {
        for (auto it = k->openers.begin(); it != k->openers.end(); ++it) {
            if (it.key() != layer && (it->layer == layer || it->widget == layer))
                it.value() = back;
        }
    }
    returnTo(back, layer);
}

void markFirstFocus(QWidget *widget)
{
    if (widget)
        widget->setProperty("layerFirstFocus", true);
}

QWidget *firstFocusIn(QWidget *layer)
{
    if (QWidget *marked = markedFirst(layer))
        return marked;
    if (QWidget *start = dialogStart(layer))
        return start;
    return startOf(layer);
}

QPushButton *defaultButtonIn(QWidget *layer)
{
    if (!layer)
        return nullptr;
    for (QPushButton *button : layer->findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isVisible() && inLayer(button, layer))
            return button;
    }
    return nullptr;
}

void markKeyboardStart(QWidget *part)
{
    if (part)
        part->setProperty("keyboardStart", true);
}

QWidget *firstControlIn(QWidget *scope)
{
    return firstControlOf(scope);
}

namespace {
QWidget *firstControlOf(QWidget *scope)
{
    if (!scope)
        return nullptr;
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
        // A spin box's inner line hands its focus up; its box is the control.
        if (scope->isAncestorOf(w) && canTake(w) && !w->focusProxy())
            return w;
    }
    return nullptr;
}
} // namespace

void startIn(QWidget *inside)
{
    QWidget *layer = layerOf(inside);
    if (!layer || layer->isWindow() || !isOpenLayer(layer))
        return;
    QWidget *focus = QApplication::focusWidget();
    const bool free = !focus || focus == layer || !focus->isVisible();
    if (!free)
        return;
    QWidget *target = KeyboardAccess::lastInputWasKeyboard() ? firstFocusIn(layer) : nullptr;
    if (!target)
        target = layer;
    if (Keeper *k = installed().data())
        k->restoreNow(target);
    else
        target->setFocus(Qt::OtherFocusReason);
}

QWidget *layerOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property(kLayer).toBool() && !w->property(kClosing).toBool())
            return w;
        if (w->isWindow())
            return w;
    }
    return nullptr;
}

QWidget *topLayer(QWidget *window)
{
    return window ? topLayerBelow(window) : nullptr;
}

bool coveredByLayer(QWidget *widget)
{
    if (!widget || isOpenLayer(layerOf(widget)))
        return false;
    return topLayer(widget->window()) != nullptr;
}

Place placeOf(QWidget *widget)
{
    QWidget *w = widget ? widget : QApplication::focusWidget();
    Place p;
    if (!w)
        return p;
    p.widget = w;
    p.objectName = w->objectName();
    p.accessibleName = w->accessibleName();
    p.layer = layerOf(w);
    p.holders = holdersOf(w, p.layer);
    p.onlyOfItsName = onlyOfItsName(w, p.layer);
    return p;
}

QWidget *find(const Place &place)
{
    if (canTakeBack(place.widget) && inLayer(place.widget, place.layer))
        return place.widget;
    if (!place.layer || place.objectName.isEmpty() || !place.layer->isVisible())
        return nullptr;
    QWidget *sameName = nullptr;
    int sameNames = 0;
    const auto named = place.layer->findChildren<QWidget *>(place.objectName);
    for (QWidget *w : named) {
        if (!canTakeBack(w) || !inLayer(w, place.layer))
            continue;
        if (w->accessibleName() == place.accessibleName)
            return w;
        if (!sameName)
            sameName = w;
        ++sameNames;
    }
    // Inside a panel the neighbour of a removed row stands in for it; on a page a
    // control of the same kind elsewhere would be a surprise, but a control that was
    // and is the only one of its name is the same control rebuilt with a new spoken
    // name (the profile button after a change of name, a header after a change of
    // language).
    if (isOpenLayer(place.layer) || (place.onlyOfItsName && sameNames == 1))
        return sameName;
    return nullptr;
}

void holdOn(QWidget *holder, QScrollBar *keepPlace)
{
    if (!holder)
        return;
    const int place = keepPlace ? keepPlace->value() : 0;
    holder->setFocusPolicy(Qt::ClickFocus);
    holder->setFocus(Qt::OtherFocusReason);
    if (keepPlace)
        keepPlace->setValue(place);
}

void markHolder(QWidget *part)
{
    if (part)
        part->setProperty(kHolder, true);
}

QWidget *nearestHolder(const Place &place)
{
    for (const QPointer<QWidget> &holder : place.holders) {
        if (!holder || !holder->isVisible() || holder->property(kClosing).toBool())
            continue;
        if (place.layer && !inLayer(holder, place.layer))
            return nullptr;
        // The holder itself, even when it is no Tab stop: Space and Enter press nothing
        // there, and the next Tab goes on to its first row.
        return holder;
    }
    return nullptr;
}

} // namespace FocusKeeper
