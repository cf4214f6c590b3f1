#include "widgets/intro/intro_chapter_widgets.h"

#include "platform/reduced_motion.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/intro/cinematic_scene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace IntroUi {

void paintGrid(QPainter &p, const QRectF &area, double offset)
{
    const int w = int(std::ceil(area.width()));
    const int h = int(std::ceil(area.height()));
    if (w <= 0 || h <= 0)
        return;
    // Seen at the top right, gone towards the bottom left: white at 7% up to a quarter of
    // the radius, then fading to nothing at the radius.
    const double cx = w / 2.0 + 0.55 * w / 2.0;
    const double cy = h / 2.0 - 0.55 * h / 2.0;
    const double radius = 1.15 * std::min(w, h);
    const double peak = int(0.07 * 255);
    // The fade at a pixel's centre, as premultiplied white.
    auto shade = [&](int x, int y) -> QRgb {
        const double t = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
        const double alpha = t <= 0.25 ? peak : t >= 1 ? 0.0 : peak * (1 - t) / 0.75;
        const int v = int(alpha + 0.5);
        return qRgba(v, v, v, v);
    };
    // Each line is one picture of a pixel's width (or height) with the fade worked out
    // here, and drawn as such: the painter blends a picture a row at a time, where a line
    // with a faded pen costs a gradient lookup per pixel and, for a column, a span per
    // row. Drawn lines and pictures cover the same pixels: a column at x takes the pixel
    // column floor(x), rows lie on whole pixels.
    p.save();
    p.translate(area.topLeft());
    p.setClipRect(QRect(0, 0, w, h), Qt::IntersectClip);
    constexpr double step = 58;
    const double first = std::fmod(offset, step) - step;
    QImage column(1, h, QImage::Format_ARGB32_Premultiplied);
    for (double x = first; x < w + step; x += step) {
        const int px = int(std::floor(x));
        if (px < 0 || px >= w)
            continue;
        for (int y = 0; y < h; ++y)
            reinterpret_cast<QRgb *>(column.scanLine(y))[0] = shade(px, y);
        p.drawImage(QPoint(px, 0), column);
    }
    QImage row(w, 1, QImage::Format_ARGB32_Premultiplied);
    auto *pixels = reinterpret_cast<QRgb *>(row.scanLine(0));
    for (int y = 0; y < h; y += int(step)) {
        for (int x = 0; x < w; ++x)
            pixels[x] = shade(x, y);
        p.drawImage(QPoint(0, y), row);
    }
    p.restore();
}

