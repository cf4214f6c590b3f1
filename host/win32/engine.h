#pragma once

// The smallest embedding layer the host needs from the user-interface engine.
// The engine itself is not part of this build: this layer creates the view
// window, keeps the project and the plugin registrations, and reports a first
// frame, so the host runs and can be tested end to end without it.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvela::host {

// Where the compiled app and its data lie, relative to the program's folder.
class EngineProject {
public:
    explicit EngineProject(const std::wstring &dataFolder);

    const std::wstring &assetsPath() const { return assetsPath_; }
    const std::wstring &icuDataPath() const { return icuDataPath_; }
    const std::wstring &appPath() const { return appPath_; }

    const std::vector<std::string> &entrypointArguments() const { return entrypointArguments_; }
    void setEntrypointArguments(std::vector<std::string> arguments)
    {
        entrypointArguments_ = std::move(arguments);
    }

private:
    std::wstring assetsPath_;
    std::wstring icuDataPath_;
    std::wstring appPath_;
    std::vector<std::string> entrypointArguments_;
};

class PluginRegistrar {
public:
    explicit PluginRegistrar(std::string name) : name_(std::move(name)) {}
    const std::string &name() const { return name_; }

private:
    std::string name_;
};

class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    virtual PluginRegistrar *GetRegistrarForPlugin(const std::string &pluginName) = 0;
};

class Engine final : public PluginRegistry {
public:
    explicit Engine(EngineProject project);

    PluginRegistrar *GetRegistrarForPlugin(const std::string &pluginName) override;
    // Names in the order their registrars were asked for.
    std::vector<std::string> registeredPlugins() const;

    void SetNextFrameCallback(std::function<void()> callback);
    void ReloadSystemFonts();
    int fontReloads() const { return fontReloads_; }

    const EngineProject &project() const { return project_; }

    // Called by the view once it has drawn a frame.
    void OnFrameDrawn();

private:
    EngineProject project_;
    std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
    std::function<void()> nextFrameCallback_;
    int fontReloads_ = 0;
};

class EngineView {
public:
    explicit EngineView(HWND window) : window_(window) {}
    HWND GetNativeWindow() const { return window_; }

private:
    HWND window_;
};

class ViewController {
public:
    ViewController(int width, int height, const EngineProject &project);
    ~ViewController();
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    Engine *engine() const { return engine_.get(); }
    EngineView *view() const { return view_.get(); }

    // First refusal of the top-level window's messages; no value means the
    // engine left the message to the window.
    std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam);
    void ForceRedraw();

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<EngineView> view_;
};

// The DPI of a monitor; 96 where the system cannot tell.
UINT GetDpiForMonitor(HMONITOR monitor);

// The class name of the engine's view window.
inline constexpr wchar_t kEngineViewClassName[] = L"OrvelaEngineView";

} // namespace orvela::host
