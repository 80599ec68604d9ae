// A plug-in that only registers: it installs a handler on a channel named after itself, which the
// engine records with the registrar it came through.

#include "bervasto/plugins/registration.h"

extern "C" void TEST_PLUGIN_FUNCTION(BvPluginRegistrarRef registrar)
{
    bv_messenger_set_callback(bv_plugin_registrar_get_messenger(registrar), TEST_PLUGIN_NAME, nullptr, nullptr);
}
