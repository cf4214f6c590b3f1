/*
 * Refuses or stores the icon, and reduces the menu to its keys.
 */
#include "support/fakes/fake_tray.h"

#include <stdexcept>

namespace fakes {

void FakeTray::setIcon(const QString &path)
{
    if (failIcon)
        throw std::runtime_error("no system tray");
    iconPath = path;
}

QStringList FakeTray::menuKeys() const
{
    QStringList keys;
    // Item a, a separator and item b read as "a", "-", "b".
    for (const TrayMenuItem &item : menu)
        keys << (item.separator ? QStringLiteral("-") : item.key);
    return keys;
}

} // namespace fakes
