#include "services/badges/ui/badge_document.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "models/attendee.h"
#include "models/booking.h"
#include "services/badges/qr_code.h"
#include "widgets/common/theme.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextLayout>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace BadgePaint {

QFont font(qreal size, int weight, qreal letterSpacing, const QString &family)
{
    QFont f(family.isEmpty() ? QStringLiteral("Helvetica") : family);
    if (family.isEmpty())
        f.setFamilies({QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"), QStringLiteral("Noto Sans"),
                       QStringLiteral("DejaVu Sans")});
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setKerning(true);
    return f;
}

QFont displayFont(qreal size, int weight, qreal letterSpacing)
{
    return font(size, weight, letterSpacing, QString::fromLatin1(kDisplayFontFamily));
}

void setFontOn(QPainter &painter, const QFont &f)
{
    QFont out = f;
    // Qt multiplies an absolute letter spacing by the device's resolution over 96 dpi
    // in whole numbers: the saved document (72 dpi) gets none, a 1200 dpi printer twelve
    // times it, and no factor set beforehand brings a printer back to none (the 11 px
    // instructions title still came out 1.3 pt a letter apart). So the printed sheet
    // and the saved one carry no letter spacing, and are the same sheet; their boxes
    // are still measured with it, so the captions keep the places they were given.
    const QPaintDevice *device = painter.device();
    if (device && device->devType() != QInternal::Widget && device->devType() != QInternal::Pixmap
        && device->devType() != QInternal::Image && f.letterSpacingType() == QFont::AbsoluteSpacing
        && f.letterSpacing() != 0)
        out.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    painter.setFont(out);
}

qreal lineHeight(const QFont &f)
{
    // By the size, not the face's own metrics: the free faces that stand in for the
    // brand's have tall ascents that would push the layout off the card.
    return f.pixelSize() * 1.2;
}

qreal textWidth(const QFont &f, const QString &text)
{
    return QFontMetricsF(f).horizontalAdvance(text);
}

