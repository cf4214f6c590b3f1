/*
 * Plays the result of a fit assessment as a painted scene and shows it in a modal overlay. The
 * verdict string chooses the duration, sparks, shake, haptic strength, colour and which of four
 * scenes is drawn; the total feeds the score line. The scene functions keep no state between
 * frames and place their shapes as offsets from a centre that canvas supplies. A press on the
 * reveal or a closing key in the overlay goes to closeSession, whose callback closes the overlay.
 */
#include "widgets/booking/fit_result_reveal.h"

#include "l10n/l10n.h"
#include "platform/haptics.h"
#include "services/booking/fit_rules.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"

#include <QEvent>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

using namespace Scenes;

namespace {

constexpr double kPi = std::numbers::pi;

// The first `frac` of `path`, as a polyline close enough for strokes this size.
QPainterPath part(const QPainterPath &path, double frac)
{
    frac = clamp01(frac);
    QPainterPath out;
    if (frac <= 0)
        return out;
    const double length = path.length();
    // The count comes from the full length, not from frac: a path 100 long gets 50 steps, which
    // lie 2 apart when it is drawn whole and 1 apart at half. The minimum of 2 covers very short
    // paths.
    const int steps = std::max(2, int(length / 2));
    out.moveTo(path.pointAtPercent(0));
    for (int i = 1; i <= steps; ++i) {
        const double at = frac * i / steps;
        // On curves pointAtPercent doesn't advance evenly with distance, so the wanted length is
        // turned into a percent first. Without that the stroke would speed up and slow down along
        // the path.
        out.lineTo(path.pointAtPercent(path.percentAtLength(length * at)));
    }
    return out;
}

QPen strokePen(const QColor &c, double width)
{
    QPen pen(c, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// x is the burst's own progress, which callers rescale from the scene's t. A spark with no value
// at x is left out of the frame.
void paintSparks(QPainter &p, const QList<ScenePoint> &faiscas, double x, const QPointF &origin)
{
    p.setPen(Qt::NoPen);
    for (const ScenePoint &f : faiscas) {
        if (const auto v = Reveal::flight(f, x, origin)) {
            p.setBrush(Palette::colour(f.cor, v->opacityValue));
            p.drawEllipse(v->centrePoint, v->raio, v->raio);
        }
    }
}

// Drops a panel with three lamps into place, lights them in turn, then draws an arrow to the left
// below it. The panel's offset is -78 where the easing gives 0 and -18 where it gives 1, at t =
// 0.35.
void boxes(QPainter &p, const QPointF &c, double t, quint32 cor, bool escuro)
{
    const QPointF centrePoint = c + QPointF(0, -18 - 60 * (1 - easeOutBack(clamp01(t / 0.35))));
    p.save();
    p.translate(centrePoint);
    // A swing that dies out: the factor 1 - t brings it to zero at the end. rotate takes degrees,
    // hence 180 / kPi; at t = 1/6 the sine is 1 and the tilt is 0.05 * 5/6 radians, about 2.4
    // degrees.
    p.rotate(0.05 * std::sin(3 * kPi * t) * (1 - t) * 180 / kPi);
    p.setPen(QPen(Palette::colour(cor, 0.7), 1.6));
    p.setBrush(escuro ? QColor(0x1F, 0x1F, 0x23) : QColor(0x11, 0x11, 0x14));
    p.drawRoundedRect(QRectF(-84, -29, 168, 58), 10, 10);
    // From t = 0.72 the factor swings between 0.72 and 1, so the lamps dim but don't go out.
    const double blink = t >= 0.72 ? 0.72 + 0.28 * (0.5 + 0.5 * std::sin(12 * kPi * t)) : 1.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF lamp(-21 + (i - 1) * 50, -14, 42, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 14));
        p.drawRoundedRect(lamp, 5, 5);
        // The lamps start at 0.30, 0.43 and 0.56 and take 0.14 to fill, so the last is full at
        // 0.70, just before the blinking begins.
        const double a = clamp01((t - (0.30 + 0.13 * i)) / 0.14);
        if (a > 0) {
            p.setBrush(Palette::colour(cor, 0.85 * a * blink));
            p.drawRoundedRect(lamp, 5, 5);
        }
    }
    p.restore();

    // The restore above undid the shift and tilt, so the arrow is placed from c and stays level.
    // It grows from t = 0.45 to 0.85.
    const double e = easeOutCubic(clamp01((t - 0.45) / 0.4));
    if (e <= 0)
        return;
    const double y = c.y() + 40;
    // The shaft runs right to left and turns at the tip into the upper barb. The lower barb is a
    // path of its own that starts at the tip, and both are drawn to the same fraction.
    QPainterPath haste(QPointF(c.x() + 70, y));
    haste.lineTo(c.x() - 40, y);
    haste.lineTo(c.x() - 22, y - 14);
    QPainterPath barb(QPointF(c.x() - 40, y));
    barb.lineTo(c.x() - 22, y + 14);
    p.setPen(strokePen(Palette::colour(cor, 0.9), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(part(haste, e));
    p.drawPath(part(barb, e));
}

// A closed loop that ends where it starts, at (-78, 10). quickLap puts the start line on that same
// offset, so the two must be changed together.
QPainterPath circuit(const QPointF &c)
{
    auto at = [&](double x, double y) { return c + QPointF(x, y); };
    QPainterPath path(at(-78, 10));
    path.cubicTo(at(-80, 34), at(-50, 36), at(-18, 30));
    path.cubicTo(at(12, 24), at(44, 38), at(70, 18));
    path.cubicTo(at(90, 2), at(88, -26), at(64, -36));
    path.cubicTo(at(40, -46), at(12, -38), at(-8, -22));
    path.cubicTo(at(-30, -6), at(-76, -22), at(-78, 10));
    return path;
}

void quickLap(QPainter &p, const QPointF &c, double t, quint32 cor, bool escuro)
{
    const QPainterPath lane = circuit(c);
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(escuro ? QColor(0x2A, 0x2A, 0x2F) : QColor(0xE5, 0xE7, 0xEB), 7));
    p.drawPath(lane);
    // The lap is over at t = 0.72. The coloured trail, the car and the watch hand share prog,
    // which keeps them in step.
    const double prog = easeInOutCubic(clamp01(t / 0.72));
    p.setPen(strokePen(Palette::colour(cor), 4));
    p.drawPath(part(lane, prog));

    // The chequered start line.
    const QPointF s = c + QPointF(-78, 10);
    p.setPen(Qt::NoPen);
    // i % 2 picks both the column and the colour: white cells on the left in rows 0 and 2, black
    // ones on the right in rows 1 and 3.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i % 2 == 0 ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217));
        p.drawRect(QRectF(s.x() - 5 + (i % 2) * 5, s.y() - 8 + i * 4, 5, 4));
    }
    // The car is left out at both ends of the lap, so it doesn't sit on the start line before or
    // after the run.
    if (prog > 0 && prog < 1) {
        const QPointF car = lane.pointAtPercent(lane.percentAtLength(lane.length() * prog));
        p.setBrush(Palette::colour(cor, 0.22));
        p.drawEllipse(car, 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(car, 4.5, 4.5);
        p.setBrush(Palette::colour(cor));
        p.drawEllipse(car, 3, 3);
    }

    const QPointF watch = c + QPointF(66, -52);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::colour(cor, 0.75), 2));
    p.drawEllipse(watch, 18, 18);
    // The y axis points down, so -kPi / 2 is straight up and growing angles turn clockwise: at
    // prog = 0.25 the angle is 0 and the hand points right.
    const double ang = -kPi / 2 + 2 * kPi * prog;
    p.setPen(strokePen(Palette::colour(cor, 0.75), 2.2));
    p.drawLine(watch, watch + QPointF(std::cos(ang), std::sin(ang)) * 13);
    // A ring spreads from the watch once the lap is done. At t = 0.86, q is 0.5: radius 25,
    // opacity 0.4 and line width 1.
    if (t > 0.72) {
        const double q = (t - 0.72) / 0.28;
        if (q < 1) {
            p.setPen(QPen(Palette::colour(cor, 0.8 * (1 - q)), 2 * (1 - q)));
            p.drawEllipse(watch, 18 + 14 * q, 18 + 14 * q);
        }
    }
}

