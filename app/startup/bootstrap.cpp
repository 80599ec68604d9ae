#include "app/startup/bootstrap.h"

#include "core/db/open_database.h"
#include "core/security/database_key.h"
#include "core/util/uuid.h"

namespace bervasto {
namespace {

QCoro::Task<QString> getOrCreateDeviceId(KeyStore& store)
{
    if (const std::optional<QString> stored = co_await store.read(kDeviceIdKey))
        co_return *stored;
    const QString id = newUuid();
    co_await store.write(kDeviceIdKey, id);
    co_return id;
}

} // namespace

QCoro::Task<Bootstrap> bootstrap(std::shared_ptr<KeyStore> store)
{
    const QString key = co_await getOrCreateDatabaseKey(*store);
    std::shared_ptr<AppDatabase> database = co_await openAppDatabase(key);
    const QString deviceId = co_await getOrCreateDeviceId(*store);
    co_return Bootstrap{std::move(database), deviceId};
}

QCoro::Task<Bootstrap> bootstrapAt(std::shared_ptr<KeyStore> store, QString databasePath)
{
    const QString key = co_await getOrCreateDatabaseKey(*store);
    std::shared_ptr<AppDatabase> database = openAppDatabaseAt(databasePath, key);
    const QString deviceId = co_await getOrCreateDeviceId(*store);
    co_return Bootstrap{std::move(database), deviceId};
}

} // namespace bervasto
