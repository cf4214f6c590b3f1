/*
 * Tints a selected card with emerald at 12% opacity when dark, 8% otherwise.
 */
#include "utils/ui/selection_style.h"

QColor SelectionStyle::selectedSurface(bool isDark)
{
    QColor c = QColor::fromRgba(kEmerald);
    c.setAlphaF(isDark ? 0.12f : 0.08f);
    return c;
}
