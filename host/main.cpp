#include "portable/host_platform.h"
#include "portable/single_instance_guard.h"

#include "app_start.h"
#include "config/app_config.h"
#include "platform/freed_memory.h"
#include "screens/root_view.h"
#include "widgets/common/input_guard.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/plain_text.h"
#include "widgets/common/unnamed_containers.h"

#include <QApplication>
#include <QWidget>

using namespace orvela::host;

namespace {

// An error thrown out of an event handler is logged and counted as handled instead of
// unwinding through Qt's event loop.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            AppStart::logPlatformError(std::current_exception());
            return true;
        }
    }
};

// Where the app is started in the main window: the start-up steps run, then the
// app's root view fills the window.
void startApp(QWidget *window)
{
    AppStart::runDetached(StartUp::run(window));
}

} // namespace

int main(int argc, char **argv)
{
    FreedMemory::releaseLoaderTables();
    GuardedApplication app(argc, argv);
    AppConfig::applyApplicationIdentity();
    QApplication::setApplicationVersion(QStringLiteral(ORVELA_VERSION));
    // Text from the service is shown as plain text in every label (a static build may
    // drop the library's own start-up hook, so the host asks for it too).
    PlainText::install();
    UnnamedContainers::install();
    InputGuard::install();
    KeyboardAccess::install();

    SingleInstanceGuard guard;
    if (!runOrHandOver(guard, QCoreApplication::arguments())) {
        // Another copy runs: it opens this start's guest link (if any) and comes
        // forward; this start ends.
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

    // The start-up shows the window once it is sized, placed and coloured; showing it
    // here would flash a wrong frame while the first steps wait.
    startApp(&window);
    return app.exec();
}
