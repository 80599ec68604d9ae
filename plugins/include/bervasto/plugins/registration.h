/* The registration functions of the platform plug-ins and their registration names. */
#ifndef BERVASTO_PLUGINS_REGISTRATION_H
#define BERVASTO_PLUGINS_REGISTRATION_H

#include "bervasto/engine.h"

/* A plug-in library exports its function (its build defines BERVASTO_PLUGIN_BUILDING); the host
 * imports them. */
#if defined(_WIN32)
#if defined(BERVASTO_PLUGIN_BUILDING)
#define BERVASTO_PLUGIN_EXPORT __declspec(dllexport)
#else
/* The host is built without BERVASTO_PLUGIN_BUILDING, so on Windows it imports these functions
   from the plug-in libraries. */
#define BERVASTO_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
/* Outside Windows there is no import and export split, and both sides only need the symbols
   visible. */
#define BERVASTO_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* These names pair with the registration functions below, in the same order of plug-ins. */
#define BERVASTO_ACCENT_COLOR_PLUGIN "AccentColorPlugin"
#define BERVASTO_FILE_SELECTOR_PLUGIN "FileSelectorPlugin"
#define BERVASTO_SECURE_STORAGE_PLUGIN "SecureStoragePlugin"
#define BERVASTO_TIME_ZONE_PLUGIN "TimeZonePlugin"
#define BERVASTO_URL_LAUNCHER_PLUGIN "UrlLauncherPlugin"
#define BERVASTO_WINDOWS_HELLO_PLUGIN "WindowsHelloPlugin"
#define BERVASTO_DNS_SD_PLUGIN "DnsSdPlugin"
#define BERVASTO_PRINTING_PLUGIN "PrintingPlugin"
#define BERVASTO_NOTIFICATIONS_PLUGIN "NotificationsPlugin"

/* Each function takes the engine's registrar. The shown definitions pass it to `registerPlugin`
   with their plug-in class. */
BERVASTO_PLUGIN_EXPORT void AccentColorPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);
BERVASTO_PLUGIN_EXPORT void FileSelectorPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);
BERVASTO_PLUGIN_EXPORT void SecureStoragePluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);
BERVASTO_PLUGIN_EXPORT void TimeZonePluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);
BERVASTO_PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);
BERVASTO_PLUGIN_EXPORT void WindowsHelloPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);
/* Defined in the DNS-SD plug-in's register.cpp. */
BERVASTO_PLUGIN_EXPORT void DnsSdPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);
BERVASTO_PLUGIN_EXPORT void PrintingPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);
BERVASTO_PLUGIN_EXPORT void NotificationsPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif
