#include "widgets/watch/watch_device.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QConicalGradient>
#include <QFocusEvent>
#include <QGraphicsItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace OrvelaWatch {

QList<GrainPoint> grainPoints(const QSizeF &area, double density, double maxOpacity)
{
    const int n = std::clamp(int(std::lround(area.width() * area.height() * density)), 0, 12000);
    QRandomGenerator generator(1337);
    QList<GrainPoint> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double x = generator.generateDouble() * area.width();
        const double y = generator.generateDouble() * area.height();
        out << GrainPoint{QPointF(x, y), generator.generateDouble() * maxOpacity};
    }
    return out;
}

} // namespace OrvelaWatch

namespace {

constexpr QPointF kCentre(234, 355);
constexpr double kBoxRadius = 210;
constexpr double kRimRadius = 209.25;
constexpr double kGlassRadius = 193;

QRectF disc(double radius)
{
    return QRectF(kCentre.x() - radius, kCentre.y() - radius, 2 * radius, 2 * radius);
}

// One picture layer at a fixed place in the scene; input passes through it.
class Layer : public QGraphicsItem
{
public:
    explicit Layer(QRectF area) : m_area(area)
    {
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
    }
    QRectF boundingRect() const override { return m_area; }

protected:
    QRectF m_area;
};

// The straps: one up to the top edge, one down to the bottom, each 214.2 px wide at
// its root on the centre line, narrowing along a gentle curve to 180.6 px at the edge.
class Wristband : public Layer
{
public:
    Wristband() : Layer(QRectF(0, 0, WatchDevice::kWidth, WatchDevice::kHeight))
    {
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        p->setRenderHint(QPainter::Antialiasing);
        _strap(*p, 0);
        _strap(*p, WatchDevice::kHeight);
    }

private:
    static void _strap(QPainter &p, double borderY)
    {
        const double rootObject = 214.2 / 2;
        const double tipOffset = 180.6 / 2;
        const double cx = kCentre.x();
        const double cy = kCentre.y();
        const double half = (cy + borderY) / 2;
        QPainterPath path;
        path.moveTo(cx - rootObject, cy);
        path.quadTo(cx - tipOffset - 4, half, cx - tipOffset, borderY);
        path.lineTo(cx + tipOffset, borderY);
        path.quadTo(cx + tipOffset + 4, half, cx + rootObject, cy);
        path.closeSubpath();
        QLinearGradient g(cx - rootObject, 0, cx + rootObject, 0);
        g.setColorAt(0.0, QColor(0x0B, 0x0B, 0x0D));
        g.setColorAt(0.18, QColor(0x1C, 0x1C, 0x20));
        g.setColorAt(0.5, QColor(0x24, 0x24, 0x29));
        g.setColorAt(0.82, QColor(0x1A, 0x1A, 0x1E));
        g.setColorAt(1.0, QColor(0x09, 0x09, 0x0B));
        p.fillPath(path, g);
        // A faint stitched edge keeps the strap from reading as a flat slab.
        p.setPen(QPen(QColor(255, 255, 255, 10), 1));
        p.drawPath(path);
        // Darker toward the case, where the strap tucks under it.
        QLinearGradient shadow(0, cy, 0, borderY);
        shadow.setColorAt(0, QColor(0, 0, 0, 110));
        shadow.setColorAt(0.35, QColor(0, 0, 0, 0));
        p.fillPath(path, shadow);
    }
};

// The case: crown and side button, drop shadow, brushed body with the accent, rim and
// the black glass.
class BoxLayer : public Layer
{
public:
    explicit BoxLayer(QColor accent) : Layer(QRectF(0, 120, WatchDevice::kWidth, 480)), m_accent(accent)
    {
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        p->setRenderHint(QPainter::Antialiasing);
        _button(*p);
        _crown(*p);
        // Soft shadow 16 px below.
        QRadialGradient shadow(kCentre + QPointF(0, 16), kBoxRadius + 14);
        shadow.setColorAt(0.86, QColor(0, 0, 0, 150));
        shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
        p->setPen(Qt::NoPen);
        p->setBrush(shadow);
        p->drawEllipse(disc(kBoxRadius + 14).translated(0, 16));
        // Brushed metal: a sweep of greys.
        QConicalGradient metal(kCentre, 135);
        metal.setColorAt(0.00, QColor(0x8A, 0x8D, 0x94));
        metal.setColorAt(0.15, QColor(0x4A, 0x4C, 0x52));
        metal.setColorAt(0.35, QColor(0x9C, 0x9F, 0xA6));
        metal.setColorAt(0.55, QColor(0x3A, 0x3C, 0x41));
        metal.setColorAt(0.75, QColor(0x7C, 0x7F, 0x86));
        metal.setColorAt(0.90, QColor(0x44, 0x46, 0x4B));
        metal.setColorAt(1.00, QColor(0x8A, 0x8D, 0x94));
        p->setBrush(metal);
        p->drawEllipse(disc(kBoxRadius));
        QRadialGradient glow(kCentre - QPointF(110, 120), 260);
        glow.setColorAt(0, QColor(255, 255, 255, 70));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p->setBrush(glow);
        p->drawEllipse(disc(kBoxRadius));
        QColor ink = m_accent;
        ink.setAlphaF(0.10);
        p->setBrush(ink);
        p->drawEllipse(disc(kBoxRadius));
        // The rim, lit from the top left.
        QLinearGradient light(kCentre - QPointF(kRimRadius, kRimRadius), kCentre + QPointF(kRimRadius, kRimRadius));
        light.setColorAt(0, QColor(255, 255, 255, 190));
        light.setColorAt(0.5, QColor(255, 255, 255, 40));
        light.setColorAt(1, QColor(255, 255, 255, 10));
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(QBrush(light), 1.5));
        p->drawEllipse(disc(kRimRadius));
        // The glass.
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        p->drawEllipse(disc(kGlassRadius));
    }

private:
    void _crown(QPainter &p) const
    {
        const QRectF crown(kCentre.x() + 200, kCentre.y() - 23, 32, 46);
        QLinearGradient g(crown.topLeft(), crown.bottomLeft());
        g.setColorAt(0, QColor(0x9A, 0x9D, 0xA4));
        g.setColorAt(0.5, QColor(0x5A, 0x5C, 0x62));
        g.setColorAt(1, QColor(0x33, 0x34, 0x38));
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.setBrush(g);
        p.drawRoundedRect(crown, 6, 6);
        p.setPen(QPen(QColor(0, 0, 0, 110), 1.2));
        for (int i = 1; i <= 3; ++i) {
            const double y = crown.top() + crown.height() * i / 4.0;
            p.drawLine(QPointF(crown.left() + 12, y), QPointF(crown.right() - 3, y));
        }
    }
    void _button(QPainter &p) const
    {
        // Between 94 and 70 px above the centre, 19 px out of the case's edge there.
        const double borderColour = std::sqrt(kBoxRadius * kBoxRadius - 82.0 * 82.0);
        const QRectF buttonSpec(kCentre.x() + borderColour - 14, kCentre.y() - 94, 14 + 19, 24);
        QLinearGradient g(buttonSpec.topLeft(), buttonSpec.bottomLeft());
        g.setColorAt(0, QColor(0x8E, 0x91, 0x98));
        g.setColorAt(1, QColor(0x3C, 0x3E, 0x43));
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.setBrush(g);
        p.drawRoundedRect(buttonSpec, 5, 5);
    }

