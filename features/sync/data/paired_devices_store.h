#pragma once

#include "core/security/key_store.h"
#include "features/sync/domain/paired_device.h"

#include <QList>

#include <memory>

namespace bervasto {

// The paired devices, as a JSON array in the secure store. Every call reads the list afresh;
// content that does not read as a list of devices counts as no devices, while a failure of the
// store itself reaches the caller.
class PairedDevicesStore {
public:
    static inline const QString kKey = QStringLiteral("sync_paired_devices");

    explicit PairedDevicesStore(std::shared_ptr<KeyStore> keyStore);

    QCoro::Task<QList<PairedDevice>> all();
    QCoro::Task<std::optional<QString>> secretFor(QString deviceId);
    // Replaces any entry of the same id; the device goes to the end.
    QCoro::Task<void> upsert(PairedDevice device);
    QCoro::Task<void> remove(QString deviceId);

private:
    QCoro::Task<void> save(const QList<PairedDevice>& devices);

    std::shared_ptr<KeyStore> keyStore_;
};

} // namespace bervasto
