#include "features/sync/application/devices_view.h"

#include "core/di/container.h"
#include "features/sync/application/sync_providers.h"

#include <QSet>

namespace bervasto {

namespace {

QString titleOf(const QString& name, const QString& deviceId)
{
    return name.isEmpty() ? deviceId : name;
}

} // namespace

QList<PairedTile> pairedTiles(const QList<PairedDevice>& paired, const QList<SyncPeerStatus>& statuses)
{
    QSet<QString> connected;
    for (const SyncPeerStatus& status : statuses)
        connected.insert(status.deviceId);
    QList<PairedTile> tiles;
    tiles.reserve(paired.size());
    for (const PairedDevice& device : paired)
        tiles.append({ device.deviceId, device.name, titleOf(device.name, device.deviceId),
            connected.contains(device.deviceId) });
    return tiles;
}

QList<NetworkPeer> unpairedPeers(const QList<DiscoveredPeer>& discovered, const QList<PairedDevice>& paired)
{
    QSet<QString> pairedIds;
    for (const PairedDevice& device : paired)
        pairedIds.insert(device.deviceId);
    QList<NetworkPeer> peers;
    for (const DiscoveredPeer& peer : discovered)
        if (!pairedIds.contains(peer.deviceId))
            peers.append({ peer, titleOf(peer.name, peer.deviceId) });
    return peers;
}

QString spacedCode(const QString& code)
{
    QStringList digits;
    for (const QChar c : code)
        digits.append(QString(c));
    return digits.join(QLatin1Char(' '));
}

const di::Provider<QList<PairedTile>> pairedTilesProvider { "pairedTilesProvider",
    [](di::Ref ref) {
        return pairedTiles(ref.watch(pairedDevicesProvider).valueOr({}), ref.watch(syncStatusesProvider).valueOr({}));
    } };

const di::Provider<QList<NetworkPeer>> networkPeersProvider { "networkPeersProvider", [](di::Ref ref) {
                                                                 return unpairedPeers(
                                                                     ref.watch(discoveredPeersProvider).valueOr({}),
                                                                     ref.watch(pairedDevicesProvider).valueOr({}));
                                                             } };

} // namespace bervasto
