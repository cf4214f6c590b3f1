#pragma once

// The dashboards' painted charts: smoothed lines over filled areas, donuts whose
// sections stand apart, grouped bars with rounded tops and the labelled horizontal bar.
// Each is one light widget that paints itself, so a dashboard of a dozen charts stays
// cheap to build and repaint.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QMouseEvent;
class QPainter;
class QVariantAnimation;

namespace ChartKit {

// Milliseconds of an animation, or 0 when the platform asks for reduced motion.
int durationText(int ms);

// One line of text in `baseFont` and the painter's pen, placed in `boxRect` as QPainter::drawText
// places it (one line, clipped to the box only when it does not fit) and cut with an
// ellipsis to `cutLevel` pixels when that is 0 or more. Its glyphs are laid out once and kept
// for every later paint of the same text in the same font: a dashboard paints a few
// hundred short texts, mostly the same ones at every paint and every rebuild, and laying
// text out costs more than drawing it. Texts are always plain text.
//
// `background`, when given, is the opaque colour the text is known to lie on (a card's
// surface): the text is then blended onto it once, as it would be on the page, and the
// result is copied at later paints; blending glyphs costs more than copying the pixels
// they gave.
void drawTextIn(QPainter &p, const QFont &baseFont, const QRectF &boxRect, int textAlignment, const QString &text,
                   double cutLevel = -1, const QColor &background = QColor());
// The surface of a dashboard card in the dark or light theme.
QColor cardSurface(bool dark);
// The width of one line of `text` in `baseFont`, measured once.
double measuredTextWidth(const QFont &baseFont, const QString &text);
// A small antialiased shape (a pill, a rounded box, a dot) drawn by `drawContent` into
// `boxRect`, kept as a picture under `nameText` (which must say everything the drawing depends
// on but its box) and copied at later paints: an antialiased round shape costs far more
// to draw than to copy, and a dashboard draws the same few dozen over and over. Drawn
// as it is under transforms a copy cannot follow.
//
// With an opaque `background`, the surface the shape is known to lie on, the picture is drawn
// over that colour and copied whole, so what is drawn on top of the shape (an icon in
// its box, a number on its pill) blends exactly as it would on the page.
void drawSaved(QPainter &p, const QRectF &boxRect, const QString &nameText,
                      const std::function<void(QPainter &, const QRectF &)> &drawContent, const QColor &background = QColor());
// A rounded box in one colour through drawSaved.
void roundedBox(QPainter &p, const QRectF &boxRect, double radiusX, double radiusY, const QColor &colour);

// An icon of the icon font centred in `boxRect`, as Icon::paint draws it, from the same kept
// glyphs.
void drawIcon(QPainter &p, const QRectF &boxRect, const QString &nameText, int size, const QColor &colour);

struct Series
{
    QList<double> seriesValues;
    QColor colour;
    double widthPx = 2.0;
    // Area under the line: a flat fill at `areaOpacity`, or a vertical gradient from
    // `areaOpacity` at the top to clear at the bottom.
    double areaOpacity = 0.0;
    bool gradient = false;
};

struct AxisY
{
    std::optional<double> minValue; // none: the smallest value shown
    std::optional<double> maxValue; // none: the largest value shown
    double stepKey = 1.0;           // labels are asked for every `stepKey` units
    int band = 28;               // pixels reserved on the left
    // The label for a position, or empty for none.
    std::function<QString(double)> label;
};

struct AxisX
{
    int band = 18;   // pixels reserved below
    int pollInterval = 1;
    // The label for a point index, or empty for none.
    std::function<QString(int)> label;
    double textPixelSize = 10;
};

// One label of the horizontal axis as paint draws it: the point it names, its text and
// its box, which lies inside the widget. `clipped` when the text was cut with an ellipsis
// to the box's width.
struct AxisXLabel
{
    int itemIndex = 0;
    QString text;
    QRectF boxRect;
    bool clipped = false;
};

// The labels of the horizontal axis under `box`, inside `area` (the widget): every
// `x.pollInterval`-th point's non-empty label, centred under `centreOf(point)` in `baseFont`
// where the area allows and pushed in from its edges where it does not. Labels that
// would come closer than a few pixels are thinned out (every second kept, then every
// third, ...), the latest added back when it has room; a lone label wider than the area
// is cut with an ellipsis.
QList<AxisXLabel> layOutAxisXLabels(const QRectF &area, const QRectF &box, const AxisX &x, int points,
                                         const std::function<double(int)> &centreOf, const QFont &baseFont);

// Makes the hints of a chart readable from the keyboard: with hints the chart is a Tab
// stop with the focus ring, read out as a chart; Left and Right (Up and Down, Home and
// End) step from one hint to the next and show it in a bubble (`chartKeyboardHint`) where
// the pointer would, and Enter or Space show the current one again. `where` gives the
// place of hint i in the chart.
// Without hints the chart takes no focus.
void readByKeyboard(QWidget *chart, std::function<QStringList()> tooltipLines, std::function<QPoint(int)> where);
// The hint the keyboard is on (-1 before the chart first showed one).
int keyboardHint(const QWidget *chart);

// Keeps the charts already on the page: where `newOne` (a block rebuilt from newer
// replies) holds a chart of the same kind and name as one in `stale` (the block it
// replaces), the old chart takes the new one's place and data, so its values move from
// what it showed over its change time instead of the chart starting again. Answers how
// many charts were kept.
int keepCharts(QWidget *stale, QWidget *newOne);

// The share of a bar row: `proporcao` when it is 0 or more, else value / max.
double barShare(int valor, int maxValue, double proporcao = -1);

// Shared by the charts' own files.

// What a chart's builder sets on the widget besides its data: a kept chart takes it from
// its rebuild.
void copyMeasures(QWidget &target, const QWidget &source);

// The animation is made on the first change that needs one: a chart that is built, shown
// and replaced by the next reply never owns one.
void start(QVariantAnimation *&a, QWidget *owner, double *progress, int ms);

// The plot box inside the axis bands.
QRectF boxRect(const QRect &r, const AxisY &y, const AxisX &x);

QFont axisXFont(const QFont &base, const AxisX &x);

void drawAxes(QPainter &p, const QRectF &box, double minValue, double maxValue, const AxisY &y,
                   const QList<AxisXLabel> &labelsX, const AxisX &x, QColor grade, QColor text,
                   double areaHeight);

// Shows line `i` of the hints over the chart by the pointer (a bubble inside the chart,
// in the theme's tooltip colours), or hides it when `i` is no line; the bubble goes when
// the pointer leaves.
void tip(QWidget *w, QMouseEvent *e, const QStringList &tooltipLines, int i);
// The fill of a chart's hint bubble: 0xFF27272A on the dark theme, black on the light.
QColor tipFill(bool dark);

} // namespace ChartKit
