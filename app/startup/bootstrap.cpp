#include "app/startup/bootstrap.h"

#include "core/db/database_key.h"
#include "core/db/open_database.h"
#include "core/db/statement_gate.h"
#include "core/util/uuid.h"

namespace bervasto {
namespace {

// A read that holds the store until it has ended, even when its caller has given up on it.
QCoro::Task<std::optional<QString>> readHolding(std::shared_ptr<KeyStore> store, QString key)
{
    QCoro::Task<std::optional<QString>> read = store->read(key);
    std::optional<QString> value = co_await read;
    co_return value;
}

// The stored device id, or a new one written to the store. The read was started by the caller.
QCoro::Task<QString> deviceIdFrom(KeyStore& store, QCoro::Task<std::optional<QString>> read)
{
    const std::optional<QString> stored = co_await read;
    if (stored)
        co_return *stored;
    const QString id = newUuid();
    co_await store.write(kDeviceIdKey, id);
    co_return id;
}

} // namespace

QCoro::Task<Bootstrap> bootstrap(
    std::shared_ptr<KeyStore> store, std::shared_ptr<StatementGate> gate, ConversionReport conversionReport)
{
    const QString path = documentsDatabasePath();
    QCoro::Task<Bootstrap> booting = bootstrapAt(std::move(store), path, std::move(gate), std::move(conversionReport));
    Bootstrap boot = co_await booting;
    co_return boot;
}

QCoro::Task<Bootstrap> bootstrapAt(std::shared_ptr<KeyStore> store, QString databasePath,
    std::shared_ptr<StatementGate> gate, ConversionReport conversionReport)
{
    // Both reads go out at once (each is a round trip to the keyring); what is written on a first
    // run is written in the same order as ever: the key before the database, the id after it.
    QCoro::Task<std::optional<QString>> idRead = readHolding(store, kDeviceIdKey);
    const QString key = co_await getOrCreateDatabaseKey(*store, databasePath);
    std::shared_ptr<AppDatabase> database = gate
        ? openAppDatabaseBehind(gate, databasePath, key, std::move(conversionReport))
        : openAppDatabaseAt(databasePath, key);
    const QString deviceId = co_await deviceIdFrom(*store, std::move(idRead));
    co_return Bootstrap { std::move(database), deviceId };
}

} // namespace bervasto
