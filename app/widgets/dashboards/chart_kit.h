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
void drawTextIn(QPainter &p, const QFont &baseFont, const QRectF &boxRect, int textAlignment, const QString &texto,
                   double cutLevel = -1, const QColor &background = QColor());
// The surface of a dashboard card in the dark or light theme.
QColor cardSurface(bool escuro);
// The width of one line of `texto` in `baseFont`, measured once.
double measuredTextWidth(const QFont &baseFont, const QString &texto);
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
void roundedBox(QPainter &p, const QRectF &boxRect, double radiusX, double radiusY, const QColor &cor);

// An icon of the icon font centred in `boxRect`, as Icon::paint draws it, from the same kept
// glyphs.
void drawIcon(QPainter &p, const QRectF &boxRect, const QString &nameText, int tamanho, const QColor &cor);

struct Series
{
    QList<double> seriesValues;
    QColor cor;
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
    std::function<QString(double)> rotulo;
};

struct AxisX
{
    int band = 18;   // pixels reserved below
    int pollInterval = 1;
    // The label for a point index, or empty for none.
    std::function<QString(int)> rotulo;
    double textPixelSize = 10;
};

// One label of the horizontal axis as paint draws it: the point it names, its text and
// its box, which lies inside the widget. `clipped` when the text was cut with an ellipsis
// to the box's width.
struct AxisXLabel
{
    int itemIndex = 0;
    QString texto;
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
// the pointer would, and Enter or Space show the current one again. `onde` gives the
// place of hint i in the chart.
// Without hints the chart takes no focus.
void readByKeyboard(QWidget *chart, std::function<QStringList()> tooltipLines, std::function<QPoint(int)> onde);
// The hint the keyboard is on (-1 before the chart first showed one).
int keyboardHint(const QWidget *chart);

// A line chart of several series over the same points (x = 0 .. n − 1).
class LinesChart : public QWidget
{
    Q_OBJECT
public:
    explicit LinesChart(QWidget *parent = nullptr);

