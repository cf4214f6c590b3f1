#include "host_platform.h"

#include "platform/ui/window_forward.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvela::host {

namespace {

constexpr QLatin1StringView kHostWindowName("hostWindow");

// The window is a plain widget, which assistive technology would otherwise take for a
// filler with no title of its own; as a window its title is read when it comes forward.
QAccessibleInterface *hostWindowAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()
        || object->objectName() != kHostWindowName)
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}

} // namespace

ColorScheme colorSchemeOf(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::Dark
                                                             : ColorScheme::Light;
}

ColorScheme systemColorScheme()
{
    return colorSchemeOf(QGuiApplication::palette());
}

qreal dpiScaleOf(const QScreen *screen)
{
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

void bringForward(QWidget *window)
{
    bringWindowForward(window);
}

void prepareHostWindow(QWidget *window)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(hostWindowAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    window->setObjectName(QString(kHostWindowName));
    window->setWindowTitle(kWindowTitle);
    window->setAccessibleName(kWindowTitle);
    window->move(kInitialOrigin);
    window->resize(kInitialSize);
}

} // namespace orvela::host
