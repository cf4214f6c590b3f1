#pragma once

#include "services/router/redirect.h"
#include "services/router/route_match.h"
#include "services/ui/router/shell_context.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class RootNavigator;

// Builds a fresh screen for a matched route; the navigator is what the screen navigates
// with. The router owns the widget it returns.
using PageFactory = std::function<QWidget *(const RouteMatch &, RootNavigator &)>;

struct RouteEntry
{
    QString pattern;
    // Shown inside the signed-in shell (the "/app" pages) rather than on its own.
    bool inShell = false;
    PageFactory build;
};

// Builds the shell's layout around its page area (the app layout with its menus).
using ShellLayoutFactory = std::function<QWidget *(QWidget *pageArea, RootNavigator &)>;
// Wraps the shell's layout; the permissions wrapper, which asks once per shell for the
// operating system's permissions, belongs here.
using ShellWrapperFactory = std::function<QWidget *(QWidget *layout, RootNavigator &)>;

struct RouterConfig
{
    // Matched in order; the first match wins.
    QList<RouteEntry> routes;
    ShellLayoutFactory shellLayout;
    ShellWrapperFactory shellWrapper;
    // Which role may open which page; none lets every role open every page.
    RoleAccess mayOpen;
    // What the shell's parts build for one another; the route factories and the drawers
    // opened on this navigator take theirs from here.
    ShellContext shell;
};