namespace {

struct Wrapped
{
    QStringList lines;
    qreal lineHeight = 0;
    QFont font;
};

// Breaks `text` at word boundaries only; answers the lines and whether every line fits
// `width` (a single word wider than the box does not).
Wrapped breakAtWords(qreal width, const QString &text, const QFont &f, qreal factor, bool &fits)
{
    Wrapped out;
    out.font = f;
    out.lineHeight = f.pixelSize() * (factor > 0 ? factor : 1.2);
    fits = true;
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (line.naturalTextWidth() > width + 0.01)
            fits = false;
        out.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

// The smallest size a printed text may shrink to, as a share of its designed size.
constexpr qreal kMinShrink = 0.6;

// Cuts `lines` to `maxLines`, the last one taking the rest of the text with an ellipsis.
void cut(Wrapped &w, const QString &text, qreal width, int maxLines)
{
    if (w.lines.size() <= maxLines)
        return;
    QStringList kept = w.lines.mid(0, maxLines - 1);
    qsizetype consumed = 0;
    for (const QString &line : kept)
        consumed = text.indexOf(line, consumed) + line.size();
    kept << QFontMetricsF(w.font).elidedText(text.mid(consumed).simplified(), Qt::ElideRight, width);
    w.lines = kept;
}

Wrapped wrap(qreal width, const QString &text, const QFont &f, int maxLines, qreal factor, qreal maxHeight = 0)
{
    // Words are never split: a word wider than the box (a long Tamil or Malayalam word
    // in a narrow column) shrinks the font step by step until every word fits, and so
    // does a text that needs more lines than the box holds (a long Tamil name). Only a
    // text still too long at the smallest size is cut after the last line, with an
    // ellipsis.
    const int designed = f.pixelSize();
    const int smallest = std::max(1, int(std::ceil(designed * kMinShrink)));
    Wrapped out;
    std::optional<Wrapped> smallestWhole;
    for (int size = designed; size >= smallest; --size) {
        QFont sized = f;
        sized.setPixelSize(size);
        bool fits = false;
        out = breakAtWords(width, text, sized, factor, fits);
        if (!fits)
            continue;
        // Within a height as well, when one is given: the lines of a smaller size may
        // fit where fewer, larger ones do not.
        const int lines = maxHeight > 0 ? std::min<int>(maxLines, int((maxHeight + 0.01) / out.lineHeight)) : maxLines;
        if (out.lines.size() <= std::max(1, lines))
            return out;
        smallestWhole = out;
    }
    if (smallestWhole) {
        const int lines = maxHeight > 0
                              ? std::min<int>(maxLines, int((maxHeight + 0.01) / smallestWhole->lineHeight))
                              : maxLines;
        cut(*smallestWhole, text, width, std::max(1, lines));
        return *smallestWhole;
    }
    // A word wider than the box even at the smallest size is the one case broken
    // inside a word.
    out.lines.clear();
    QTextLayout layout(text, out.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        out.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    cut(out, text, width, maxLines);
    return out;
}

} // namespace

QFont spacedFor(const QFont &f, const QString &text)
{
    QFont out = f;
    if (out.letterSpacing() != 0 && !LetterSpacing::suits(text))
        out.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return out;
}

QFont fitted(const QFont &f, const QString &text, qreal width)
{
    QFont out = spacedFor(f, text);
    const int smallest = std::max(1, int(std::ceil(f.pixelSize() * kMinShrink)));
    while (out.pixelSize() > smallest && textWidth(out, text) > width)
        out.setPixelSize(out.pixelSize() - 1);
    return out;
}

qreal wrappedHeight(qreal width, const QString &text, const QFont &f, int maxLines, qreal factor)
{
    const Wrapped w = wrap(width, text, spacedFor(f, text), maxLines, factor);
    return w.lines.size() * w.lineHeight;
}

QStringList wrappedLines(qreal width, const QString &text, const QFont &f, int maxLines, qreal factor,
                         int *pixelSize)
{
    const Wrapped w = wrap(width, text, spacedFor(f, text), maxLines, factor);
    if (pixelSize)
        *pixelSize = w.font.pixelSize();
    return w.lines;
}

qreal drawWrapped(QPainter *painter, const QPointF &topLeft, qreal width, const QString &text, const QFont &f,
                  const QColor &colour, int maxLines, qreal factor, Qt::Alignment align, qreal maxHeight)
{
    const Wrapped w = wrap(width, text, spacedFor(f, text), maxLines, factor, maxHeight);
    if (painter) {
        painter->save();
        setFontOn(*painter, w.font);
        painter->setPen(colour);
        qreal y = topLeft.y();
        for (const QString &line : w.lines) {
            painter->drawText(QRectF(topLeft.x(), y, width, w.lineHeight), int(align | Qt::AlignVCenter), line);
            y += w.lineHeight;
        }
        painter->restore();
    }
    return w.lines.size() * w.lineHeight;
}

void paintQr(QPainter &painter, const QRectF &rect, const QByteArray &data, const QColor &ink)
{
    // Paint never throws: a payload the encoder refuses (the payload is capped, so only
    // a fault of the encoder itself) draws a crossed frame where the code would be.
    std::optional<QrCode> encoded;
    try {
        encoded = QrCode::encode(data);
    } catch (const std::exception &) {
    }
    if (!encoded) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ink, std::max<qreal>(1, rect.width() / 40)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomLeft());
        painter.restore();
        return;
    }
    const QrCode &code = *encoded;
    const qreal m = rect.width() / code.size();
    // Every edge is computed from its module index, so neighbouring rows share exactly
    // the same coordinates. The runs are filled as one path with the winding rule: the
    // whole code is a single fill, so no hairline seams appear between neighbours when
    // the page is rasterised. The path is not simplified: merging this many touching
    // rectangles into outlines loses some of them.
    const auto edge = [m](qreal origin, int index) { return origin + index * m; };
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < code.size(); ++y) {
        int x = 0;
        while (x < code.size()) {
            if (!code.dark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < code.size() && code.dark(end, y))
                ++end;
            path.addRect(QRectF(QPointF(edge(rect.left(), x), edge(rect.top(), y)),
                                QPointF(edge(rect.left(), end), edge(rect.top(), y + 1))));
            x = end;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, ink);
    painter.restore();
}

