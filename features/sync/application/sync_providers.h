#pragma once

// The providers of synchronisation: the settings, the one sync service of the run and what it
// publishes, and the runner that starts and stops the service with the "sync_enabled" setting.

#include "core/di/provider.h"
#include "core/providers/stored_settings.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace bervasto {

class SyncService;
class SyncDiscovery;
struct DiscoveredPeer;
struct PairedDevice;
struct SyncPeerStatus;

// The two settings are rows of core/providers/stored_settings.h, which gives their providers
// (syncEnabledProvider, deviceNameProvider).
inline const QString& kSyncEnabledKey = syncEnabledSetting.key;
inline const QString& kSyncDeviceNameKey = deviceNameSetting.key;
inline const QString& kDefaultDeviceName = deviceNameSetting.fallback;

// Makes the discovery each new service uses: DNS-SD over the platform's channel.
using SyncDiscoveryFactory = std::function<std::shared_ptr<SyncDiscovery>()>;

extern const di::Provider<SyncDiscoveryFactory> syncDiscoveryFactoryProvider;
extern const di::Provider<std::shared_ptr<SyncService>> syncServiceProvider;
extern const di::Provider<void> syncRunnerProvider;
extern const di::StreamProvider<QList<DiscoveredPeer>> discoveredPeersProvider;
extern const di::StreamProvider<QList<SyncPeerStatus>> syncStatusesProvider;
extern const di::FutureProvider<QList<PairedDevice>> pairedDevicesProvider;

} // namespace bervasto
