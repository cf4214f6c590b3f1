#pragma once

#include "models/user.h"

#include <QList>
#include <QString>

// One entry of the shell's menu. `label` is the English source, `labelText` its
// translation made when the menu was built.
struct MenuItem
{
    QString path;
    const char *label = nullptr;
    QString icon;
    QList<UserRole> roles;
    int order = 0;
    bool requiresArea = false;
    QString labelText;
};

namespace RoleMenu {

// Every entry: one for each place a route row (services/router/route_rows.h) takes in
// the menus, in the rows' order.
QList<MenuItem> table();

// The entries `user` sees in its active role, sorted by order and translated now.
QList<MenuItem> _getMenuItems(const User &user);

// An entry is active on its own path and on any path below it.
bool _isMenuItemActive(const QString &itemPath, const QString &currentPath);

// The name as the header shows it: at most 15 characters, then "...".
QString shortName(const QString &name);
// The first character of the name in upper case, "U" when there is none.
QString initial(const QString &name);
// "ADMIN" -> "Admin".
QString _capitalizeRole(UserRole role);

} // namespace RoleMenu
