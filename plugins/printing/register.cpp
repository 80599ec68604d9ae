/*
 * Gives PrintingPlugin to registerPlugin with the registrar, through an entry point with C
 * linkage.
 */
#include "printing/printing_plugin.h"

#include "bervasto/plugin_support.h"
#include "bervasto/plugins/registration.h"

extern "C" void PrintingPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar)
{
    bervasto::plugins::registerPlugin<bervasto::plugins::PrintingPlugin>(registrar);
}
