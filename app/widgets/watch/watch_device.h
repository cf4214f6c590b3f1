#pragma once

// The painted smartwatch of the desktop preview and the dark stage behind it. The
// watch is a fixed 468 x 710 picture in a graphics scene, scaled as one piece to the
// space it gets; the live watch app sits in its round screen through a proxy widget,
// so it lays out for its own 328 x 328 and every click, drag and key still reaches it.
// Straps and case are cached layers: the app's frequent redraws repaint only the
// screen and the glass dome above it.

#include <QColor>
#include <QGraphicsView>
#include <QList>
#include <QPointF>
#include <QWidget>

class QGraphicsProxyWidget;

namespace OrvelaWatch {

// The grain's dots over an area: their number is the area times the density, rounded
// and limited to 0..12000; places and opacities come from a generator with a fixed
// seed, so every paint shows the same dots.
struct GrainPoint
{
    QPointF position;
    double opacityValue;
    bool operator==(const GrainPoint &) const = default;
};
QList<GrainPoint> grainPoints(const QSizeF &area, double density, double maxOpacity);

} // namespace OrvelaWatch

class WatchDevice : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr int kWidth = 468;
    static constexpr int kHeight = 710;
    static constexpr int kScreen = 328;
    // The case area and, inside it, the screen.
    static constexpr QRectF boxRect() { return QRectF(0, 145, 468, 420); }
    static constexpr QRectF screenRect() { return QRectF(70, 145 + 46, 328, 328); }
    static constexpr double kGrainDensity = 0.0009;
    static constexpr double kGrainOpacity = 0.03;

    // Takes `child` (the watch app) onto the watch's screen.
    WatchDevice(QWidget *child, QColor accent, QWidget *parent = nullptr);
    ~WatchDevice() override;

    QWidget *child() const { return m_child; }
    QGraphicsProxyWidget *proxy() const { return m_proxy; }
    // The picture's scale on screen.
    double scaleFactor() const;
    // Where a point of the watch app lies in this view's viewport.
    QPoint toViewport(const QPoint &pointInApp) const;

    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void resizeEvent(QResizeEvent *) override;
    void focusInEvent(QFocusEvent *) override;

private:
    QWidget *m_child;
    QGraphicsProxyWidget *m_proxy = nullptr;
};

// The stage: a dark radial light a little above the centre, a soft additive glow of
// the accent around it, and a vignette into the corners.
class WatchAmbience : public QWidget
{
    Q_OBJECT
public:
    explicit WatchAmbience(QColor accent, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_accent;
};
