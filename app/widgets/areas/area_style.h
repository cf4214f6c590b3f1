#pragma once

#include "widgets/common/palette_colors.h"

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <QString>

// The colours the area views share: green for done, signed or selected; orange for
// missing, waiting or the requester's own words; amber for notices.
namespace AreaStyle {

inline constexpr QRgb kGreen = 0xFF10B981;
inline constexpr QRgb kOrange = 0xFFF05E1B;
inline constexpr QRgb kAmber = 0xFFF59E0B;

// "rgba(r, g, b, a)" for style sheets.
inline QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}
inline QString css(QRgb rgb, qreal alpha = 1.0)
{
    return css(Palette::colour(rgb, alpha));
}

// Dark unless the view's window or, for a view not yet in a window (a panel being
// built), the application's palette says otherwise.
inline bool isDark(const QWidget *w)
{
    if (w && w->window()->property("orvelaThemeDark").isValid())
        return w->window()->property("orvelaThemeDark").toBool();
    return (w ? w->palette() : QPalette()).color(QPalette::Window).lightness() < 128;
}

struct Theme
{
    QColor text;
    QColor muted;
    QColor borderColour;
    QColor surface;
    QColor background;
};

// An inline error's text: light red reads on the dark surfaces, a deep red on the light
// ones.
inline QColor errorColour(bool dark)
{
    return dark ? QColor(0xFC, 0xA5, 0xA5) : QColor(0xB9, 0x1C, 0x1C);
}

inline Theme theme(bool dark)
{
    if (dark)
        return {Palette::colour(Palette::kText), Palette::colour(Palette::kSoftText), Palette::colour(Palette::kBorder),
                Palette::colour(Palette::kSurface), Palette::colour(0xFF18181B)};
    return {QColor(0x11, 0x18, 0x27), QColor(0x6B, 0x72, 0x80), QColor(0xE5, 0xE7, 0xEB), QColor(0xF9, 0xFA, 0xFB),
            QColor(Qt::white)};
}

} // namespace AreaStyle
