#pragma once

// One device's side of the LAN link for tests and the reference-peer host: a key store in memory,
// the paired devices, a pairing code on offer, and the endpoint. Pairing follows the two ways the
// program pairs: a link that authenticated with the code on offer is remembered with the secret
// it used; entering a peer's code dials it and remembers it on success.

#include "features/sync/application/lan_endpoint.h"
#include "features/sync/application/pairing_service.h"
#include "support/memory_key_store.h"

#include <QList>

#include <memory>

namespace bervasto::test {

class LanDevice {
public:
    explicit LanDevice(QString id, QString name = {}, LinkTimings timings = {})
        : id(std::move(id))
        , name(std::move(name))
        , keyStore(std::make_shared<MemoryKeyStore>())
        , paired(std::make_shared<PairedDevicesStore>(keyStore))
        , pairing(std::make_shared<PairingService>())
        , pending(std::make_shared<PendingPairingCode>())
        , resolver(std::make_shared<PeerSecretResolver>(this->id, paired, pairing, pending))
        , timings(timings)
    {
    }

    EndpointParams params() const { return { id, name, resolver->callback(), timings }; }

    QCoro::Task<void> start()
    {
        endpoint = co_await LanSyncEndpoint::bind(params());
        QObject::connect(&endpoint->server(), &LanSyncServer::connections, &endpoint->server(),
            [this](const std::shared_ptr<PeerLink>& link) { onIncoming(link); });
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(endpoint->port()); }

    QString showCode()
    {
        QString code = pairing->newPairingCode();
        pending->offer(code);
        return code;
    }

    // Dials with the entered code on offer for the handshake's duration only.
    QCoro::Task<std::shared_ptr<PeerLink>> pairByEntering(QString code, QString address)
    {
        const std::optional<QString> kept = pending->code();
        pending->offer(code);
        DiscoveredPeer peer { {}, {}, address };
        std::shared_ptr<PeerLink> link = co_await endpoint->dial(std::move(peer));
        if (kept)
            pending->offer(*kept);
        else
            pending->clear();
        if (link) {
            PairedDevice device { link->deviceId(), link->name(), link->secret().secret };
            co_await paired->upsert(std::move(device));
            keep(link);
        }
        co_return link;
    }

    QCoro::Task<std::shared_ptr<PeerLink>> dial(QString address)
    {
        DiscoveredPeer peer { {}, {}, address };
        std::shared_ptr<PeerLink> link = co_await endpoint->dial(std::move(peer));
        if (link)
            keep(link);
        co_return link;
    }

    QString id;
    QString name;
    std::shared_ptr<MemoryKeyStore> keyStore;
    std::shared_ptr<PairedDevicesStore> paired;
    std::shared_ptr<PairingService> pairing;
    std::shared_ptr<PendingPairingCode> pending;
    std::shared_ptr<PeerSecretResolver> resolver;
    LinkTimings timings;
    std::unique_ptr<LanSyncEndpoint> endpoint;

    // Every link made, accepted ones and dialled ones, and what each received.
    struct Held {
        std::shared_ptr<PeerLink> link;
        QList<QJsonObject> received;
        bool ended = false;
        Subscription subscription;
    };
    QList<std::shared_ptr<Held>> links;
    int accepted = 0;

    // Called for each link as it is kept (after pairing, if any).
    std::function<void(const std::shared_ptr<PeerLink>&)> onLink;

private:
    void onIncoming(const std::shared_ptr<PeerLink>& link)
    {
        ++accepted;
        if (link->secret().fromPendingCode) {
            // One code pairs one device.
            pending->clear();
            auto task = [](std::shared_ptr<PairedDevicesStore> store, PairedDevice device) -> QCoro::Task<void> {
                co_await store->upsert(std::move(device));
            }(paired, PairedDevice { link->deviceId(), link->name(), link->secret().secret });
            Q_UNUSED(task);
        }
        keep(link);
    }

    void keep(const std::shared_ptr<PeerLink>& link)
    {
        auto held = std::make_shared<Held>();
        held->link = link;
        std::weak_ptr<Held> weak = held;
        held->subscription = link->listen(
            [weak](const ChangeSet& set) {
                if (auto h = weak.lock())
                    h->received.append(set.toJson());
            },
            [weak](const std::exception_ptr&) {
                if (auto h = weak.lock())
                    h->ended = true;
            },
            [weak] {
                if (auto h = weak.lock())
                    h->ended = true;
            });
        links.append(held);
        if (onLink)
            onLink(link);
    }
};

} // namespace bervasto::test
