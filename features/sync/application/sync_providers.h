#pragma once

// The providers of synchronisation: the settings, the one sync service of the run and what it
// publishes, and the runner that starts and stops the service with the "sync_enabled" setting.

#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace bervasto {

class SyncService;
class SyncDiscovery;
class SyncEnabledController;
class DeviceNameController;
struct DiscoveredPeer;
struct PairedDevice;
struct SyncPeerStatus;

inline const QString kSyncEnabledKey = QStringLiteral("sync_enabled");
inline const QString kSyncDeviceNameKey = QStringLiteral("sync_device_name");
inline const QString kDefaultDeviceName = QStringLiteral("الحاسوب");

// Makes the discovery each new service uses: DNS-SD over the platform's channel.
using SyncDiscoveryFactory = std::function<std::shared_ptr<SyncDiscovery>()>;

extern const di::AsyncNotifierProvider<SyncEnabledController> syncEnabledProvider;
extern const di::AsyncNotifierProvider<DeviceNameController> deviceNameProvider;
extern const di::Provider<SyncDiscoveryFactory> syncDiscoveryFactoryProvider;
extern const di::Provider<std::shared_ptr<SyncService>> syncServiceProvider;
extern const di::Provider<void> syncRunnerProvider;
extern const di::StreamProvider<QList<DiscoveredPeer>> discoveredPeersProvider;
extern const di::StreamProvider<QList<SyncPeerStatus>> syncStatusesProvider;
extern const di::FutureProvider<QList<PairedDevice>> pairedDevicesProvider;

} // namespace bervasto
