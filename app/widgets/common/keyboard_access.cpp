#include "widgets/common/keyboard_access.h"

#include "l10n/l10n.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/palette_colors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGraphicsProxyWidget>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace KeyboardAccess {
namespace {

const char *const kActivatable = "keyboardActivatable";
const char *const kOwnMark = "ownFocusMark";
const char *const kShownWith = "focusShownWith";
const char *const kChoiceRole = "choiceRole";
const char *const kChoiceState = "choiceState";
const char *const kExpandedState = "expandedState";
const char *const kPlainRole = "accessibleRoleOf";
const char *const kFrameName = "accessibleFrameName";
const char *const kRingInset = "focusRingInset";
const char *const kRingRadius = "focusRingRadius";

// A control of the page behind an open modal layer (a panel, a dialog) answers no
// screen reader's press: the mouse and the keyboard cannot reach it either, and acting
// on it would change the page under the panel.
bool coveredByLayer(QWidget *w)
{
    return FocusKeeper::coveredByLayer(w);
}

// Holds a card's activation; a child of the card, so it goes with it.
class Activator : public QObject
{
public:
    Activator(QWidget *card, std::function<void()> run, QAccessible::Role role)
        : QObject(card), m_run(std::move(run)), m_role(role)
    {
        setObjectName(QStringLiteral("keyboardActivator"));
        card->installEventFilter(this);
    }
    void set(std::function<void()> run, QAccessible::Role role)
    {
        m_run = std::move(run);
        m_role = role;
    }
    QAccessible::Role role() const { return m_role; }
    void run()
    {
        // The action may delete the card (and this with it): run a copy.
        const auto run = m_run;
        if (run)
            run();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent() || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        const bool presses = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space;
        if (!presses || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        key->accept();
        if (!key->isAutoRepeat() && static_cast<QWidget *>(watched)->isEnabled())
            run();
        return true;
    }

private:
    std::function<void()> m_run;
    QAccessible::Role m_role;
};

Activator *activatorOf(const QWidget *card)
{
    if (!card || !card->property(kActivatable).toBool())
        return nullptr;
    return card->findChild<Activator *>(QStringLiteral("keyboardActivator"), Qt::FindDirectChildrenOnly);
}

// A card read out as the control it acts as, with a press action that opens it.
class ActivatableAccessible : public QAccessibleWidget
{
public:
    ActivatableAccessible(QWidget *card, QAccessible::Role role) : QAccessibleWidget(card, role) {}

    // A button made a list entry keeps its text as its name.
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            if (auto *button = qobject_cast<QAbstractButton *>(widget()))
                s = QString(button->text()).remove(QLatin1Char('&'));
        return s;
    }

    // A row that is the open one of its list says so.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (const QVariant chosen = widget()->property(kChoiceState); chosen.isValid()) {
            s.selectable = true;
            s.selected = chosen.toBool();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction()) {
            if (!coveredByLayer(widget()))
                KeyboardAccess::activate(widget());
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
};

// A button that stands for an answer: read out as a radio button, a check box or a tab
// with the button's checked state; pressing or toggling it clicks it.
class ChoiceAccessible : public QAccessibleWidget
{
public:
    ChoiceAccessible(QAbstractButton *button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = QString(button()->text()).remove(QLatin1Char('&'));
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        const QVariant chosen = button()->property(kChoiceState);
        s.checked = chosen.isValid() ? chosen.toBool() : button()->isChecked();
        s.pressed = button()->isDown();
        // A tab is announced as the selected one, not as a ticked one.
        if (role() == QAccessible::PageTab) {
            s.selectable = true;
            s.selected = s.checked;
        }
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction(), toggleAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == toggleAction()) {
            if (button()->isEnabled() && !coveredByLayer(button()))
                button()->click();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
};

// A modal layer is read out as a dialog. A layer that only has the shared name of its
// kind ("Panel") is named after what it shows (the first named thing inside that is not
// one of the panel's own parts), so a screen reader says which panel opened.
class LayerAccessible : public QAccessibleWidget
{
public:
    explicit LayerAccessible(QWidget *layer) : QAccessibleWidget(layer, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || (!own.isEmpty() && !widget()->property(kFrameName).toBool()))
            return own;
        QList<QWidget *> queue{widget()};
        while (!queue.isEmpty()) {
            QWidget *w = queue.takeFirst();
            const QString name = w->accessibleName().trimmed();
            if (w != widget() && !w->isHidden() && !name.isEmpty() && !w->property(kFrameName).toBool())
                return name;
            for (QObject *c : w->children())
                if (c->isWidgetType() && !static_cast<QWidget *>(c)->isWindow())
                    queue.append(static_cast<QWidget *>(c));
        }
        return own;
    }
};

// An error line marked "alert" (the app's marker for text a screen reader should
// announce) is read as an alert with its text, not as text described as "alert".
class AlertLabelAccessible : public QAccessibleWidget
{
public:
    explicit AlertLabelAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        auto *label = static_cast<QLabel *>(widget());
        if (t == QAccessible::Name)
            return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        if (t == QAccessible::Description)
            return {};
        return QAccessibleWidget::text(t);
    }
};

