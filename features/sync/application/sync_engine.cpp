#include "features/sync/application/sync_engine.h"

#include "core/sync/hlc.h"
#include "features/sync/application/peer_link.h"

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

QCoro::Task<void> SyncEngine::sendExport(std::shared_ptr<PeerLink> link) const
{
    ChangeSet set = co_await exportSince();
    QCoro::Task<void> sending = link->sendExport(std::move(set));
    co_await sending;
}

namespace {

QCoro::Task<void> mergeReceived(SyncEngine engine, ChangeSet set, std::shared_ptr<bool> live)
{
    try {
        if (*live)
            co_await engine.applyRemote(std::move(set));
    } catch (...) {
        // A set that does not merge is dropped; the peer's next one is tried.
    }
}

} // namespace

QCoro::Task<Subscription> SyncEngine::syncWith(std::shared_ptr<PeerLink> link, std::function<void()> onDone) const
{
    const SyncEngine engine = *this;
    auto live = std::make_shared<bool>(true);
    auto done = std::make_shared<std::function<void()>>(std::move(onDone));
    const auto finish = [done] {
        if (auto callback = std::exchange(*done, nullptr))
            callback();
    };
    Subscription incoming = link->listen([engine, live](ChangeSet set) { mergeReceived(engine, std::move(set), live); },
        [finish](const std::exception_ptr&) { finish(); }, finish);
    Subscription subscription([live, incoming = std::make_shared<Subscription>(std::move(incoming))] {
        *live = false;
        incoming->cancel();
    });
    co_await engine.sendExport(link);
    co_return subscription;
}

} // namespace bervasto
