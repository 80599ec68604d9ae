#include "features/sync/presentation/devices_qml.h"

#include "core/di/container.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "features/sync/application/devices_view.h"
#include "features/sync/application/sync_providers.h"
#include "features/sync/application/sync_service.h"

#include <QPointer>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Sync);
BERVASTO_KEEP_QML_MODULE(Bervasto_StoredSettings);

namespace bervasto {

namespace {

std::shared_ptr<SyncService> serviceOf(const QObject* element)
{
    di::ProviderContainer* container = di::qmlContainerOf(element);
    if (!container)
        return {};
    try {
        return container->read(syncServiceProvider);
    } catch (...) {
        return {};
    }
}

QCoro::Task<void> pairWith(
    QPointer<DevicesActions> self, std::shared_ptr<SyncService> service, QString code, DiscoveredPeer peer)
{
    bool ok = false;
    try {
        ok = co_await service->pairByEntering(std::move(code), std::move(peer));
    } catch (...) {
        ok = false;
    }
    if (self) {
        self->refreshPaired();
        emit self->pairFinished(ok);
    }
}

QCoro::Task<void> forgetDevice(QPointer<DevicesActions> self, std::shared_ptr<SyncService> service, QString deviceId)
{
    try {
        co_await service->unpair(std::move(deviceId));
    } catch (...) {
        // Still listed: nothing else to show.
    }
    if (self) {
        self->refreshPaired();
        emit self->forgotten();
    }
}

} // namespace

std::unique_ptr<di::ListSource> PairedDevicesListModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, pairedTilesProvider,
        { { "deviceId", &PairedTile::deviceId }, { "name", &PairedTile::name }, { "title", &PairedTile::title },
            { "connected", &PairedTile::connected } },
        &PairedTile::deviceId);
}

std::unique_ptr<di::ListSource> NetworkPeersListModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, networkPeersProvider,
        { { "deviceId", [](const NetworkPeer& p) { return p.peer.deviceId; } },
            { "name", [](const NetworkPeer& p) { return p.peer.name; } }, { "title", &NetworkPeer::title },
            { "address", [](const NetworkPeer& p) { return p.peer.address; } } },
        [](const NetworkPeer& p) { return p.peer.deviceId; });
}

QString DevicesActions::showPairingCode()
{
    const auto service = serviceOf(this);
    if (!service)
        return {};
    withdrawn_ = service->withdrawnPairingCodes().listen([self = QPointer<DevicesActions>(this)](const QString& code) {
        if (self)
            emit self->codeWithdrawn(code);
    });
    return service->showPairingCode();
}

void DevicesActions::clearPairingCode()
{
    if (const auto service = serviceOf(this))
        service->clearPairingCode();
}

QString DevicesActions::spaced(const QString& code) const
{
    return spacedCode(code);
}

void DevicesActions::pair(const QString& code, const QString& deviceId, const QString& name, const QString& address)
{
    const auto service = serviceOf(this);
    if (!service) {
        emit pairFinished(false);
        return;
    }
    pairWith(QPointer<DevicesActions>(this), service, code, DiscoveredPeer { deviceId, name, address });
}

void DevicesActions::forget(const QString& deviceId)
{
    const auto service = serviceOf(this);
    if (!service) {
        emit forgotten();
        return;
    }
    forgetDevice(QPointer<DevicesActions>(this), service, deviceId);
}

void DevicesActions::refreshPaired()
{
    if (di::ProviderContainer* container = di::qmlContainerOf(this))
        container->invalidate(pairedDevicesProvider);
}

void setUpSyncFeature(QQmlEngine& engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    registerScreen(engine, QStringLiteral("DevicesScreen"), QStringLiteral("qrc:/Bervasto/Sync/DevicesScreen.qml"));
}

} // namespace bervasto

#include "moc_devices_qml.cpp"