// A combo box is called by its own name when it has one. Qt names a combo box by its
// current text on Linux (counting on a label's relation), so a time picker was heard
// as "09"; the value stays the current text.
class NamedComboAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !combo()->accessibleName().isEmpty())
            return combo()->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value)
            return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text() : combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = combo()->isEditable();
        return s;
    }
    // The line (when it can be typed in) and the list while it has popped up. Shut, the
    // list is no part of what shows: its entries would be read as shown, every one.
    QList<QWidget *> parts() const
    {
        QList<QWidget *> out;
        if (combo()->isEditable() && combo()->lineEdit())
            out << combo()->lineEdit();
        if (combo()->view() && combo()->view()->isVisible())
            out << combo()->view();
        return out;
    }
    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> all = parts();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(parts().indexOf(qobject_cast<QWidget *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()};
    }
    void doAction(const QString &name) override
    {
        if ((name == showMenuAction() || name == pressAction()) && combo()->isEnabled() && !coveredByLayer(combo()))
            combo()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// A header that opens and closes a section: a button whose state says which.
class DisclosureAccessible : public QAccessibleWidget
{
public:
    explicit DisclosureAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = QString(static_cast<QAbstractButton *>(widget())->text()).remove(QLatin1Char('&'));
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = widget()->property(kExpandedState).toBool();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction()) {
            if (widget()->isEnabled() && !coveredByLayer(widget()))
                static_cast<QAbstractButton *>(widget())->click();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }
};

// A time or date field read as what it shows ("10:30"). The toolkit's own interface
// gives it a numeric value it does not have (always 0), which screen readers read
// instead of the text; without a value interface they read the shown text.
class TimeFieldAccessible : public QAccessibleWidget
{
public:
    explicit TimeFieldAccessible(QDateTimeEdit *edit) : QAccessibleWidget(edit, QAccessible::SpinBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<QDateTimeEdit *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *activatableAccessible(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (auto *edit = qobject_cast<QDateTimeEdit *>(w))
        return new TimeFieldAccessible(edit);
    if (const QVariant choice = w->property(kChoiceRole); choice.isValid()) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return new ChoiceAccessible(b, QAccessible::Role(choice.toInt()));
    }
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return new NamedComboAccessible(combo);
    if (auto *label = qobject_cast<QLabel *>(w); label && label->accessibleDescription() == QLatin1String("alert"))
        return new AlertLabelAccessible(label);
    if (w->property(kExpandedState).isValid()) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return new DisclosureAccessible(b);
    }
    if (Activator *a = activatorOf(w))
        return new ActivatableAccessible(w, a->role());
    // A modal panel or dialog is read out as a dialog, so a screen reader says where the
    // keyboard went when it opened.
    if (w->property("focusLayer").toBool())
        return new LayerAccessible(w);
    if (const QVariant plain = w->property(kPlainRole); plain.isValid())
        return new QAccessibleWidget(w, QAccessible::Role(plain.toInt()));
    return nullptr;
}

// A push-like button: Enter presses it. A check box or radio button keeps Space only,
// and so does a checkable button that draws itself (a checklist item, heard as a check
// box).
bool pushLike(const QWidget *w)
{
    auto *b = qobject_cast<const QAbstractButton *>(w);
    return b && !qobject_cast<const QCheckBox *>(w) && !qobject_cast<const QRadioButton *>(w)
           && !(b->isCheckable() && b->property(kOwnMark).toBool());
}

