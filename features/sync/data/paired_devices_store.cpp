/*
 * Keeps the paired devices as one compact JSON array under a single key of the key store, reading
 * the whole list on every call and rewriting it whole on every change; secretFor, upsert and
 * remove all start from all(), and the changes end in save().
 */
#include "features/sync/data/paired_devices_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bervasto {

namespace {

// Text that is not a JSON array, any element that is not an object, and any object that does not
// read as a device all give an empty list, so one bad entry loses every device.
QList<PairedDevice> parse(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return {};
    QList<PairedDevice> devices;
    for (const auto& element : document.array()) {
        std::optional<PairedDevice> device
            = element.isObject() ? PairedDevice::fromJson(element.toObject()) : std::nullopt;
        if (!device)
            return {};
        devices.append(std::move(*device));
    }
    return devices;
}

// Removes every entry with that id, not only the first.
void dropId(QList<PairedDevice>& devices, const QString& deviceId)
{
    devices.removeIf([&](const PairedDevice& d) { return d.deviceId == deviceId; });
}

} // namespace

PairedDevicesStore::PairedDevicesStore(std::shared_ptr<KeyStore> keyStore)
    : keyStore_(std::move(keyStore))
{
}

QCoro::Task<QList<PairedDevice>> PairedDevicesStore::all()
{
    const std::optional<QString> stored = co_await keyStore_->read(kKey);
    // A missing or empty value is taken as no devices without trying to parse it.
    if (!stored || stored->isEmpty())
        co_return QList<PairedDevice> {};
    co_return parse(*stored);
}

QCoro::Task<std::optional<QString>> PairedDevicesStore::secretFor(QString deviceId)
{
    const QList<PairedDevice> devices = co_await all();
    for (const PairedDevice& device : devices) {
        if (device.deviceId == deviceId)
            co_return device.secret;
    }
    co_return std::nullopt;
}

QCoro::Task<void> PairedDevicesStore::upsert(PairedDevice device)
{
    QList<PairedDevice> devices = co_await all();
    // Dropping the old entry before appending moves the device to the end: upserting b into [a, b,
    // c] gives [a, c, b].
    dropId(devices, device.deviceId);
    devices.append(std::move(device));
    co_await save(devices);
}

QCoro::Task<void> PairedDevicesStore::remove(QString deviceId)
{
    QList<PairedDevice> devices = co_await all();
    dropId(devices, deviceId);
    co_await save(devices);
}

QCoro::Task<void> PairedDevicesStore::save(const QList<PairedDevice>& devices)
{
    QJsonArray array;
    for (const PairedDevice& device : devices)
        array.append(device.toJson());
    // Writes the full list, replacing whatever the key held before.
    co_await keyStore_->write(kKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

} // namespace bervasto