// Two phases that meet at t = 0.6: five red lights come on one by one, then they go out together
// and the burst begins.
void launchSparks(QPainter &p, const QPointF &c, double t, quint32 cor, const QList<ScenePoint> &faiscas)
{
    p.setPen(QPen(QColor(255, 255, 255, 31), 1.4));
    p.setBrush(QColor(0x11, 0x11, 0x14));
    p.drawRoundedRect(QRectF(c.x() - 108, c.y() - 46, 216, 44), 9, 9);
    const QColor red = Palette::colour(Palette::kRed);
    for (int i = 0; i < 5; ++i) {
        const QPointF l = c + QPointF((i - 2) * 42, -22);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawEllipse(l, 13, 13);
        // The lights come on just after 0.06, 0.16, 0.26, 0.36 and 0.46, and the shared upper
        // limit puts them out at once.
        const bool lit = t > 0.06 + 0.1 * i && t < 0.6;
        if (lit) {
            p.setBrush(Palette::colour(Palette::kRed, 0.28));
            p.drawEllipse(l, 18, 18);
            p.setBrush(red);
            p.drawEllipse(l, 11, 11);
        } else {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(255, 255, 255, 46), 1.4));
            p.drawEllipse(l, 11, 11);
        }
    }
    if (t < 0.6)
        return;
    // The burst runs on its own clock: t = 0.8 gives s = 0.5.
    const double s = clamp01((t - 0.6) / 0.4);
    const QPointF half = c + QPointF(0, -22);
    // At s = 1 the pen width would be 0, which QPen draws as a one-pixel line and not as nothing,
    // so the ring is skipped there.
    if (s < 1) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::colour(cor, 0.75 * (1 - s)), 3 * (1 - s)));
        p.drawEllipse(half, 30 + 120 * s, 30 + 120 * s);
    }
    for (int i = 0; i < 7; ++i) {
        const double r = easeOut(clamp01((s - 0.04 * i) / 0.6));
        if (r <= 0)
            continue;
        const double x = c.x() - 100 + 60 * r;
        const double y = c.y() + 14 + 9 * i;
        const double len = (i % 2 == 0 ? 48 : 30) + 70 * r;
        p.setPen(strokePen(Palette::colour(cor, 0.7 * (1 - r)), 2.4));
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
    paintSparks(p, faiscas, s, half);
}

