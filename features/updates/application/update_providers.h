#pragma once

#include "core/di/container.h"
#include "core/di/provider.h"

#include <memory>
#include <optional>

namespace bervasto {

class UpdateService;
struct AppRelease;

// Holds the update check back while true: start-up holds it until the first frame that shows the
// pages has been drawn, since the request's TLS set-up would otherwise take that frame's time.
class UpdateCheckHold : public di::Notifier<bool> {
public:
    bool build(di::Ref) override { return false; }
    void hold() { setState(true); }
    void release() { setState(false); }
};

extern const di::NotifierProvider<UpdateCheckHold> updateCheckHeldProvider;
// The update service of the build's feed.
extern const di::Provider<std::shared_ptr<const UpdateService>> updateServiceProvider;
// The feed's release, read at the first use once no hold is on and kept for the run (none after any
// failure, and none while held).
extern const di::FutureProvider<std::optional<AppRelease>> latestReleaseProvider;
// The release when its build is greater than this program's and it has a Windows download.
extern const di::FutureProvider<std::optional<AppRelease>> updateCheckProvider;

} // namespace bervasto
