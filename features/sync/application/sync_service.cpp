/*
 * Runs the device's synchronisation service. It owns a SyncManager, a LAN endpoint that accepts
 * links, and an optional discovery whose sightings of paired devices are dialled. start, stop and
 * dispose are serialised by lifecycle_ and delegate to startNow and stopNow, which do nothing when
 * the service is already in that state (tracked by started_). Incoming links, dialled links and
 * links made while pairing all end in the manager's onLink. The pending pairing code is the same
 * object the secret resolver was built with.
 */
#include "features/sync/application/sync_service.h"

#include "features/sync/application/peer_link.h"

#include <QTimer>

namespace bervasto {

Stream<LocalChange> debounceLocalWrites(const Stream<TableUpdate>& source, std::chrono::milliseconds quiet)
{
    return Stream<LocalChange>(
        [source, quiet](const Stream<LocalChange>::DataFn& onData, const Stream<LocalChange>::ErrorFn& onError) {
            // One timer per listener: each qualifying update restarts it, so only a gap of quiet
            // without one fires a single LocalChange. With 800 ms, writes at 0, 300 and 600 ms
            // give one change at 1400 ms.
            auto timer = std::make_shared<QTimer>();
            timer->setSingleShot(true);
            timer->setInterval(quiet);
            QObject::connect(timer.get(), &QTimer::timeout, [onData] { onData(LocalChange {}); });
            const std::weak_ptr<QTimer> weak = timer;
            auto upstream = std::make_shared<Subscription>(source.listen(
                [weak](const TableUpdate& update) {
                    const auto held = weak.lock();
                    // Remote merges and updates naming no tables do not count as local writes.
                    if (held && update.origin == UpdateOrigin::local && !update.tables.isEmpty())
                        held->start();
                },
                [onError](std::exception_ptr error) {
                    if (onError)
                        onError(std::move(error));
                }));
            return Subscription([timer, upstream] {
                upstream->cancel();
                timer->stop();
                QObject::disconnect(timer.get(), nullptr, nullptr, nullptr);
            });
        });
}

namespace {

// Runs a step of stop(); whatever goes wrong there, the next step still runs.
QCoro::Task<void> quietly(QCoro::Task<void> step)
{
    try {
        co_await step;
    } catch (...) {
    }
}

} // namespace

SyncService::SyncService(Params params)
    : params_(std::move(params))
    , pending_(std::make_shared<PendingPairingCode>())
{
    if (!params_.endpointFactory)
        params_.endpointFactory = [](EndpointParams endpoint) { return LanSyncEndpoint::bind(std::move(endpoint)); };
    resolver_ = std::make_shared<PeerSecretResolver>(params_.deviceId, params_.paired, params_.pairing, pending_);
}

std::shared_ptr<SyncService> SyncService::create(Params params)
{
    return std::shared_ptr<SyncService>(new SyncService(std::move(params)));
}

SyncService::~SyncService()
{
    // Normally stopped by dispose(); what is left is cut without waiting.
    QObject::disconnect(incoming_);
    peers_.cancel();
    managerStatuses_.cancel();
    // The endpoint is moved into a detached coroutine that owns it until its close ends, since
    // this object is going away.
    if (endpoint_)
        [](std::unique_ptr<LanSyncEndpoint> endpoint) -> QCoro::Task<void> { co_await quietly(endpoint->close()); }(
                                                          std::move(endpoint_));
    if (discoveryRunning_)
        [](std::shared_ptr<SyncDiscovery> discovery) -> QCoro::Task<void> { co_await quietly(discovery->stop()); }(
                                                         params_.discovery);
}

std::optional<quint16> SyncService::port() const
{
    if (!endpoint_)
        return std::nullopt;
    return endpoint_->port();
}

QCoro::Task<void> SyncService::start()
{
    const auto self = shared_from_this();
    // Held across startNow so that a concurrent stop or dispose waits; once disposed, start does
    // nothing.
    const auto guard = co_await lifecycle_.lock();
    if (disposed_)
        co_return;
    co_await startNow();
}

QCoro::Task<void> SyncService::startNow()
{
    if (started_)
        co_return;
    started_ = true;
    manager_ = SyncManager::create(params_.deviceId, params_.localChanges, params_.store, params_.hlc);
    const std::weak_ptr<SyncService> weak = weak_from_this();
    // Each list the manager publishes is kept as lastStatuses_ and republished on the service's
    // own stream, which outlives any one manager.
    managerStatuses_ = manager_->statuses().listen([weak](const QList<SyncPeerStatus>& list) {
        if (const auto self = weak.lock()) {
            self->lastStatuses_ = list;
            self->statuses_.publish(list);
        }
    });
    EndpointParams endpoint { params_.deviceId, params_.deviceName, resolver_->callback(), params_.timings };
    endpoint_ = co_await params_.endpointFactory(std::move(endpoint));
    incoming_ = QObject::connect(&endpoint_->server(), &LanSyncServer::connections, &endpoint_->server(),
        [weak](std::shared_ptr<PeerLink> link) {
            if (const auto self = weak.lock())
                self->onIncoming(std::move(link));
        });
    if (!params_.discovery)
        co_return;
    try {
        // Set before awaiting start, so stopNow still stops a discovery whose start failed
        // partway.
        discoveryRunning_ = true;
        co_await params_.discovery->start(params_.deviceId, params_.deviceName, endpoint_->port());
        peers_ = params_.discovery->peers().listen([weak](const DiscoveredPeer& peer) {
            if (const auto self = weak.lock())
                self->onPeer(peer);
        });
    } catch (...) {
        // Without discovery the listener still takes connections.
    }
}

QCoro::Task<void> SyncService::stop()
{
    const auto self = shared_from_this();
    const auto guard = co_await lifecycle_.lock();
    co_await stopNow();
}

QCoro::Task<void> SyncService::stopNow()
{
    if (!started_)
        co_return;
    // Steps run roughly in reverse of startNow, each through quietly, so a failing step does not
    // skip the rest.
    started_ = false;
    // A code on offer is withdrawn while stopped.
    pending_->clear();
    peers_.cancel();
    QObject::disconnect(incoming_);
    if (discoveryRunning_) {
        discoveryRunning_ = false;
        co_await quietly(params_.discovery->stop());
    }
    std::unique_ptr<LanSyncEndpoint> endpoint = std::move(endpoint_);
    if (endpoint)
        co_await quietly(endpoint->close());
    // The mirror is cut before the manager is disposed; the empty lists published below then tell
    // listeners that no peer is connected or discovered.
    managerStatuses_.cancel();
    std::shared_ptr<SyncManager> manager = std::move(manager_);
    if (manager)
        co_await quietly(manager->dispose());
    dialling_.clear();
    lastStatuses_.clear();
    discovered_.clear();
    const QList<SyncPeerStatus> noStatuses;
    const QList<DiscoveredPeer> noPeers;
    statuses_.publish(noStatuses);
    discoveredStream_.publish(noPeers);
}

QCoro::Task<void> SyncService::dispose()
{
    const auto self = shared_from_this();
    const auto guard = co_await lifecycle_.lock();
    co_await stopNow();
    // Set after stopping and under the lock, so a start queued behind this finds disposed_ and
    // returns.
    disposed_ = true;
    statuses_.close();
    discoveredStream_.close();
}

QString SyncService::showPairingCode()
{
    QString code = params_.pairing->newPairingCode();
    // The code stays on offer until an incoming link proves it, or until clearPairingCode, stopNow
    // or pairByEntering replaces it.
    pending_->offer(code);
    return code;
}

void SyncService::clearPairingCode()
{
    pending_->clear();
}

void SyncService::publishDiscovered()
{
    discoveredStream_.publish(discovered_);
}

void SyncService::onPeer(const DiscoveredPeer& peer)
{
    // Sightings of this device itself, or ones arriving while stopped, are ignored.
    if (peer.deviceId == params_.deviceId || !started_)
        return;
    // A device seen again replaces its entry in place, so the list holds one entry per device id.
    bool replaced = false;
    for (DiscoveredPeer& known : discovered_) {
        if (known.deviceId == peer.deviceId) {
            known = peer;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        discovered_.append(peer);
    publishDiscovered();
    dialPaired(peer);
}

QCoro::Task<void> SyncService::dialPaired(DiscoveredPeer peer)
{
    const auto self = shared_from_this();
    // One dial at a time per device: sightings close together would each open a connection.
    if (dialling_.contains(peer.deviceId))
        co_return;
    dialling_.insert(peer.deviceId);
    try {
        // Only a device with a stored secret is dialled, and not while a session with it already
        // runs.
        const std::optional<QString> secret = co_await params_.paired->secretFor(peer.deviceId);
        // The manager is captured before the dial. If a stop or restart replaced manager_ in the
        // meantime, the new link is closed rather than handed to a disposed manager.
        const std::shared_ptr<SyncManager> manager = manager_;
        if (secret && started_ && manager && !manager->hasSession(peer.deviceId) && endpoint_) {
            std::shared_ptr<PeerLink> link = co_await endpoint_->dial(peer);
            if (link) {
                if (manager_ == manager)
                    co_await manager->onLink(std::move(link), peer.name);
                else
                    co_await link->close();
            }
        }
    } catch (...) {
        // An unreachable or failing peer just stays unconnected.
    }
    // Reached on success and failure alike, so a later sighting can dial again.
    dialling_.remove(peer.deviceId);
}

void SyncService::onIncoming(std::shared_ptr<PeerLink> link)
{
    acceptIncoming(std::move(link));
}

QCoro::Task<void> SyncService::acceptIncoming(std::shared_ptr<PeerLink> link)
{
    const auto self = shared_from_this();
    try {
        const std::shared_ptr<SyncManager> manager = manager_;
        // With no manager (the service is stopped), the link is closed.
        if (!manager) {
            co_await link->close();
            co_return;
        }
        // It authenticated with the code on offer: remember it with the secret it proved, and
        // withdraw the code, so one code pairs one device.
        if (link->secret().fromPendingCode) {
            pending_->clear();
            PairedDevice device { link->deviceId(), link->name(), link->secret().secret };
            co_await params_.paired->upsert(std::move(device));
        }
        co_await manager->onLink(link, link->name());
        co_return;
    } catch (...) {
        // Not remembered: the link is not kept either.
    }
    // Any failure above, including a failed upsert or onLink, ends with the link closed.
    co_await quietly(link->close());
}

QCoro::Task<bool> SyncService::pairByEntering(QString code, DiscoveredPeer peer)
{
    const auto self = shared_from_this();
    // The entered code is put on offer for the dial. Whatever was on offer before, or nothing, is
    // put back on every exit: a failed dial, success or an exception.
    const std::optional<QString> kept = pending_->code();
    const auto restore = [this, kept] {
        if (kept)
            pending_->offer(*kept);
        else
            pending_->clear();
    };
    pending_->offer(code);
    std::shared_ptr<PeerLink> link;
    if (endpoint_)
        link = co_await endpoint_->dial(peer);
    if (!link) {
        restore();
        co_return false;
    }
    try {
        // The name the link reports is stored, falling back to the discovered name when it is
        // empty.
        const QString name = link->name().isEmpty() ? peer.name : link->name();
        PairedDevice device { link->deviceId(), name, link->secret().secret };
        co_await params_.paired->upsert(std::move(device));
        if (manager_)
            co_await manager_->onLink(link, peer.name);
        else
            co_await link->close();
    } catch (...) {
        restore();
        // The exception reaches the caller after the previous code is restored.
        throw;
    }
    restore();
    co_return true;
}

QCoro::Task<void> SyncService::unpair(QString deviceId)
{
    const auto self = shared_from_this();
    // The stored secret is removed first, so dialPaired no longer redials the device once its
    // session is dropped.
    co_await params_.paired->remove(deviceId);
    const std::shared_ptr<SyncManager> manager = manager_;
    if (manager)
        co_await manager->dropPeer(deviceId);
}

} // namespace bervasto