// One outline serves trophy three times: as the fill, as the traced stroke and as the clip for the
// glint.
QPainterPath cupPath(const QPointF &o)
{
    auto at = [&](double x, double y) { return o + QPointF(x, y); };
    QPainterPath cup(at(-22, -34));
    cup.lineTo(at(22, -34));
    cup.lineTo(at(20, -8));
    cup.cubicTo(at(20, 8), at(-20, 8), at(-20, -8));
    cup.closeSubpath();
    return cup;
}

void trophy(QPainter &p, const QPointF &c, double t, quint32 cor, const QList<ScenePoint> &faiscas)
{
    const QPointF o = c + QPointF(0, 6);
    auto at = [&](double x, double y) { return o + QPointF(x, y); };
    const double g = easeOut(clamp01(t / 0.5));
    // Twelve rays, 30 degrees apart, turn by 0.5 radians over the scene. They start 34 from the
    // centre and reach out to 80 when g is 1.
    if (g > 0) {
        p.setPen(strokePen(Palette::colour(cor, 0.1 * g), 5));
        for (int i = 0; i < 12; ++i) {
            const double a = i * kPi / 6 + 0.5 * t;
            const QPointF d(std::cos(a), std::sin(a));
            p.drawLine(o + d * 34, o + d * (34 + 46 * g));
        }
    }
    const QPainterPath cup = cupPath(o);
    if (t > 0.5) {
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::colour(cor, 0.22 * clamp01((t - 0.5) / 0.25)));
        p.drawPath(cup);
    }
    // The parts are separate paths traced to the same fraction, so cup, handles, stem and feet
    // finish together at t = 0.58, whatever their lengths. The glint starts at that moment.
    QList<QPainterPath> strokes{cup};
    for (int side : {-1, 1}) {
        QPainterPath strapHandle(at(side * 21.6, -28));
        strapHandle.cubicTo(at(side * 40, -28), at(side * 40, -4), at(side * 19.5, -4));
        strokes << strapHandle;
    }
    QPainterPath haste(at(0, 8));
    haste.lineTo(at(0, 22));
    QPainterPath pe(at(-16, 22));
    pe.lineTo(at(16, 22));
    QPainterPath base(at(-22, 30));
    base.lineTo(at(22, 30));
    strokes << haste << pe << base;
    const double e = easeOutCubic(clamp01((t - 0.08) / 0.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(strokePen(Palette::colour(cor), 3));
    for (const QPainterPath &path : strokes)
        p.drawPath(part(path, e));
    // A slanted line sweeps across the cup and fades. Its upper end goes from x = -30 to 36, past
    // both rims at -22 and 22. setClipPath replaces the card's clip, and the restore brings that
    // one back.
    if (t >= 0.58 && t <= 0.78) {
        const double k = (t - 0.58) / 0.2;
        p.save();
        p.setClipPath(cup);
        p.setPen(strokePen(QColor::fromRgbF(1, 1, 1, 0.45 * (1 - k)), 9));
        p.drawLine(at(-30 + 66 * k, -38), at(-44 + 66 * k, 12));
        p.restore();
    }
    paintSparks(p, faiscas, clamp01((t - 0.55) / 0.45), o + QPointF(0, -20));
}

// px is converted to points at 96 dpi, so 12 becomes 9 and fractions such as 13.5 are kept.
QFont baseFont(const QFont &base, double px, int weight, double spacing = 0)
{
    QFont f = base;
    f.setPointSizeF(px * 0.75);
    f.setWeight(QFont::Weight(weight));
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

} // namespace

// The sparks are picked once for the verdict and reused in the frames. The height is fixed, while
// the width may shrink below kMaxWidth.
FitResultReveal::FitResultReveal(const QString &veredicto, int total, std::function<void()> aoEncerrar,
                                 QWidget *parent, const Draw &randomDraw)
    : AnimatedScene(Reveal::durationMs(veredicto), std::move(aoEncerrar), parent)
    , m_verdict(veredicto)
    , m_total(total)
    , m_sparks(Reveal::faiscas(veredicto, randomDraw))
{
    setObjectName(QStringLiteral("fitResultReveal"));
    setFixedHeight(kHeight);
    setMaximumWidth(kMaxWidth);
    setCursor(Qt::PointingHandCursor);
    retranslate();
}

// An unknown verdict has no entry and gets a general name. The description carries the final total
// from the start, while the painted score depends on t.
void FitResultReveal::retranslate()
{
    const VeredictoFit *v = FitRules::verdictOf(m_verdict);
    setAccessibleName(v ? QStringLiteral("%1. %2").arg(QString::fromUtf8(v->callSign), L10n::tr(QString::fromUtf8(v->headline)))
                        : L10n::tr("Fit assessment result"));
    setAccessibleDescription(L10n::trArgs("%s of 25", {m_total}));
}

void FitResultReveal::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AnimatedScene::changeEvent(event);
}

