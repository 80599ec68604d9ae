#pragma once

#include "features/sync/data/sync_store.h"

#include <QSet>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace bervasto {

class AppDatabase;

// The sync store over one AppDatabase. Its SQL names only the tables and columns the database
// declares; its writes are direct statements, announced as remote (lists refresh, no push starts).
class DatabaseSyncStore final : public SyncStore {
public:
    explicit DatabaseSyncStore(std::shared_ptr<AppDatabase> database);

    QCoro::Task<QList<RowChange>> changesSince() override;
    QCoro::Task<ExportSlice> exportSlice(ExportCursor from, qsizetype maxBytes) override;
    QCoro::Task<std::optional<RowChange>> get(QString table, QString id) override;
    QCoro::Task<void> apply(RowChange change) override;
    // The changes written in order in one transaction, as apply() writes each (a new backup).
    QCoro::Task<void> applyAll(QList<RowChange> changes);
    // Skips, and does not count, a change whose stamp does not parse, whose values' "id" or
    // "updated_at" is not its own id or stamp, whose values hold something no column can, or
    // whose enum column holds a name that is no value of its enum (a newer peer's): stored, it
    // could not be read back.
    // Runs in transactions of a few milliseconds each, so local edits are not held up.
    QCoro::Task<MergeOutcome> mergeNewer(QList<RowChange> changes) override;
    AsyncMutex& mergeLock() override { return *mergeLock_; }
    // Last writer wins for every row of the database file at `file` (a private copy, opened and
    // migrated to our schema before), keyed with `key`, as a set statement per table in one
    // transaction: no row is held in memory, and a file that fails part-way (damage) merges
    // nothing. The same rows are skipped as by mergeNewer; a row whose stamp does not parse or
    // whose id is not text fails the whole merge. A local row whose stamp does not parse keeps
    // its place and is given as the outcome's failure, after the other rows are merged.
    QCoro::Task<MergeOutcome> mergeFile(QString file, QByteArray key);

    // Table name to its declared columns, in the database's table order.
    using Columns = std::vector<std::pair<QString, QSet<QString>>>;
    const Columns& columns() const { return *columns_; }
    // Table name to its enum columns, each with the check of its value names.
    using EnumColumns = std::vector<std::pair<QString, std::vector<std::pair<QString, bool (*)(QStringView)>>>>;

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<const Columns> columns_;
    std::shared_ptr<const EnumColumns> enumColumns_;
    std::shared_ptr<AsyncMutex> mergeLock_;
};

} // namespace bervasto
