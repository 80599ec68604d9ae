#pragma once

#include "bervasto/base/stream.h"
#include "core/db/database_connection.h"
#include "core/util/async_mutex.h"
#include "features/sync/application/broadcast.h"
#include "features/sync/application/lan_endpoint.h"
#include "features/sync/application/pairing_service.h"
#include "features/sync/application/sync_discovery.h"
#include "features/sync/application/sync_manager.h"

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace bervasto {

class Hlc;

// One signal per burst of local writes, `quiet` after the last one; writes of remote origin (sync,
// backup) give none. Each listening has its own timer and its own subscription to the source.
Stream<LocalChange> debounceLocalWrites(const Stream<TableUpdate>& source, std::chrono::milliseconds quiet);

// Runs synchronisation while started: the listener, the advertisement and browsing, and the sync
// manager. It dials paired peers as they are found, remembers peers that pair by code, and
// publishes the connected and the discovered peers. start(), stop() and dispose() run one at a
// time, in the order they were called, so nothing a start opens outlives a later stop.
class SyncService final : public std::enable_shared_from_this<SyncService> {
public:
    using EndpointFactory = std::function<QCoro::Task<std::unique_ptr<LanSyncEndpoint>>(EndpointParams)>;

    struct Params {
        QString deviceId;
        QString deviceName;
        std::shared_ptr<SyncStore> store;
        std::shared_ptr<PairedDevicesStore> paired;
        std::shared_ptr<const PairingService> pairing;
        std::shared_ptr<SyncDiscovery> discovery;
        Stream<LocalChange> localChanges;
        std::shared_ptr<Hlc> hlc; // raised by merges; may be null
        EndpointFactory endpointFactory; // LanSyncEndpoint::bind when empty
        LinkTimings timings {};
    };

    static std::shared_ptr<SyncService> create(Params params);
    ~SyncService();

    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    QCoro::Task<void> dispose();

    // A new code, on offer until cleared, until it pairs one device, or until stop.
    QString showPairingCode();
    void clearPairingCode();
    std::optional<QString> pendingPairingCode() const { return pending_->code(); }
    // Codes withdrawn after three wrong proofs against them.
    Stream<QString> withdrawnPairingCodes() const { return pending_->withdrawn(); }

    // Dials the peer with the code shown on it; true when the link authenticated, and the peer is
    // then remembered.
    QCoro::Task<bool> pairByEntering(QString code, DiscoveredPeer peer);
    // Forgets the device and ends its session.
    QCoro::Task<void> unpair(QString deviceId);

    Stream<QList<SyncPeerStatus>> statuses() const { return statuses_.stream(); }
    Stream<QList<DiscoveredPeer>> discoveredPeers() const { return discoveredStream_.stream(); }
    QList<SyncPeerStatus> lastStatuses() const { return lastStatuses_; }
    QList<DiscoveredPeer> currentDiscovered() const { return discovered_; }

    const QString& deviceId() const { return params_.deviceId; }
    const QString& deviceName() const { return params_.deviceName; }
    bool isStarted() const { return started_; }
    // The listener's port while it is open.
    std::optional<quint16> port() const;
    // What is running now, for tests: the manager, and whether the discovery is started.
    std::shared_ptr<SyncManager> manager() const { return manager_; }
    bool discoveryRunning() const { return discoveryRunning_; }

private:
    explicit SyncService(Params params);
    QCoro::Task<void> startNow();
    QCoro::Task<void> stopNow();
    void onPeer(const DiscoveredPeer& peer);
    QCoro::Task<void> dialPaired(DiscoveredPeer peer);
    void onIncoming(std::shared_ptr<PeerLink> link);
    QCoro::Task<void> acceptIncoming(std::shared_ptr<PeerLink> link);
    void publishDiscovered();

    Params params_;
    std::shared_ptr<PendingPairingCode> pending_;
    std::shared_ptr<PeerSecretResolver> resolver_;
    std::shared_ptr<SyncManager> manager_;
    std::unique_ptr<LanSyncEndpoint> endpoint_;
    QMetaObject::Connection incoming_;
    Subscription peers_;
    Subscription managerStatuses_;
    Broadcast<QList<SyncPeerStatus>> statuses_;
    QList<SyncPeerStatus> lastStatuses_;
    QList<DiscoveredPeer> discovered_;
    Broadcast<QList<DiscoveredPeer>> discoveredStream_;
    QSet<QString> dialling_;
    AsyncMutex lifecycle_;
    bool started_ = false;
    bool discoveryRunning_ = false;
    bool disposed_ = false;
};

} // namespace bervasto