void FitResultReveal::onStart()
{
    if (auto h = Haptics::instance())
        h->selectionClick();
}

// Gives one haptic impact at the first progress value of 0.5 or more, so a frame that jumps from
// 0.48 to 0.53 still triggers it. The flag keeps later frames, or a scene moved back and forth,
// from repeating it.
void FitResultReveal::onAdvance(double t)
{
    if (m_doneImpact || t < 0.5)
        return;
    m_doneImpact = true;
    auto h = Haptics::instance();
    if (!h)
        return;
    switch (Reveal::impactOf(m_verdict)) {
    case Reveal::Impact::heavy: h->heavyImpact(); break;
    case Reveal::Impact::medium: h->mediumImpact(); break;
    case Reveal::Impact::light: h->lightImpact(); break;
    }
}

// Any mouse button ends the scene early. Further presses have no effect, since closeSession runs
// its callback once.
void FitResultReveal::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    closeSession();
}

// Centres the scene and its three text lines as one block. The fonts and the gaps of 10, 2 and 6
// repeat those in paintEvent and must change with them.
QRectF FitResultReveal::canvas() const
{
    const QFontMetricsF a(baseFont(font(), 20, QFont::Black, 1.2));
    const QFontMetricsF b(baseFont(font(), 13.5, QFont::DemiBold));
    const QFontMetricsF c(baseFont(font(), 12, QFont::Bold, 0.4));
    const double blockWidget = kCanvas.height() + 10 + a.height() + 2 + b.height() + 6 + c.height();
    return QRectF((width() - kCanvas.width()) / 2.0, (height() - blockWidget) / 2.0, kCanvas.width(), kCanvas.height());
}