    QColor m_accent;
};

// The round screen: clips the proxy of the watch app to the 328 px circle, so only
// the circle shows and takes the pointer.
class RoundScreen : public QGraphicsItem
{
public:
    RoundScreen()
    {
        setFlag(QGraphicsItem::ItemClipsChildrenToShape);
        setFlag(QGraphicsItem::ItemHasNoContents);
    }
    QRectF boundingRect() const override { return WatchDevice::screenRect(); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addEllipse(WatchDevice::screenRect());
        return path;
    }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

// Holds the watch app. A press anywhere on the round screen makes this proxy the
// scene's mouse grabber, even where no child of the app takes the press itself: the
// moves and the release that follow then reach the app, whose pager and scroll areas
// follow the drag, as they would on the watch.
class ScreenProxy : public QGraphicsProxyWidget
{
public:
    using QGraphicsProxyWidget::QGraphicsProxyWidget;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        QGraphicsProxyWidget::mousePressEvent(event);
        event->accept();
    }
};

// The glass dome over the screen: three soft highlight arcs near its edge and a faint
// grain. It takes no input at all, so every touch lands on the screen below.
class Dome : public Layer
{
public:
    Dome() : Layer(WatchDevice::boxRect()) {}
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath glass;
        glass.addEllipse(disc(kGlassRadius));
        p->setClipPath(glass);
        arc(*p, kGlassRadius - 16, 150, 80, 26, 0.045); // broad, on the left
        arc(*p, kGlassRadius - 8, 105, 35, 5, 0.16);    // thin, top left
        arc(*p, kGlassRadius - 9, -20, 40, 4, 0.09);    // thin, right
        // The grain, from its fixed seed.
        const QRectF area = WatchDevice::boxRect();
        for (const auto &g : OrvelaWatch::grainPoints(area.size(), WatchDevice::kGrainDensity,
                                                       WatchDevice::kGrainOpacity))
            p->fillRect(QRectF(area.topLeft() + g.position, QSizeF(1, 1)), QColor::fromRgbF(1, 1, 1, g.opacityValue));
    }

