#pragma once

// What the engine is started from: owned texts, handed to the engine as the C interface's view.

#include "bervasto/engine.h"

#include <string>
#include <vector>

namespace bervasto::host {

struct EngineProject {
    std::string assetsPath;
    std::string icuDataPath;
    std::string modulePath;
    std::vector<std::string> arguments;

    // The project of a bundle whose engine files lie in `dataFolder` (relative paths stay relative).
    static EngineProject FromDataFolder(const std::string& dataFolder);

    // Starts an engine from the project; null on failure.
    BvEngineRef CreateEngine() const;
};

} // namespace bervasto::host
