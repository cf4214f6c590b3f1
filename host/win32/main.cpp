/*
 * Runs the program from start to exit. The mutex is checked before anything else, so a later copy
 * leaves without a console, COM or a window; the first copy sets these up in turn and then serves
 * messages until the loop ends.
 */
#include "console.h"
#include "engine.h"
#include "host_window.h"
#include "single_instance.h"
#include "utf8.h"

#include <windows.h>
#include <objbase.h>

using namespace orvela::host;

namespace {

constexpr Point kInitialOrigin{10, 10};
constexpr Size kInitialSize{1280, 720};

} // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    SingleInstanceMutex mutex;
    if (mutex.AnotherCopyRuns()) {
        // The running copy takes over; this start's arguments are dropped.
        HandOverToRunningCopy();
        mutex.Close();
        return EXIT_SUCCESS;
    }

    PrepareConsole();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(L"data");
    project.setEntrypointArguments(ReadCommandLineArguments());

    HostWindow window(project);
    if (!window.Create(kWindowTitle, kInitialOrigin, kInitialSize))
        return EXIT_FAILURE;
    window.SetQuitOnClose(true);

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error, so comparing with 0 ends the loop in
    // both cases.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    mutex.ReleaseAndClose();
    ::CoUninitialize();
    return EXIT_SUCCESS;
}
