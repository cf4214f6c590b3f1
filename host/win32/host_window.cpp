#include "host_window.h"

#include "plugin_registrant.h"

namespace orvela::host {

HostWindow::HostWindow(const EngineProject &project) : project_(project) {}

HostWindow::HostWindow(const EngineProject &project, const WindowPlatform &platform)
    : Win32Window(platform), project_(project)
{
}

HostWindow::~HostWindow()
{
    // The engine goes before the window it draws in.
    view_controller_.reset();
}

bool HostWindow::OnCreated()
{
    if (!Win32Window::OnCreated())
        return false;

    RECT frame;
    ::GetClientRect(GetHandle(), &frame);
    view_controller_ = std::make_unique<ViewController>(frame.right - frame.left,
                                                        frame.bottom - frame.top, project_);
    if (!view_controller_->engine() || !view_controller_->view())
        return false;
    RegisterNativePlugins(view_controller_->engine());
    SetContent(view_controller_->view()->GetNativeWindow());

    // Shown only once there is something drawn, so the user never sees an
    // empty frame; the app may show it earlier itself.
    view_controller_->engine()->SetNextFrameCallback([this] { this->Show(); });
    view_controller_->ForceRedraw();
    return true;
}

void HostWindow::OnDestroyed()
{
    view_controller_.reset();
    Win32Window::OnDestroyed();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (view_controller_) {
        if (const auto result =
                view_controller_->HandleTopLevelWindowProc(window, message, wparam, lparam))
            return *result;
    }
    if (message == WM_FONTCHANGE && view_controller_)
        view_controller_->engine()->ReloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace orvela::host