// A check box or radio button reached by keys gets the shared ring like every other
// control: the style's own mark is a faint dotted line round its text, hard to see in
// either theme. The box is given the ring's shape, room inside its edges so the ring
// clears the tick and the text (a screen's own narrower padding gives way), and no
// dotted line under the ring. A box whose screen gave it a ring shape of its own, or
// that draws its own mark, is left as its screen made it.
const char *const kRingRoom = "QCheckBox, QRadioButton { padding: 5px 8px; outline: none; }";
constexpr qreal kTickRingRadius = 8;

void giveTickRing(QWidget *w)
{
    if (!qobject_cast<QCheckBox *>(w) && !qobject_cast<QRadioButton *>(w))
        return;
    if (w->property(kOwnMark).toBool() || w->property(kRingRadius).isValid())
        return;
    w->setProperty(kRingInset, QVariant::fromValue(QMarginsF()));
    w->setProperty(kRingRadius, kTickRingRadius);
    // The box's own sheet: a sheet of its screen or of the application would lose to the
    // padding a screen sets on its boxes. Written after the screen's rules, it wins.
    const QString own = w->styleSheet();
    w->setStyleSheet(own.isEmpty() ? QString::fromLatin1(kRingRoom) : own + u'\n' + QString::fromLatin1(kRingRoom));
}

bool wantsRing(const QWidget *w)
{
    if (!w || w->property(kOwnMark).toBool())
        return false;
    if (w->property(kActivatable).toBool())
        return true;
    // A control given a ring shape asks for the ring (a check box, whose style marks the
    // focus only with a faint dotted line).
    if (w->property(kRingRadius).isValid())
        return true;
    return pushLike(w);
}

// Whether `watched` is the widget the keys are meant for. A widget shown through a
// graphics proxy (the watch inside its painted device) receives them from the proxy,
// while the application's focus stays on the view that shows it.
bool holdsKeyboard(QObject *watched)
{
    if (watched == QApplication::focusWidget())
        return true;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    QWidget *top = w->window();
    return top->graphicsProxyWidget() && top->focusWidget() == w;
}

