#pragma once

// The QML elements of Bervasto.Sync: the two lists of the devices screen and the screen's actions
// (its two settings are StoredSetting elements of Bervasto.StoredSettings). Each finds the
// provider container through the engine's scope.

#include "bervasto/base/stream.h"
#include "core/di/qml/qml_elements.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The paired devices in stored order: rows deviceId, name, title, connected.
class PairedDevicesListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PairedDevicesList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// The devices on the network that are not paired, in discovery order: rows deviceId, name, title,
// address.
class NetworkPeersListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(NetworkPeersList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// What the devices screen does through the sync service.
class DevicesActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicesActions)

public:
    using QObject::QObject;

    // A new code, on offer until clearPairingCode(); empty when the service cannot be had. When
    // wrong proofs withdraw it, codeWithdrawn(code) follows.
    Q_INVOKABLE QString showPairingCode();
    Q_INVOKABLE void clearPairingCode();
    // The code with its six digits apart.
    Q_INVOKABLE QString spaced(const QString& code) const;
    // Ends with pairFinished(ok).
    Q_INVOKABLE void pair(const QString& code, const QString& deviceId, const QString& name, const QString& address);
    // Ends with forgotten().
    Q_INVOKABLE void forget(const QString& deviceId);
    // Reads the paired devices again.
    Q_INVOKABLE void refreshPaired();

signals:
    void pairFinished(bool ok);
    void forgotten();
    void codeWithdrawn(const QString& code);

private:
    Subscription withdrawn_;
};

// Makes Bervasto.Sync known to the engine and registers the devices screen.
void setUpSyncFeature(QQmlEngine& engine);

} // namespace bervasto
