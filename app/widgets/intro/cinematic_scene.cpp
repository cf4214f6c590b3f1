/*
 * Paints one film frame as a pure function of time, area and the window's shorter side. The entry
 * point derives the phases from the time and hands them to paintContent, either straight onto the
 * target or through an off-screen layer while the film is partly transparent. The mark is
 * rasterised from SVG, given its light band, then blurred on the CPU before it is placed. The
 * rasterised marks are the one state kept between frames, in a static cache without locking, so
 * painting belongs on a single thread.
 */
#include "widgets/intro/cinematic_scene.h"

#include "services/intro/intro_film.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <vector>

namespace CinematicScene {

namespace {

// The plain mark at one height, drawn once per height.
const QImage &plainMark(int height)
{
    // The returned reference points into the cache and holds only until a later call changes it,
    // so callers copy the image before asking for another height.
    static QHash<int, QImage> cache;
    auto it = cache.find(height);
    if (it != cache.end())
        return *it;
    QSvgRenderer svg{QString::fromLatin1(kMarkAsset)};
    QSizeF size = svg.isValid() ? QSizeF(svg.defaultSize()) : QSizeF(1, 1);
    // Keeps the SVG's proportions: a 200 by 100 drawing at height 50 becomes 100 wide. The lower
    // bounds avoid a division by zero and an empty image.
    const int width = std::max(1, int(std::lround(size.width() * height / std::max(1.0, size.height()))));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (svg.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, width, height));
    } else {
        // No asset in this build: a white ring stands in for the mark.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const double pen = height * 0.16;
        p.setPen(QPen(Qt::white, pen));
        p.drawEllipse(QRectF(pen, pen, height - 2 * pen, height - 2 * pen));
    }
    // Clearing comes before the insert, so the reference returned below stays valid.
    if (cache.size() > 16)
        cache.clear();
    return *cache.insert(height, image);
}

// Widths of three box blurs that together approach a Gaussian of `sigma`.
std::array<int, 3> boxesFor(double sigma)
{
    // The ideal box width is rarely an odd integer, so the three boxes mix the nearest odd width
    // below it with the next odd one. For sigma 4 the ideal is about 8.06, giving 7 and 9; m
    // rounds from 1.5 to 2, so the boxes are 7, 7 and 9. Odd widths have a centre pixel, which
    // keeps the blur from shifting the picture.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9)
                                / (-4.0 * lower - 4));
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = i < m ? lower : upper;
    return out;
}

// One running-sum box pass along rows (`horizontal`) or columns, radius r.
void boxPass(const std::vector<uint32_t> &in, std::vector<uint32_t> &out, int w, int h, int r,
             bool horizontal)
{
    // A line is a row or a column; stride is the step between neighbouring pixels on it, 1 along a
    // row and w down a column.
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int stride = horizontal ? 1 : w;
    const int window = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        const size_t base = horizontal ? size_t(line) * w : size_t(line);
        int sum[4] = {0, 0, 0, 0};
        auto at = [&](int i) -> uint32_t {
            if (i < 0 || i >= length)
                return 0;
            return in[base + size_t(i) * stride];
        };
        // Fills the window centred on the first pixel. Positions outside the line count as
        // transparent, so edges fade out.
        for (int i = -r; i <= r; ++i) {
            const uint32_t px = at(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += int((px >> (c * 8)) & 0xFF);
        }
        for (int i = 0; i < length; ++i) {
            uint32_t px = 0;
            // Adding half the window rounds to nearest: with a window of 7, a sum of 10 gives 1
            // and 11 gives 2. A full window of 255s still gives 255, so no channel spills into the
            // next.
            for (int c = 0; c < 4; ++c)
                px |= uint32_t((sum[c] + window / 2) / window) << (c * 8);
            out[base + size_t(i) * stride] = px;
            // Sliding by one pixel drops the leftmost value and adds the next on the right, so the
            // cost per pixel does not grow with the radius.
            const uint32_t leaving = at(i - r);
            const uint32_t entering = at(i + r + 1);
            for (int c = 0; c < 4; ++c)
                sum[c] += int((entering >> (c * 8)) & 0xFF) - int((leaving >> (c * 8)) & 0xFF);
        }
    }
}

} // namespace

