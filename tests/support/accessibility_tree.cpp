#include "support/accessibility_tree.h"

#include "widgets/common/icon.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QAccessible>
#include <QSet>
#include <QComboBox>
#include <QHash>
#include <QMetaEnum>
#include <QGlyphRun>
#include <QRegularExpression>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace testsupport {
namespace {

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// Words a person would say: not an object name ("sideMenuItem"), not a glyph name
// ("chevron_right", "close"), not a bare number ("09"), not a glyph or "…" alone (no
// letter at all), and not the object's own name.
bool isWords(const QString &name, const QObject *object)
{
    static const QRegularExpression identifier(
        QStringLiteral("^[a-z]+([A-Z_][a-zA-Z0-9]*)+$|^[a-z0-9]+_[a-z0-9_]+$|^[a-z]+$"));
    const QString t = name.trimmed();
    if (t.isEmpty() || identifier.match(t).hasMatch())
        return false;
    if (object && !object->objectName().isEmpty() && t == object->objectName())
        return false;
    return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isLetter(); });
}

// Whether `name` is the name of a glyph of the app's icon font ("badge", "warning",
// "visibility_off"): a text the font draws as one glyph, by its ligature. A reader
// would read that name out instead of what the icon means.
bool isGlyphName(const QString &name)
{
    static const QRegularExpression ligature(QStringLiteral("^[a-z0-9_]{2,}$"));
    if (!ligature.match(name).hasMatch() || !Icon::available())
        return false;
    static QHash<QString, bool> known;
    if (const auto it = known.constFind(name); it != known.constEnd())
        return *it;
    QTextLayout layout(Icon::glyph(name), Icon::font(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    const bool one = runs.size() == 1 && runs.first().glyphIndexes().size() == 1
                     && runs.first().glyphIndexes().first() != 0;
    known.insert(name, one);
    return one;
}

using Visit = std::function<void(QAccessibleInterface *, const QStringList &context)>;

// `context` is the names of the named objects above (the panel, the group, the row),
// outermost first.
void walk(QAccessibleInterface *iface, const Visit &visit, QStringList context = {}, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 60)
        return;
    if (iface->state().invisible)
        return;
    visit(iface, context);
    const QString name = iface->text(QAccessible::Name).trimmed();
    if (!name.isEmpty() && depth > 0)
        context << name;
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), visit, context, depth + 1);
}

// What the keyboard reaches: a widget on the Tab chain, or a focusable item inside one
// (a list's entries). A container that only a click focuses is left out.
bool reachable(QAccessibleInterface *iface)
{
    if (iface->state().disabled)
        return false;
    // A menu's entries are reached by the arrows once it is open.
    if (iface->role() == QAccessible::MenuItem)
        return true;
    if (!iface->state().focusable)
        return false;
    QObject *o = iface->object();
    if (o && o->isWidgetType())
        return static_cast<QWidget *>(o)->focusPolicy() & Qt::TabFocus;
    return true;
}

QString describe(QAccessibleInterface *iface)
{
    QString where;
    if (QObject *o = iface->object())
        where = QStringLiteral(" (") + QString::fromLatin1(o->metaObject()->className()) + QStringLiteral(" ")
                + o->objectName() + QStringLiteral(")");
    return roleName(iface->role()) + QStringLiteral(": '") + iface->text(QAccessible::Name) + QStringLiteral("'")
           + where;
}