bool pressesButton(const QKeyEvent *key)
{
    const int k = key->key();
    return (k == Qt::Key_Return || k == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Tab and Shift+Tab inside a modal layer go round its own controls: the window
// behind it (a side menu, a profile button) is never reached.
bool keepsTabInLayer(QWidget *focus, QKeyEvent *key)
{
    const int k = key->key();
    if ((k != Qt::Key_Tab && k != Qt::Key_Backtab) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QWidget *layer = FocusKeeper::layerOf(focus);
    if (!layer || layer->isWindow() || !layer->property("focusLayer").toBool())
        return false;
    key->accept();
    cycleFocus(layer, k == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    return true;
}

class Rules : public QObject
{
public:
    using QObject::QObject;

    QPointer<QWidget> ringOn;
    bool keyboard() const { return m_keyboard; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Before the box is first laid out, so its room counts in its size.
            if (watched->isWidgetType())
                giveTickRing(static_cast<QWidget *>(watched));
            return false;
        case QEvent::Show:
            // An error line marked as an alert after its interface was made (a listening
            // screen reader makes them early) gets the alert's when it shows.
            if (auto *label = qobject_cast<QLabel *>(watched);
                label && label->accessibleDescription() == QLatin1String("alert")) {
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
                if (iface && iface->role() != QAccessible::AlertMessage)
                    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
            }
            return false;
        case QEvent::KeyPress: {
            m_keyboard = true;
            auto *key = static_cast<QKeyEvent *>(event);
            if (!holdsKeyboard(watched))
                return false;
            if (keepsTabInLayer(static_cast<QWidget *>(watched), key))
                return true;
            if (!pressesButton(key))
                return false;
            // A button that draws its own focus mark presses on Enter all the same.
            auto *button = qobject_cast<QAbstractButton *>(watched);
            if (!button || !pushLike(button) || !button->isEnabled())
                return false;
            key->accept();
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            m_keyboard = false;
            return false;
        case QEvent::FocusIn: {
            auto *w = qobject_cast<QWidget *>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                                || reason == Qt::ShortcutFocusReason
                                || (reason != Qt::MouseFocusReason && m_keyboard);
            if (w && w == QApplication::focusWidget() && byKeys) {
                if (wantsRing(w))
                    setRing(w);
                // What the keyboard reaches is brought into view in every scroll area
                // that holds it (a block low in a day's timeline), with the frame drawn
                // round it when it has one.
                QWidget *shown = qobject_cast<QWidget *>(w->property(kShownWith).value<QObject *>());
                if (!shown || !shown->isAncestorOf(w))
                    shown = w;
                for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
                    if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget()
                        && area->widget()->isAncestorOf(shown))
                        area->ensureWidgetVisible(shown, 8, 8);
                }
            }
            return false;
        }
        case QEvent::FocusOut:
            if (watched == ringOn)
                setRing(nullptr);
            return false;
        case QEvent::Paint:
            if (watched == ringOn && ringOn->hasFocus()) {
                // The control paints first; the ring goes over it.
                watched->event(event);
                paintRing(ringOn);
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    void setRing(QWidget *w)
    {
        if (ringOn == w)
            return;
        if (ringOn)
            ringOn->update();
        ringOn = w;
        if (w)
            w->update();
    }

    static void paintRing(QWidget *w)
    {
        QPainter p(w);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Palette::colour(Palette::kAccent), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 px wide: its middle line sits 1 px in from the given edge.
        const QMarginsF inset = w->property(kRingInset).value<QMarginsF>();
        const QRectF r = QRectF(w->rect()).adjusted(1 + inset.left(), 1 + inset.top(), -1 - inset.right(),
                                                     -1 - inset.bottom());
        const QVariant shape = w->property(kRingRadius);
        const qreal radius = std::min<qreal>(shape.isValid() ? shape.toReal() : 12, std::min(r.width(), r.height()) / 2);
        p.drawRoundedRect(r, radius, radius);
        // A thin line of the page's own colour inside the ring: on a control filled with
        // the accent (a chosen chip) the ring alone would vanish into the fill.
        const QRectF inner = r.adjusted(1.5, 1.5, -1.5, -1.5);
        if (inner.width() > 4 && inner.height() > 4) {
            p.setPen(QPen(Palette::isDarkTheme(w) ? QColor(Qt::black) : QColor(Qt::white), 1));
            const qreal innerRadius = std::max<qreal>(0, radius - 1.5);
            p.drawRoundedRect(inner, innerRadius, innerRadius);
        }
    }

    bool m_keyboard = false;
};

// Qt asks the newest factory first; the widgets module adds its own while the
// application object is made, after start-up hooks run. Ours goes after it (once), or
// Qt's would answer for a card that is a plain widget.
void ensureFactoryFirst()
{
    static bool moved = false;
    if (moved || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    moved = true;
    QAccessible::removeFactory(activatableAccessible);
    QAccessible::installFactory(activatableAccessible);
}

QPointer<Rules> &installed()
{
    static QPointer<Rules> rules;
    return rules;
}

} // namespace

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (installed()) {
        ensureFactoryFirst();
        return;
    }
    static const bool factory = [] {
        QAccessible::installFactory(activatableAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    auto *rules = new Rules(app);
    rules->setObjectName(QStringLiteral("keyboardAccessRules"));
    app->installEventFilter(rules);
    installed() = rules;
    FocusKeeper::install();
}

void makeActivatable(QWidget *card, std::function<void()> activate, QAccessible::Role role)
{
    if (!card)
        return;
    install();
    ensureFactoryFirst();
    card->setProperty(kActivatable, true);
    card->setFocusPolicy(Qt::StrongFocus);
    if (Activator *a = activatorOf(card))
        a->set(std::move(activate), role);
    else
        new Activator(card, std::move(activate), role);
    // An interface made before (Qt makes one as soon as a name is set) would keep the
    // plain role: it is dropped so the next query makes the card's own.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
    if (iface && iface->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

bool activate(QWidget *card)
{
    Activator *a = activatorOf(card);
    if (!a || !card->isEnabled())
        return false;
    a->run();
    return true;
}

namespace {

// The widgets a layout holds, in the order they read: a grid and a form row by row,
// anything else in its own order; nested layouts in place.
void widgetsOfLayout(QLayout *layout, QList<QWidget *> &out)
{
    struct Item
    {
        int row;
        int column;
        QLayoutItem *item;
    };
    QList<Item> items;
    auto *grid = qobject_cast<QGridLayout *>(layout);
    auto *form = qobject_cast<QFormLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        Item it{i, 0, layout->itemAt(i)};
        if (grid) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &it.row, &it.column, &rowSpan, &columnSpan);
        } else if (form) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &it.row, &role);
            it.column = int(role);
        }
        items << it;
    }
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const Item &it : std::as_const(items)) {
        if (QWidget *w = it.item->widget())
            out << w;
        else if (QLayout *inner = it.item->layout())
            widgetsOfLayout(inner, out);
    }
}

class ReadingOrder
{
public:
    explicit ReadingOrder(QWidget *scope) : m_scope(scope) {}

    // Where `w` stands among everything under the scope: its place among its parent's
    // children, after its parent's place, up to the scope.
    QList<int> placeOf(QWidget *w)
    {
        QList<int> place;
        for (; w && w != m_scope; w = w->parentWidget())
            place.prepend(indexIn(w->parentWidget(), w));
        return place;
    }

private:
    int indexIn(QWidget *parent, QWidget *child)
    {
        if (!parent)
            return 0;
        auto found = m_order.find(parent);
        if (found == m_order.end()) {
            QList<QWidget *> laidOut;
            if (parent->layout())
                widgetsOfLayout(parent->layout(), laidOut);
            QHash<QWidget *, int> index;
            for (QWidget *w : std::as_const(laidOut))
                if (w->parentWidget() == parent && !index.contains(w))
                    index.insert(w, int(index.size()));
            // Widgets placed by hand (overlays, a field's icon) come after those laid out.
            for (QObject *o : parent->children())
                if (o->isWidgetType() && !index.contains(static_cast<QWidget *>(o)))
                    index.insert(static_cast<QWidget *>(o), int(index.size()));
            found = m_order.insert(parent, index);
        }
        return found->value(child, int(found->size()));
    }

    QWidget *m_scope;
    QHash<QWidget *, QHash<QWidget *, int>> m_order;
};

} // namespace

QList<QWidget *> tabOrder(QWidget *scope)
{
    QList<QWidget *> chain;
    if (!scope)
        return chain;
    for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
        if (scope->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
            && w->isVisibleTo(scope) && !w->focusProxy()) // a spin box's inner line hands its focus up
            chain.append(w);
    }
    ReadingOrder order(scope);
    QList<QPair<QList<int>, QWidget *>> placed;
    placed.reserve(chain.size());
    for (QWidget *w : std::as_const(chain))
        placed.append({order.placeOf(w), w});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    chain.clear();
    for (const auto &p : std::as_const(placed))
        chain << p.second;
    return chain;
}

bool pressDefaultButton(QWidget *layer, QKeyEvent *key)
{
    if (!key || !pressesButton(key))
        return false;
    QPushButton *main = FocusKeeper::defaultButtonIn(layer);
    if (!main)
        return false;
    key->accept();
    if (!key->isAutoRepeat() && main->isEnabled())
        main->click();
    return true;
}

void cycleFocus(QWidget *scope, bool next)
{
    if (!scope)
        return;
    const QList<QWidget *> chain = tabOrder(scope);
    if (chain.isEmpty()) {
        scope->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
    QWidget *focused = QApplication::focusWidget();
    qsizetype at = chain.indexOf(focused);
    // The focus on a control's inner part (a spin box's line) counts as on the control.
    for (QWidget *w = focused; at < 0 && w && w != scope; w = w->parentWidget())
        at = chain.indexOf(w);
    qsizetype to;
    if (at >= 0) {
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    } else if (focused && scope->isAncestorOf(focused)) {
        // A control that takes a click's focus only (a message's picture) is off the
        // round: Tab goes on from where it stands.
        ReadingOrder order(scope);
        const QList<int> here = order.placeOf(focused);
        to = next ? 0 : chain.size() - 1;
        for (qsizetype i = 0; i < chain.size(); ++i) {
            const bool after = here < order.placeOf(chain[i]);
            if (next && after) {
                to = i;
                break;
            }
            if (!next && !after)
                to = i;
        }
    } else {
        to = next ? 0 : chain.size() - 1;
    }
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void setOwnFocusMark(QWidget *widget)
{
    if (widget)
        widget->setProperty(kOwnMark, true);
}

void setShownWith(QWidget *control, QWidget *frame)
{
    if (control)
        control->setProperty(kShownWith, QVariant::fromValue<QObject *>(frame));
}

void setFocusRingShape(QWidget *widget, const QMarginsF &inset, qreal radius)
{
    if (!widget)
        return;
    widget->setProperty(kRingInset, QVariant::fromValue(inset));
    widget->setProperty(kRingRadius, radius);
    widget->update();
}

bool focusRingShown(const QWidget *widget)
{
    return widget && installed() && installed()->ringOn == widget && widget->hasFocus();
}

bool lastInputWasKeyboard()
{
    return installed() && installed()->keyboard();
}

void setChoiceRole(QAbstractButton *button, QAccessible::Role role)
{
    if (!button)
        return;
    install();
    ensureFactoryFirst();
    if (button->property(kChoiceRole).toInt() == int(role))
        return;
    button->setProperty(kChoiceRole, int(role));
    // An interface made before (naming a button makes one at once) keeps what it was
    // made as: Qt's own for a button flips it on "toggle" without a click, so whoever
    // listens to the click never hears of it and the button shows a state nobody
    // recorded. It is dropped so the next query makes the choice's own.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    if (iface && (iface->role() != role || !dynamic_cast<ChoiceAccessible *>(iface)))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

namespace {
// Tells a listening screen reader that a control's state changed under it.
void announceState(QWidget *widget, bool checked, bool expanded)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = checked;
    changed.expanded = expanded;
    changed.collapsed = expanded;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void dropInterface(QWidget *widget)
{
    // An interface made before keeps the class it was made with: it is dropped so the
    // next query makes the right one.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}
} // namespace

void setChoiceState(QAbstractButton *button, bool chosen)
{
    if (!button)
        return;
    const QVariant before = button->property(kChoiceState);
    button->setProperty(kChoiceState, chosen);
    if (before.isValid() && before.toBool() != chosen)
        announceState(button, true, false);
}

void setExpandedState(QAbstractButton *button, bool expanded)
{
    if (!button)
        return;
    install();
    ensureFactoryFirst();
    const QVariant before = button->property(kExpandedState);
    button->setProperty(kExpandedState, expanded);
    if (!before.isValid())
        dropInterface(button);
    else if (before.toBool() != expanded)
        announceState(button, false, true);
}
void setFrameName(QWidget *widget, const QString &name)
{
    widget->setProperty(kFrameName, true);
    widget->setAccessibleName(name);
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    if (!widget)
        return;
    install();
    ensureFactoryFirst();
    if (widget->property(kPlainRole).toInt() == int(role))
        return;
    widget->setProperty(kPlainRole, int(role));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && iface->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

QAction *addFieldIcon(QLineEdit *edit, const QIcon &icon)
{
    QAction *action = edit->addAction(icon, QLineEdit::LeadingPosition);
    for (QToolButton *button : edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (button->defaultAction() == action)
            setAccessibleRole(button, QAccessible::Graphic);
    return action;
}

QString focusedNameWithin(const QWidget *root)
{
    QWidget *focus = QApplication::focusWidget();
    return root && focus && root->isAncestorOf(focus) ? focus->objectName() : QString();
}

void focusTwin(QWidget *root, const QString &name)
{
    if (!root || name.isEmpty())
        return;
    const QList<QWidget *> twins = root->findChildren<QWidget *>(name);
    if (twins.size() == 1 && twins.first()->isVisibleTo(root) && twins.first()->isEnabled())
        twins.first()->setFocus(Qt::OtherFocusReason);
}

} // namespace KeyboardAccess

static void orvelaKeyboardAccessAtStart()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        KeyboardAccess::install();
}
Q_COREAPP_STARTUP_FUNCTION(orvelaKeyboardAccessAtStart)
