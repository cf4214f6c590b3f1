/*
 * Paints one chapter as an icon tile, eyebrow, title and body, stacked from top to bottom.
 * setChapter supplies the content and setPage the pager's position; from these paintEvent derives
 * a distance, which shifts the parts sideways, and an in-view share, which fades them. The parts
 * are shifted by different amounts, so they drift apart as the page turns and line up again at
 * distance 0. Sizes are worked out afresh on each paint, with a tighter set for low windows.
 */
#include "widgets/intro/chapter_view.h"

#include "l10n/letter_spacing.h"
#include "services/intro/intro_chapters.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/intro/cinematic_scene.h"
#include "widgets/intro/intro_chapter_widgets.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <tuple>

namespace IntroUi {

namespace {

// Lines of a paragraph wrapped at `width`, spaced by `lineHeight` px.
struct Paragraph
{
    std::vector<std::pair<QString, double>> lines; // text, baseline offset
    double height = 0;
};

// Breaks the text at word ends and records where each line's baseline goes, so that paintEvent can
// both measure the body and draw it without wrapping twice. With a line height of 20 and a font 16
// high with an ascent of 12, the baselines fall at 14, 34 and so on.
Paragraph wrap(const QString &text, const QFont &f, double width, double lineHeight)
{
    Paragraph out;
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetricsF fm(f);
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set first: it decides how much text the line takes, which
        // textLength() then reports.
        line.setLineWidth(width);
        const double baseline = y + (lineHeight - fm.height()) / 2 + fm.ascent();
        out.lines.emplace_back(text.mid(line.textStart(), line.textLength()).trimmed(), baseline);
        y += lineHeight;
    }
    layout.endLayout();
    out.height = y;
    return out;
}

} // namespace

