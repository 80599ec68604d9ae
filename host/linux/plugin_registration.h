#pragma once

// The platform plug-ins of the Linux host, registered in their fixed order.

#include "bervasto/engine.h"
#include "bervasto/plugins/registration.h"

namespace bervasto::host {

struct Plugin {
    const char* name;
    void (*registerWith)(BvPluginRegistrarRef);
};

// The order is fixed: accent colours, file selection, protected storage, local time zone,
// biometric unlock, DNS-SD, printing and URL launching; then the desktop's notifications.
inline constexpr Plugin kPlugins[] = {
    { BERVASTO_ACCENT_COLOR_PLUGIN, AccentColorPluginRegisterWithRegistrar },
    { BERVASTO_FILE_SELECTOR_PLUGIN, FileSelectorPluginRegisterWithRegistrar },
    { BERVASTO_SECURE_STORAGE_PLUGIN, SecureStoragePluginRegisterWithRegistrar },
    { BERVASTO_TIME_ZONE_PLUGIN, TimeZonePluginRegisterWithRegistrar },
    { BERVASTO_WINDOWS_HELLO_PLUGIN, WindowsHelloPluginRegisterWithRegistrar },
    { BERVASTO_DNS_SD_PLUGIN, DnsSdPluginRegisterWithRegistrar },
    { BERVASTO_PRINTING_PLUGIN, PrintingPluginRegisterWithRegistrar },
    { BERVASTO_URL_LAUNCHER_PLUGIN, UrlLauncherPluginRegisterWithRegistrar },
    { BERVASTO_NOTIFICATIONS_PLUGIN, NotificationsPluginRegisterWithRegistrar },
};

inline void registerPlugins(BvEngineRef engine)
{
    for (const Plugin& plugin : kPlugins)
        plugin.registerWith(bv_engine_get_plugin_registrar(engine, plugin.name));
}

} // namespace bervasto::host
