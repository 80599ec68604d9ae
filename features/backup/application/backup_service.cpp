#include "features/backup/application/backup_service.h"

#include "features/backup/data/backup_files.h"
#include "features/common/application/background.h"
#include "features/sync/application/sync_engine.h"
#include "features/sync/data/database_sync_store.h"

#include "features/common/application/run_files.h"

#include "core/db/app_database.h"
#include "core/db/open_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace bervasto {

namespace {

// The backup's own connection, on a worker of its own: a backup of large documents must not hold
// up the UI thread.
std::shared_ptr<AppDatabase> openBackup(const QString& file, const QString& password, const QString& cipherQuery)
{
    return std::make_shared<AppDatabase>(
        encryptedNativeDatabase(file, password, cipherQuery, DatabaseConnection::Thread::worker));
}

// Runs work on the backup database, then closes it on every path; the work's failure comes after.
template <typename T, typename Work> QCoro::Task<T> withBackup(std::shared_ptr<AppDatabase> backup, Work work)
{
    std::exception_ptr failure;
    std::optional<T> result;
    try {
        result.emplace(co_await work(backup));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await backup->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

// The first statement, which opens the file. Backup files here are a private temporary file
// (export) or a private copy (import): the export's atomic save is what reaches the disk, so
// SQLite need not wait for the disk at each commit.
const QString kOpeningStatement = QStringLiteral("PRAGMA synchronous = OFF;");
const QString kBackupOrigin = QStringLiteral("backup");
const QString kImportCopyName = QStringLiteral("import.db");

} // namespace

QCoro::Task<void> removeInBackground(QTemporaryDir& folder)
{
    folder.setAutoRemove(false);
    auto removing = inBackground([path = folder.path()] { QDir(path).removeRecursively(); });
    co_await removing;
}

BackupService::BackupService(std::shared_ptr<AppDatabase> database, QString deviceId, std::shared_ptr<Hlc> hlc)
    : database_(std::move(database))
    , deviceId_(std::move(deviceId))
    , hlc_(std::move(hlc))
    , cipherQuery_(kCipherQuery)
{
}

QCoro::Task<void> BackupService::exportTo(QString file, QString password, std::function<void(double)> progress) const
{
    const auto live = database_;
    if (QFileInfo::exists(file) && !QFile::remove(file))
        throw BackupFileException(QStringLiteral("The old file cannot be removed"));
    // Every row as stored, stamps and deletion marks included, under the same schema and cipher.
    auto copying = live->copyInto(file, password.toUtf8(), cipherQuery_, std::move(progress));
    co_await copying;
}

QCoro::Task<int> BackupService::importFrom(QString file, QString password) const
{
    const auto live = database_;
    const auto hlc = hlc_;
    // The user's file is never opened for writing: opening may migrate it, so the merge reads a
    // private copy, removed with its folder on every path.
    QTemporaryDir folder(backupTemporaryFolderTemplate());
    if (!folder.isValid())
        throw BackupFileException(QStringLiteral("No private temporary folder can be made"));
    const QString copy = folder.filePath(kImportCopyName);
    auto copying = inBackground([file, copy] { copyIntoPrivateFile(file, copy); });
    co_await copying;
    // SQLite would take an empty file for a new database and merge nothing from it.
    if (QFileInfo(copy).size() == 0)
        throw BackupFileException(QStringLiteral("The file is empty"));
    // Opened on its own first: the key and the cipher are checked, and an older file is migrated
    // to our schema, in the copy.
    auto backup = openBackup(copy, password, cipherQuery_);
    auto opening = withBackup<bool>(std::move(backup), [](std::shared_ptr<AppDatabase> opened) -> QCoro::Task<bool> {
        co_await opened->directStatement(kOpeningStatement);
        co_return true;
    });
    co_await opening;
    // Then merged by SQL from the file itself, in one transaction: no row of it is held here.
    auto mergeRows = [live, hlc, copy, key = password.toUtf8()]() -> QCoro::Task<int> {
        DatabaseSyncStore store(live);
        const auto guard = co_await store.mergeLock().lock();
        // The merged rows go straight into the file, not into the log and then again into the
        // file at its checkpoint.
        auto holding = live->holdRollbackJournal();
        co_await holding;
        std::exception_ptr failure;
        MergeOutcome outcome;
        try {
            auto merging = store.mergeFile(copy, key);
            outcome = co_await merging;
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            auto releasing = live->releaseRollbackJournal();
            co_await releasing;
        } catch (...) {
            // The file stays on the rollback journal until it is next opened: as safe.
        }
        if (failure)
            std::rethrow_exception(failure);
        if (hlc && outcome.newest)
            hlc->receive(*outcome.newest);
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        co_return outcome.written;
    };
    auto importing = mergeRows();
    const int written = co_await importing;
    co_await removeInBackground(folder);
    co_return written;
}

} // namespace bervasto
