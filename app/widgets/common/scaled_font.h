#pragma once

#include <QFont>

#include <cmath>

// `font` made `factor` times larger in whichever unit it was given: the app's fonts are
// pixel-sized and report no point size, and scaling that one asked Qt for a size of
// zero or less ("QFont::setPointSizeF: Point size <= 0") and left the text unscaled.
inline QFont scaledFont(QFont font, qreal factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(int(std::lround(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}