ChapterView::ChapterView(int index, QWidget *parent) : QWidget(parent), m_index(index)
{
    // Presses and drags over a chapter go to the pager underneath, which turns the pages.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ChapterView::setChapter(const IntroChapters::Chapter &chapter, const QString &languageCode)
{
    m_chapter = chapter;
    setObjectName(QStringLiteral("cap-%1-%2").arg(m_index).arg(languageCode));
    // The line break in the title is for painting; in the spoken name it becomes a space.
    setAccessibleName(chapter.eyebrow + QStringLiteral(": ") + QString(chapter.title).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    setAccessibleDescription(chapter.body);
    update();
}

void ChapterView::setPage(double page)
{
    if (page == m_page)
        return;
    m_page = page;
    update();
}

bool ChapterView::low() const
{
    // Goes by the height of the whole window, not of this view.
    return IntroChapters::isLowScreen(window()->height());
}

int ChapterView::titleSize() const
{
    return low() ? 26 : 36;
}

int ChapterView::iconSize() const
{
    return low() ? 22 : 29;
}

void ChapterView::paintEvent(QPaintEvent *)
{
    const double d = IntroChapters::distance(m_page, m_index);
    const double v = IntroChapters::inView(m_page, m_index);
    // Nothing would be visible, so the fonts and the text wrapping are skipped.
    if (v <= 0)
        return;
    const bool isLow = low();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setClipRect(rect());
    const QColor accent = QColor::fromRgba(m_chapter.accent);

    const double marginV = isLow ? 8 : 0;
    const double left = 24;
    // Leaves 24 px on both sides, up to 560 px wide and never below 40: a width of 400 gives 352.
    const double contentWidth = std::max(40.0, std::min(560.0, width() - 48.0));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double x0 = rtl ? width() - 24 - contentWidth : left;

    const int iconPx = iconSize();
    const double tilePad = isLow ? 11 : 15;
    const double tile = iconPx + 2 * tilePad;
    const double gap1 = isLow ? 18 : 30;
    const QFont eyebrowFont = pixelFont(kBodyFontFamily, 11, QFont::DemiBold, LetterSpacing::forText(m_chapter.eyebrow, 2.2));
    const double eyebrowH = QFontMetricsF(eyebrowFont).height();
    const double gap2 = isLow ? 9 : 14;
    const QFont titleFont = pixelFont(kDisplayFontFamily, titleSize(), QFont::Bold, LetterSpacing::forText(m_chapter.title, -1.3));
    const QStringList titleLines = m_chapter.title.split(QLatin1Char('\n'));
    const double titleLine = 1.04 * titleSize();
    const double gap3 = isLow ? 11 : 18;
    const double bodyPx = isLow ? 13 : 14.5;
    QFont bodyFont = pixelFont(kBodyFontFamily, bodyPx, QFont::Normal);
    // Pixel sizes are whole, so 14.5 becomes 15 here, while the line height below still comes from
    // 14.5. Wrapping and drawing must share this font, or the lines won't fit the width.
    bodyFont.setPixelSize(int(std::lround(bodyPx)));
    const Paragraph body = wrap(m_chapter.body, bodyFont, contentWidth, bodyPx * (isLow ? 1.45 : 1.62));
    // Has to add up the same heights and gaps by which y advances below, or the block is no longer
    // centred.
    const double total = tile + gap1 + eyebrowH + gap2 + titleLines.size() * titleLine + gap3 + body.height;
    const double available = height() - 2 * marginV;
    // Centred when it fits; otherwise it starts at the top and the rest is clipped.
    double y = marginV + std::max(0.0, (available - total) / 2);
    const double dir = rtl ? -1 : 1;

    // Icon tile, scaled from its leading centre.
    {
        p.save();
        p.setOpacity(v);
        const QRectF r(x0 + (rtl ? contentWidth - tile : 0) - dir * 150 * d, y, tile, tile);
        const QPointF pivot(rtl ? r.right() : r.left(), r.center().y());
        const double s = 0.86 + 0.14 * v;
        // Moving the pivot to the origin and back makes the tile shrink towards its leading edge.
        // At v = 0.5 the scale is 0.93.
        p.translate(pivot);
        p.scale(s, s);
        p.translate(-pivot);
        p.setPen(QPen(withAlpha(accent, 0.28), 1));
        p.setBrush(withAlpha(accent, 0.13));
        paintTile(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 15);
        Icon::paint(p, r, m_chapter.icon, iconPx, accent);
        p.restore();
    }
    y += tile + gap1;

    // Captures y by reference, so it gives the row at the current height; call it before y moves
    // on to the next part.
    auto lineRect = [&](double shift, double h) {
        return QRectF(x0 - dir * shift * d, y, contentWidth, h);
    };
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    // Eyebrow: dot and upper-cased label.
    {
        p.save();
        p.setOpacity(v);
        const QRectF r = lineRect(110, eyebrowH);
        const double dotX = rtl ? r.right() - 2.5 : r.left() + 2.5;
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(dotX, r.center().y()), 2.5, 2.5);
        p.setFont(eyebrowFont);
        p.setPen(kGrey);
        // Starts 14 px in from the leading edge to clear the dot.
        p.drawText(r.adjusted(rtl ? 0 : 14, 0, rtl ? -14 : 0, 0), int(start) | Qt::TextDontClip,
                   m_chapter.eyebrow.toUpper());
        p.restore();
    }
    y += eyebrowH + gap2;

    // Title lines, each sliding at its own speed.
    p.save();
    p.setOpacity(v);
    p.setFont(titleFont);
    p.setPen(Qt::white);
    // At d = 0.5 the first line is shifted by 41 px and the second by 33.
    for (int k = 0; k < titleLines.size(); ++k) {
        // The line's box is the type's size, tighter than the font's ascent and descent:
        // drawn unclipped, so descenders ("g", "y") and accents stay whole.
        p.drawText(lineRect(82 - 16 * k, titleLine), int(start) | Qt::TextDontClip, titleLines[k]);
        y += titleLine;
    }
    p.restore();
    y += gap3;

    // Body.
    p.save();
    // Squared, so the body fades sooner than the rest: at v = 0.5 it is at 0.25.
    p.setOpacity(v * v);
    p.setFont(bodyFont);
    p.setPen(kGrey);
    const QRectF bodyR = lineRect(42, body.height);
    for (const auto &[text, baseline] : body.lines) {
        const double w = QFontMetricsF(bodyFont).horizontalAdvance(text);
        // Drawing at a point has no alignment, so right-to-left lines are placed by their measured
        // width to end at the right edge.
        const double x = rtl ? bodyR.right() - w : bodyR.left();
        p.drawText(QPointF(x, bodyR.top() + baseline), text);
    }
    p.restore();
}

} // namespace IntroUi