private:
    // A blurred arc: layered strokes, wide and faint to narrow and brighter.
    static void arc(QPainter &p, double radius, double startDegrees, double spanDegrees, double widthPx, double alpha)
    {
        const QRectF r = disc(radius);
        for (int i = 4; i >= 1; --i) {
            QPen pen(QColor::fromRgbF(1, 1, 1, alpha / 2.2), widthPx * i / 2.5, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            p.drawArc(r, int(startDegrees * 16), int(spanDegrees * 16));
        }
    }
};

// The watch app lives in the scene, out of reach of the accessibility tree that
// follows widgets: the device lists the app as its one child (instead of its bare
// viewport), so a screen reader reads the watch's screen.
class WatchDeviceAccessible : public QAccessibleWidget
{
public:
    explicit WatchDeviceAccessible(WatchDevice *device) : QAccessibleWidget(device, QAccessible::Client) {}

    int childCount() const override { return app() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? app() : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == app() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return app(); }

private:
    QAccessibleInterface *app() const
    {
        QWidget *app = static_cast<WatchDevice *>(widget())->child();
        return app ? QAccessible::queryAccessibleInterface(app) : nullptr;
    }
};

// The device whose screen `widget` is, when it is the watch app of one.
WatchDevice *deviceShowing(const QWidget *widget)
{
    QGraphicsProxyWidget *proxy = widget ? widget->graphicsProxyWidget() : nullptr;
    if (!proxy || !proxy->scene())
        return nullptr;
    const auto views = proxy->scene()->views();
    for (QGraphicsView *view : views)
        if (auto *device = qobject_cast<WatchDevice *>(view); device && device->proxy() == proxy)
            return device;
    return nullptr;
}

// A widget shown in a scene is a window to Qt (only a window can be embedded), but not to
// a screen reader: the watch app is the device's screen, so its parent is the device...
class WatchScreenAccessible : public QAccessibleWidget
{
public:
    explicit WatchScreenAccessible(QWidget *app) : QAccessibleWidget(app, QAccessible::Client) {}

    QAccessibleInterface *parent() const override
    {
        if (WatchDevice *device = deviceShowing(widget()))
            return QAccessible::queryAccessibleInterface(device);
        return QAccessibleWidget::parent();
    }
};

