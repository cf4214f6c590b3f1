/*
 * Turns the route rows into the shell's menu: table() flattens them into entries, and
 * _getMenuItems() filters, translates and sorts a fresh copy for one user, so this code keeps no
 * state between calls. The small text helpers stand apart.
 */
#include "widgets/shell/role_menu.h"

#include "l10n/l10n.h"
#include "services/router/route_rows.h"

#include <algorithm>

namespace RoleMenu {

QList<MenuItem> table()
{
    QList<MenuItem> entries;
    for (const RouteRow &row : routeRows()) {
        for (const MenuPlace &place : row.menu)
            entries.append({row.pattern, row.label, row.icon, place.roles, place.order, row.requiresArea});
    }
    return entries;
}

QList<MenuItem> _getMenuItems(const User &user)
{
    QList<MenuItem> kept;
    for (MenuItem item : table()) {
        if (!item.roles.contains(user.role()))
            continue;
        if (item.requiresArea && !user.temAreas())
            continue;
        item.labelText = L10n::trIn(QStringLiteral("menu"), QString::fromUtf8(item.label));
        kept.append(item);
    }
    // Stable, so entries with an equal order keep the sequence of the route rows.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const MenuItem &a, const MenuItem &b) { return a.order < b.order; });
    return kept;
}

bool _isMenuItemActive(const QString &itemPath, const QString &currentPath)
{
    // The added slash keeps siblings apart: "/users" matches "/users/7" but not "/users-old".
    return currentPath == itemPath || currentPath.startsWith(itemPath + QLatin1Char('/'));
}

QString shortName(const QString &name)
{
    if (name.size() <= 15)
        return name;
    return name.left(15) + QStringLiteral("...");
}

QString initial(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("U");
    return name.left(1).toUpper();
}

QString _capitalizeRole(UserRole role)
{
    const QString wire = json::WireNames<UserRole>::names[size_t(role)];
    return wire.left(1).toUpper() + wire.mid(1).toLower();
}

} // namespace RoleMenu