void FitResultReveal::paintEvent(QPaintEvent *)
{
    const double t = progress();
    const bool escuro = Palette::isDarkTheme(this);
    const quint32 cor = FitRules::verdictColour(m_verdict);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the border's width of 1.5, so the stroke stays inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shapePath;
    shapePath.addRoundedRect(card, 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(escuro ? Palette::colour(Palette::kBackground) : QColor(Qt::white));
    p.drawPath(shapePath);
    p.setBrush(Palette::colour(cor, escuro ? 0.08 : 0.05));
    // A thin tint of the verdict colour over the opaque base painted just before.
    p.drawPath(shapePath);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::colour(cor, 0.45), 1.5));
    p.drawPath(shapePath);
    // Set before the shake moves the painter, so the card's edge stands still while the contents
    // move inside it.
    p.setClipPath(shapePath);

    // The whole scene shakes, the shock wave with it: it spreads from the shaken impact.
    p.translate(Reveal::tremor(Reveal::tremorAmplitude(m_verdict), t), 0);
    if (const auto o = Reveal::waveAt(t, width())) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Palette::colour(cor, o->opacityValue), o->thickness));
        p.drawEllipse(QPointF(width() / 2.0, height() * 0.38), o->raio, o->raio);
    }

    const QRectF screenRect = canvas();
    const QPointF c = screenRect.center();
    p.save();
    // A verdict that matches none of the three names falls through to boxes. The save and restore
    // around the choice keep the scene's pens and brushes from leaking into the text.
    if (m_verdict == u"CHAMPIONSHIP")
        trophy(p, c, t, cor, m_sparks);
    else if (m_verdict == u"RACE")
        launchSparks(p, c, t, cor, m_sparks);
    else if (m_verdict == u"QUALIFYING")
        quickLap(p, c, t, cor, escuro);
    else
        boxes(p, c, t, cor, escuro);
    p.restore();

    const double a = Reveal::textOpacity(t);
    if (a <= 0)
        return;
    const VeredictoFit *v = FitRules::verdictOf(m_verdict);
    // Without an entry both lines stay empty, and the score is still drawn below them.
    const QString callSign = v ? QString::fromUtf8(v->callSign) : QString();
    const QString headline = v ? L10n::tr(QString::fromUtf8(v->headline)) : QString();
    p.setOpacity(a);
    double y = screenRect.bottom() + 10 + Reveal::textOffset(t);
    const QFont fa = baseFont(font(), 20, QFont::Black, 1.2);
    const QFont fb = baseFont(font(), 13.5, QFont::DemiBold);
    const QFont fc = baseFont(font(), 12, QFont::Bold, 0.4);
    const double ha = QFontMetricsF(fa).height();
    const QRectF line(0, y, width(), ha);
    p.setFont(fa);
    p.setPen(Palette::colour(cor));
    p.drawText(line, Qt::AlignCenter, callSign);
    if (const auto x = Reveal::glow(t); x && Reveal::hasGlow(m_verdict) && !callSign.isEmpty()) {
        // The shine is painted only where the call sign's letters are.
        const double w = QFontMetricsF(fa).horizontalAdvance(callSign);
        const QRectF letters((width() - w) / 2.0, y, w, ha);
        QImage layer(letters.size().toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setFont(fa);
        lp.setPen(Qt::white);
        lp.drawText(QRectF(QPointF(0, 0), letters.size()), Qt::AlignCenter, callSign);
        // SourceIn keeps the gradient just where the white letters have already been painted,
        // scaled by their coverage, so the shine follows the glyphs' edges.
        lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The bright band fills 0.4 to 0.6 of the gradient. At x = 0 the shift is -0.6w and the
        // band ends at 0, just left of the text; at x = 0.5 it is 0.5w and the band is centred on
        // the right edge.
        const double shift = w * (2.2 * *x - 0.6);
        QLinearGradient gr(QPointF(shift, 0), QPointF(shift + w, 0));
        gr.setColorAt(0.4, QColor(255, 255, 255, 0));
        gr.setColorAt(0.5, QColor(255, 255, 255, 191));
        gr.setColorAt(0.6, QColor(255, 255, 255, 0));
        lp.fillRect(layer.rect(), gr);
        lp.end();
        p.drawImage(letters.topLeft(), layer);
    }
    y += ha + 2;
    p.setFont(fb);
    p.setPen(escuro ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27));
    const double hb = QFontMetricsF(fb).height();
    p.drawText(QRectF(16, y, width() - 32, hb), Qt::AlignCenter, headline);
    y += hb + 6;
    p.setFont(fc);
    p.setPen(escuro ? Palette::colour(Palette::kSoftText) : QColor(0x6B, 0x72, 0x80));
    const double hc = QFontMetricsF(fc).height();
    const double scaleFactor = Reveal::scoreboardScale(t);
    // The origin moves to the middle of the score line, so scaling grows it from its centre and
    // not from the card's corner.
    p.translate(width() / 2.0, y + hc / 2);
    p.scale(scaleFactor, scaleFactor);
    p.drawText(QRectF(-width() / 2.0, -hc / 2, width(), hc), Qt::AlignCenter,
               L10n::trArgs("%s of 25", {Reveal::scoreboard(m_total, t)}));
}

