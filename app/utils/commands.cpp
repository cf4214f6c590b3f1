#include "utils/commands.h"

#include "l10n/l10n.h"
#include "services/router/route_rows.h"

#include <algorithm>

namespace {

// The "?" key: Shift with the slash key. Layouts report the shifted key as "?" or
// keep the slash, so both count.
const Shortcut kHelp{Qt::Key_Slash, false, true, false, false};

// Named keys come first, then function keys by offset (Key_F1 + 4 gives "F5"), then printable
// ASCII, where Qt's key code equals the character code. Any other key gives an empty text.
QString keyName(int keyCode)
{
    switch (keyCode) {
    case Qt::Key_Escape:
        return QStringLiteral("Esc");
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return QStringLiteral("Enter");
    case Qt::Key_Slash:
        return QStringLiteral("/");
    case Qt::Key_Space:
        return QStringLiteral("Space");
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Backspace:
        return QStringLiteral("Backspace");
    case Qt::Key_Delete:
        return QStringLiteral("Del");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    default:
        break;
    }
    if (keyCode >= Qt::Key_F1 && keyCode <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(keyCode - Qt::Key_F1 + 1);
    if (keyCode > 0x20 && keyCode < 0x7f)
        return QString(QChar(keyCode)).toUpper();
    return {};
}

} // namespace

QString textoDaTecla(const Shortcut &shortcutSpec)
{
    // Modifiers are added in a fixed order, so equal shortcuts read the same everywhere.
    QStringList parts;
    if (shortcutSpec.ctrl)
        parts << QStringLiteral("Ctrl");
    if (shortcutSpec.meta)
        parts << QStringLiteral("⌘");
    if (shortcutSpec.shift)
        parts << QStringLiteral("Shift");
    if (shortcutSpec.alt)
        parts << QStringLiteral("Alt");
    parts << keyName(shortcutSpec.keyCode);
    return parts.join(QLatin1Char('+'));
}

bool Comando::visivelPara(const QString &roleKey) const
{
    return roles.isEmpty() || roles.contains(roleKey);
}

QString Comando::translatedLabel() const
{
    // The palette's pages read as the menu names them.
    return L10n::trIn(QStringLiteral("menu"), label);
}

QList<Comando> todosOsComandos()
{
    QList<std::pair<int, Comando>> entries;
    for (const RouteRow &row : routeRows()) {
        if (!row.palette)
            continue;
        const PaletteEntry &entry = *row.palette;
        QStringList roles;
        for (const UserRole role : entry.roles)
            roles << QString(json::WireNames<UserRole>::names[size_t(role)]);
        // The enum value indexes the wire-name table, so the table must follow the enum's order. A
        // palette entry without its own icon takes the row's.
        entries.append({entry.order,
                        Comando{QString::fromUtf8(row.label), row.pattern, entry.icon.isEmpty() ? row.icon : entry.icon,
                                entry.shortcut, roles, entry.keywords}});
    }
    // The stable sort keeps rows of equal order in their route-row sequence, which is what makes
    // the result the same on every call.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Comando> commands;
    for (const auto &[order, command] : std::as_const(entries))
        commands << command;
    return commands;
}

QList<Comando> visibleCommandsFor(const QString &roleKey)
{
    QList<Comando> out;
    for (const Comando &c : todosOsComandos())
        if (c.visivelPara(roleKey))
            out << c;
    return out;
}

// Labels are compared in the user's language, keywords as written. The keywords are walked twice
// so that a prefix match on a later one beats a substring match on an earlier one: with "steam"
// and "team", the query "tea" scores 2, not 3.
int nota(const Comando &paletteCommand, const QString &searchQuery)
{
    const QString label = paletteCommand.translatedLabel().toLower();
    if (label.startsWith(searchQuery))
        return 0;
    if (label.contains(searchQuery))
        return 1;
    for (const QString &k : paletteCommand.keywords)
        if (k.toLower().startsWith(searchQuery))
            return 2;
    for (const QString &k : paletteCommand.keywords)
        if (k.toLower().contains(searchQuery))
            return 3;
    return 99;
}

QList<Comando> filtrarComandos(const QList<Comando> &commands, const QString &searchQuery)
{
    // nota() expects this form: " Ro " becomes "ro". A blank query would match every label as a
    // prefix, so the list is returned untouched instead.
    const QString q = searchQuery.trimmed().toLower();
    if (q.isEmpty())
        return commands;
    QList<std::pair<int, Comando>> scores;
    for (const Comando &c : commands) {
        const int n = nota(c, q);
        if (n < 99)
            scores.append({n, c});
    }
    // Stability keeps commands of equal score in the order the caller gave.
    std::stable_sort(scores.begin(), scores.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Comando> out;
    for (const auto &p : std::as_const(scores))
        out << p.second;
    return out;
}

QList<CommandLink> linksFor(const QString &activeRole)
{
    if (activeRole.isEmpty())
        return {};
    QList<CommandLink> out;
    // The palette and help bindings go in first, so a command given the same shortcut overrides
    // them in resolveShortcut().
    out << CommandLink{ctrlPlus(Qt::Key_K), ShortcutAction::OpenPalette, {}};
    out << CommandLink{kHelp, ShortcutAction::OpenHelp, {}};
    for (const Comando &c : visibleCommandsFor(activeRole))
        if (c.shortcutSpec)
            out << CommandLink{*c.shortcutSpec, ShortcutAction::NavigateTo, c.routeKey};
    return out;
}

std::optional<CommandLink> resolveShortcut(const QList<CommandLink> &links, int key,
                                      Qt::KeyboardModifiers modifiers)
{
    // Walks backwards so that the first hit is the latest binding; none means the key press is not
    // bound.
    for (auto it = links.crbegin(); it != links.crend(); ++it)
        if (it->shortcutSpec.matches(key, modifiers))
            return *it;
    return std::nullopt;
}

QList<HelpLine> helpLines(const QList<Comando> &visibleSet)
{
    QList<HelpLine> out;
    out << HelpLine{L10n::tr(QStringLiteral("Command palette")),
                        textoDaTecla(ctrlPlus(Qt::Key_K))};
    for (const Comando &c : visibleSet)
        if (c.shortcutSpec)
            out << HelpLine{c.translatedLabel(), textoDaTecla(*c.shortcutSpec)};
    // Escape is listed here for the reader only; linksFor() creates no binding for it.
    out << HelpLine{L10n::tr(QStringLiteral("Close panel")),
                        textoDaTecla(Shortcut{Qt::Key_Escape})};
    // Written out because textoDaTecla() would show the help key as "Shift+/".
    out << HelpLine{L10n::tr(QStringLiteral("This list")), QStringLiteral("?")};
    return out;
}