QImage blurred(const QImage &image, double sigma)
{
    // Here the picture comes back without a margin. paintContent uses the same 0.35 limit to work
    // out its offset, so the two must change together.
    if (sigma < 0.35)
        return image;
    // The margin must hold the reach of all three passes: sigma 4 gives 12 pixels, while radii 3,
    // 3 and 4 reach 10.
    const int pad = int(std::ceil(3 * sigma));
    const int w = image.width() + 2 * pad;
    const int h = image.height() + 2 * pad;
    QImage padded(w, h, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        QPainter p(&padded);
        p.drawImage(pad, pad, image);
    }
    std::vector<uint32_t> a(size_t(w) * h);
    std::vector<uint32_t> b(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(a.data() + size_t(y) * w, padded.constScanLine(y), size_t(w) * 4);
    // Each round goes from a to b along rows and back to a along columns, so the result always
    // ends in a.
    for (int box : boxesFor(sigma)) {
        const int r = (box - 1) / 2;
        boxPass(a, b, w, h, r, true);
        boxPass(b, a, w, h, r, false);
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(padded.scanLine(y), a.data() + size_t(y) * w, size_t(w) * 4);
    return padded;
}

QImage markWithSweep(int height, double sweep)
{
    const QImage &plain = plainMark(std::max(1, height));
    // Written as a negation so that NaN also yields the plain mark.
    if (!(sweep > 0.0 && sweep < 1.0))
        return plain;
    // A deep copy, since the band must not be painted into the cached mark.
    QImage image = plain.copy();
    QPainter p(&image);
    const double width = image.width();
    // The band is as wide as the mark and travels from 0.7 widths left of it to 1.7 widths right.
    // With width 100 and sweep 0.25 it spans -10 to 90 and peaks at 40. At both ends its lit
    // middle part lies fully outside the mark, so the light enters and leaves without a jump.
    const double shift = width * (2.4 * sweep - 0.7);
    QLinearGradient band(shift, 0, shift + width, 0);
    band.setColorAt(0.0, Qt::transparent);
    band.setColorAt(0.35, Qt::transparent);
    band.setColorAt(0.5, QColor(255, 255, 255, int(std::lround(0.35 * 255))));
    band.setColorAt(0.65, Qt::transparent);
    band.setColorAt(1.0, Qt::transparent);
    // Only where the mark itself is drawn.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(image.rect(), band);
    return image;
}

namespace {

// Draws back to front: stage, dust, glow, mark, wordmark. The caller's painter must already have
// antialiasing on; film opacity is applied outside.
void paintContent(QPainter &p, const QRectF &area, double t, double shorterSide,
                  const IntroFilm::Phases &ph)
{
    p.fillRect(area, Qt::black);

    // Dust over the whole area.
    p.setPen(Qt::NoPen);
    for (const IntroFilm::Mote &mote : IntroFilm::dust()) {
        const IntroFilm::MoteAt m = IntroFilm::moteAt(mote, t, ph.r);
        if (m.opacity <= 0)
            continue;
        p.setOpacity(m.opacity);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(area.left() + m.x * area.width(), area.top() + m.y * area.height()),
                      m.radius, m.radius);
    }
    p.setOpacity(1.0);

    const QPointF centre = area.center();

    // The glow.
    const double diameter = IntroFilm::glowDiameter(ph);
    const double alpha = std::clamp(IntroFilm::glowOpacity(ph), 0.0, 1.0);
    if (alpha > 0) {
        QRadialGradient glow(centre, diameter / 2);
        QColor accent = QColor::fromRgba(IntroFilm::kAccent);
        accent.setAlphaF(float(alpha));
        glow.setColorAt(0.0, accent);
        accent.setAlphaF(0);
        glow.setColorAt(1.0, accent);
        p.setBrush(glow);
        p.drawEllipse(centre, diameter / 2, diameter / 2);
    }

    // The group: mark, gap, wordmark, scaled about its centre.
    const double mark = IntroFilm::markHeight(shorterSide);
    const double fontSize = IntroFilm::wordmarkSize(mark);
    QFont font(QString::fromLatin1(kWordmarkFamily));
    font.setPixelSize(std::max(1, int(std::lround(fontSize))));
    font.setWeight(QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, IntroFilm::wordmarkLetterSpacing(ph));
    const QFontMetricsF metrics(font);
    const QString wordmark = QString::fromLatin1(kWordmark);
    const double textHeight = metrics.height();
    // The text height counts even while the wordmark is invisible, so the mark does not move when
    // the text appears.
    const double groupHeight = mark + IntroFilm::kWordmarkGapFactor * mark + textHeight;

    p.save();
    const double scale = IntroFilm::groupScale(ph);
    // Moving the origin to the centre and back keeps the centre fixed while the group scales.
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);
    const double top = centre.y() - groupHeight / 2;

    const double markAlpha = IntroFilm::markOpacity(ph);
    if (markAlpha > 0) {
        QImage image = markWithSweep(int(std::lround(mark)), ph.s);
        const double sigma = IntroFilm::blurSigma(ph);
        // Taken before the blur widens the image. A mark 100 wide with sigma 4 grows to 124 and is
        // drawn 62 left of the centre, so the mark itself stays in place.
        const double imageWidth = image.width();
        const double pad = sigma >= 0.35 ? std::ceil(3 * sigma) : 0.0;
        if (pad > 0)
            image = blurred(image, sigma);
        p.setOpacity(markAlpha);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QPointF(centre.x() - imageWidth / 2 - pad, top - pad), image);
    }

    if (ph.w > 0) {
        p.setOpacity(ph.w);
        p.setFont(font);
        QColor colour(Qt::white);
        colour.setAlphaF(float(std::clamp(0.72 * ph.w, 0.0, 1.0)));
        p.setPen(colour);
        // Letter spacing also follows the last letter; the centre ignores that trail.
        const double width = metrics.horizontalAdvance(wordmark) - font.letterSpacing();
        // drawText takes the baseline, so the ascent is added to the top of the text line.
        const double baseline = top + mark * (1 + IntroFilm::kWordmarkGapFactor) + metrics.ascent();
        p.drawText(QPointF(centre.x() - width / 2, baseline), wordmark);
    }
    p.restore();
}

} // namespace

void paint(QPainter &painter, const QRectF &area, double t, double shorterSide)
{
    const IntroFilm::Phases ph = IntroFilm::phasesAt(t);
    const double opacity = IntroFilm::filmOpacity(ph);
    if (opacity <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (opacity >= 1.0) {
        paintContent(painter, area, t, shorterSide, ph);
    } else {
        // The whole picture fades as one, so the black stage lets the page through
        // evenly instead of every layer fading on its own.
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The layer is sized in device pixels to stay sharp: 800 by 600 at ratio 2 makes 1600 by
        // 1200 pixels, still addressed in logical units.
        QImage layer((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the layer is drawn. The translation moves
            // the area's corner to the layer's origin.
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.translate(-area.topLeft());
            paintContent(lp, area, t, shorterSide, ph);
        }
        painter.setOpacity(opacity);
        painter.drawImage(area.topLeft(), layer);
    }
    painter.restore();
}

} // namespace CinematicScene
