#include "services/ui/router/route_access.h"

#include "models/user.h"
#include "utils/commands.h"
#include "widgets/shell/role_menu.h"

#include <QStringList>

namespace RouteAccess {

namespace {

// How much of `path` the page at `page` covers: its length when it is the page or a
// page below it, -1 otherwise.
qsizetype cover(const QString &page, const QString &path)
{
    if (path == page || path.startsWith(page + QLatin1Char('/')))
        return page.size();
    return -1;
}

} // namespace

bool mayOpen(const QString &role, const QString &path)
{
    // The nearest page that a table names decides; at the same page, the tables add up.
    qsizetype nearest = -1;
    QStringList roles;
    bool everyRole = false;
    const auto offer = [&](const QString &page, const QStringList &pageRoles) {
        const qsizetype covered = cover(page, path);
        if (covered < 0 || covered < nearest)
            return;
        if (covered > nearest) {
            nearest = covered;
            roles.clear();
            everyRole = false;
        }
        if (pageRoles.isEmpty())
            everyRole = true;
        roles << pageRoles;
    };
    for (const MenuItem &item : RoleMenu::table()) {
        QStringList names;
        for (const UserRole r : item.roles)
            names << QString(json::WireNames<UserRole>::names[size_t(r)]);
        offer(item.path, names);
    }
    for (const Comando &command : todosOsComandos())
        offer(command.routeKey, command.papeis);
    return nearest < 0 || everyRole || roles.contains(role);
}

} // namespace RouteAccess
