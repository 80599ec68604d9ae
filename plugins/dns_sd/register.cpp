/*
 * Exports the C entry point that registers the DNS-SD plug-in with a registrar.
 */
#include "dns_sd/dns_sd_plugin.h"

#include "bervasto/plugin_support.h"
#include "bervasto/plugins/registration.h"

extern "C" void DnsSdPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar)
{
    bervasto::plugins::registerPlugin<bervasto::plugins::DnsSdPlugin>(registrar);
}
