/*
 * Gives UrlLauncherPlugin to registerPlugin with the registrar, through an entry point with C
 * linkage.
 */
#include "url_launcher/url_launcher_plugin.h"

#include "bervasto/plugin_support.h"
#include "bervasto/plugins/registration.h"

extern "C" void UrlLauncherPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar)
{
    bervasto::plugins::registerPlugin<bervasto::plugins::UrlLauncherPlugin>(registrar);
}
