#pragma once

#include "engine.h"
#include "win32_window.h"

#include <memory>

namespace orvela::host {

// The main window: starts the engine in itself, registers the native plugins
// and lets the engine see window messages first.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(const EngineProject &project);
    HostWindow(const EngineProject &project, const WindowPlatform &platform);
    ~HostWindow() override;

    ViewController *controller() const { return view_controller_.get(); }

protected:
    bool OnCreated() override;
    void OnDestroyed() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    EngineProject project_;
    std::unique_ptr<ViewController> view_controller_;
};

} // namespace orvela::host
