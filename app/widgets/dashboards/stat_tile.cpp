/*
 * Paints a tile with an icon, a large value, a label and an optional tag, all by hand in
 * paintEvent. The tag sits beside the icon if it fits and otherwise wraps on a pill below it.
 * heightForWidth and paintEvent both decide this through tagBeside and belowPill, so the height
 * asked for matches what is drawn. The tag's width is cached, and a new tag or font drops the
 * cache and asks for a new layout.
 */
#include "widgets/dashboards/stat_tile.h"

#include "services/dashboards/dashboard_rules.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_blocks.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Dashboards {

namespace {

// The tile's inner box: 14 in from the sides, 13 from the top, 14 from the bottom above the shadow.
constexpr int kInsideX = 14, kInsideTop = 13, kInsideBase = 14;

constexpr int kIcon = 28, kTagSpace = 8, kTagLine = 20;

} // namespace

StatTile::StatTile(bool dark, const QString &valor, const QString &rotulo, const QString &icone,
                   std::optional<QString> etiqueta, std::optional<QColor> c, QWidget *parent)
    : QWidget(parent), m_dark(dark), m_value(valor), m_label(rotulo), m_icon(icone),
      m_tag(std::move(etiqueta)), m_colour(c.value_or(colour(kGreen)))
{
    setObjectName(QStringLiteral("statTile"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    updateAccessibleName();
}

void StatTile::updateAccessibleName()
{
    // Reads for example "Approved: 75% (6 of 8)", or without the brackets when there is no tag.
    setAccessibleName(m_tag ? m_label + QStringLiteral(": ") + m_value + QStringLiteral(" (") + *m_tag + u')'
                                 : m_label + QStringLiteral(": ") + m_value);
}

void StatTile::assign(const QString &valor, const QString &rotulo, const QString &icone,
                       std::optional<QString> etiqueta, std::optional<QColor> c)
{
    // The default is filled in before comparing, so no colour and an explicit kGreen count as the
    // same.
    const QColor accent = c.value_or(colour(kGreen));
    if (valor == m_value && rotulo == m_label && icone == m_icon && etiqueta == m_tag && accent == m_colour)
        return;
    // Has to be worked out before m_tag is overwritten below.
    const bool otherTag = etiqueta != m_tag;
    m_value = valor;
    m_label = rotulo;
    m_icon = icone;
    m_tag = std::move(etiqueta);
    m_colour = accent;
    updateAccessibleName();
    if (otherTag) {
        // Another tag may need the lines under the icon, or no longer need them.
        m_tagWidth = -1;
        updateGeometry();
    }
    update();
}

void StatTile::takeOver(const StatTile &isOther)
{
    assign(isOther.m_value, isOther.m_label, isOther.m_icon, isOther.m_tag, isOther.m_colour);
}

QFont StatTile::tagFont() const
{
    return baseFont(this, 10, QFont::DemiBold);
}

double StatTile::tagWidth() const
{
    // A negative width means not measured yet; 0 is a valid result for a tile without a tag.
    if (m_tagWidth < 0)
        m_tagWidth = m_tag ? QFontMetricsF(tagFont()).horizontalAdvance(*m_tag) : 0;
    return m_tagWidth;
}

void StatTile::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        m_tagWidth = -1;
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

bool StatTile::tagBeside(int widthPx) const
{
    // No tag counts as fitting, which keeps the plain height and keeps callers away from
    // belowPill, which reads *m_tag unchecked.
    if (!m_tag)
        return true;
    // A tile 200 wide leaves 200 - 28 - 28 - 8 = 136, so the tag's text may be up to 120 with its
    // 8 of padding on each side.
    const double maxW = widthPx - 2 * kInsideX - kIcon - kTagSpace;
    return tagWidth() + 16 <= maxW;
}

QRectF StatTile::belowPill(int widthPx, int *lines) const
{
    // Text width inside the pill, never under 20 so that a very narrow tile still gives a usable
    // rectangle. The huge height below lets the text wrap freely.
    const int usable = std::max(20, widthPx - 2 * kInsideX - 16);
    const QFontMetrics fm(tagFont());
    QRect r = fm.boundingRect(QRect(0, 0, usable, 1 << 16), Qt::TextWordWrap, *m_tag);
    // A word longer than the line (a long Tamil compound) breaks inside the word instead.
    if (r.width() > usable)
        r = fm.boundingRect(QRect(0, 0, usable, 1 << 16), Qt::TextWrapAnywhere, *m_tag);
    const int n = std::max(1, int(std::lround(double(r.height()) / fm.lineSpacing())));
    if (lines)
        *lines = n;
    // A single line gets the same 20 as a tag beside the icon, several lines get 4 above and
    // below. The result is relative to the inner box, so paintEvent has to translate it.
    const double h = n == 1 ? kTagLine : r.height() + 8;
    return QRectF(0, kIcon + kTagSpace, std::min(usable, r.width()) + 16, h);
}

int StatTile::heightForWidth(int widthPx) const
{
    if (tagBeside(widthPx))
        return kHeight;
    // A one-line pill below the icon adds 8 + 20 = 28 to the height.
    return kHeight + kTagSpace + int(std::ceil(belowPill(widthPx).height()));
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF boxRect = QRectF(rect()).adjusted(0, 0, 0, -kShadow);
    paintDecoration(p, boxRect, m_dark);
    const Tones t = Tones::de(m_dark);
    const QRectF inside = boxRect.adjusted(kInsideX, kInsideTop, -kInsideX, -kInsideBase);
    // Icon box in the accent.
    const QRectF box(inside.left(), inside.top(), kIcon, kIcon);
    QColor background = m_colour;
    background.setAlphaF(0.12);
    // The icon in its box, on the tile's surface: one picture per icon and look.
    ChartKit::drawSaved(
        p, box, QStringLiteral("tileIcon|%1|%2").arg(m_icon).arg(m_colour.rgba(), 0, 16),
        [&](QPainter &q, const QRectF &r) {
            q.setPen(Qt::NoPen);
            q.setBrush(background);
            q.drawRoundedRect(r, 9, 9);
            ChartKit::drawIcon(q, r, m_icon, 15, m_colour);
        },
        t.surface);
    p.setPen(Qt::NoPen);
    if (m_tag) {
        const QFont f = tagFont();
        QColor pf = m_colour;
        pf.setAlphaF(0.10);
        p.setBrush(pf);
        p.setFont(f);
        if (tagBeside(width())) {
            const double w = tagWidth() + 16;
            const QRectF pill(inside.right() - w, box.center().y() - kTagLine / 2.0, w, kTagLine);
            // The tag on its pill, on the tile's surface, as one picture.
            const QString etiqueta = *m_tag;
            // The key carries the colour, font and text, since a saved picture must not be reused
            // when one of them differs.
            ChartKit::drawSaved(
                p, pill, QStringLiteral("tileTag|%1|%2|").arg(m_colour.rgba(), 0, 16).arg(f.key()) + etiqueta,
                [&](QPainter &q, const QRectF &r) {
                    q.setPen(Qt::NoPen);
                    q.setBrush(pf);
                    q.drawRoundedRect(r, 10, 10);
                    q.setPen(m_colour);
                    ChartKit::drawTextIn(q, f, r, Qt::AlignCenter, etiqueta);
                },
                t.surface);
        } else {
            int lines = 1;
            const QRectF pill = belowPill(width(), &lines).translated(inside.topLeft());
            p.drawRoundedRect(pill, lines == 1 ? 10 : 8, lines == 1 ? 10 : 8);
            p.setPen(m_colour);
            const QRectF text = pill.adjusted(8, 0, -8, 0);
            const QFontMetrics fm(f);
            // Picks word or anywhere wrapping by the same test as belowPill, so the text breaks as
            // it was measured; the extra 1 makes up for cutting the width to an integer.
            const int wrappedHeight = fm.boundingRect(QRect(0, 0, int(text.width()) + 1, 1 << 16), Qt::TextWordWrap,
                                               *m_tag).width() > text.width() + 1
                                   ? Qt::TextWrapAnywhere
                                   : Qt::TextWordWrap;
            p.drawText(text.adjusted(0, 0, 1, 0), int(Qt::AlignLeft | Qt::AlignVCenter) | wrappedHeight, *m_tag);
        }
    }
    // Label at the bottom, the value above it, scaled down to the width.
    const QFont rf = baseFont(this, 11.5, QFont::Medium);
    const QFontMetrics rfm(rf);
    // Label and value are placed from the bottom edge up, so the extra height of a wrapped tag
    // opens between the icon and the value.
    const QRectF rotulo(inside.left(), inside.bottom() - rfm.height(), inside.width(), rfm.height());
    p.setPen(t.secondary);
    ChartKit::drawTextIn(p, rf, rotulo, Qt::AlignLeft | Qt::AlignVCenter, m_label, int(rotulo.width()), t.surface);
    QFont vf = baseFont(this, 27, QFont::ExtraBold, -0.9);
    const double widthPx = ChartKit::measuredTextWidth(vf, m_value);
    // Shrinks in proportion: a value 180 wide in a space of 120 goes from 27 to 18 pixels. It
    // stops at 10, so an extremely long value can still be too wide.
    if (widthPx > inside.width() && widthPx > 0)
        vf.setPixelSize(std::max(10, int(std::floor(27 * inside.width() / widthPx))));
    const QRectF valor(inside.left(), rotulo.top() - 4 - 28, inside.width(), 28);
    p.setPen(t.text);
    ChartKit::drawTextIn(p, vf, valor, Qt::AlignLeft | Qt::AlignBottom, m_value, -1, t.surface);
}

} // namespace Dashboards
