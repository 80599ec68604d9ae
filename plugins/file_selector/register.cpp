/*
 * Exports the C entry point that registers the file selector plug-in with a registrar.
 */
#include "file_selector/file_selector_plugin.h"

#include "bervasto/plugin_support.h"
#include "bervasto/plugins/registration.h"

extern "C" void FileSelectorPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar)
{
    bervasto::plugins::registerPlugin<bervasto::plugins::FileSelectorPlugin>(registrar);
}
