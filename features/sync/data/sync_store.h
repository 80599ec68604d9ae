#pragma once

#include "features/sync/domain/row_change.h"

#include "core/util/async_mutex.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace bervasto {

// What a merge wrote: how many changes it handed to the table writes, the newest stamp among
// them, and the failure that stopped it, if one did (the writes before it stay).
struct MergeOutcome {
    int written = 0;
    std::optional<HlcTimestamp> newest;
    std::exception_ptr failure;
};

// Where a full export read in slices stands: the table (its place in the database's order) and
// the last rowid read from it.
struct ExportCursor {
    int table = 0;
    qint64 afterRowid = 0;
    bool done = false;
};

// Some rows of a full export, a table at a time, and where the next slice starts.
struct ExportSlice {
    QList<RowChange> changes;
    // The length of each change's text in a change set.
    QList<qsizetype> textBytes;
    ExportCursor next;
};

// Where synchronisation reads and writes whole rows.
class SyncStore {
public:
    virtual ~SyncStore() = default;

    // Every row with a stamp, deleted ones included, in stamp order.
    virtual QCoro::Task<QList<RowChange>> changesSince() = 0;
    // The rows with a stamp after the cursor, deleted ones included, table by table in rowid order,
    // until their text reaches maxBytes (the last one may pass it) or the read has taken a few
    // milliseconds. A row whose id or stamp is not text, or whose stamp does not parse, fails the
    // slice. Rows written meanwhile behind the cursor go with the next export.
    virtual QCoro::Task<ExportSlice> exportSlice(ExportCursor from, qsizetype maxBytes) = 0;
    // The row with that id in that table, whatever its deleted flag; none for an unknown table.
    virtual QCoro::Task<std::optional<RowChange>> get(QString table, QString id) = 0;
    // Writes the whole row (nothing for an unknown table, or values without "id").
    virtual QCoro::Task<void> apply(RowChange change) = 0;
    // Last writer wins, change by change in order: a change is written when its table has no row
    // of that id or the local row's stamp is older. Each change's read, compare and write is done
    // at once, so nothing can come in between.
    virtual QCoro::Task<MergeOutcome> mergeNewer(QList<RowChange> changes) = 0;
    // Held by a merge for its whole run: one change set at a time per database.
    virtual AsyncMutex& mergeLock() = 0;
};

} // namespace bervasto
