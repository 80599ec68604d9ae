/*
 * Wires synchronisation into the provider graph. One SyncService is built from the database, the
 * device identity, the key store and the clock, and a runner starts or stops it according to the
 * enabled setting. Streams and a future expose its discovered peers, its session statuses and the
 * paired devices. Start, stop and dispose run as detached coroutines that swallow failures, so no
 * provider waits on the network. The peer and status streams begin with the service's current list
 * on the next event-loop turn, then follow what it publishes.
 */
#include "features/sync/application/sync_providers.h"

#include "core/db/app_database.h"
#include "core/providers/core_providers.h"
#include "core/security/key_store.h"
#include "features/sync/application/dns_sd_discovery.h"
#include "features/sync/application/sync_service.h"
#include "features/sync/application/sync_settings.h"
#include "features/sync/data/database_sync_store.h"

#include <QTimer>

namespace bervasto {

namespace {

// Quiet time after the last local table write before one push is signalled; writes closer together
// than this keep postponing it.
constexpr std::chrono::milliseconds kPushDebounce { 800 };

// Started or stopped without anyone waiting; a failure leaves the service as it is.
QCoro::Task<void> run(std::shared_ptr<SyncService> service, bool start)
{
    try {
        if (start)
            co_await service->start();
        else
            co_await service->stop();
    } catch (...) {
    }
}

QCoro::Task<void> disposeService(std::shared_ptr<SyncService> service)
{
    try {
        co_await service->dispose();
    } catch (...) {
    }
}

// The service's list now, then every list it publishes. The first comes on the next turn, unless a
// newer one came first.
template <typename T>
Stream<T> startingWith(const std::shared_ptr<SyncService>& service, T (SyncService::*current)() const,
    Stream<T> (SyncService::*later)() const)
{
    const std::weak_ptr<SyncService> weak = service;
    // Each listener gets its own subscription to the later stream plus one deferred delivery of
    // the current list. live and first are shared flags: an update that arrives before the timer
    // fires sets first to false, so a stale current list never follows a newer one, and cancelling
    // sets live to false so the timer callback sends nothing.
    return Stream<T>([weak, current, later](typename Stream<T>::DataFn onData, typename Stream<T>::ErrorFn onError) {
        const auto held = weak.lock();
        // A service that is already gone yields an empty subscription and no data.
        if (!held)
            return Subscription();
        auto live = std::make_shared<bool>(true);
        auto first = std::make_shared<bool>(true);
        Subscription updates = ((*held).*later)().listen(
            [onData, first](const T& value) {
                *first = false;
                onData(value);
            },
            std::move(onError));
        QTimer::singleShot(0, [weak, current, onData, live, first] {
            const auto service = weak.lock();
            if (service && *live && *first) {
                *first = false;
                onData(((*service).*current)());
            }
        });
        // Cancelling stops both the pending first delivery and the update subscription.
        return Subscription([live, updates = std::make_shared<Subscription>(std::move(updates))] {
            *live = false;
            updates->cancel();
        });
    });
}

} // namespace

const di::Provider<SyncDiscoveryFactory> syncDiscoveryFactoryProvider { "syncDiscoveryFactoryProvider",
    [](di::Ref) -> SyncDiscoveryFactory {
        return [] { return std::shared_ptr<SyncDiscovery>(std::make_shared<DnsSdDiscovery>()); };
    } };

const di::Provider<std::shared_ptr<SyncService>> syncServiceProvider { "syncServiceProvider",
    [](di::Ref ref) {
        const auto database = ref.watch(appDatabaseProvider);
        const QString deviceId = ref.watch(deviceIdProvider);
        const QString name = ref.watch(deviceNameProvider).valueOr(QString());
        const auto keyStore = ref.watch(keyStoreProvider);
        SyncService::Params params;
        params.deviceId = deviceId;
        params.deviceName = name;
        params.store = std::make_shared<DatabaseSyncStore>(database);
        params.paired = std::make_shared<PairedDevicesStore>(keyStore);
        params.pairing = std::make_shared<const PairingService>();
        params.discovery = ref.read(syncDiscoveryFactoryProvider)();
        params.localChanges = debounceLocalWrites(database->tableUpdates(), kPushDebounce);
        params.hlc = ref.read(hlcProvider);
        auto service = SyncService::create(std::move(params));
        // Disposal is started but not awaited; disposeService holds the service by value until it
        // finishes.
        ref.onDispose([service] { disposeService(service); });
        return service;
    } };

const di::Provider<void> syncRunnerProvider { "syncRunnerProvider", [](di::Ref ref) {
                                                 const bool enabled = ref.watch(syncEnabledProvider).valueOr(false);
                                                 std::shared_ptr<SyncService> service;
                                                 // If building the service throws, nothing is started
                                                 // or stopped.
                                                 try {
                                                     service = ref.watch(syncServiceProvider);
                                                 } catch (...) {
                                                     return;
                                                 }
                                                 // Not awaited; the service's lifecycle lock
                                                 // serialises this start or stop with any other one
                                                 // still running.
                                                 run(service, enabled);
                                             } };

const di::StreamProvider<QList<DiscoveredPeer>> discoveredPeersProvider { "discoveredPeersProvider",
    [](di::Ref ref) {
        const auto service = ref.watch(syncServiceProvider);
        return startingWith<QList<DiscoveredPeer>>(
            service, &SyncService::currentDiscovered, &SyncService::discoveredPeers);
    } };

const di::StreamProvider<QList<SyncPeerStatus>> syncStatusesProvider { "syncStatusesProvider",
    [](di::Ref ref) {
        const auto service = ref.watch(syncServiceProvider);
        return startingWith<QList<SyncPeerStatus>>(service, &SyncService::lastStatuses, &SyncService::statuses);
    } };

const di::FutureProvider<QList<PairedDevice>> pairedDevicesProvider { "pairedDevicesProvider",
    [](di::Ref ref) -> QCoro::Task<QList<PairedDevice>> {
        // A fresh store over the key store, separate from the PairedDevicesStore the service
        // holds.
        const auto store = std::make_shared<PairedDevicesStore>(ref.watch(keyStoreProvider));
        co_return co_await store->all();
    } };

} // namespace bervasto
