#include "features/sync/application/sync_engine.h"

#include "core/sync/hlc.h"

namespace bervasto {

SyncEngine::SyncEngine(std::shared_ptr<SyncStore> store, QString deviceId, std::shared_ptr<Hlc> hlc)
    : store_(std::move(store))
    , deviceId_(std::move(deviceId))
    , hlc_(std::move(hlc))
{
}

QCoro::Task<ChangeSet> SyncEngine::exportSince() const
{
    // The engine may be gone before the rows arrive: keep what the coroutine needs.
    const auto store = store_;
    ChangeSet set;
    set.originDeviceId = deviceId_;
    set.changes = co_await store->changesSince();
    co_return set;
}

QCoro::Task<int> SyncEngine::applyRemote(ChangeSet set) const
{
    const auto store = store_;
    const auto hlc = hlc_;
    const auto guard = co_await store->mergeLock().lock();
    const MergeOutcome outcome = co_await store->mergeNewer(std::move(set.changes));
    // Raised also when a later write failed: the rows before it are stored.
    if (hlc && outcome.newest)
        hlc->receive(*outcome.newest);
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return outcome.written;
}

} // namespace bervasto
