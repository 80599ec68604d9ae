#include "windows_hello/windows_hello_plugin.h"

#include "bervasto/plugin_support.h"
#include "bervasto/plugins/registration.h"

extern "C" void WindowsHelloPluginRegisterWithRegistrar(BvPluginRegistrarRef registrar)
{
    // Nothing may cross the C interface. Without the plug-in the module's calls go unanswered,
    // which it reads as "no Windows Hello".
    try {
        bervasto::plugins::registerPlugin<bervasto::plugins::WindowsHelloPlugin>(registrar);
    } catch (...) {
    }
}
