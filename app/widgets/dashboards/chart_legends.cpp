/*
 * Places legend entries in wrapping rows and paints a dot and a label for each. The layout lives
 * in layOut alone: heightForWidth and sizeHint take their heights from it, and paintEvent takes
 * its boxes, so the reserved height and the painted rows agree for the same width.
 */
#include "widgets/dashboards/chart_legends.h"

#include "widgets/dashboards/chart_kit.h"

#include <QPainter>

namespace Dashboards {

PointsLegend::PointsLegend(const QList<QPair<QString, QColor>> &entries, QColor textColour, int drawDot,
                                 double textPixelSize, int spaceX, int spaceY, QWidget *parent)
    : QWidget(parent), m_entries(entries), m_text(textColour), m_point(drawDot), m_spaceX(spaceX),
      m_spaceY(spaceY)
{
    QFont f = font();
    // Rounds to the nearest whole pixel for positive sizes: 11.5 gives 12, 11.4 gives 11.
    f.setPixelSize(int(textPixelSize + 0.5));
    setFont(f);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    QStringList names;
    for (const auto &e : entries)
        names << e.first;
    setAccessibleName(names.join(QStringLiteral(", ")));
}

// Returns the total height and, when boxes is given, appends one box per entry in the order of
// m_entries; paintEvent relies on that order to pair them by index.
int PointsLegend::layOut(int widthPx, QList<QRect> *boxes) const
{
    const QFontMetrics fm(font());
    const int h = std::max(fm.height(), m_point);
    int x = 0, y = 0;
    for (const auto &e : m_entries) {
        const int w = m_point + 4 + qRound(ChartKit::measuredTextWidth(font(), e.first));
        // Testing x > 0 keeps an entry wider than the widget on the row it starts, instead of
        // leaving an empty row above it. With a width of 100, a gap of 10 and entries of 60 and
        // 50, the second would end at 120 and so wraps.
        if (x > 0 && x + w > widthPx) {
            x = 0;
            y += h + m_spaceY;
        }
        if (boxes)
            boxes->append(QRect(x, y, w, h));
        x += w + m_spaceX;
    }
    return m_entries.isEmpty() ? 0 : y + h;
}

int PointsLegend::heightForWidth(int widthPx) const
{
    return layOut(widthPx, nullptr);
}

QSize PointsLegend::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = 0;
    for (const auto &e : m_entries)
        w += m_point + 4 + qRound(ChartKit::measuredTextWidth(font(), e.first)) + m_spaceX;
    // The loop adds a gap after the last entry too, which is taken off here; max keeps an empty
    // legend at 0 rather than a negative width. The width of 1 << 20 is meant to hold everything
    // on one row.
    return {std::max(0, w - m_spaceX), layOut(1 << 20, nullptr)};
}

void PointsLegend::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QList<QRect> boxes;
    layOut(width(), &boxes);
    for (int i = 0; i < boxes.size(); ++i) {
        const QRect &c = boxes[i];
        const QColor colour = m_entries[i].second;
        // QRect's centre is a whole number: for a box of height 15 at top 0 it is 7, and the added
        // 0.5 gives the true middle, 7.5.
        ChartKit::drawSaved(p, QRectF(c.left(), c.center().y() - m_point / 2.0 + 0.5, m_point, m_point),
                                   QStringLiteral("dot|%1").arg(colour.rgba(), 0, 16), [&](QPainter &q, const QRectF &r) {
                                       q.setPen(Qt::NoPen);
                                       q.setBrush(colour);
                                       q.drawEllipse(r);
                                   });
        p.setPen(m_text);
        ChartKit::drawTextIn(p, font(), QRectF(c.left() + m_point + 4, c.top(), c.width() - m_point - 4 + 2, c.height()),
                                Qt::AlignVCenter | Qt::AlignLeft, m_entries[i].first, -1, m_background);
    }
}

} // namespace Dashboards
