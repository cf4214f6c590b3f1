#include "portable/host_platform.h"
#include "portable/single_instance_guard.h"

#include "app_start.h"
#include "screens/root_view.h"
#include "widgets/common/program_start.h"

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
    ProgramStart::beforeApplication();
    GuardedApplication app(argc, argv);
    ProgramStart::prepare();

    SingleInstanceGuard guard;
    if (!runOrHandOver(guard, QCoreApplication::arguments())) {
        // Another copy runs: it opens this start's guest link (if any) and comes
        // forward; this start ends.
        return 0;
    }

    QWidget window;
    prepareHostWindow(&window);
    QObject::connect(&guard, &SingleInstanceGuard::showRequested, &window,
                     [&window] { bringForward(&window); });

    // The start-up shows the window once it is sized, placed and coloured; showing it
    // here would flash a wrong frame while the first steps wait.
    startApp(&window);
    return app.exec();
}
