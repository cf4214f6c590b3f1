#include "widgets/common/fitted_text.h"

#include "widgets/common/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace FittedText {

namespace {

// The lines of `text` within `width`, and whether each of them fits.
QStringList breakLines(const QString &text, const QFont &f, int width, QTextOption::WrapMode mode, bool &fits)
{
    QStringList lines;
    fits = true;
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(mode);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.naturalTextWidth() > width + 0.5)
            fits = false;
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    lines.removeAll(QString());
    return lines;
}

} // namespace

QFont font(int px, QFont::Weight weight)
{
    QFont f(QString::fromLatin1(kBodyFontFamily));
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}

Fit fit(const QString &text, const QFont &base, const QSize &slot, int px, int minPx, int maxLines)
{
    const QString shown = text.simplified();
    Fit out;
    for (int size = px; size >= std::min(px, minPx); --size) {
        out.font = base;
        out.font.setPixelSize(size);
        out.lineHeight = QFontMetrics(out.font).lineSpacing();
        const int room = std::clamp(slot.height() / std::max(1, out.lineHeight), 1, std::max(1, maxLines));
        if (QFontMetrics(out.font).horizontalAdvance(shown) <= slot.width()) {
            out.lines = QStringList{shown};
            return out;
        }
        if (room < 2)
            continue;
        bool fits = false;
        const QStringList lines = breakLines(shown, out.font, slot.width(), QTextOption::WordWrap, fits);
        if (fits && lines.size() <= room) {
            out.lines = lines;
            return out;
        }
    }
    // A word wider than the slot at the smallest size: broken between letters (whole
    // syllables) rather than hidden behind an ellipsis.
    out.whole = false;
    const int room = std::clamp(slot.height() / std::max(1, out.lineHeight), 1, std::max(1, maxLines));
    if (room < 2) {
        // One line only: the whole text at the smallest size, as far as the slot shows it.
        out.lines = QStringList{shown};
        return out;
    }
    bool fits = false;
    out.lines = breakLines(shown, out.font, slot.width(), QTextOption::WrapAtWordBoundaryOrAnywhere, fits);
    // Blanks first; when that takes more lines than the slot holds, the letters run on
    // across the blanks, so the whole label still shows.
    if (out.lines.size() > room)
        out.lines = breakLines(shown, out.font, slot.width(), QTextOption::WrapAnywhere, fits);
    return out;
}

void draw(QPainter &painter, const QRect &slot, const Fit &fit, Qt::Alignment align)
{
    painter.save();
    painter.setFont(fit.font);
    const int total = int(fit.lines.size()) * fit.lineHeight;
    int y = slot.top();
    if (align & Qt::AlignVCenter)
        y += (slot.height() - total) / 2;
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    for (const QString &line : fit.lines) {
        painter.drawText(QRect(slot.left(), y, slot.width(), fit.lineHeight), int(horizontal | Qt::AlignVCenter), line);
        y += fit.lineHeight;
    }
    painter.restore();
}

} // namespace FittedText

FittedLabel::FittedLabel(int px, int minPx, int maxLines, QFont::Weight weight, QWidget *parent)
    : QWidget(parent), m_px(px), m_minPx(minPx), m_maxLines(std::max(1, maxLines)), m_weight(weight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // As wide as the text at its designed size when there is room, narrower (and fitted)
    // when there is not.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

void FittedLabel::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    refit();
}

void FittedLabel::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void FittedLabel::setAlignment(Qt::Alignment align)
{
    m_align = align;
    update();
}

QSize FittedLabel::sizeHint() const
{
    const QFont f = FittedText::font(m_px, m_weight);
    return {QFontMetrics(f).horizontalAdvance(m_text.simplified()), m_maxLines * QFontMetrics(f).lineSpacing()};
}

QSize FittedLabel::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void FittedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_colour.isValid() ? m_colour : palette().color(QPalette::WindowText));
    FittedText::draw(p, rect(), m_fit, m_align);
}

void FittedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refit();
}

void FittedLabel::refit()
{
    m_fit = FittedText::fit(m_text, FittedText::font(m_px, m_weight), size(), m_px, m_minPx, m_maxLines);
    updateGeometry();
    update();
}
