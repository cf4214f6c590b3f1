/*
 * Detects another running copy through a named mutex and brings that copy's window to the front.
 * The constructor settles the answer once, and closing clears the handle, so the destructor may
 * follow either closing method.
 */
#include "single_instance.h"

#include "win32_window.h"

namespace orvela::host {

SingleInstanceMutex::SingleInstanceMutex()
{
    handle_ = ::CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName);
    // For an existing name CreateMutexW still returns a valid handle; only the last error tells
    // the cases apart, so it is read before another call can change it.
    already_existed_ = ::GetLastError() == ERROR_ALREADY_EXISTS;
}

SingleInstanceMutex::~SingleInstanceMutex() { Close(); }

void SingleInstanceMutex::Close()
{
    if (handle_ != nullptr) {
        ::CloseHandle(handle_);
        handle_ = nullptr;
    }
}

void SingleInstanceMutex::ReleaseAndClose()
{
    if (handle_ != nullptr)
        ::ReleaseMutex(handle_);
    Close();
}

void BringWindowForward(HWND window)
{
    switch (RestoreActionFor(::IsIconic(window) != 0, ::IsWindowVisible(window) != 0)) {
    case RestoreAction::Restore:
        ::ShowWindow(window, SW_RESTORE);
        break;
    case RestoreAction::Show:
        ::ShowWindow(window, SW_SHOW);
        break;
    case RestoreAction::None:
        break;
    }

    const DWORD foregroundThread = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
    const DWORD windowThread = ::GetWindowThreadProcessId(window, nullptr);
    // Input queues are joined only across different threads, and just for the switch.
    if (foregroundThread == windowThread) {
        ::SetForegroundWindow(window);
    } else {
        ::AttachThreadInput(foregroundThread, windowThread, TRUE);
        ::SetForegroundWindow(window);
        ::AttachThreadInput(foregroundThread, windowThread, FALSE);
    }
}

bool HandOverToRunningCopy()
{
    HWND window = ::FindWindowW(kWindowClassName, kWindowTitle);
    if (window == nullptr)
        return false;
    BringWindowForward(window);
    return true;
}

} // namespace orvela::host
