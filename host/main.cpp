#include "portable/host_platform.h"
#include "portable/single_instance_guard.h"

#include <QApplication>
#include <QWidget>

using namespace orvela::host;

namespace {

// Where the app is started in the main window. It is empty until the app's
// root view exists; the window then stays a plain frame.
void startApp(QWidget *window)
{
    Q_UNUSED(window);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvelaScheduler"));

    SingleInstanceGuard guard;
    if (!guard.tryAcquire()) {
        // Another copy runs: it brings its window forward, this start ends.
        // The arguments of this start are dropped, as nothing reads them.
        guard.handOver();
        return 0;
    }

    QWidget window;
    window.setObjectName(QStringLiteral("hostWindow"));
    window.setWindowTitle(kWindowTitle);
    window.setAccessibleName(kWindowTitle);
    // Logical pixels: Qt applies the screen's scale itself.
    window.move(kInitialOrigin);
    window.resize(kInitialSize);
    QObject::connect(&guard, &SingleInstanceGuard::showRequested, &window,
                     [&window] { bringForward(&window); });

    startApp(&window);
    window.show();
    return app.exec();
}
