#include "host_platform.h"

#include "platform/ui/window_forward.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvela::host {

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
    window->setObjectName(QStringLiteral("hostWindow"));
    window->setWindowTitle(kWindowTitle);
    window->setAccessibleName(kWindowTitle);
    window->move(kInitialOrigin);
    window->resize(kInitialSize);
}

} // namespace orvela::host
