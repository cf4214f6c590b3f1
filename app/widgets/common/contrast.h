#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// Text must stay readable on its background: the contrast ratio of two colours as
// accessibility guidelines measure it (1 to 21; body text needs at least 4.5).
namespace Contrast {

inline double luminance(const QColor &c)
{
    auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// `foreground` is blended over `background` first when it is see-through.
inline double contrastRatio(QColor foreground, const QColor &background)
{
    if (foreground.alphaF() < 1.0) {
        const double a = foreground.alphaF();
        foreground = QColor::fromRgbF(float(foreground.redF() * a + background.redF() * (1 - a)),
                                      float(foreground.greenF() * a + background.greenF() * (1 - a)),
                                      float(foreground.blueF() * a + background.blueF() * (1 - a)));
    }
    const double l1 = luminance(foreground), l2 = luminance(background);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

inline constexpr double kMinText = 4.5;

} // namespace Contrast
