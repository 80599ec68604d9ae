#include "features/updates/application/update_providers.h"

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "features/updates/application/update_service.h"

namespace bervasto {

namespace {

QCoro::Task<std::optional<AppRelease>> latestOf(std::shared_ptr<const UpdateService> service)
{
    try {
        co_return co_await service->fetchLatest();
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<AppRelease>> noRelease()
{
    co_return std::nullopt;
}

} // namespace

const di::NotifierProvider<UpdateCheckHold> updateCheckHeldProvider { "updateCheckHeldProvider" };

const di::Provider<std::shared_ptr<const UpdateService>> updateServiceProvider { "updateServiceProvider",
    // The build's feed; tests override this provider.
    [](di::Ref) { return std::make_shared<const UpdateService>(); } };

const di::FutureProvider<std::optional<AppRelease>> latestReleaseProvider { "latestReleaseProvider",
    [](di::Ref ref) -> QCoro::Task<std::optional<AppRelease>> {
        // Nothing is sent while held: the check runs again, once, when the hold ends.
        if (ref.watch(updateCheckHeldProvider))
            return noRelease();
        return latestOf(ref.watch(updateServiceProvider));
    } };

const di::FutureProvider<std::optional<AppRelease>> updateCheckProvider { "updateCheckProvider",
    [](di::Ref ref) -> QCoro::Task<std::optional<AppRelease>> {
        const std::optional<AppRelease> release = co_await ref.watchFuture(latestReleaseProvider);
        qint64 build = 0;
        try {
            build = co_await ref.watchFuture(appBuildProvider);
        } catch (const std::exception&) {
            // An unreadable build counts as 0.
        }
        if (release && release->build > build && release->windows)
            co_return release;
        co_return std::nullopt;
    } };

} // namespace bervasto
