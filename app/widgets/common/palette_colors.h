#pragma once

#include <QColor>
#include <QWidget>

// The shell's colours in one place. The app is dark first; the pieces that have a light
// form ask `isDarkTheme` for the brightness of the view they are drawn for: the window's
// "orvelaThemeDark" property, else the theme provider.
namespace Palette {

inline constexpr QRgb kBackground = 0xFF0A0A0B;       // page background, panel surface
inline constexpr QRgb kSurface = 0xFF18181B;  // cards, dialogs, palette
inline constexpr QRgb kHighSurface = 0xFF1F1F23;
inline constexpr QRgb kBorder = 0xFF27272A;
inline constexpr QRgb kText = 0xFFFFFFFF;
inline constexpr QRgb kSoftText = 0xFFA1A1AA;  // zinc 400
inline constexpr QRgb kMutedText = 0xFF71717A;   // zinc 500
inline constexpr QRgb kAccent = 0xFFF05E1B;
inline constexpr QRgb kEmerald = 0xFF10B981;
inline constexpr QRgb kRed = 0xFFEF4444;
inline constexpr QRgb kAmber = 0xFFF59E0B;
inline constexpr QRgb kBlue = 0xFF3B82F6;

inline QColor colour(QRgb rgb, qreal alpha = 1.0)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(alpha);
    return c;
}

// Brightness of the theme in force for `context`: what its window says once it sits in
// the shell's window; a view still being built (no window of its own yet, or a window
// that does not say) follows the app's theme provider, so a panel built in the light
// theme is light from its first paint.
bool isDarkTheme(const QWidget *context);

} // namespace Palette
