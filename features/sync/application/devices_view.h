#pragma once

// What the devices screen lists, from the providers of synchronisation: the paired devices with
// whether each is connected now, and the devices on the network that are not paired. A provider
// that is loading or has failed counts as an empty list.

#include "core/di/provider.h"
#include "features/sync/application/sync_manager.h"
#include "features/sync/domain/discovered_peer.h"
#include "features/sync/domain/paired_device.h"

#include <QList>
#include <QString>

namespace bervasto {

struct PairedTile {
    QString deviceId;
    QString name;
    QString title; // the name, or the device id when the name is empty
    bool connected = false;

    bool operator==(const PairedTile&) const = default;
};

struct NetworkPeer {
    DiscoveredPeer peer;
    QString title; // the name, or the device id when the name is empty

    bool operator==(const NetworkPeer&) const = default;
};

QList<PairedTile> pairedTiles(const QList<PairedDevice>& paired, const QList<SyncPeerStatus>& statuses);
QList<NetworkPeer> unpairedPeers(const QList<DiscoveredPeer>& discovered, const QList<PairedDevice>& paired);
// "123456" as "1 2 3 4 5 6".
QString spacedCode(const QString& code);

extern const di::Provider<QList<PairedTile>> pairedTilesProvider;
extern const di::Provider<QList<NetworkPeer>> networkPeersProvider;

} // namespace bervasto
