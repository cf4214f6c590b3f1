#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Type and drawing helpers shared by the kiosk and the wall TV, which draw their dark
// surfaces by hand.
namespace KioskPaint {

// One piece a drawn surface put on screen, kept for layout checks: where it stands, the
// card it belongs to (-1 for none) and whether its text shows whole (not cut short).
struct DrawnBox
{
    QString what;
    QRectF box;
    int card = -1;
    bool whole = true;
};

inline constexpr quint32 kBackground = 0xFF0A0A0A;
inline constexpr quint32 kPanel = 0xFF141416;
inline constexpr quint32 kPanelBorder = 0xFF232327;
inline constexpr quint32 kDimText = 0xFF9CA3AF;

// The body family, or the display family when `display`.
QFont font(qreal pixelSize, int weight = QFont::Normal, bool display = false, qreal letterSpacing = 0);
QColor white(qreal opacity);
QColor colour(quint32 argb, qreal opacity = 1.0);

// The width `text` takes on one line in `font`, spaced as `line` draws it.
qreal textWidth(const QFont &font, const QString &text);
// How many lines `text` takes wrapped to `width` at word boundaries, up to `most`.
int wrappedLineCount(const QString &text, const QFont &font, qreal width, int most);

// One line of `text` in `rect`, cut with an ellipsis when too long; returns its width.
qreal line(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour,
           Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Up to `lines` lines of wrapped text from the top of `rect`, the last cut with an
// ellipsis; returns the height used.
qreal wrapped(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour,
              int lines);
// A filled pill with centred text; returns its width.
qreal pill(QPainter &p, const QPointF &topLeft, qreal height, const QString &text, const QFont &font,
           const QColor &fill, const QColor &ink, qreal padding = 10);

} // namespace KioskPaint