void paintHalo(QPainter &p, const QRect &area, const QRectF &halo, QColor accent)
{
    const double radius = halo.width() / 2;
    QRadialGradient glow(halo.center(), radius);
    accent.setAlphaF(0.20f);
    glow.setColorAt(0, accent);
    accent.setAlphaF(0);
    glow.setColorAt(0.7, accent);
    glow.setColorAt(1, accent);
    // Nothing shows beyond 70% of the radius, so the square around that part is filled
    // instead of the whole disc, in bands short enough that the raster engine paints
    // each itself rather than waking its thread pool for a faint glow.
    const double reach = 0.7 * radius;
    const QRect square = QRectF(halo.center() - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect()
                         & area;
    const QBrush brush(glow);
    constexpr int band = 64;
    for (int y = square.top(); y <= square.bottom(); y += band)
        p.fillRect(QRect(square.left(), y, square.width(), std::min(band, square.bottom() + 1 - y)), brush);
}

void paintTile(QPainter &p, const QRectF &tile, double radius)
{
    // A rounded, anti-aliased outline gives every row several edge spans, enough that the
    // raster engine hands the shape to its thread pool, and the first frame of a start
    // would wait for those threads to start. Bands of a few device rows are painted
    // directly; each pixel still lies in exactly one band, so the result is the same.
    const QTransform transform = p.transform();
    const QRect device = transform.mapRect(tile).toAlignedRect().adjusted(-1, -1, 1, 1);
    constexpr int band = 8;
    for (int y = device.top(); y <= device.bottom(); y += band) {
        p.save();
        p.setTransform(QTransform());
        p.setClipRect(QRect(device.left(), y, device.width(), band), Qt::IntersectClip);
        p.setTransform(transform);
        p.drawRoundedRect(tile, radius, radius);
        p.restore();
    }
}

namespace {

constexpr double kPhoneMargin = 90;

} // namespace

QRectF phoneBody(double a)
{
    return QRectF(kPhoneMargin, kPhoneMargin, a, 2.1 * a);
}

QSize phonePictureSize(double a)
{
    return QSize(int(std::ceil(a + 2 * kPhoneMargin)), int(std::ceil(2.1 * a + 2 * kPhoneMargin)));
}

QImage phonePicture(double a, const QColor &c, const QString &icon, QRectF *bodyRect, const QRect &part)
{
    const QRect whole(QPoint(0, 0), phonePictureSize(a));
    const QRect shown = part.isEmpty() ? whole : part & whole;
    QImage image(shown.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF bodyR = phoneBody(a);
    if (bodyRect)
        *bodyRect = bodyR;

    // The glow: a blurred silhouette, made once per width at an eighth of the size and
    // drawn scaled up, tinted each time: a 30 px blur of a smooth shape sampled every
    // 8 px looks the same, and neither the blur nor a full-size copy of the glow delays
    // the first frame or stays in memory.
    constexpr int kScale = 8;
    const QSize small((whole.width() + kScale - 1) / kScale, (whole.height() + kScale - 1) / kScale);
    static QImage glowMask;
    static double glowWidth = -1;
    if (glowWidth != a) {
        QImage silhouette(small, QImage::Format_ARGB32_Premultiplied);
        silhouette.fill(Qt::transparent);
        {
            QPainter s(&silhouette);
            s.setRenderHint(QPainter::Antialiasing);
            s.setPen(Qt::NoPen);
            s.setBrush(Qt::white);
            s.scale(1.0 / kScale, 1.0 / kScale);
            s.drawRoundedRect(bodyR.adjusted(-4, -4, 4, 4), 0.13 * a + 4, 0.13 * a + 4);
        }
        constexpr double kSigma = 30.0 / kScale;
        const int pad = int(std::ceil(3 * kSigma));
        glowMask = CinematicScene::blurred(silhouette, kSigma).copy(pad, pad, small.width(), small.height());
        glowWidth = a;
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is drawn in the whole picture's coordinates; only `shown` is kept.
    p.translate(-shown.topLeft());
    {
        QImage glow = glowMask.copy();
        QPainter g(&glow);
        g.setCompositionMode(QPainter::CompositionMode_SourceIn);
        g.fillRect(glow.rect(), withAlpha(c, 0.18));
        g.end();
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(small * kScale)), glow);
        p.restore();
    }

    const double corner = 0.13 * a;
    QLinearGradient shell(bodyR.topLeft(), bodyR.bottomRight());
    shell.setColorAt(0, QColor(0x3F, 0x3F, 0x46));
    shell.setColorAt(1, QColor(0x12, 0x12, 0x14));
    p.setPen(QPen(QColor(255, 255, 255, int(0.16 * 255)), 1));
    p.setBrush(shell);
    p.drawRoundedRect(bodyR.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);

    const QRectF screen = bodyR.adjusted(0.022 * a, 0.022 * a, -0.022 * a, -0.022 * a);
    QLinearGradient glass(screen.topLeft(), screen.bottomLeft());
    glass.setColorAt(0, withAlpha(c, 0.20));
    glass.setColorAt(0.45, QColor(0x0A, 0x0A, 0x0B));
    glass.setColorAt(1, QColor(0x0A, 0x0A, 0x0B));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRoundedRect(screen, 0.86 * corner, 0.86 * corner);

    const QRectF inner = screen.adjusted(0.09 * a, 0.14 * a, -0.09 * a, -0.14 * a);
    double y = inner.top();
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(inner.center().x() - 0.12 * a, y, 0.24 * a, 0.055 * a), 0.03 * a, 0.03 * a);
    y += 0.055 * a + 0.16 * a;
    Icon::paint(p, QRectF(inner.left(), y, 0.17 * a, 0.17 * a), icon, int(std::lround(0.17 * a)), c);
    y += 0.17 * a + 0.11 * a;
    p.setBrush(QColor(255, 255, 255, int(0.14 * 255)));
    for (double w : {0.62, 0.86, 0.44}) {
        p.drawRoundedRect(QRectF(inner.left(), y, w * a, 0.045 * a), 0.03 * a, 0.03 * a);
        y += 0.045 * a + 0.055 * a;
    }
    y += 0.06 * a;
    p.setBrush(withAlpha(c, 0.85));
    p.drawRoundedRect(QRectF(inner.left(), y, inner.width(), 0.13 * a), 0.035 * a, 0.035 * a);
    return image;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QFont pixelFont(const char *family, double px, QFont::Weight weight, double spacing)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(weight);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

} // namespace IntroUi
