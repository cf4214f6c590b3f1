/*
 * Gives the watch screens their shared colours, fonts, entrance curve and reduced-motion test. The
 * colours are fixed tints with a chosen alpha, and the fonts all come from base(), so family and
 * rounding are settled in one place.
 */
#include "widgets/watch/watch_kit.h"

#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "platform/haptics.h"
#include "platform/reduced_motion.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"

#include <QEasingCurve>
#include <QPainter>

#include <cmath>
#include <random>

namespace OrvelaWatch {

QColor orange(qreal alpha)
{
    QColor c = QColor::fromRgb(kOrange);
    c.setAlphaF(float(alpha));
    return c;
}

QColor green(qreal alpha)
{
    QColor c = QColor::fromRgb(kGreen);
    c.setAlphaF(float(alpha));
    return c;
}

QColor blue(qreal alpha)
{
    QColor c = QColor::fromRgb(kBlue);
    c.setAlphaF(float(alpha));
    return c;
}

QColor branco(qreal alpha)
{
    QColor c(Qt::white);
    // Clamped because callers pass computed values: 1.2 becomes 1.0.
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QColor trilho()
{
    return branco(0.07);
}

QColor realce()
{
    return branco(0.14);
}

QColor noticeCard()
{
    QColor c = QColor::fromRgb(0xFF16161A);
    c.setAlphaF(0.92f);
    return c;
}

namespace {
// Fractional sizes round to whole pixels, halves upwards: 11.5 gives 12 and 10.5 gives 11. The
// floor of 1 is there because Qt rejects a pixel size of 0.
QFont base(qreal size, int peso)
{
    QFont f(QString::fromLatin1(kBodyFontFamily));
    // Pixel sizes keep the watch's proportions whatever the screen's dpi.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(QFont::Weight(peso));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
} // namespace

QFont corpo(qreal size, int peso)
{
    return base(size, peso);
}

QFont numero(qreal size, int peso)
{
    return base(size, peso);
}

QFont titleFont(const QString &text)
{
    QFont f = base(10, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(text, 1.8));
    return f;
}

qreal entryCurve(qreal t)
{
    // Built on the first call and reused, since animations ask for it on every tick.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.16, 1.0), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

bool withoutMotion()
{
    const auto layer = ReducedMotion::instance();
    // Without a reduced-motion layer, motion stays on.
    return layer && layer->enabled();
}

} // namespace OrvelaWatch
