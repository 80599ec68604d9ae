#include "host/windows/engine_project.h"

namespace bervasto::host {

namespace {
// Fixed by the engine: its asset folder inside the data folder.
constexpr char kAssetFolderName[] = "app_assets";
} // namespace

EngineProject EngineProject::FromDataFolder(const std::string& dataFolder)
{
    EngineProject project;
    project.assetsPath = dataFolder + "\\" + kAssetFolderName;
    project.icuDataPath = dataFolder + "\\icudtl.dat";
    project.modulePath = dataFolder + "\\app.so";
    return project;
}

BvEngineRef EngineProject::CreateEngine() const
{
    std::vector<const char*> argv;
    argv.reserve(arguments.size());
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    BvEngineProperties properties {};
    properties.assets_path = assetsPath.c_str();
    properties.icu_data_path = icuDataPath.c_str();
    properties.module_path = modulePath.c_str();
    properties.entrypoint = nullptr;
    properties.entrypoint_argc = static_cast<int>(argv.size());
    properties.entrypoint_argv = argv.data();
    return bv_engine_create(&properties);
}

} // namespace bervasto::host
