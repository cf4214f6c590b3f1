#pragma once

#include "utils/key_shortcut.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

// The display text of a shortcut: "Ctrl+N", "Shift+/", "Esc".
QString textoDaTecla(const Shortcut &shortcutSpec);

// A place the user can jump to from the keyboard or the command palette.
struct Comando
{
    QString label;              // English source; shown through L10n::get
    QString routeKey;
    QString icon;               // Material Icons ligature name
    std::optional<Shortcut> shortcutSpec;
    QStringList roles;          // role wire names; empty means every role
    QStringList keywords;   // lower-case search words

    bool visivelPara(const QString &roleKey) const;
    QString translatedLabel() const;
};

// The commands, always in the same order, as a new list: the palette entries of the
// route rows (services/router/route_rows.h), by their order.
QList<Comando> todosOsComandos();

// `todosOsComandos` kept for `roleKey`, in table order.
QList<Comando> visibleCommandsFor(const QString &roleKey);

// How well `paletteCommand` matches an already trimmed, lower-case `searchQuery`: 0 label prefix,
// 1 label substring, 2 keyword prefix, 3 keyword substring, 99 no match.
int nota(const Comando &paletteCommand, const QString &searchQuery);

// The commands that match `searchQuery`, best first, ties in list order.
QList<Comando> filtrarComandos(const QList<Comando> &commands, const QString &searchQuery);

// What a bound key does.
enum class ShortcutAction { OpenPalette, OpenHelp, NavigateTo };

struct CommandLink
{
    Shortcut shortcutSpec;
    ShortcutAction shortcutAction = ShortcutAction::NavigateTo;
    QString routeKey;
};

// The bindings for the signed-in user's active role, in binding order; none when
// `activeRole` is empty (no one signed in).
QList<CommandLink> linksFor(const QString &activeRole);

// The binding a key press triggers: the last binding whose shortcut matches, so a
// later binding of an equal shortcut wins.
std::optional<CommandLink> resolveShortcut(const QList<CommandLink> &links, int key,
                                      Qt::KeyboardModifiers modifiers);

// One row of the shortcut help: a translated label and its key text.
struct HelpLine
{
    QString label;
    QString keyCode;
};

QList<HelpLine> helpLines(const QList<Comando> &visibleSet);
