/*
 * Gives NotificationsPlugin to registerPlugin with the registrar, through an entry point with C
 * linkage.
 */
#include "notifications/notifications_plugin.h"

#include "bervasto/plugin_support.h"
#include "bervasto/plugins/registration.h"

extern "C" void NotificationsPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar)
{
    bervasto::plugins::registerPlugin<bervasto::plugins::NotificationsPlugin>(registrar);
}
