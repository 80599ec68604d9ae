// The Linux host of the engine: starts it on the bundle's "data" folder, opens its view as the
// program's window, registers the platform plug-ins and runs the loop until the window closes.

#include "app/startup/quiet_messages.h"
#include "host/linux/engine_host.h"
#include "host/linux/no_core_dumps.h"

#include <vector>

int main(int argc, char** argv)
{
    // First of all: nothing secret is in memory yet.
    bervasto::host::disableCoreDumps();
    // Before Qt starts: its own start-up warnings name folders and files too.
    bervasto::installQuietMessageHandler();
    std::vector<const char*> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    BvEngineProperties project {};
    project.assets_path = "data/app_assets";
    project.icu_data_path = "data/icudtl.dat";
    project.module_path = "data/app.so";
    project.entrypoint = nullptr;
    project.entrypoint_argc = int(arguments.size());
    project.entrypoint_argv = arguments.data();
    return bervasto::host::runEngineHost(project);
}
