/*
 * Blurs an image, or a picture taken of a widget, by running three box averages over rows and
 * columns in place of a true gaussian. blurredBackground renders the widget and hands the picture
 * to blur, which picks the box widths, works at half size when the blur is large, and returns an
 * image of the source's pixel size.
 */
#include "widgets/watch/backdrop_blur.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three boxes whose repeated average matches a gaussian of `sigma`.
std::array<int, 3> boxesFor(qreal sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3 + 1);
    int wl = int(std::floor(ideal));
    // An odd width has a centre pixel, so the image does not shift and (box - 1) / 2 is exact.
    if (wl % 2 == 0)
        --wl;
    const int wu = wl + 2;
    const double mIdeal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9) / (-4.0 * wl - 4);
    // The number of narrow boxes among the three: sigma 4 gives widths 7 and 9 and 1.5, rounded to
    // 2, so the boxes are 7, 7 and 9.
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> out{};
    for (int i = 0; i < 3; ++i)
        out[size_t(i)] = i < m ? wl : wu;
    return out;
}

// One box pass along rows (horizontal) or columns, with edge pixels repeated.
void boxPass(const std::vector<QRgb> &in, std::vector<QRgb> &out, int w, int h, int radius, bool horizontal)
{
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    const double scale = 1.0 / (2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> QRgb {
            i = std::clamp(i, 0, len - 1);
            return horizontal ? in[size_t(l * w + i)] : in[size_t(i * w + l)];
        };
        int sa = 0, sr = 0, sg = 0, sb = 0;
        for (int i = -radius; i <= radius; ++i) {
            const QRgb c = at(i);
            sa += qAlpha(c);
            sr += qRed(c);
            sg += qGreen(c);
            sb += qBlue(c);
        }
        for (int i = 0; i < len; ++i) {
            const QRgb v = qRgba(int(sr * scale + 0.5), int(sg * scale + 0.5), int(sb * scale + 0.5), int(sa * scale + 0.5));
            (horizontal ? out[size_t(l * w + i)] : out[size_t(i * w + l)]) = v;
            // The window slides by one pixel, adding one and dropping one, so the cost per pixel
            // does not grow with the radius.
            const QRgb add = at(i + radius + 1);
            const QRgb sub = at(i - radius);
            sa += qAlpha(add) - qAlpha(sub);
            sr += qRed(add) - qRed(sub);
            sg += qGreen(add) - qGreen(sub);
            sb += qBlue(add) - qBlue(sub);
        }
    }
}

} // namespace

QImage blur(const QImage &source, qreal sigma)
{
    if (source.isNull() || sigma <= 0.3)
        return source;
    // Premultiplied channels average without dark fringes at transparent edges.
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Large blurs lose nothing visible at half resolution, and cost a quarter.
    const bool half = sigma >= 6 && img.width() > 32 && img.height() > 32;
    const QSize full = img.size();
    if (half) {
        // Sigma is measured in pixels, so it halves with the image: 8 becomes 4. The full size is
        // kept for scaling back, since an odd size cannot be recovered by doubling.
        img = img.scaled(full / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sigma /= 2;
    }
    const int w = img.width();
    const int h = img.height();
    std::vector<QRgb> a(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const QRgb *>(img.constScanLine(y)), w, a.begin() + qsizetype(y) * w);
    std::vector<QRgb> b(a.size());
    for (int box : boxesFor(sigma)) {
        const int radius = (box - 1) / 2;
        // Rows go from a to b and columns back to a, so `a` holds the result after each box.
        boxPass(a, b, w, h, radius, true);
        boxPass(b, a, w, h, radius, false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        std::copy_n(a.begin() + qsizetype(y) * w, w, reinterpret_cast<QRgb *>(out.scanLine(y)));
    if (half)
        out = out.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A newly built image has a ratio of 1, which would change the drawn size of a high-density
    // source.
    out.setDevicePixelRatio(source.devicePixelRatio());
    return out;
}

QImage blurredBackground(QWidget *host, qreal sigma)
{
    if (!host || host->width() <= 0 || host->height() <= 0)
        return {};
    QImage shot(host->size(), QImage::Format_ARGB32_Premultiplied);
    // Black shows wherever the host paints nothing, so the picture has no transparent parts.
    shot.fill(Qt::black);
    // Children visible at this moment are drawn too, so an overlay already shown inside the host
    // would be blurred into its own background.
    host->render(&shot, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return blur(shot, sigma);
}