void paintMark(QPainter &painter, const QRectF &box, bool white, bool centred)
{
    QSvgRenderer svg(white ? QStringLiteral(":/assets/icons/orvela-mark-w.svg")
                           : QStringLiteral(":/assets/icons/orvela-mark-ink.svg"));
    if (!svg.isValid())
        return; // a built-in asset; paint never throws, so a missing mark is left out
    const QSizeF natural = svg.defaultSize();
    const qreal scale = std::min(box.width() / natural.width(), box.height() / natural.height());
    const QSizeF size = natural * scale;
    const qreal x = centred ? box.center().x() - size.width() / 2 : box.left();
    svg.render(&painter, QRectF(QPointF(x, box.center().y() - size.height() / 2), size));
}

} // namespace BadgePaint

namespace BadgeDocument {

namespace {

using namespace BadgePaint;

struct Colours
{
    QColor fill, ink, caption, secondary, hairline, panel, disc, numeral;
    static Colours of(bool dark)
    {
        if (dark)
            return {Qt::black, Qt::white, QColor(0xBDBDBD), QColor(0xBDBDBD), QColor(0x424242), QColor(0x212121),
                    Qt::white, Qt::black};
        return {Qt::white, Qt::black, QColor(0x9E9E9E), QColor(0x616161), QColor(0xE0E0E0), QColor(0xF5F5F5),
                Qt::black, Qt::white};
    }
};

const QColor kAccent(0xF05E1B);
const QColor kPunch(0x9E9E9E);
constexpr int kBold = QFont::Bold;
constexpr int kRegular = QFont::Normal;

void paintCard(QPainter &p, const Colours &c)
{
    QPainterPath card;
    card.addRoundedRect(QRectF(0.6, 0.6, kFaceWidth - 1.2, kFaceHeight - 1.2), 16, 16);
    p.fillPath(card, c.fill);
    p.setClipPath(card, Qt::IntersectClip);
}

void paintBorder(QPainter &p, const Colours &c)
{
    p.save();
    p.setClipping(false);
    p.setPen(QPen(c.ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.6, 0.6, kFaceWidth - 1.2, kFaceHeight - 1.2), 16, 16);
    p.restore();
}

void paintPunchZone(QPainter &p)
{
    for (const qreal cx : {kFaceWidth / 2 - 17, kFaceWidth / 2 + 17}) {
        QPen pen(kPunch, 0.8);
        pen.setDashPattern({3 / 0.8, 3 / 0.8});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(cx, 13), 6.5, 6.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kPunch);
        p.drawEllipse(QPointF(cx, 13), 0.8, 0.8);
    }
}

void drawLine(QPainter &p, qreal x, qreal y, qreal w, const QString &text, const QFont &f, const QColor &colour,
              Qt::Alignment align = Qt::AlignLeft)
{
    // One line that never leaves its box: a translation longer than the English shrinks.
    setFontOn(p, fitted(f, text, w));
    p.setPen(colour);
    p.drawText(QRectF(x, y, w, lineHeight(f)), int(align | Qt::AlignVCenter), text);
}

// A caption, a value and a sublabel, each centred on the widest of the three.
struct InfoBox
{
    QString caption, value, sublabel;
    QFont captionFont = BadgePaint::font(9, kBold, 1.5), valueFont = BadgePaint::font(14, kBold), subFont = BadgePaint::font(10, kRegular);
    qreal width() const
    {
        return std::max({textWidth(spacedFor(captionFont, caption), caption), textWidth(valueFont, value),
                         textWidth(subFont, sublabel)});
    }
    // One size smaller, for a row whose boxes do not fit side by side.
    bool shrink()
    {
        if (valueFont.pixelSize() <= 9)
            return false;
        valueFont.setPixelSize(valueFont.pixelSize() - 1);
        subFont.setPixelSize(std::max(7, subFont.pixelSize() - 1));
        captionFont.setPixelSize(std::max(7, captionFont.pixelSize() - 1));
        return true;
    }
    qreal height() const { return lineHeight(captionFont) + 6 + lineHeight(valueFont) + 2 + lineHeight(subFont); }
    void paint(QPainter &p, qreal x, qreal y, const Colours &c) const
    {
        const qreal w = width();
        drawLine(p, x, y, w, caption, captionFont, c.caption, Qt::AlignHCenter);
        y += lineHeight(captionFont) + 6;
        drawLine(p, x, y, w, value, valueFont, c.ink, Qt::AlignHCenter);
        y += lineHeight(valueFont) + 2;
        drawLine(p, x, y, w, sublabel, subFont, c.caption, Qt::AlignHCenter);
    }
};

} // namespace

