/*
 * Gives SecureStoragePlugin to registerPlugin with the registrar, through an entry point with C
 * linkage.
 */
#include "secure_storage/secure_storage_plugin.h"

#include "bervasto/plugin_support.h"
#include "bervasto/plugins/registration.h"

extern "C" void SecureStoragePluginRegisterWithRegistrar(BvPluginRegistrarRef registrar)
{
    bervasto::plugins::registerPlugin<bervasto::plugins::SecureStoragePlugin>(registrar);
}
