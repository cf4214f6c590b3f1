#include "widgets/shell/role_menu.h"

#include "l10n/l10n.h"

#include <algorithm>

namespace RoleMenu {

QList<MenuItem> table()
{
    using R = UserRole;
    const QString add = QStringLiteral("add_circle_outline");
    const QString note = QStringLiteral("event_note");
    const QString dash = QStringLiteral("dashboard");
    const QString pending = QStringLiteral("pending_actions");
    const QString timeline = QStringLiteral("view_timeline");
    const QString people = QStringLiteral("people");
    return {
        {"/app/book", ORV_TR_NOOP("Book"), add, {R::USER}, 1},
        {"/app/my-bookings", ORV_TR_NOOP("My Bookings"), note, {R::USER}, 3},
        {"/app/dashboard", ORV_TR_NOOP("Dashboard"), dash, {R::MANAGER}, 1},
        {"/app/pending", ORV_TR_NOOP("Pending"), pending, {R::MANAGER}, 2},
        {"/app/book", ORV_TR_NOOP("Book"), add, {R::MANAGER}, 3},
        {"/app/my-bookings", ORV_TR_NOOP("My Bookings"), note, {R::MANAGER}, 5},
        {"/app/agenda", ORV_TR_NOOP("Agenda"), timeline, {R::MANAGER}, 6},
        {"/app/users", ORV_TR_NOOP("Users"), people, {R::MANAGER}, 7},
        {"/app/dashboard", ORV_TR_NOOP("Dashboard"), dash, {R::ADMIN}, 1},
        {"/app/pending", ORV_TR_NOOP("Pending"), pending, {R::ADMIN}, 2},
        {"/app/book", ORV_TR_NOOP("Book"), add, {R::ADMIN}, 3},
        {"/app/my-bookings", ORV_TR_NOOP("My Bookings"), note, {R::ADMIN}, 5},
        {"/app/agenda", ORV_TR_NOOP("Agenda"), timeline, {R::ADMIN}, 6},
        {"/app/users", ORV_TR_NOOP("Users"), people, {R::ADMIN}, 7},
        {"/app/audit", ORV_TR_NOOP("Audit"), QStringLiteral("history"), {R::ADMIN}, 8},
        {"/app/support", ORV_TR_NOOP("Support"), QStringLiteral("support_agent"),
         {R::ADMIN, R::MANAGER, R::USER, R::SUPPORT}, 999},
        {"/app/my-area", ORV_TR_NOOP("My Area"), QStringLiteral("fact_check"),
         {R::ADMIN, R::MANAGER}, 4, true},
    };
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
    std::stable_sort(kept.begin(), kept.end(),
                     [](const MenuItem &a, const MenuItem &b) { return a.order < b.order; });
    return kept;
}

bool _isMenuItemActive(const QString &itemPath, const QString &currentPath)
{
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
