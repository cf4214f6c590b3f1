/*
 * Paints the confirmation from a single progress value. paintEvent asks the Celebration functions
 * what the disc, ring, check mark, confetti and message look like at t and keeps nothing between
 * frames. Timing and closing come from AnimatedScene. canvas gives the square that the drawing is
 * centred on, and the message is placed from its lower edge.
 */
#include "widgets/booking/booking_created_celebration.h"

#include "l10n/l10n.h"
#include "widgets/common/palette_colors.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kGap = 18;
constexpr int kTitlePx = 20;
constexpr double kBodyPx = 13.5;

QFont titleFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(kTitlePx);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return f;
}

// setPixelSize takes whole numbers, so the fractional size is set in points: 13.5 * 0.75 = 10.125.
QFont bodyFont(const QFont &base)
{
    QFont f = base;
    // 13.5 logical pixels at the 96 dpi that logical pixels stand for.
    f.setPointSizeF(kBodyPx * 0.75);
    return f;
}

} // namespace

// The particles are picked once here and then reused, so repainting the same t gives the same
// picture.
BookingCreatedCelebration::BookingCreatedCelebration(std::function<void()> onFinished, QWidget *parent,
                                                     const Scenes::Draw &randomDraw)
    : AnimatedScene(kDurationMs, std::move(onFinished), parent)
    , m_particles(Celebration::particles(randomDraw))
{
    setObjectName(QStringLiteral("bookingCreatedCelebration"));
    setAccessibleName(L10n::tr("Booking created successfully!"));
    setMinimumHeight(300);
}

QRectF BookingCreatedCelebration::canvas() const
{
    const QFontMetrics title(titleFont(font()));
    const QFontMetrics body(bodyFont(font()));
    const double block = kCanvas + kGap + title.height() + 6 + body.height();
    const double top = (height() - block) / 2.0;
    return QRectF((width() - kCanvas) / 2.0, top, kCanvas, kCanvas);
}

void BookingCreatedCelebration::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(L10n::tr("Booking created successfully!"));
    AnimatedScene::changeEvent(event);
}

void BookingCreatedCelebration::paintEvent(QPaintEvent *)
{
    using namespace Celebration;
    const double t = progress();
    const bool dark = Palette::isDarkTheme(this);
    const QColor green = Palette::colour(Palette::kEmerald);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), dark ? QColor(0x18, 0x18, 0x1B) : QColor(Qt::white));

    const QRectF box = canvas();
    const QPointF c = box.center();
    // Confines disc, ring, check mark and confetti to kReach around the centre. The clip comes off
    // before the text, which uses the widget's width.
    p.setClipRect(QRectF(c.x() - kReach, c.y() - kReach, 2 * kReach, 2 * kReach));

    // Disc: filled, then outlined; the back curve lets it swell past its size.
    const double r = discRadius(t);
    if (r > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::colour(Palette::kEmerald, dark ? 0.22 : 0.14));
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(green, 2));
        p.drawEllipse(c, r, r);
    }
    if (const auto a = ring(t)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::colour(Palette::kEmerald, a->opacityValue), a->thickness));
        p.drawEllipse(c, a->raio, a->raio);
    }
    // The two legs are 14.14 and 29.73 long, 43.87 together. At k = 0.5 there is 21.94 to draw:
    // the first leg takes 14.14, and the remaining 7.8 is 0.26 of the second, so the tip stands
    // near (1.2, 5.2) from the centre.
    if (const double k = stroke(t); k > 0) {
        QPainterPath check(c + QPointF(-14, 1));
        check.lineTo(c + QPointF(-4, 11));
        check.lineTo(c + QPointF(16, -11));
        const double total = check.length();
        QPainterPath drawn(check.pointAtPercent(0));
        const double want = total * k;
        const double first = std::hypot(10.0, 10.0);
        if (want <= first) {
            drawn.lineTo(c + QPointF(-14, 1) + QPointF(10, 10) * (want / first));
        } else {
            drawn.lineTo(c + QPointF(-4, 11));
            const double rest = (want - first) / std::hypot(20.0, 22.0);
            drawn.lineTo(c + QPointF(-4, 11) + QPointF(20, -22) * std::min(1.0, rest));
        }
        QPen pen(green, 4);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(drawn);
    }
    p.setPen(Qt::NoPen);
    for (const Scenes::ScenePoint &pt : m_particles) {
        // An empty result leaves the particle out of this frame.
        if (const auto v = confetti(pt, t, c)) {
            p.setBrush(Palette::colour(pt.cor, v->opacityValue));
            p.drawEllipse(v->centrePoint, v->raio, v->raio);
        }
    }
    p.setClipping(false);

    // The message rises into place while it fades in.
    const double m = messageOpacity(t);
    if (m <= 0)
        return;
    p.setOpacity(m);
    const double y = box.bottom() + kGap + messageOffset(t);
    const QFont tf = titleFont(font());
    const QFont bf = bodyFont(font());
    const int th = QFontMetrics(tf).height();
    p.setFont(tf);
    p.setPen(dark ? QColor(Qt::white) : QColor(Qt::black));
    p.drawText(QRectF(16, y, width() - 32, th), Qt::AlignCenter, L10n::tr("Booking created successfully!"));
    p.setFont(bf);
    p.setPen(dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80));
    p.drawText(QRectF(16, y + th + 6, width() - 32, QFontMetrics(bf).height()), Qt::AlignCenter,
               L10n::tr("Taking you to your booking…"));
}
