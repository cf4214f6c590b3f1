/*
 * Draws a small flag for a language code from plain painter shapes, with no image files. Both the
 * widget's paintEvent and the static render end in paint, which asks flagPainter for a drawing
 * function and falls back to the code in capitals when it gets null. The drawing functions take
 * every measure as a share of the rectangle they are given, so they work at any size. They leave
 * their own pen and brush on the painter and rely on paint for antialiasing, the rounded clip and
 * restoring the state.
 */
#include "widgets/common/flag_icon.h"

#include "l10n/l10n.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

const QColor kUsRed(0xFFB22234);
const QColor kUsNavy(0xFF3C3B6E);
const QColor kBrGreen(0xFF009B3A);
const QColor kBrYellow(0xFFFEDF00);
const QColor kBrBlue(0xFF002776);
const QColor kFrBlue(0xFF002395);
const QColor kFrRed(0xFFED2939);
const QColor kInSaffron(0xFFFF9933);
const QColor kInGreen(0xFF138808);
const QColor kInNavy(0xFF000080);

void paintUnitedStates(QPainter &p, const QRectF &r)
{
    const qreal w = r.width();
    const qreal h = r.height();
    const qreal band = h / 7;
    p.fillRect(r, Qt::white);
    // White is already down, so only bands 0, 2, 4 and 6 are painted red; the navy field then
    // covers the left of the top four.
    for (int i = 0; i < 7; i += 2)
        p.fillRect(QRectF(r.left(), r.top() + i * band, w, band), kUsRed);
    p.fillRect(QRectF(r.left(), r.top(), 0.42 * w, 4 * band), kUsNavy);

    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal radius = 0.045 * h;
    for (int row = 0; row < 4; ++row) {
        // Centres stay inside the navy field: the last row lies at (0.95 * 3 + 0.55) = 3.4 of its
        // 4 bands. Odd rows shift right by about half a column step.
        const qreal y = r.top() + (0.95 * row + 0.55) * band;
        for (int j = 0; j <= 4; ++j) {
            const qreal x = 0.045 * w + j * 0.075 * w + (row % 2 ? 0.04 * w : 0.0);
            if (x >= 0.4 * w)
                break;
            p.drawEllipse(QPointF(r.left() + x, y), radius, radius);
        }
    }
}

void paintBrazil(QPainter &p, const QRectF &r)
{
    const qreal w = r.width();
    const qreal h = r.height();
    const QPointF c = r.center();
    p.fillRect(r, kBrGreen);
    p.setPen(Qt::NoPen);
    p.setBrush(kBrYellow);
    const QPointF rhombus[] = {{c.x() - 0.42 * w, c.y()},
                               {c.x(), c.y() - 0.4 * h},
                               {c.x() + 0.42 * w, c.y()},
                               {c.x(), c.y() + 0.4 * h}};
    p.drawPolygon(rhombus, 4);
    p.setBrush(kBrBlue);
    p.drawEllipse(c, 0.22 * h, 0.22 * h);
}

void paintFrance(QPainter &p, const QRectF &r)
{
    const qreal third = r.width() / 3;
    p.fillRect(QRectF(r.left(), r.top(), third, r.height()), kFrBlue);
    p.fillRect(QRectF(r.left() + third, r.top(), third, r.height()), Qt::white);
    // The last stripe takes what is left of the width, so rounding in the thirds cannot leave a
    // gap at the edge.
    p.fillRect(QRectF(r.left() + 2 * third, r.top(), r.width() - 2 * third, r.height()), kFrRed);
}

void paintIndia(QPainter &p, const QRectF &r)
{
    const qreal h = r.height();
    const qreal third = h / 3;
    p.fillRect(QRectF(r.left(), r.top(), r.width(), third), kInSaffron);
    p.fillRect(QRectF(r.left(), r.top() + third, r.width(), third), Qt::white);
    p.fillRect(QRectF(r.left(), r.top() + 2 * third, r.width(), h - 2 * third), kInGreen);

    const QPointF c = r.center();
    // Ring radius plus half the pen is about 0.156 h, just inside the white band's half height of
    // 0.167 h.
    const qreal ring = 0.4 * third;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInNavy, 0.045 * h));
    p.drawEllipse(c, ring, ring);
    p.setPen(Qt::NoPen);
    p.setBrush(kInNavy);
    p.drawEllipse(c, 0.035 * h, 0.035 * h);
}

using PaintFlag = void (*)(QPainter &, const QRectF &);

// The flag of the language `code` names (its record says which).
PaintFlag flagPainter(const QString &code)
{
    const L10n::Language *language = L10n::findLanguage(code);
    // An unknown code gives a null record and is treated like a language without a flag.
    switch (language ? language->flag : L10n::Flag::none) {
    case L10n::Flag::unitedStates:
        return paintUnitedStates;
    case L10n::Flag::brazil:
        return paintBrazil;
    case L10n::Flag::france:
        return paintFrance;
    case L10n::Flag::india:
        return paintIndia;
    case L10n::Flag::none:
        break;
    }
    return nullptr;
}

} // namespace

FlagIcon::FlagIcon(const QString &code, qreal width, QWidget *parent)
    : QWidget(parent), m_code(code), m_width(width)
{
    setObjectName(QStringLiteral("flagIcon"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FlagIcon::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    // A repaint is enough: the size hint depends on the width alone, not on the code.
    update();
}

QSize FlagIcon::sizeHint() const
{
    // Rounded up so that the flag is not cut: a width of 15 gives a height of 10.5, hence 11.
    return QSize(qCeil(m_width), qCeil(m_width * kAspect));
}

void FlagIcon::paint(QPainter &painter, const QRectF &box, const QString &code,
                     const QColor &textColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const PaintFlag paintFlag = flagPainter(code);

    if (paintFlag) {
        QPainterPath clip;
        clip.addRoundedRect(box, kCornerRadius, kCornerRadius);
        // Intersecting keeps a clip the caller has already set.
        painter.setClipPath(clip, Qt::IntersectClip);
        paintFlag(painter, box);
    } else {
        const QString text = code.toUpper();
        QFont f = painter.font();
        f.setBold(true);
        // Measured at 100 pixels, then scaled to the tighter side: text 150 wide and 120 high in a
        // 20 by 14 box gives min(0.133, 0.117), so 11 pixels. The check below avoids dividing by
        // zero, and the size never falls under 1.
        f.setPixelSize(100);
        const QFontMetricsF fm(f);
        const QRectF bounds = fm.boundingRect(text);
        if (bounds.width() > 0 && bounds.height() > 0) {
            const qreal scale = qMin(box.width() / bounds.width(), box.height() / fm.height());
            f.setPixelSize(qMax(1, int(std::floor(100 * scale))));
        }
        painter.setFont(f);
        painter.setPen(textColor);
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

QImage FlagIcon::render(const QString &code, qreal width, qreal devicePixelRatio,
                        const QColor &textColor)
{
    const QSizeF logical(width, width * kAspect);
    QImage image((logical * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Set before painting so that paint works in logical units: width 20 at ratio 2 is a 40 by 28
    // pixel image, still drawn as 20 by 14.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p, QRectF(QPointF(0, 0), logical), code, textColor);
    return image;
}

void FlagIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF flag(m_width, m_width * kAspect);
    // Centred, since the widget may be larger than the flag, if only by the rounding in sizeHint.
    const QRectF box(QPointF((width() - flag.width()) / 2, (height() - flag.height()) / 2), flag);
    paint(p, box, m_code, palette().color(QPalette::WindowText));
}
