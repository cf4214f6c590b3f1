/*
 * Wraps a top-level Win32 window that hosts one child window as its content. Create passes the
 * object to CreateWindowExW, WindowProcedure stores that pointer in the window at WM_NCCREATE, and
 * later messages travel through it to the virtual HandleMessage. The objects share one window
 * class, tracked by a static flag and a static count of live objects. Destroy can be entered from
 * the program or from WM_DESTROY, so it has to cope with being called again while it is running.
 */
#include "win32_window.h"

#include "engine.h"

#include <dwmapi.h>

namespace orvela::host {
namespace {

constexpr int kAppIconResource = 101;

// Per-monitor (v1) awareness does not scale the title bar by itself; the call
// exists only on Windows 10 1607 and later, hence the run-time look-up.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (user32 == nullptr)
        return;
    using EnableNonClientDpiScalingFn = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void *>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr)
        enable(window);
    ::FreeLibrary(user32);
}

} // namespace

const WindowPlatform &SystemWindowPlatform()
{
    static const WindowPlatform platform{&GetDpiForMonitor, &SystemThemeApi()};
    return platform;
}

Win32Window::Win32Window() : Win32Window(SystemWindowPlatform()) {}

// Keeps a reference, so the platform and the theme it points to must outlive the window.
Win32Window::Win32Window(const WindowPlatform &platform) : platform_(platform)
{
    ++active_window_count_;
}

Win32Window::~Win32Window()
{
    // Lowered before Destroy, so that its test for zero no longer counts this object. Virtual
    // calls made from here reach this class's own OnDestroyed, not an override.
    --active_window_count_;
    Destroy();
}

void Win32Window::RegisterWindowClass()
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    // Without a brush Windows does not erase the client area before the content paints.
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    ::RegisterClassW(&windowClass);
    class_registered_ = true;
}

void Win32Window::UnregisterWindowClass()
{
    ::UnregisterClassW(kWindowClassName, nullptr);
    class_registered_ = false;
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size)
{
    Destroy();
    if (!class_registered_)
        RegisterWindowClass();

    const POINT target{origin.x, origin.y};
    HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const Frame frame = ScaleFrame(origin, size, platform_.monitorDpi(monitor));

    // The last argument comes back as lpCreateParams in WM_NCCREATE, so window_handle_ is already
    // set when this call returns.
    HWND window = ::CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                    frame.x, frame.y, frame.width, frame.height, nullptr,
                                    nullptr, ::GetModuleHandleW(nullptr), this);
    if (window == nullptr)
        return false;
    ApplySystemTheme(window);
    return OnCreated();
}

bool Win32Window::Show()
{
    // ShowWindow reports whether the window was visible before, so showing a hidden window gives
    // false.
    return ::ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

void Win32Window::Destroy()
{
    // Runs on each entry, even with no window open, and again for the nested call from WM_DESTROY;
    // overrides must tolerate repeats.
    OnDestroyed();
    if (window_handle_ != nullptr) {
        HWND window = window_handle_;
        // Cleared first because DestroyWindow sends WM_DESTROY before it returns, and that handler
        // calls Destroy again; the null handle stops a second DestroyWindow.
        window_handle_ = nullptr;
        ::DestroyWindow(window);
    }
    // The count is of objects, not open windows: a closed window whose object still lives keeps
    // the class registered.
    if (active_window_count_ == 0 && class_registered_)
        UnregisterWindowClass();
}

void Win32Window::SetContent(HWND content)
{
    // Remembered so that WM_SIZE can refit it and WM_ACTIVATE can give it the focus back.
    child_content_ = content;
    ::SetParent(content, window_handle_);
    RECT frame;
    ::GetClientRect(window_handle_, &frame);
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left,
                 frame.bottom - frame.top, TRUE);
    ::SetFocus(child_content_);
}

void Win32Window::ApplySystemTheme(HWND window)
{
    // The qualified name selects the free function, which this member would otherwise hide.
    orvela::host::ApplySystemTheme(window, *platform_.theme);
}

Win32Window *Win32Window::GetThisFromHandle(HWND window)
{
    return reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam)
{
    // Messages that arrive before this one find no stored pointer and get default handling. This
    // one also goes on to DefWindowProcW, whose result lets creation continue.
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        EnableFullDpiSupportIfAvailable(window);
        static_cast<Win32Window *>(create->lpCreateParams)->window_handle_ = window;
    } else if (Win32Window *that = GetThisFromHandle(window)) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Windows is already destroying the window, so Destroy must find no handle to destroy.
        window_handle_ = nullptr;
        Destroy();
        if (quit_on_close_)
            ::PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        // Windows proposes this rectangle for the new DPI. The resize leads to WM_SIZE, which
        // refits the content.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE: {
        if (child_content_ != nullptr) {
            RECT frame;
            ::GetClientRect(window, &frame);
            ::MoveWindow(child_content_, frame.left, frame.top, frame.right - frame.left,
                         frame.bottom - frame.top, TRUE);
        }
        return 0;
    }

    case WM_ACTIVATE:
        if (child_content_ != nullptr)
            ::SetFocus(child_content_);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        // Reads the preference afresh, so the title bar can follow a change while the window is
        // open.
        ApplySystemTheme(window);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

} // namespace orvela::host
