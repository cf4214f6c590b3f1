#pragma once

#include <windows.h>

namespace orvela::host {

inline constexpr wchar_t kSingleInstanceMutexName[] = L"OrvelaSchedulerSingleInstanceMutex";
inline constexpr wchar_t kWindowTitle[] = L"Orvela Scheduler";

// The named mutex that marks the first running copy; it lives as long as the
// object, and the first copy keeps it for its whole life.
class SingleInstanceMutex {
public:
    SingleInstanceMutex();
    ~SingleInstanceMutex();
    SingleInstanceMutex(const SingleInstanceMutex &) = delete;
    SingleInstanceMutex &operator=(const SingleInstanceMutex &) = delete;

    // True when another copy created the mutex first.
    bool AnotherCopyRuns() const { return already_existed_; }
    // Closes the handle without releasing ownership (a later copy's case).
    void Close();
    // Releases ownership and closes the handle (the first copy leaving).
    void ReleaseAndClose();

private:
    HANDLE handle_ = nullptr;
    bool already_existed_ = false;
};

// How the first copy's window must be brought back before it is put in front.
enum class RestoreAction { Restore, Show, None };

constexpr RestoreAction RestoreActionFor(bool minimised, bool visible)
{
    if (minimised)
        return RestoreAction::Restore;
    if (!visible)
        return RestoreAction::Show;
    return RestoreAction::None;
}

// Restores or shows the window and makes it the foreground window, borrowing
// the foreground thread's input when it belongs to another thread (Windows
// refuses a plain foreground switch from a background process).
void BringWindowForward(HWND window);

// Finds the first copy's main window and brings it forward; false when there
// is none.
bool HandOverToRunningCopy();

} // namespace orvela::host
