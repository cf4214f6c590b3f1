#include "plugin_registrant.h"

#include <string>

namespace orvela::host {
namespace {

void RegisterAbsentPlugin(PluginRegistrar *) {}

} // namespace

const std::array<NativePlugin, 16> kNativePlugins{{
    {"AudioPlaybackPlugin", RegisterAbsentPlugin},     // audio playback
    {"EmojiPickerPlugin", RegisterAbsentPlugin},       // emoji picker
    {"FileSelectorPlugin", RegisterAbsentPlugin},      // file selection dialogs
    {"FirebaseCorePlugin", RegisterAbsentPlugin},      // registered, never used by the app
    {"GuardedStoragePlugin", RegisterAbsentPlugin},    // encrypted credential store
    {"LocalAuthPlugin", RegisterAbsentPlugin},         // Windows Hello
    {"LocalToastPlugin", RegisterAbsentPlugin},        // desktop toasts
    {"PermissionRequestPlugin", RegisterAbsentPlugin}, // permission requests
    {"PrintingPlugin", RegisterAbsentPlugin},          // printing
    {"RecorderPlugin", RegisterAbsentPlugin},          // audio recording
    {"ScreenInfoPlugin", RegisterAbsentPlugin},        // screen and display information
    {"SharePlugin", RegisterAbsentPlugin},             // share sheet
    {"StandardPdfViewerPlugin", RegisterAbsentPlugin}, // PDF viewer
    {"SystemTrayPlugin", RegisterAbsentPlugin},        // tray icon and menu
    {"UrlLauncherPlugin", RegisterAbsentPlugin},       // URL launching
    {"WindowManagerPlugin", RegisterAbsentPlugin},     // window management
}};

void RegisterNativePlugins(PluginRegistry *registry)
{
    for (const auto &plugin : kNativePlugins)
        plugin.registerWith(registry->GetRegistrarForPlugin(std::string(plugin.registrationName)));
}

} // namespace orvela::host
