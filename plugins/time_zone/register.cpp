/*
 * Gives TimeZonePlugin to registerPlugin with the registrar, through an entry point with C
 * linkage.
 */
#include "time_zone/time_zone_plugin.h"

#include "bervasto/plugin_support.h"
#include "bervasto/plugins/registration.h"

extern "C" void TimeZonePluginRegisterWithRegistrar(BvPluginRegistrarRef registrar)
{
    bervasto::plugins::registerPlugin<bervasto::plugins::TimeZonePlugin>(registrar);
}
