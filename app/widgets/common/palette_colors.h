#pragma once

#include <QColor>
#include <QWidget>

// The shell's colours in one place. The app is dark first; the few pieces that have a
// light form ask `temaEscuro` for the brightness of the view they are drawn for, so the
// theme provider can later answer through the window's "orvelaThemeDark" property.
namespace Cores {

inline constexpr QRgb kFundo = 0xFF0A0A0B;       // page background, panel surface
inline constexpr QRgb kSuperficie = 0xFF18181B;  // cards, dialogs, palette
inline constexpr QRgb kSuperficieAlta = 0xFF1F1F23;
inline constexpr QRgb kBorda = 0xFF27272A;
inline constexpr QRgb kTexto = 0xFFFFFFFF;
inline constexpr QRgb kTextoSuave = 0xFFA1A1AA;  // zinc 400
inline constexpr QRgb kTextoMudo = 0xFF71717A;   // zinc 500
inline constexpr QRgb kAcento = 0xFFF05E1B;
inline constexpr QRgb kEsmeralda = 0xFF10B981;
inline constexpr QRgb kVermelho = 0xFFEF4444;
inline constexpr QRgb kAmbar = 0xFFF59E0B;
inline constexpr QRgb kAzul = 0xFF3B82F6;

inline QColor cor(QRgb rgb, qreal alpha = 1.0)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(alpha);
    return c;
}

// Brightness of the theme in force for `context`: dark unless its window says otherwise.
inline bool temaEscuro(const QWidget *context)
{
    if (!context)
        return true;
    const QVariant v = context->window()->property("orvelaThemeDark");
    return v.isValid() ? v.toBool() : true;
}

} // namespace Cores
