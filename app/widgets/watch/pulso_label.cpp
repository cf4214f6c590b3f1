/*
 * Lays out and paints a plain text by hand. fontFor picks the font for a width, linesFor breaks
 * the text with it and lineHeight spaces the lines; heightForWidth and paintEvent both go through
 * these three, so the height asked for matches what is drawn. Setters that can change the size
 * also call updateGeometry.
 */
#include "widgets/watch/pulso_label.h"

#include "widgets/common/icon.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <random>

namespace {

// A painted label is read as text, as a QLabel is.
QAccessibleInterface *paintedLabelAccessible(const QString &, QObject *object)
{
    // Qt asks the factory about other objects too; null leaves them to the other factories.
    if (auto *label = qobject_cast<PulsoLabel *>(object))
        return new QAccessibleWidget(label, QAccessible::StaticText);
    return nullptr;
}

} // namespace

PulsoLabel::PulsoLabel(const QString &text, const QFont &font, const QColor &colour, Qt::Alignment align,
                             int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_font(font), m_colour(colour), m_align(align), m_maxLines(std::max(1, maxLines))
{
    // A function-local static, so the factory is installed once for the process and not again for
    // each label.
    static const bool factory = [] {
        QAccessible::installFactory(paintedLabelAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void PulsoLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PulsoLabel::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void PulsoLabel::setShrinkToFit(bool on)
{
    m_shrink = on;
    updateGeometry();
    update();
}

qreal PulsoLabel::lineHeight(const QFont &font) const
{
    return QFontMetricsF(font).height() * 1.1;
}

// Measures the whole text as a single line, even when several lines are allowed.
QFont PulsoLabel::fontFor(int width) const
{
    if (!m_shrink || width <= 0)
        return m_font;
    QFont f = m_font;
    const qreal natural = QFontMetricsF(f).horizontalAdvance(m_text);
    if (natural <= width)
        return f;
    // Rounded down so the line fits: 20 px with a natural width of 150 in 100 px gives 13. Below 6
    // px it stops shrinking and linesFor elides instead. The font must be sized in pixels, as
    // pixelSize() is -1 for one sized in points.
    f.setPixelSize(std::max(6, int(std::floor(f.pixelSize() * width / natural))));
    return f;
}

QList<PulsoLabel::Line> PulsoLabel::linesFor(int width, const QFont &font) const
{
    QList<Line> lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    const QFontMetricsF fm(font);
    QTextLayout layout(m_text, font);
    QTextOption option;
    option.setWrapMode(m_maxLines > 1 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line takes all the text not yet consumed, so the ellipsis stands for
        // everything cut off. With two lines, if "one two " fills the first, consumed is 8 and
        // "three four" is elided to the width. With one line this happens on the first pass.
        const bool last = lines.size() + 1 == m_maxLines;
        if (last) {
            const QString rest = m_text.mid(consumed).simplified();
            const QString elided = fm.elidedText(rest, Qt::ElideRight, width);
            lines << Line{elided, fm.horizontalAdvance(elided)};
            break;
        }
        const QString part = m_text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
        lines << Line{part, fm.horizontalAdvance(part)};
    }
    layout.endLayout();
    return lines;
}

// The width of the whole text on one line in the unshrunk font; wrapping and shrinking only come
// in through heightForWidth and painting.
QSize PulsoLabel::sizeHint() const
{
    const QFontMetricsF fm(m_font);
    const int w = int(std::ceil(fm.horizontalAdvance(m_text))) + 2;
    return {w, int(std::ceil(lineHeight(m_font)))};
}

QSize PulsoLabel::minimumSizeHint() const
{
    return {10, int(std::ceil(lineHeight(m_font)))};
}

int PulsoLabel::heightForWidth(int width) const
{
    const QFont f = fontFor(width);
    // An empty text has no lines but still keeps the height of one.
    const int n = std::max<int>(1, int(linesFor(width, f).size()));
    return int(std::ceil(n * lineHeight(f)));
}

void PulsoLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = fontFor(width());
    p.setFont(f);
    p.setPen(m_colour);
    const QList<Line> lines = linesFor(width(), f);
    const qreal lh = lineHeight(f);
    const QFontMetricsF fm(f);
    // Centres the block of lines; when they are taller than the widget, y turns negative and they
    // overflow equally at top and bottom.
    qreal y = (height() - lh * lines.size()) / 2;
    for (const Line &l : lines) {
        qreal x = 0;
        if (m_align & Qt::AlignHCenter)
            x = (width() - l.width) / 2;
        else if (m_align & Qt::AlignRight)
            x = width() - l.width;
        // drawText takes the baseline here, so the ascent is added, after half of the extra line
        // spacing.
        p.drawText(QPointF(x, y + (lh - fm.height()) / 2 + fm.ascent()), l.text);
        y += lh;
    }
}