    void assign(QList<Series> series, AxisY y, AxisX x, double smoothness, QColor grade,
                 QColor axesText);
    const QList<Series> &series() const { return m_series; }
    // The labels under the chart at its current size, as paint draws them.
    QList<AxisXLabel> axisXLabels() const;
    // One text per point, shown while the pointer is over that point's column.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`readByKeyboard`).
    void setHints(const QStringList &tooltipLines);
    // Takes the data and look of `isOther` (the same chart built from newer replies): the
    // values move from what this chart shows to the new ones.
    void takeOver(const LinesChart &isOther);
    // The value drawn now for point `i` of series `seriesIndex`, mid-change included.
    double displayedValue(int seriesIndex, int i) const;
    // The change running, if any (a test sets its time to look at one instant).
    QVariantAnimation *anim() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<Series> m_series;
    QList<Series> m_previous;
    AxisY m_y;
    AxisX m_x;
    double m_smoothness = 0.25;
    QStringList m_hints;
    QColor m_grade;
    QColor m_text;
    double m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
};

struct DonutSection
{
    double valor = 0;
    QColor cor;
};

// A ring of sections in proportion to their values, `pollInterval` pixels apart along
// the ring. `holeRatio` is the hole's radius as a share of the outer radius.
class Donut : public QWidget
{
    Q_OBJECT
public:
    explicit Donut(QWidget *parent = nullptr);
    void assign(QList<DonutSection> sections, double holeRatio, double minRadius, double maxRadius,
                 double radiusPerSide);
    // The outer radius drawn for the current size.
    double raio() const;
    const QList<DonutSection> &sections() const { return m_sections; }
    // One text per section, shown while the pointer is over it.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`readByKeyboard`).
    void setHints(const QStringList &tooltipLines);
    // Takes the data and look of `isOther`: with the same sections, each moves from its
    // share to the new one; otherwise the ring is swept again.
    void takeOver(const Donut &isOther);
    // The section values drawn now, mid-change included.
    QList<double> shownValues() const;
    QVariantAnimation *anim() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<DonutSection> m_sections;
    QList<DonutSection> m_previous;
    double m_gap = 0.44;
    double m_min = 24, m_max = 130;
    double m_margin = 6;
    QStringList m_hints;
    double m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
};

struct BarGroup
{
    QList<double> seriesValues; // one bar per series
};

// Bars in groups (one per x), each bar `widthPx` wide, `pollInterval` apart, the top
// corners rounded.
class BarsChart : public QWidget
{
    Q_OBJECT
public:
    explicit BarsChart(QWidget *parent = nullptr);
    void assign(QList<BarGroup> groups, QList<QColor> colours, double maxValue, AxisY y, AxisX x,
                 QColor grade, QColor axesText);
    const QList<BarGroup> &groups() const { return m_groups; }
    // The labels under the chart at its current size, as paint draws them.
    QList<AxisXLabel> axisXLabels() const;
    // One text per group, shown while the pointer is over it.
    // From the keyboard the chart is then a Tab stop whose arrows step through the texts
    // (`readByKeyboard`).
    void setHints(const QStringList &tooltipLines);
    // Takes the data and look of `isOther`: each bar moves from its height to the new one.
    void takeOver(const BarsChart &isOther);
    // The height drawn now for bar `i` of group `g`, as a share of the plot's height.
    double shownHeight(int g, int i) const;
    QVariantAnimation *anim() const { return m_animation; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<BarGroup> m_groups;
    // The heights drawn when the data last changed, as shares of the plot's height.
    QList<BarGroup> m_previousGroups;
    QList<QColor> m_colours;
    QStringList m_hints;
    double m_maxValue = 1;
    AxisY m_y;
    AxisX m_x;
    QColor m_grade, m_text;
    double m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
};

// One labelled horizontal bar: label (at least 104 wide, more in a wide card), track, 10,
// value (30 wide, bold).
// The fill grows to its share when first shown and moves when the share changes.
class HorizontalBar : public QWidget
{
    Q_OBJECT
public:
    HorizontalBar(const QString &rotulo, double share, const QString &valorTexto,
                    const QColor &cor, bool escuro, QWidget *parent = nullptr);
    void assign(const QString &rotulo, double share, const QString &valorTexto, const QColor &cor);

    double share() const { return m_share; }
    // The share the fill shows now (mid-animation included).
    double shownValue() const { return m_shown; }
    // A row that takes the place of one already on the page: when first shown its fill
    // moves from what the old row showed instead of growing from zero.
    void continueOf(double shownValue) { m_start = shownValue; }
    // The width of the fill for a track `widthPx` wide: at least 3, at most the track.
    static double fillWidth(double share, double widthPx);
    QString valorTexto() const { return m_value; }
    QString rotulo() const { return m_label; }
    QColor cor() const { return m_colour; }

    QSize sizeHint() const override { return {220, 20}; }
    QSize minimumSizeHint() const override { return {150, 16}; }
    // Whether the label is cut to its column; it then shows whole as a tooltip, this text.
    bool clippedLabel() const;
    QString labelHint() const;
    // The label column for a bar this wide: 104, or 38% of a wider bar up to 190. Every
    // bar of a card has the card's width, so their tracks still line up.
    static int labelWidth(int widthPx);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void animateTo(double targetValue);
    QFont labelFont() const;

    QString m_label;
    double m_share = 0;
    double m_shown = 0;
    QString m_value;
    QColor m_colour;
    bool m_dark;
    bool m_shownOnce = false;
    double m_start = 0;
    QVariantAnimation *m_animation = nullptr;
};

// Keeps the charts already on the page: where `newOne` (a block rebuilt from newer
// replies) holds a chart of the same kind and name as one in `stale` (the block it
// replaces), the old chart takes the new one's place and data, so its values move from
// what it showed over its change time instead of the chart starting again. Answers how
// many charts were kept.
int keepCharts(QWidget *stale, QWidget *newOne);

// The share of a bar row: `proporcao` when it is 0 or more, else value / max.
double barShare(int valor, int maxValue, double proporcao = -1);

} // namespace ChartKit
