#pragma once

#include "models/user.h"
#include "utils/key_shortcut.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where a page stands in the menu of the roles given (the side bar on a wide window,
// the bottom bar on a narrow one): a menu lists its entries by ascending `order`.
struct MenuPlace
{
    QList<UserRole> roles;
    int order = 0;
};

// A page's command in the command palette, which lists its commands by ascending
// `order`; a shortcut also works outside the palette.
struct PaletteEntry
{
    int order = 0;
    std::optional<Shortcut> shortcut;
    // The roles that may use it; none means every role.
    QList<UserRole> roles;
    // Lower-case search words, Portuguese and English.
    QStringList keywords;
    // The palette's glyph, where it is not the menu's.
    QString icon;
};

// One route of the app: its pattern and how the menus and the command palette offer
// it. The route table (services/ui/router/route_table.cpp) gives each pattern its
// screen; the role menus (RoleMenu) and the palette (todosOsComandos) are read from
// these rows, so a new page is a row here and its screen there.
struct RouteRow
{
    QString pattern;
    // Shown inside the signed-in shell (the "/app" pages) rather than on its own.
    bool inShell = false;
    // The English source of its menu entry and palette command.
    const char *label = nullptr;
    // A Material Icons ligature.
    QString icon;
    QList<MenuPlace> menu;
    // In the menu only for a user with approval areas (User::temAreas).
    bool requiresArea = false;
    std::optional<PaletteEntry> palette;
};

// Every route, in matching order: the first pattern that matches wins.
const QList<RouteRow> &routeRows();