void paintFront(QPainter &p, const BadgeInfo &badge, bool dark)
{
    const Colours c = Colours::of(dark);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, c);
    paintPunchZone(p);

    const qreal left = 20;
    const qreal width = kFaceWidth - 40;
    qreal y = 26 + 4;

    // Header: the brand column on the left, the QR tile on the right.
    // An 80 pt code inside an 8 pt inset: the tile is 96 pt square.
    const QRectF tile(left + width - kPdfTile, y, kPdfTile, kPdfTile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    p.fillPath(tilePath, Qt::white);
    paintQr(p, tile.adjusted(kPdfQrInset, kPdfQrInset, -kPdfQrInset, -kPdfQrInset), BadgeRules::badgeData(badge), Qt::black);
    const QFont ticketFont = BadgePaint::font(10, kBold, 2);
    const QFont officeFont = BadgePaint::font(12, kBold);
    const qreal columnHeight = 22 + 4 + lineHeight(ticketFont) + lineHeight(officeFont);
    qreal cy = y + (kPdfTile - columnHeight) / 2;
    const qreal columnWidth = width - kPdfTile - 8;
    // The printed document carries the ink mark on both variants.
    paintMark(p, QRectF(left, cy, std::min<qreal>(100, columnWidth), 22), false, false);
    cy += 22 + 4;
    drawLine(p, left, cy, columnWidth, L10n::tr("ACCESS TICKET"), ticketFont, c.caption);
    cy += lineHeight(ticketFont);
    drawLine(p, left, cy, columnWidth, L10n::tr("Orvela São Paulo"), officeFont, c.secondary);
    y += kPdfTile + 16;

    // Accent bar and hairline.
    QPainterPath bar;
    bar.addRoundedRect(QRectF(left, y, 30, 2.6), 1.5, 1.5);
    p.fillPath(bar, kAccent);
    p.fillRect(QRectF(left + 30, y + 0.9, width - 30, 0.8), c.hairline);
    y += 2.6 + 16;

    const QFont visitorFont = BadgePaint::font(10, kBold, 2);
    drawLine(p, left, y, width, QStringLiteral("VISITOR"), visitorFont, kAccent);
    y += lineHeight(visitorFont) + 8;

    y += drawWrapped(&p, {left, y}, width, badge.name, displayFont(23, QFont::Medium), c.ink, 2, 1.15) + 12;

    // Position and company: up to three lines each, fewer when a long name left less
    // room above the date row.
    const QFont captionFont = BadgePaint::font(10, kBold, 2);
    const QFont valueFont = BadgePaint::font(14, kBold);
    const qreal col = (width - 12) / 2;
    const qreal below = 12 + 1 + 12 + (lineHeight(BadgePaint::font(9, kBold)) + 6 + lineHeight(BadgePaint::font(14, kBold)) + 2
                                       + lineHeight(BadgePaint::font(10, kRegular)))
                        + 12 + lineHeight(BadgePaint::font(10, kRegular));
    const qreal room = (kFaceHeight - 4 - 20) - y - below - lineHeight(captionFont) - 6;
    qreal columnsHeight = 0;
    const QList<QPair<QString, QString>> columns = {{QStringLiteral("POSITION"), BadgeRules::positionText(badge)},
                                                    {QStringLiteral("COMPANY"), badge.company}};
    for (int i = 0; i < columns.size(); ++i) {
        const qreal x = left + i * (col + 12);
        drawLine(p, x, y, col, columns[i].first, captionFont, c.caption);
        const qreal h = lineHeight(captionFont) + 6
                        + drawWrapped(&p, {x, y + lineHeight(captionFont) + 6}, col, columns[i].second, valueFont,
                                      c.secondary, 3, 0, Qt::AlignLeft,
                                      std::max(room, lineHeight(valueFont)));
        columnsHeight = std::max(columnsHeight, h);
    }
    y += columnsHeight + 12;
    p.fillRect(QRectF(left, y, width, 1), c.hairline);
    y += 1 + 12;

    // Date, time and length, spread over the width.
    const QString end = BadgeRules::endTime(badge);
    QList<InfoBox> boxes = {
        {QStringLiteral("DATE"), DateFormat::format(badge.date, QStringLiteral("MMM d")),
         DateFormat::format(badge.date, QStringLiteral("yyyy"))},
        {QStringLiteral("TIME"), badge.startTime, end.isEmpty() ? QString() : L10n::trArgs("to %s", {end})},
        {QStringLiteral("DURATION"), BadgeRules::durationValue(badge),
         BadgeRules::durationSublabel(badge)}};
    // Longer translations ("%s வரை", month names) shrink the three boxes together
    // until they stand side by side with a gap between them.
    const auto usedWidth = [&boxes] {
        qreal sum = 0;
        for (const InfoBox &b : boxes)
            sum += b.width();
        return sum;
    };
    while (usedWidth() > width - 2 * 8) {
        bool smaller = false;
        for (InfoBox &b : boxes)
            smaller = b.shrink() || smaller;
        if (!smaller)
            break;
    }
    const qreal used = usedWidth();
    qreal boxesHeight = 0;
    for (const InfoBox &b : boxes)
        boxesHeight = std::max(boxesHeight, b.height());
    const qreal gap = (width - used) / 2;
    qreal x = left;
    for (const InfoBox &b : boxes) {
        b.paint(p, x, y, c);
        x += b.width() + gap;
    }
    y += boxesHeight + 12;

    const QString reference = BadgeRules::bookingReference(badge.bookingId);
    const QFont referenceFont = BadgePaint::font(10, kRegular, 1);
    const qreal referenceWidth = std::min(width / 2, textWidth(referenceFont, reference) + 1);
    drawLine(p, left, y, referenceWidth, reference, referenceFont, c.caption);
    drawLine(p, left + referenceWidth + 8, y, width - referenceWidth - 8, L10n::tr("AUTHORIZED ACCESS"),
             BadgePaint::font(9, kBold, 1), c.caption, Qt::AlignRight);

    p.fillRect(QRectF(0, kFaceHeight - 4, kFaceWidth, 4), c.ink);
    paintBorder(p, c);
    p.restore();
}

