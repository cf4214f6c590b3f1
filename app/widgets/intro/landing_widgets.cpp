/*
 * Supplies the landing page's fonts and translucent whites. landingFont() runs installFonts()
 * itself, so the family substitutions are in place before a font is built, whichever widget asks
 * first.
 */
#include "widgets/intro/landing_widgets.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/intro/intro_chapter_widgets.h"

#include <cmath>
#include <random>

namespace LandingUi {

void installFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    AppTheme::installFonts();
    // Read after AppTheme::installFonts(), so that substitutes it registers are seen; an empty
    // list falls back to Sans Serif.
    const QStringList display = QFont::substitutes(QString::fromLatin1(kDisplayFontFamily));
    const QStringList body = QFont::substitutes(QString::fromLatin1(kBodyFontFamily));
    QFont::insertSubstitutions(QString::fromLatin1(kHeadingFamily),
                               display.isEmpty() ? QStringList{QStringLiteral("Sans Serif")} : display);
    QFont::insertSubstitutions(QString::fromLatin1(kTextFamily),
                               body.isEmpty() ? QStringList{QStringLiteral("Sans Serif")} : body);
}

QFont landingFont(const char *family, double px, QFont::Weight weight, double spacing)
{
    installFonts();
    QFont f(QString::fromLatin1(family));
    // Rounded to whole pixels and at least 1, since Qt rejects a pixel size of 0 or less.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(weight);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QColor whiteAlpha(double alpha)
{
    // Out-of-range values are clamped: 0.05 gives 13, 1.3 gives 255.
    return QColor(255, 255, 255, int(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)));
}

} // namespace LandingUi
