/*
 * Wires the backup feature into the provider container. It builds the backup service from the
 * shared database, the device id and the Hlc, and reads the last backup's time from the key store
 * without blocking. The reminder flag is worked out from the client and case lists, that time and
 * the clock, and it follows every provider it watches.
 */
#include "features/backup/application/backup_providers.h"

#include "features/backup/application/backup_service.h"
#include "features/backup/domain/backup_schedule.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "core/security/key_store.h"
#include "core/util/clock.h"

namespace bervasto {

const di::Provider<std::shared_ptr<BackupService>> backupServiceProvider { "backupServiceProvider",
    [](di::Ref ref) {
        return std::make_shared<BackupService>(
            ref.watch(appDatabaseProvider), ref.watch(deviceIdProvider), ref.watch(hlcProvider));
    } };

const di::FutureProvider<std::optional<QDateTime>> lastBackupAtProvider { "lastBackupAtProvider",
    [](di::Ref ref) -> QCoro::Task<std::optional<QDateTime>> {
        const auto store = ref.watch(keyStoreProvider);
        // A missing entry gives none. Stored text that parseLastBackup cannot read also gives
        // none.
        const std::optional<QString> text = co_await store->read(kLastBackupKey);
        if (!text)
            co_return std::nullopt;
        co_return parseLastBackup(*text);
    } };

const di::Provider<bool> backupDueProvider { "backupDueProvider",
    [](di::Ref ref) {
        // valueOr({}) turns a loading or failed list into an empty one. One row in either list is
        // enough.
        const bool hasRecords = !ref.watch(allClientsProvider).valueOr({}).isEmpty()
            || !ref.watch(allCasesProvider).valueOr({}).isEmpty();
        if (!hasRecords)
            return false;
        const auto last = ref.watch(lastBackupAtProvider);
        // While the future has no value yet, the time counts as none, and isBackupDue then returns
        // true.
        const std::optional<QDateTime> at = last.value ? *last.value : std::nullopt;
        // true is passed because the record check above has already returned when there are no
        // records.
        return isBackupDue(true, at, ref.watch(clockProvider)->now());
    } };

} // namespace bervasto