void paintBack(QPainter &p, bool dark)
{
    const Colours c = Colours::of(dark);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, c);
    paintPunchZone(p);

    const QFont officeFont = BadgePaint::font(14, kBold);
    const QFont titleFont = BadgePaint::font(11, kBold, 2);
    QFont stepFont = BadgePaint::font(13, kRegular);
    const QFont numeralFont = BadgePaint::font(12, kBold);
    const QStringList steps = {L10n::tr("Present this badge at reception"),
                               L10n::tr("Valid for the date and time shown"),
                               L10n::tr("Keep badge visible at all times"), L10n::tr("Return badge upon departure")};
    const qreal panelLeft = 32, panelWidth = kFaceWidth - 64, inner = panelWidth - 40;
    const qreal textWidth = inner - 24 - 12;
    // The face below the punch zone, less a margin that keeps the panel off the border.
    const qreal room = kFaceHeight - 26 - 12;
    QList<qreal> rowHeights;
    qreal panelHeight = 0, gap = 32, contentHeight = 0;
    // Longer translations make the instructions taller than the face: they shrink, and
    // then the gap above the panel narrows, until the whole column fits below the punch
    // holes, so no instruction is cut and the mark never reaches the fold.
    const auto measure = [&] {
        rowHeights.clear();
        panelHeight = 20 + lineHeight(titleFont) + 16 + 20;
        for (const QString &s : steps) {
            rowHeights << std::max<qreal>(24, 3 + wrappedHeight(textWidth, s, stepFont, 6));
            panelHeight += rowHeights.last();
        }
        panelHeight += 12 * (steps.size() - 1);
        contentHeight = 40 + 8 + lineHeight(officeFont) + gap + panelHeight;
    };
    measure();
    while (contentHeight > room && stepFont.pixelSize() > 9) {
        stepFont.setPixelSize(stepFont.pixelSize() - 1);
        measure();
    }
    while (contentHeight > room && gap > 12) {
        gap -= 4;
        measure();
    }
    qreal y = 26 + std::max<qreal>(0, (room - contentHeight) / 2);

    paintMark(p, QRectF(kFaceWidth / 2 - 75, y, 150, 40), false, true);
    y += 40 + 8;
    drawLine(p, 16, y, kFaceWidth - 32, L10n::tr("Orvela São Paulo"), officeFont, c.secondary, Qt::AlignHCenter);
    y += lineHeight(officeFont) + gap;

    QPainterPath panel;
    panel.addRoundedRect(QRectF(panelLeft, y, panelWidth, panelHeight), 12, 12);
    p.fillPath(panel, c.panel);
    y += 20;
    drawLine(p, panelLeft + 20, y, inner, L10n::tr("VISITOR INSTRUCTIONS"), titleFont, c.caption, Qt::AlignHCenter);
    y += lineHeight(titleFont) + 16;
    for (int i = 0; i < steps.size(); ++i) {
        const qreal x = panelLeft + 20;
        p.setPen(Qt::NoPen);
        p.setBrush(c.disc);
        p.drawEllipse(QRectF(x, y, 24, 24));
        drawLine(p, x, y + (24 - lineHeight(numeralFont)) / 2, 24, QString::number(i + 1), numeralFont, c.numeral,
                 Qt::AlignHCenter);
        drawWrapped(&p, {x + 36, y + 3}, textWidth, steps[i], stepFont, c.ink, 6);
        y += rowHeights[i] + 12;
    }
    paintBorder(p, c);
    p.restore();
}

