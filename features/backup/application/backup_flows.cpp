/*
 * Runs the backup flows behind the settings screen and turns each outcome into a note.
 * exportBackup reads the start time, builds the file in a private temporary folder through the
 * backup service, and asks for a target only once the file exists. It refuses the open database
 * and its side files and moves the file there on a background thread, then records the start time
 * through markBackedUp. importBackup hands the file and password to the service and reports the
 * merged count. Exceptions in either flow become fixed notes instead of reaching the screen.
 */
#include "features/backup/application/backup_flows.h"

#include "features/backup/application/backup_providers.h"
#include "features/backup/application/backup_service.h"
#include "features/backup/data/backup_files.h"
#include "features/backup/domain/backup_schedule.h"
#include "features/common/application/background.h"

#include "features/common/application/run_files.h"

#include "core/db/app_database.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "core/security/key_store.h"
#include "core/util/clock.h"
#include "core/util/formats.h"

#include <QTemporaryDir>

namespace bervasto {

QString backupImportedNote(int count)
{
    return QStringLiteral("تم استيراد ") + arabicNumber(count) + QStringLiteral(" عنصر");
}

// An empty password is treated as a cancel, so neither flow runs with one.
std::optional<QString> acceptedBackupPassword(const std::optional<QString>& typed)
{
    if (!typed || typed->isEmpty())
        return std::nullopt;
    return typed;
}

QCoro::Task<std::optional<QString>> exportBackup(di::ProviderContainer& container, QString password,
    ChooseBackupTarget chooseTarget, std::function<void(double)> progress)
{
    try {
        // The time is read before building, so both the file name's date and the recorded backup
        // time are the start.
        const QDateTime startedAt = container.read(clockProvider)->now();
        const QString name = backupFileName(startedAt.date());
        const auto service = container.read(backupServiceProvider);
        QTemporaryDir folder(backupTemporaryFolderTemplate()); // readable by this user only
        // Thrown here so that the catch below turns it into kBackupNotSavedNote.
        if (!folder.isValid())
            throw BackupFileException(QStringLiteral("No private temporary folder can be made"));
        const QString built = folder.filePath(name);
        auto building = service->exportTo(built, password, std::move(progress));
        co_await building;
        // The save dialog appears only after the backup is fully built.
        const std::optional<QString> target = co_await chooseTarget(name);
        // Saving over the open database (or its log) would leave the office's data unopenable.
        if (target && isDatabaseOrSideFile(*target, container.read(appDatabaseProvider)->path())) {
            co_await removeInBackground(folder);
            co_return kBackupOwnDatabaseNote;
        }
        if (target) {
            // The move runs off the UI thread; if it throws, the catch gives kBackupNotSavedNote.
            auto saving = inBackground([built, target = *target] { moveFileAtomically(built, target); });
            co_await saving;
        }
        co_await removeInBackground(folder);
        // A cancelled dialog records no backup time.
        if (!target)
            co_return std::nullopt;
        co_await markBackedUp(container, startedAt);
        co_return kBackupSavedNote;
    } catch (...) {
        co_return kBackupNotSavedNote;
    }
}

QCoro::Task<QString> importBackup(di::ProviderContainer& container, QString file, QString password)
{
    try {
        const auto service = container.read(backupServiceProvider);
        // count is the number of merged rows; a wrong password or a damaged file ends in the catch
        // below.
        const int count = co_await service->importFrom(file, password);
        co_return backupImportedNote(count);
    } catch (...) {
        co_return kBackupImportFailedNote;
    }
}

QCoro::Task<void> markBackedUp(di::ProviderContainer& container, QDateTime at)
{
    const auto store = container.read(keyStoreProvider);
    // The write is awaited before the invalidation, so lastBackupAtProvider rereads the new value
    // and not the old one.
    co_await store->write(kLastBackupKey, lastBackupText(at));
    container.invalidate(lastBackupAtProvider);
}

} // namespace bervasto