QString states(QAccessibleInterface *iface)
{
    const QAccessible::State s = iface->state();
    QStringList out;
    if (s.focusable)
        out << QStringLiteral("focusable");
    if (s.checkable)
        out << (s.checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    if (s.selected)
        out << QStringLiteral("selected");
    if (s.expandable)
        out << (s.expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    if (s.disabled)
        out << QStringLiteral("disabled");
    if (s.readOnly)
        out << QStringLiteral("read-only");
    if (s.hasPopup)
        out << QStringLiteral("popup");
    return out.join(u',');
}

bool hasPressAction(QAccessibleInterface *iface)
{
    QAccessibleActionInterface *actions = iface->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// What an object is but that a reader only learns from its description: a part of it
// (between commas) that is a state word.
bool stateInDescription(const QString &description)
{
    static const QStringList states = {
        QStringLiteral("checked"),  QStringLiteral("unchecked"),    QStringLiteral("not checked"),
        QStringLiteral("ticked"),   QStringLiteral("selected"),     QStringLiteral("not selected"),
        QStringLiteral("expanded"), QStringLiteral("collapsed"),    QStringLiteral("on"),
        QStringLiteral("off"),      QStringLiteral("pressed"),
    };
    static const QRegularExpression separators(QStringLiteral("[,;·]"));
    const QStringList parts = description.split(separators);
    return std::any_of(parts.cbegin(), parts.cend(),
                       [](const QString &part) { return states.contains(part.trimmed().toLower()); });
}

bool hasLabel(QAccessibleInterface *iface)
{
    const auto labels = iface->relations(QAccessible::Label);
    return std::any_of(labels.cbegin(), labels.cend(), [](const auto &r) {
        return r.first && !r.first->text(QAccessible::Name).trimmed().isEmpty();
    });
}

// Problems of one reachable object on its own; empty when it reads well.
QString problemOf(QAccessibleInterface *iface)
{
    const QAccessible::Role role = iface->role();
    const QAccessible::State state = iface->state();
    if (role == QAccessible::NoRole)
        return QStringLiteral("no role");
    // A combo box without a name of its own is named by its value and told by its label.
    const auto *combo = qobject_cast<const QComboBox *>(iface->object());
    const QString name = iface->text(QAccessible::Name);
    if (!isWords(name, iface->object()) && !(combo && combo->accessibleName().isEmpty() && hasLabel(iface)))
        return QStringLiteral("not named in words");
    // Signs that a screen reader reads out as symbols ("bullet", "right arrow").
    static const QRegularExpression signs(QStringLiteral("[•·→←]"));
    if (signs.match(name).hasMatch())
        return QStringLiteral("a sign read out as a symbol");
    if (combo && !combo->accessibleName().isEmpty() && name != combo->accessibleName())
        return QStringLiteral("named by its value '%1', not by its name").arg(name);
    if (role == QAccessible::StaticText && hasPressAction(iface))
        return QStringLiteral("acts but is read as text");
    if ((role == QAccessible::Client || role == QAccessible::Pane || role == QAccessible::Grouping)
        && hasPressAction(iface))
        return QStringLiteral("acts but is read as a container");
    if (state.checkable) {
        static const QList<QAccessible::Role> checkables = {
            QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::Button, QAccessible::PageTab,
            QAccessible::MenuItem, QAccessible::ListItem,    QAccessible::Cell,
        };
        if (!checkables.contains(role))
            return QStringLiteral("checkable but not a check box");
    }
    if (auto *button = qobject_cast<QAbstractButton *>(iface->object()); button && button->isCheckable()) {
        if (!state.checkable || bool(state.checked) != button->isChecked())
            return QStringLiteral("checked state not told");
        // One of a group of which one is chosen is a radio button (or a tab), not a box.
        const bool exclusive = button->autoExclusive() || (button->group() && button->group()->exclusive());
        if (exclusive && role == QAccessible::CheckBox)
            return QStringLiteral("one choice of a group but read as a check box");
    }
    // An optional choice still open (its placeholder shows) has nothing to say yet.
    const bool open = combo && combo->currentIndex() < 0 && !combo->placeholderText().isEmpty();
    if ((role == QAccessible::Slider || role == QAccessible::SpinBox || role == QAccessible::ComboBox)
        && iface->text(QAccessible::Value).trimmed().isEmpty() && !open)
        return QStringLiteral("does not say its value");
    return {};
}

} // namespace

QStringList accessibilityProblems(QWidget *root)
{
    QStringList out;
    // Reachable objects by their name and what is around them: a name that repeats with
    // the same surroundings cannot be told apart by ear.
    QHash<QString, QStringList> byNameAndContext;
    QStringList order;
    QSet<const QObject *> listed;
    walk(QAccessible::queryAccessibleInterface(root), [&](QAccessibleInterface *iface, const QStringList &context) {
        listed.insert(iface->object());
        // A state said in words is wrong on anything, reachable or not (an open section).
        if (stateInDescription(iface->text(QAccessible::Description))) {
            out << describe(iface) + QStringLiteral(": state in the description '%1'")
                                         .arg(iface->text(QAccessible::Description));
            return;
        }
        // The rows of a list are its list items (a lone "Load more" or an expanding
        // header among them is fine).
        if (iface->role() == QAccessible::List) {
            QStringList rows;
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *c = iface->child(i);
                if (c && c->isValid() && !c->state().invisible && reachable(c) && c->role() != QAccessible::ListItem
                    && !c->state().expandable)
                    rows << describe(c);
            }
            if (rows.size() > 1)
                out << describe(iface) + QStringLiteral(": rows that are not list items: ") + rows.join(QStringLiteral("; "));
        }
        // A screen reader's review cursor finds every control shown, in the Tab order
        // or not (the icon inside a text field): a control it finds needs a name.
        if (!reachable(iface)) {
            // Nor does it read an icon's glyph name anywhere (what the keyboard reaches
            // is judged by its words below): an icon is named by what it means, or
            // hidden when the words beside it say it all.
            if (isGlyphName(iface->text(QAccessible::Name).trimmed())) {
                out << describe(iface) + QStringLiteral(": named by an icon's glyph name");
                return;
            }
            static const QList<QAccessible::Role> controls = {
                QAccessible::Button, QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::PageTab,
            };
            const bool unnamed = iface->text(QAccessible::Name).trimmed().isEmpty();
            if (controls.contains(iface->role()) && !iface->state().invisible && !iface->state().disabled && unnamed)
                out << describe(iface) + QStringLiteral(": a control without a name");
            else if (iface->state().focusable && !iface->state().invisible && unnamed)
                out << describe(iface) + QStringLiteral(": takes a click's focus without a name");
            return;
        }
        if (const QString problem = problemOf(iface); !problem.isEmpty()) {
            out << describe(iface) + QStringLiteral(": ") + problem;
            return;
        }
        const QString key = context.join(QStringLiteral(" > ")) + QStringLiteral(" > ")
                            + iface->text(QAccessible::Name).trimmed();
        if (!byNameAndContext.contains(key))
            order << key;
        byNameAndContext[key] << describe(iface);
    });
    // A control the Tab key stops on that the tree does not list is silent: focus lands on
    // it and a reader says nothing (a child put on a scroll area itself, beside its
    // viewport, is one). A control inside one that is listed and speaks for its parts (a
    // spin box's text field) is not a fault.
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (listed.contains(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        bool spokenFor = false;
        for (QWidget *up = w->parentWidget(); up && up != root && !spokenFor; up = up->parentWidget())
            spokenFor = listed.contains(up) && up->focusProxy() == w;
        if (!spokenFor && w->focusProxy() == nullptr)
            out << QStringLiteral("%1 '%2' (%3): the keyboard reaches it but the tree does not list it")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName(), w->objectName());
    }
    for (const QString &key : std::as_const(order)) {
        const QStringList &same = byNameAndContext[key];
        if (same.size() > 1)
            out << QStringLiteral("%1: repeated %2 times with nothing to tell them apart (%3)")
                       .arg(same.first())
                       .arg(same.size())
                       .arg(key);
    }
    return out;
}

QAccessible::Role accessibleRole(QWidget *w)
{
    QAccessibleInterface *iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return iface ? iface->role() : QAccessible::NoRole;
}

bool accessiblyChecked(QWidget *w)
{
    QAccessibleInterface *iface = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return iface && iface->state().checked;
}

QStringList focusableObjects(QWidget *root)
{
    QStringList out;
    walk(QAccessible::queryAccessibleInterface(root), [&out](QAccessibleInterface *iface, const QStringList &) {
        if (reachable(iface))
            out << describe(iface);
    });
    return out;
}

QStringList accessibilityTree(QWidget *root)
{
    QStringList out;
    std::function<void(QAccessibleInterface *, int)> dump = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || !iface->isValid() || depth > 60 || iface->state().invisible)
            return;
        QString line = QString(depth * 2, u' ') + describe(iface);
        if (const QString v = iface->text(QAccessible::Value); !v.isEmpty())
            line += QStringLiteral(" value='") + v + u'\'';
        if (const QString d = iface->text(QAccessible::Description); !d.isEmpty())
            line += QStringLiteral(" desc='") + d.left(80) + u'\'';
        if (const QString s = states(iface); !s.isEmpty())
            line += QStringLiteral(" [") + s + u']';
        if (reachable(iface))
            line += QStringLiteral(" *");
        out << line;
        for (int i = 0; i < iface->childCount(); ++i)
            dump(iface->child(i), depth + 1);
    };
    dump(QAccessible::queryAccessibleInterface(root), 0);
    return out;
}

