#pragma once

#include "engine.h"

#include <array>
#include <string_view>

namespace orvela::host {

struct NativePlugin {
    std::string_view registrationName;
    void (*registerWith)(PluginRegistrar *registrar);
};

// The native plugins in registration order (alphabetical by registration
// name). Their libraries are not part of this build, so each registration
// function only accepts its registrar.
extern const std::array<NativePlugin, 16> kNativePlugins;

// Registers every native plugin with the engine, in the order above.
void RegisterNativePlugins(PluginRegistry *registry);

} // namespace orvela::host