void render(QPagedPaintDevice &device, const QList<BadgeInfo> &badges, bool dark)
{
    QPainter p;
    if (!p.begin(&device))
        throw std::runtime_error("the document could not be opened for drawing");
    // Work in points whatever the device's resolution.
    const qreal scale = device.logicalDpiX() / 72.0;
    for (int i = 0; i < badges.size(); ++i) {
        if (i > 0 && !device.newPage())
            throw std::runtime_error("the document refused a new page");
        p.save();
        p.scale(scale, scale);
        // The back face turned half a turn about its own centre, above the fold.
        p.save();
        p.translate(kFaceLeft + kFaceWidth / 2, kBackTop + kFaceHeight / 2);
        p.rotate(180);
        p.translate(-kFaceWidth / 2, -kFaceHeight / 2);
        paintBack(p, dark);
        p.restore();
        p.save();
        p.translate(kFaceLeft, kFrontTop);
        paintFront(p, badges[i], dark);
        p.restore();
        p.restore();
    }
    if (!p.end())
        throw std::runtime_error("the document could not be finished");
}

namespace {

QByteArray writePdf(const QList<BadgeInfo> &badges, bool dark)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        // Qt writes the page box in whole points (595 x 842); the faces keep their exact
        // places measured from the top-left corner.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        writer.setCreator(QStringLiteral("Orvela Scheduler"));
        writer.setTitle(QStringLiteral("Access badge"));
        render(writer, badges, dark);
    }
    if (bytes.isEmpty())
        throw std::runtime_error("the document came out empty");
    return bytes;
}

} // namespace

QByteArray buildPdfBytes(const BadgeInfo &badge, bool dark)
{
    return writePdf({badge}, dark);
}

QList<BadgeInfo> batchBadges(const QList<Attendee> &attendees, const Booking &booking)
{
    QList<BadgeInfo> out;
    for (const Attendee &a : attendees) {
        BadgeInfo b = BadgeRules::forAttendee(a, booking);
        b.shortCode.reset(); // the printed sheet carries no link
        out << b;
    }
    return out;
}

QByteArray buildBatchPdf(const QList<Attendee> &attendees, const Booking &booking)
{
    if (attendees.isEmpty())
        throw std::runtime_error("a booking without attendees has no badges");
    return writePdf(batchBadges(attendees, booking), false);
}

} // namespace BadgeDocument
