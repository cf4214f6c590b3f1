#pragma once

#include "dpi.h"
#include "theme.h"

#include <windows.h>

#include <string>

namespace orvela::host {

// Searched for by a second start of the program, so it never changes.
inline constexpr wchar_t kWindowClassName[] = L"OrvelaSchedulerHostWindow";

// What a window asks of the system besides plain window calls; tests put a
// fixed DPI or a recording theme in place.
struct WindowPlatform {
    UINT (*monitorDpi)(HMONITOR monitor);
    const ThemeApi *theme;
};

const WindowPlatform &SystemWindowPlatform();

class Win32Window {
public:
    Win32Window();
    explicit Win32Window(const WindowPlatform &platform);
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden, at origin and size in logical pixels scaled by
    // the DPI of the monitor nearest to the origin.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    bool Show();
    void Destroy();

    void SetContent(HWND content);
    HWND GetHandle() const { return window_handle_; }
    void SetQuitOnClose(bool quitOnClose) { quit_on_close_ = quitOnClose; }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
    static int LiveWindowCount() { return active_window_count_; }
    static bool IsClassRegistered() { return class_registered_; }

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreated() { return true; }
    virtual void OnDestroyed() {}

    HWND GetContent() const { return child_content_; }
    void ApplySystemTheme(HWND window);

private:
    static Win32Window *GetThisFromHandle(HWND window);
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    const WindowPlatform &platform_;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
    bool quit_on_close_ = false;

    static inline int active_window_count_ = 0;
    static inline bool class_registered_ = false;
};

} // namespace orvela::host