QStringList readAsScreenReader(QWidget *root, QHash<QAccessible::Id, int> &counts)
{
    QStringList out;
    QHash<QAccessible::Id, int> now;
    std::function<void(QAccessibleInterface *, int)> read = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || !iface->isValid() || depth > 60)
            return;
        const QAccessible::Id id = QAccessible::uniqueId(iface);
        if (now.contains(id))
            return;
        const QString where = describe(iface);
        // What is read out of every object, hidden ones too (a reader lists the tree,
        // not only what shows).
        iface->text(QAccessible::Name);
        iface->text(QAccessible::Description);
        iface->text(QAccessible::Value);
        iface->role();
        iface->state();
        iface->rect();
        if (QAccessibleInterface *parent = iface->parent())
            parent->text(QAccessible::Name);
        const int count = iface->childCount();
        now.insert(id, count);
        const int asked = std::max(count, counts.value(id, 0));
        for (int i = 0; i < asked; ++i) {
            QAccessibleInterface *child = iface->child(i);
            if (i >= count) {
                if (child)
                    out << QStringLiteral("%1: child %2 of %3 answered").arg(where).arg(i).arg(count);
                continue;
            }
            if (!child) {
                out << QStringLiteral("%1: child %2 of %3 missing").arg(where).arg(i).arg(count);
                continue;
            }
            if (child->isValid() && iface->indexOfChild(child) != i)
                out << QStringLiteral("%1: child %2 (%3) is found at %4")
                           .arg(where).arg(i).arg(describe(child)).arg(iface->indexOfChild(child));
            const QAccessibleInterface *back = child->isValid() ? child->parent() : nullptr;
            if (child->isValid() && (!back || QAccessible::uniqueId(const_cast<QAccessibleInterface *>(back)) != id))
                out << QStringLiteral("%1: child %2 (%3) has another parent").arg(where).arg(i).arg(describe(child));
            read(child, depth + 1);
        }
    };
    read(QAccessible::queryAccessibleInterface(root), 0);
    counts = now;
    return out;
}

QStringList shownAlerts(QWidget *root)
{
    QStringList out;
    walk(QAccessible::queryAccessibleInterface(root), [&out](QAccessibleInterface *iface, const QStringList &) {
        if (iface->role() == QAccessible::AlertMessage)
            out << iface->text(QAccessible::Name);
    });
    return out;
}

} // namespace testsupport