// ---- overlay -------------------------------------------------------------------------

FitRevealOverlay::FitRevealOverlay(QWidget *host, const QString &veredicto, int total)
    : ModalOverlay(host, 0.9, false)
{
    setObjectName(QStringLiteral("fitRevealOverlay"));
    // The callback holds a guarded pointer, so a scene that ends after the overlay is gone does
    // nothing.
    QPointer<FitRevealOverlay> self(this);
    m_reveal = new FitResultReveal(veredicto, total, [self] {
        if (self)
            self->closeWith();
    });
    setCard(m_reveal);
    // Where the keyboard lands while the scene plays: read out as the verdict it shows.
    setAccessibleName(m_reveal->accessibleName());
    setAccessibleDescription(m_reveal->accessibleDescription());
}

// Returns null and opens nothing when there is no context or no host for it, so callers must check
// the result.
FitRevealOverlay *FitRevealOverlay::openWindow(QWidget *context, const QString &veredicto, int total)
{
    QWidget *host = context ? OverlayHost::of(context) : nullptr;
    if (!host)
        return nullptr;
    auto *o = new FitRevealOverlay(host, veredicto, total);
    o->open();
    return o;
}

void FitRevealOverlay::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    // Auto-repeat events are accepted but don't close, so a key still held down from the step
    // before doesn't skip the scene.
    if ((k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && m_reveal) {
        event->accept();
        if (!event->isAutoRepeat())
            m_reveal->closeSession();
        return;
    }
    ModalOverlay::keyPressEvent(event);
}

// Leaves at least 20 on either side: an area 300 wide allows a card of up to 260. The outer max
// keeps the width from going negative when the area is narrower than 40.
QRect FitRevealOverlay::cardGeometry(const QSize &area) const
{
    const int w = std::max(0, std::min(FitResultReveal::kMaxWidth, area.width() - 40));
    return QRect((area.width() - w) / 2, (area.height() - FitResultReveal::kHeight) / 2, w, FitResultReveal::kHeight);
}
