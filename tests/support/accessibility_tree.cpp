#include "support/accessibility_tree.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QWidget>

namespace testsupport {
namespace {

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// Words a person would say: not an object name ("sideMenuItem"), not a glyph name
// ("chevron_right"), not a bare number ("09").
bool isWords(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[a-z]+([A-Z_][a-zA-Z0-9]*)+$|^[a-z0-9]+_[a-z0-9_]+$"));
    static const QRegularExpression number(QStringLiteral("^[0-9:]+$"));
    const QString t = name.trimmed();
    return !t.isEmpty() && !identifier.match(t).hasMatch() && !number.match(t).hasMatch();
}

template<typename F>
void walk(QAccessibleInterface *iface, F &&visit, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 60)
        return;
    if (iface->state().invisible)
        return;
    visit(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        walk(iface->child(i), visit, depth + 1);
}

// What the keyboard reaches: a widget on the Tab chain, or a focusable item inside one
// (a list's entries). A container that only a click focuses is left out.
bool reachable(QAccessibleInterface *iface)
{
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

} // namespace

QStringList accessibilityProblems(QWidget *root)
{
    QStringList out;
    walk(QAccessible::queryAccessibleInterface(root), [&out](QAccessibleInterface *iface) {
        if (!reachable(iface))
            return;
        if (iface->role() == QAccessible::NoRole || !isWords(iface->text(QAccessible::Name)))
            out << describe(iface);
    });
    return out;
}

QStringList focusableObjects(QWidget *root)
{
    QStringList out;
    walk(QAccessible::queryAccessibleInterface(root), [&out](QAccessibleInterface *iface) {
        if (reachable(iface))
            out << describe(iface);
    });
    return out;
}

} // namespace testsupport
