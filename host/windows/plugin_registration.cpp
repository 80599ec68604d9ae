#include "host/windows/plugin_registration.h"

#include "bervasto/plugins/registration.h"

namespace bervasto::host {

// Bound when the program is loaded: a missing plug-in library keeps the program from starting.
const NativePlugin kNativePlugins[8] = {
    { BERVASTO_ACCENT_COLOR_PLUGIN, AccentColorPluginRegisterWithRegistrar },
    { BERVASTO_FILE_SELECTOR_PLUGIN, FileSelectorPluginRegisterWithRegistrar },
    { BERVASTO_SECURE_STORAGE_PLUGIN, SecureStoragePluginRegisterWithRegistrar },
    { BERVASTO_TIME_ZONE_PLUGIN, TimeZonePluginRegisterWithRegistrar },
    { BERVASTO_WINDOWS_HELLO_PLUGIN, WindowsHelloPluginRegisterWithRegistrar },
    { BERVASTO_DNS_SD_PLUGIN, DnsSdPluginRegisterWithRegistrar },
    { BERVASTO_PRINTING_PLUGIN, PrintingPluginRegisterWithRegistrar },
    { BERVASTO_URL_LAUNCHER_PLUGIN, UrlLauncherPluginRegisterWithRegistrar },
};

void RegisterNativePlugins(BvEngineRef engine)
{
    for (const NativePlugin& plugin : kNativePlugins)
        plugin.registerWith(bv_engine_get_plugin_registrar(engine, plugin.name));
}

} // namespace bervasto::host