// ...and the application lists its own windows only, never a widget embedded in a scene
// as a window of its own beside them (the watch's screen would be read twice, once
// outside the program's window).
class ApplicationAccessible : public QAccessibleApplication
{
public:
    int childCount() const override { return int(windows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QObjectList all = windows();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(windows().indexOf(child->object())) : -1;
    }

private:
    static QObjectList windows()
    {
        QObjectList out;
        const auto all = QGuiApplication::topLevelWindows();
        for (QWindow *w : all) {
            if (w->type() == Qt::Popup || w->type() == Qt::Desktop)
                continue;
            QAccessibleInterface *root = w->accessibleRoot();
            QObject *object = root ? root->object() : nullptr;
            if (!object)
                continue;
            if (object->isWidgetType() && static_cast<QWidget *>(object)->graphicsProxyWidget())
                continue;
            out << object;
        }
        return out;
    }
};

QAccessibleInterface *watchAccessible(const QString &, QObject *object)
{
    if (!object)
        return nullptr;
    if (object == QCoreApplication::instance())
        return new ApplicationAccessible;
    if (auto *device = qobject_cast<WatchDevice *>(object))
        return new WatchDeviceAccessible(device);
    if (object->isWidgetType() && deviceShowing(static_cast<QWidget *>(object)))
        return new WatchScreenAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// Before the first interface is made: the application's is made once, early.
void installWatchAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(watchAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

WatchDevice::WatchDevice(QWidget *child, QColor accent, QWidget *parent) : QGraphicsView(parent), m_child(child)
{
    installWatchAccessibility();
    setObjectName(QStringLiteral("watchDevice"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setStyleSheet(QStringLiteral("QGraphicsView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);

    auto *scene = new QGraphicsScene(QRectF(0, 0, kWidth, kHeight), this);
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(scene);
    scene->addItem(new Wristband);
    scene->addItem(new BoxLayer(accent));
    auto *round = new RoundScreen;
    scene->addItem(round);
    child->setFixedSize(kScreen, kScreen);
    m_proxy = new ScreenProxy(round);
    m_proxy->setWidget(child);
    m_proxy->setPos(screenRect().topLeft());
    // An interface a listening reader made for the app before it was embedded still
    // answers as a window; the next one is the device's screen.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(child);
        iface && !dynamic_cast<WatchScreenAccessible *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    scene->addItem(new Dome);
    scene->setFocusItem(m_proxy);
    scene->setStickyFocus(true);
}

WatchDevice::~WatchDevice()
{
    // The proxy owns the app: it goes with the scene, before the view.
    delete scene();
}

double WatchDevice::scaleFactor() const
{
    return transform().m11();
}

QPoint WatchDevice::toViewport(const QPoint &pointInApp) const
{
    return mapFromScene(m_proxy->mapToScene(QPointF(pointInApp)));
}

void WatchDevice::focusInEvent(QFocusEvent *e)
{
    QGraphicsView::focusInEvent(e);
    // The keys are for the watch, not for the picture: they go on to the control the
    // watch last had the keyboard on, else to the one the app hands it to (its focus
    // proxy). Tab and Shift+Tab have already gone to the app's first or last control.
    const Qt::FocusReason reason = e->reason();
    if (!m_child || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        return;
    QWidget *inside = m_child->focusWidget();
    if (!inside || !inside->isVisible())
        m_child->setFocus(reason);
}

void WatchDevice::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    fitInView(sceneRect(), Qt::KeepAspectRatio);
}

WatchAmbience::WatchAmbience(QColor accent, QWidget *parent) : QWidget(parent), m_accent(accent)
{
    setObjectName(QStringLiteral("watchAmbience"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WatchAmbience::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = rect();
    const QPointF faceFocus(r.center().x(), r.height() * 0.42);
    const double side = std::min(r.width(), r.height());
    QRadialGradient background(faceFocus, std::max(r.width(), r.height()) * 0.75);
    background.setColorAt(0, QColor(0x1A, 0x1A, 0x20));
    background.setColorAt(0.55, QColor(0x0B, 0x0B, 0x0E));
    background.setColorAt(1, QColor(0x05, 0x05, 0x07));
    p.fillRect(r, background);
    // The accent, added as light: 9 % at the focus, gone at half the shorter side.
    QRadialGradient glow(faceFocus, side / 2);
    QColor a = m_accent;
    a.setAlphaF(0.09);
    glow.setColorAt(0, a);
    a.setAlphaF(0);
    glow.setColorAt(1, a);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.fillRect(r, glow);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QRadialGradient vignette(r.center(), std::hypot(r.width(), r.height()) / 2);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(r, vignette);
}

static void orvelaWatchAccessibilityAtStart()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        installWatchAccessibility();
}
Q_COREAPP_STARTUP_FUNCTION(orvelaWatchAccessibilityAtStart)
