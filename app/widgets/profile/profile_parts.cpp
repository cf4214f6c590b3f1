/*
 * Supplies theme colours, colour blending, fonts and animation times to widgets that paint
 * themselves. Apart from reading the current theme and the reduced-motion setting, the functions
 * keep no state, so callers ask again at each paint.
 */
#include "widgets/profile/profile_parts.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/spinner.h"
#include "widgets/common/theme.h"
#include "widgets/common/user_avatar.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <algorithm>
#include <cmath>

namespace profile {

int motionMs(int ms)
{
    return ReducedMotion::instance()->enabled() ? 0 : ms;
}

Ink inkFor(const QWidget *w)
{
    // Both lists fill Ink by position, from card to hover, so a field added or moved there must be
    // moved in both themes.
    if (Palette::isDarkTheme(w))
        return {QColor(0x11, 0x11, 0x13), Palette::colour(Palette::kBorder), QColor(0x52, 0x52, 0x5B),
                Qt::white, Palette::colour(Palette::kSoftText), QColor(255, 255, 255, 14),
                QColor(255, 255, 255, 38), Palette::colour(Palette::kSoftText), QColor(255, 255, 255, 10)};
    return {Qt::white, QColor(0xE4, 0xE4, 0xE7), QColor(0xA1, 0xA1, 0xAA), QColor(0x09, 0x09, 0x0B),
            QColor(0x71, 0x71, 0x7A), QColor(0, 0, 0, 10), QColor(0, 0, 0, 28), QColor(0x52, 0x52, 0x5B),
            QColor(0, 0, 0, 8)};
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // Rounding rather than truncating: 0 and 255 at t 0.5 give 127.5, stored as 128. Keep t within
    // 0 to 1 so channels stay in range.
    auto m = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(m(a.red(), b.red()), m(a.green(), b.green()), m(a.blue(), b.blue()),
                  m(a.alpha(), b.alpha()));
}

QFont bodyFont(int px, QFont::Weight weight)
{
    QFont f(QString::fromLatin1(kBodyFontFamily));
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

} // namespace profile
