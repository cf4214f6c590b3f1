#pragma once

#include <QColor>

// The background of a selected card: the emerald accent, faint enough for text on top.
class SelectionStyle
{
public:
    static constexpr QRgb kEmerald = 0xFF10B981;
    static QColor selectedSurface(bool isDark);
};
