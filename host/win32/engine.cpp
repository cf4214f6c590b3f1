/*
 * Hosts the engine's view in a child window and reports a drawn frame through the message queue.
 * ForceRedraw posts a private message, ViewProcedure receives it once the thread's message loop
 * runs, and OnFrameDrawn then calls the callback set beforehand. The window finds its Engine
 * through a raw pointer in its user data, while ViewController owns the engine and destroys the
 * window. The DPI lookup at the end is independent of this.
 */
#include "engine.h"

#include "utf8.h"

#include <shellscalingapi.h>

namespace orvela::host {
namespace {

constexpr UINT kDrawFrameMessage = WM_APP + 1;

std::wstring Utf8ToWide(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    // The first call only measures. The byte count is passed explicitly, so no terminator is
    // counted: the two bytes of "é" give a length of 1, and the second call fills exactly that one
    // unit.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                             static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          length);
    return wide;
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        // This message arrives while CreateWindowExW is still running and carries its last
        // argument, the Engine pointer. Storing it here lets later messages reach the engine.
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lparam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    } else if (message == kDrawFrameMessage) {
        ::InvalidateRect(window, nullptr, FALSE);
        if (auto *engine = reinterpret_cast<Engine *>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
            engine->OnFrameDrawn();
        return 0;
    } else if (message == WM_ERASEBKGND) {
        RECT client;
        ::GetClientRect(window, &client);
        ::FillRect(reinterpret_cast<HDC>(wparam), &client,
                   static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        // A non-zero result tells Windows the background is already painted.
        return 1;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void RegisterViewClass()
{
    WNDCLASSW viewClass{};
    // The class is registered once per module; a second controller finds it here and skips a
    // registration that would fail on the duplicate name.
    if (::GetClassInfoW(::GetModuleHandleW(nullptr), kEngineViewClassName, &viewClass))
        return;
    viewClass.lpfnWndProc = ViewProcedure;
    viewClass.hInstance = ::GetModuleHandleW(nullptr);
    viewClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    viewClass.lpszClassName = kEngineViewClassName;
    ::RegisterClassW(&viewClass);
}

} // namespace

EngineProject::EngineProject(const std::wstring &dataFolder)
    : assetsPath_(dataFolder + L"\\app_assets"),
      icuDataPath_(dataFolder + L"\\icudtl.dat"),
      appPath_(dataFolder + L"\\app.so")
{
}

Engine::Engine(EngineProject project) : project_(std::move(project)) {}

PluginRegistrar *Engine::GetRegistrarForPlugin(const std::string &pluginName)
{
    // Each registrar has its own heap allocation, so pointers handed out earlier stay valid when
    // the vector grows. Asking twice for one name adds two entries.
    registrars_.push_back(std::make_unique<PluginRegistrar>(pluginName));
    return registrars_.back().get();
}

std::vector<std::string> Engine::registeredPlugins() const
{
    std::vector<std::string> names;
    for (const auto &registrar : registrars_)
        names.push_back(registrar->name());
    return names;
}

void Engine::SetNextFrameCallback(std::function<void()> callback)
{
    nextFrameCallback_ = std::move(callback);
}

void Engine::ReloadSystemFonts() { ++fontReloads_; }

void Engine::OnFrameDrawn()
{
    // One-shot: the callback may set another one while it runs.
    auto callback = std::move(nextFrameCallback_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly. Doing so
    // after the call instead would wipe out a callback set during it.
    nextFrameCallback_ = nullptr;
    if (callback)
        callback();
}

ViewController::ViewController(int width, int height, const EngineProject &project)
{
    RegisterViewClass();
    // The engine stays local until the window exists. If creation fails it is freed on return and
    // both members stay null, which HostWindow::OnCreated checks for.
    auto engine = std::make_unique<Engine>(project);
    // Parked under the message-only window until the host adopts it as content.
    HWND window = ::CreateWindowExW(0, kEngineViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                    width, height, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), engine.get());
    if (window == nullptr)
        return;
    // With no app to hand them to, the arguments are kept as the view's text,
    // one per line, where they can be inspected.
    std::wstring text;
    for (const auto &argument : project.entrypointArguments()) {
        if (!text.empty())
            text += L'\n';
        text += Utf8ToWide(argument);
    }
    ::SetWindowTextW(window, text.c_str());
    engine_ = std::move(engine);
    view_ = std::make_unique<EngineView>(window);
}

ViewController::~ViewController()
{
    // The window goes while engine_ is still alive, because members are destroyed only after this
    // body and the window's user data points at the engine.
    if (view_)
        ::DestroyWindow(view_->GetNativeWindow());
}

std::optional<LRESULT> ViewController::HandleTopLevelWindowProc(HWND, UINT, WPARAM, LPARAM)
{
    return std::nullopt;
}

void ViewController::ForceRedraw()
{
    // Posting returns at once, so the frame callback runs later from the message loop and not
    // inside the caller.
    if (view_)
        ::PostMessageW(view_->GetNativeWindow(), kDrawFrameMessage, 0, 0);
}

UINT GetDpiForMonitor(HMONITOR monitor)
{
    // Looked up at run time: shcore is missing on older systems.
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, MONITOR_DPI_TYPE, UINT *, UINT *);
    if (HMODULE shcore = ::LoadLibraryW(L"shcore.dll")) {
        auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void *>(::GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT dpiX = 0;
        UINT dpiY = 0;
        const bool ok = getDpi && SUCCEEDED(getDpi(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY));
        ::FreeLibrary(shcore);
        // Without shcore, the function or a usable answer, the screen device context below
        // supplies the DPI, which is not specific to the given monitor.
        if (ok && dpiX != 0)
            return dpiX;
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

} // namespace orvela::host
