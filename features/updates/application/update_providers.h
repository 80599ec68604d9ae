#pragma once

#include "core/di/provider.h"

#include <memory>
#include <optional>

namespace bervasto {

class UpdateService;
struct AppRelease;

// The update service of the build's feed.
extern const di::Provider<std::shared_ptr<const UpdateService>> updateServiceProvider;
// The feed's release, read at the first use and kept for the run (none after any failure).
extern const di::FutureProvider<std::optional<AppRelease>> latestReleaseProvider;
// The release when its build is greater than this program's and it has a Windows download.
extern const di::FutureProvider<std::optional<AppRelease>> updateCheckProvider;

} // namespace bervasto
