/*
 * Takes a window through restore, show, raise and activate, in that order; null is ignored.
 */
#include "platform/ui/window_forward.h"

#include <QWidget>

void bringWindowForward(QWidget *window)
{
    if (!window)
        return;
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
}
