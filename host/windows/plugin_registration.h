#pragma once

// The native plug-ins of the Windows host, registered in their fixed order.

#include "bervasto/engine.h"

namespace bervasto::host {

struct NativePlugin {
    const char* name;
    void (*registerWith)(BvPluginRegistrarRef registrar);
};

// Accent colours, file selection, protected storage, local time zone, Windows Hello, DNS-SD,
// printing, URL launching.
extern const NativePlugin kNativePlugins[8];

void RegisterNativePlugins(BvEngineRef engine);

} // namespace bervasto::host
