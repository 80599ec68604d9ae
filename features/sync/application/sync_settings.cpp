#include "features/sync/application/sync_settings.h"

#include "core/providers/core_providers.h"
#include "core/security/key_store.h"

namespace bervasto {

QCoro::Task<bool> SyncEnabledController::build(di::Ref ref)
{
    const auto store = ref.watch(keyStoreProvider);
    const std::optional<QString> stored = co_await store->read(kSyncEnabledKey);
    co_return stored == QStringLiteral("true");
}

QCoro::Task<void> SyncEnabledController::set(bool on)
{
    // Read before the state changes: the store of the current build.
    const auto store = ref().read(keyStoreProvider);
    setState(on);
    co_await store->write(kSyncEnabledKey, on ? QStringLiteral("true") : QStringLiteral("false"));
}

const di::AsyncNotifierProvider<SyncEnabledController> syncEnabledProvider { "syncEnabledProvider" };

} // namespace bervasto
