/*
 * Builds fonts and colours, and draws single lines, wrapped blocks and pills for hand-painted
 * surfaces. The measuring and drawing helpers first pass the caller's font through spacedForText,
 * so a width from textWidth has the same letter spacing that line paints with. The drawing helpers
 * return the extent they used, for placing the next piece, and leave the painter's font and pen
 * changed.
 */
#include "widgets/kiosk/kiosk_paint.h"

#include "l10n/letter_spacing.h"
#include "widgets/common/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace KioskPaint {

namespace {

// Letters of a script that joins them into syllables are never spaced apart, whatever
// spacing the caller's font asks for.
QFont spacedForText(const QFont &font, const QString &text)
{
    QFont f = font;
    if (f.letterSpacing() != 0 && !LetterSpacing::suits(text))
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return f;
}

} // namespace

QFont font(qreal pixelSize, int weight, bool display, qreal letterSpacing)
{
    QFont f(QString::fromLatin1(display ? kDisplayFontFamily : kBodyFontFamily));
    // Qt takes only pixel sizes above zero, so 0.4, which rounds to 0, becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QColor white(qreal opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

QColor colour(quint32 argb, qreal opacity)
{
    QColor c = QColor::fromRgba(argb);
    // Scales the alpha already in argb: 0x80 at opacity 0.5 ends near 0x40. white() sets the alpha
    // outright instead.
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

qreal textWidth(const QFont &font, const QString &text)
{
    return QFontMetricsF(spacedForText(font, text)).horizontalAdvance(text);
}

int wrappedLineCount(const QString &text, const QFont &spacedFont, qreal width, int most)
{
    QTextLayout layout(text, spacedForText(spacedFont, text));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int n = 0;
    // Layout stops at `most`, so long text costs no more than that; the result is 1 even when
    // `most` is 0.
    while (n < most) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(width);
        ++n;
    }
    layout.endLayout();
    return std::max(1, n);
}

qreal line(QPainter &p, const QRectF &rect, const QString &text, const QFont &spacedFont, const QColor &colour,
           Qt::Alignment align)
{
    const QFont font = spacedForText(spacedFont, text);
    const QFontMetricsF fm(font);
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, int(align) | Qt::TextSingleLine, shown);
    // Measures the text as drawn, so a cut line reports its shortened width, ellipsis included.
    return fm.horizontalAdvance(shown);
}

qreal wrapped(QPainter &p, const QRectF &rect, const QString &text, const QFont &spacedFont, const QColor &colour,
              int lines)
{
    const QFont font = spacedForText(spacedFont, text);
    const QFontMetricsF fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList out;
    int used = 0;
    for (int i = 0; i < lines; ++i) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(rect.width());
        // The last allowed line takes all the remaining text, not just what fits, so that the
        // eliding below has something to cut. With two lines allowed and text that needs three,
        // the second entry holds the second and third together.
        if (i == lines - 1)
            out << text.mid(l.textStart());
        else
            out << text.mid(l.textStart(), l.textLength()).trimmed();
        used = i + 1;
    }
    layout.endLayout();
    p.setFont(font);
    p.setPen(colour);
    qreal y = rect.top();
    for (int i = 0; i < used; ++i) {
        const QString shown = fm.elidedText(out[i].trimmed(), Qt::ElideRight, rect.width());
        p.drawText(QRectF(rect.left(), y, rect.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += fm.lineSpacing();
    }
    // Counts the lines really laid out: two lines at a spacing of 20 return 40, even if `lines`
    // allows five.
    return used * fm.lineSpacing();
}

qreal pill(QPainter &p, const QPointF &topLeft, qreal height, const QString &text, const QFont &spacedFont,
           const QColor &fill, const QColor &ink, qreal padding)
{
    const QFont font = spacedForText(spacedFont, text);
    const QFontMetricsF fm(font);
    // The pill grows with its text, which is not elided: 40 px of text with a padding of 10 gives
    // 60.
    const qreal w = fm.horizontalAdvance(text) + 2 * padding;
    const QRectF r(topLeft, QSizeF(w, height));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, height / 2, height / 2);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, text);
    return w;
}

} // namespace KioskPaint
