#include "features/sync/data/database_sync_store.h"

#include "core/db/app_database.h"
#include "core/util/background_release.h"
#include "features/sync/domain/change_set_text.h"

#include <QElapsedTimer>

#include <algorithm>
#include <map>

namespace bervasto {

namespace {

const QString kIdColumn = QStringLiteral("id");
const QString kStampColumn = QStringLiteral("updated_at");

// A merge's transaction ends after this long, so a local edit waits at most about as much.
constexpr qint64 kBatchMillis = 20;

const QSet<QString>* columnsOf(const DatabaseSyncStore::Columns& columns, const QString& table)
{
    for (const auto& entry : columns) {
        if (entry.first == table)
            return &entry.second;
    }
    return nullptr;
}

// Whether every enum column the change gives a value holds the name of one of its values (NULL is
// left to the column's constraint).
bool holdsKnownNames(const DatabaseSyncStore::EnumColumns& enums, const RowChange& change)
{
    for (const auto& table : enums) {
        if (table.first != change.table)
            continue;
        for (const auto& [column, isValueName] : table.second) {
            const auto value = change.values.constFind(column);
            if (value == change.values.cend() || value->isNull())
                continue;
            if (value->type() != SqlValue::Type::text || !isValueName(value->text()))
                return false;
        }
    }
    return true;
}

// The whole-row writes of one transaction, each column list's statement prepared once.
class RowWriter {
public:
    RowWriter(const Transaction& tx, const DatabaseSyncStore::Columns& columns)
        : tx_(tx)
        , columns_(columns)
    {
    }

    // Writes the row over its table's declared columns; does nothing for an unknown table, values
    // without "id", or a declared column whose value could not be read.
    void write(const RowChange& change)
    {
        const QSet<QString>* declared = columnsOf(columns_, change.table);
        if (!declared)
            return;
        for (const QString& key : change.unusable) {
            if (declared->contains(key))
                return;
        }
        QString names;
        QList<SqlValue> args;
        args.reserve(change.values.size());
        bool hasId = false;
        // Keys that are no column of ours (a peer of a newer schema) are left out.
        for (auto it = change.values.cbegin(); it != change.values.cend(); ++it) {
            const auto column = declared->constFind(it.key());
            if (column == declared->cend())
                continue;
            hasId = hasId || *column == kIdColumn;
            if (!names.isEmpty())
                names += QStringLiteral(", ");
            names += quoteIdentifier(*column);
            args.append(it.value());
        }
        if (!hasId)
            return;
        const QString key = change.table + u'\n' + names;
        auto found = statements_.find(key);
        if (found == statements_.end()) {
            QString marks;
            for (qsizetype i = 0; i < args.size(); ++i)
                marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
            const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3);")
                                    .arg(quoteIdentifier(change.table), names, marks);
            found = statements_.emplace(key, tx_.prepare(sql)).first;
        }
        found->second.run(args);
    }

    // The stamp text of the local row with that id, or none when there is no such row. A stamp
    // that is not text reads as the empty text, which no stamp parses from.
    std::optional<QString> localStamp(const QString& table, const QString& id)
    {
        auto found = lookups_.find(table);
        if (found == lookups_.end()) {
            const QString sql
                = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?;")
                      .arg(quoteIdentifier(kStampColumn), quoteIdentifier(table), quoteIdentifier(kIdColumn));
            found = lookups_.emplace(table, tx_.prepare(sql)).first;
        }
        std::optional<QString> stamp;
        found->second.run({ SqlValue(id) }, [&](const SqliteStatement& statement) {
            const SqliteCell cell = statement.cell(0);
            stamp = cell.type() == SqlValue::Type::text ? cell.text() : QString();
        });
        return stamp;
    }

private:
    const Transaction& tx_;
    const DatabaseSyncStore::Columns& columns_;
    std::map<QString, Transaction::Prepared> statements_;
    std::map<QString, Transaction::Prepared> lookups_;
};

// A change whose values carry another id or stamp than the change itself says would be judged by
// one stamp and written with another.
bool carriesItsOwnKey(const RowChange& change)
{
    const SqlValue id = change.values.value(kIdColumn);
    const SqlValue stamp = change.values.value(kStampColumn);
    return id.type() == SqlValue::Type::text && id.text() == change.id && stamp.type() == SqlValue::Type::text
        && stamp.text() == change.hlc;
}

struct Batch {
    qsizetype next = 0;
    int written = 0;
    std::optional<HlcTimestamp> newest;
    std::exception_ptr failure;
};

Batch mergeBatch(const Transaction& tx, const DatabaseSyncStore::Columns& columns,
    const DatabaseSyncStore::EnumColumns& enums, const QList<RowChange>& changes, qsizetype from)
{
    Batch batch;
    RowWriter writer(tx, columns);
    QElapsedTimer timer;
    timer.start();
    qsizetype i = from;
    try {
        for (; i < changes.size(); ++i) {
            if (i > from && timer.elapsed() >= kBatchMillis)
                break;
            const RowChange& change = changes[i];
            std::optional<HlcTimestamp> stamp;
            try {
                stamp = change.timestamp();
            } catch (const FormatException&) {
                continue;
            }
            if (!carriesItsOwnKey(change) || !change.unusable.isEmpty() || !holdsKnownNames(enums, change))
                continue;
            if (columnsOf(columns, change.table)) {
                const std::optional<QString> local = writer.localStamp(change.table, change.id);
                // On equal stamps the local row stays. A local stamp that does not parse fails.
                if (local && stamp->compareTo(HlcTimestamp::parse(*local)) <= 0)
                    continue;
                writer.write(change);
            }
            ++batch.written;
            if (!batch.newest || stamp->compareTo(*batch.newest) > 0)
                batch.newest = std::move(stamp);
        }
    } catch (...) {
        // SQLite itself rolled back (a full disk, an I/O error): nothing of this batch stays.
        if (!tx.active())
            throw;
        // Otherwise the writes before the failure stay: the batch commits them.
        batch.failure = std::current_exception();
        i = changes.size();
    }
    batch.next = i;
    return batch;
}

QString rowByIdSql(const QString& table)
{
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ?;").arg(quoteIdentifier(table), quoteIdentifier(kIdColumn));
}

// One lock per database, shared by every store over it.
std::shared_ptr<AsyncMutex> mergeLockFor(const AppDatabase* database)
{
    static std::map<const AppDatabase*, std::weak_ptr<AsyncMutex>> locks;
    std::erase_if(locks, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<AsyncMutex>& slot = locks[database];
    std::shared_ptr<AsyncMutex> lock = slot.lock();
    if (!lock) {
        lock = std::make_shared<AsyncMutex>();
        slot = lock;
    }
    return lock;
}

const QString kMergedSchema = QStringLiteral("merged");

// What the functions of a file merge saw, shared by its statements.
struct FileMerge {
    std::vector<bool (*)(QStringView)> enumChecks;
    std::optional<HlcTimestamp> newest;
    std::optional<QString> unjudged;
};

void defineMergeFunctions(const Transaction& tx, const std::shared_ptr<FileMerge>& merge)
{
    // The row's stamp: 1 when it is to be judged (and then the newest stamp seen is kept), 0 for
    // a row without a stamp; an id that is not text or a stamp that does not parse fails all.
    tx.defineFunction(QStringLiteral("bervasto_received"), 2, [merge](const SqlValue* args) {
        if (args[1].isNull())
            return SqlValue(qint64(0));
        if (args[0].type() != SqlValue::Type::text || args[1].type() != SqlValue::Type::text)
            throw FormatException(QStringLiteral("A row has no text id or stamp"));
        HlcTimestamp stamp = HlcTimestamp::parse(args[1].text());
        if (!merge->newest || stamp.compareTo(*merge->newest) > 0)
            merge->newest = std::move(stamp);
        return SqlValue(qint64(1));
    });
    // Whether a received stamp is newer than the local row's: on equal stamps the local row stays.
    tx.defineFunction(QStringLiteral("bervasto_newer"), 2, [merge](const SqlValue* args) {
        const HlcTimestamp received = HlcTimestamp::parse(args[0].text());
        const QString local = args[1].type() == SqlValue::Type::text ? args[1].text() : QString();
        try {
            return SqlValue(qint64(received.compareTo(HlcTimestamp::parse(local)) > 0));
        } catch (const FormatException&) {
            merge->unjudged = local;
            return SqlValue(qint64(0));
        }
    });
    // Whether an enum column's value is NULL or the name of one of its values.
    tx.defineFunction(QStringLiteral("bervasto_known_name"), 2, [merge](const SqlValue* args) {
        if (args[1].isNull())
            return SqlValue(qint64(1));
        const auto check = merge->enumChecks.at(size_t(args[0].integer()));
        return SqlValue(qint64(args[1].type() == SqlValue::Type::text && check(args[1].text())));
    });
}

// The set statement of one table: the file's rows over the columns both have, each inserted or,
// where the id is here, written over the local row when newer; `where` is the test of the file's
// rows that are taken.
QString mergeStatement(const TableInfo& table, const QSet<QString>& inFile, FileMerge& merge, QString& where)
{
    const QString name = quoteIdentifier(table.actualTableName());
    QStringList columns;
    QStringList picked;
    QStringList updates;
    where = QStringLiteral("bervasto_received(b.%1, b.%2)")
                .arg(quoteIdentifier(kIdColumn), quoteIdentifier(kStampColumn));
    for (const ColumnInfo& column : table.schema().columns) {
        const QString sqlName = QString::fromLatin1(column.sqlName);
        if (!inFile.contains(sqlName))
            continue;
        const QString quoted = quoteIdentifier(sqlName);
        columns.append(quoted);
        picked.append(QStringLiteral("b.") + quoted);
        if (sqlName != kIdColumn)
            updates.append(QStringLiteral("%1 = excluded.%1").arg(quoted));
        if (column.isValueName) {
            where += QStringLiteral(" AND bervasto_known_name(%1, b.%2)").arg(merge.enumChecks.size()).arg(quoted);
            merge.enumChecks.push_back(column.isValueName);
        }
    }
    return QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM %4.%1 AS b WHERE %5 "
                          "ON CONFLICT(%6) DO UPDATE SET %7 WHERE bervasto_newer(excluded.%8, main.%1.%8);")
        .arg(name, columns.join(QStringLiteral(", ")), picked.join(QStringLiteral(", ")),
            quoteIdentifier(kMergedSchema), where, quoteIdentifier(kIdColumn), updates.join(QStringLiteral(", ")),
            quoteIdentifier(kStampColumn));
}

} // namespace

DatabaseSyncStore::DatabaseSyncStore(std::shared_ptr<AppDatabase> database)
    : database_(std::move(database))
    , mergeLock_(mergeLockFor(database_.get()))
{
    auto columns = std::make_shared<Columns>();
    for (const TableInfo* table : database_->allTables()) {
        const QStringList names = table->columnNames();
        columns->emplace_back(table->actualTableName(), QSet<QString>(names.begin(), names.end()));
    }
    columns_ = std::move(columns);
    auto enums = std::make_shared<EnumColumns>();
    for (const TableInfo* table : database_->allTables()) {
        std::vector<std::pair<QString, bool (*)(QStringView)>> checks;
        for (const ColumnInfo& column : table->schema().columns)
            if (column.isValueName)
                checks.emplace_back(QString::fromLatin1(column.sqlName), column.isValueName);
        if (!checks.empty())
            enums->emplace_back(table->actualTableName(), std::move(checks));
    }
    enumColumns_ = std::move(enums);
}

QCoro::Task<QList<RowChange>> DatabaseSyncStore::changesSince()
{
    // One read of every table in one transaction, sorted on the database's thread.
    return database_->transaction([columns = columns_](Transaction& tx) {
        QList<RowChange> rows;
        for (const auto& table : *columns) {
            const QList<SqlRow> found
                = tx.directSelect(QStringLiteral("SELECT * FROM %1;").arg(quoteIdentifier(table.first)));
            for (const SqlRow& row : found) {
                if (!row.value(kStampColumn).isNull())
                    rows.append(RowChange::fromRow(table.first, row));
            }
        }
        std::vector<std::pair<HlcTimestamp, qsizetype>> order;
        order.reserve(size_t(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i)
            order.emplace_back(rows[i].timestamp(), i);
        std::stable_sort(
            order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first.compareTo(b.first) < 0; });
        QList<RowChange> sorted;
        sorted.reserve(rows.size());
        for (const auto& entry : order)
            sorted.append(std::move(rows[entry.second]));
        return sorted;
    });
}

QCoro::Task<ExportSlice> DatabaseSyncStore::exportSlice(ExportCursor from, qsizetype maxBytes)
{
    return database_->transaction([columns = columns_, from, maxBytes](Transaction& tx) {
        ExportSlice slice;
        ExportCursor& at = slice.next;
        at = from;
        qsizetype bytes = 0;
        QElapsedTimer timer;
        timer.start();
        const auto full
            = [&] { return !slice.changes.isEmpty() && (bytes >= maxBytes || timer.elapsed() >= kBatchMillis); };
        while (!at.done && !full()) {
            if (at.table >= int(columns->size())) {
                at.done = true;
                break;
            }
            const QString& table = (*columns)[size_t(at.table)].first;
            // The rowid comes first and stays out of the row: it is no column of the table.
            Transaction::Prepared rows = tx.prepare(
                QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid > ? ORDER BY rowid;").arg(quoteIdentifier(table)));
            QStringList names;
            bool stopped = false;
            rows.runWhile({ SqlValue(at.afterRowid) }, [&](const SqliteStatement& statement) {
                at.afterRowid = statement.column(0).integer();
                if (names.isEmpty()) {
                    for (int i = 0; i < statement.columnCount(); ++i)
                        names.append(statement.columnName(i));
                }
                SqlRow row;
                for (int i = 1; i < statement.columnCount(); ++i)
                    row.insert(names[i], statement.column(i));
                if (!row.value(kStampColumn).isNull()) {
                    RowChange change = RowChange::fromRow(table, std::move(row));
                    // As in a whole export: a stamp that does not parse fails it.
                    (void)change.timestamp();
                    const qsizetype length = ChangeSetWriter::lengthOf(change);
                    bytes += length + (slice.changes.isEmpty() ? 0 : 1);
                    slice.changes.append(std::move(change));
                    slice.textBytes.append(length);
                }
                stopped = full();
                return !stopped;
            });
            if (!stopped) {
                ++at.table;
                at.afterRowid = 0;
            }
        }
        if (at.table >= int(columns->size()))
            at.done = true;
        return slice;
    });
}

QCoro::Task<std::optional<RowChange>> DatabaseSyncStore::get(QString table, QString id)
{
    if (!columnsOf(*columns_, table))
        co_return std::nullopt;
    QString sql = rowByIdSql(table);
    QList<SqlValue> args;
    args.append(SqlValue(id));
    const QList<SqlRow> rows = co_await database_->directSelect(std::move(sql), std::move(args));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return RowChange::fromRow(table, rows.front());
}

QCoro::Task<void> DatabaseSyncStore::apply(RowChange change)
{
    return applyAll({ std::move(change) });
}

QCoro::Task<void> DatabaseSyncStore::applyAll(QList<RowChange> changes)
{
    return database_->transaction([columns = columns_, changes = std::move(changes)](Transaction& tx) {
        RowWriter writer(tx, *columns);
        for (const RowChange& change : changes)
            writer.write(change);
    });
}

QCoro::Task<MergeOutcome> DatabaseSyncStore::mergeNewer(QList<RowChange> changes)
{
    const auto database = database_;
    const auto columns = columns_;
    const auto enums = enumColumns_;
    MergeOutcome outcome;
    qsizetype next = 0;
    while (next < changes.size()) {
        Batch batch;
        try {
            auto job = [columns, enums, changes, next](
                           Transaction& tx) { return mergeBatch(tx, *columns, *enums, changes, next); };
            auto running = database->transaction(std::move(job));
            batch = co_await running;
        } catch (...) {
            outcome.failure = std::current_exception();
            break;
        }
        outcome.written += batch.written;
        if (batch.newest && (!outcome.newest || batch.newest->compareTo(*outcome.newest) > 0))
            outcome.newest = std::move(batch.newest);
        if (batch.failure) {
            outcome.failure = batch.failure;
            break;
        }
        next = batch.next;
    }
    // The received rows, documents and all, are freed off the UI thread.
    releaseInBackground(std::move(changes));
    co_return outcome;
}

QCoro::Task<MergeOutcome> DatabaseSyncStore::mergeFile(QString file, QByteArray key)
{
    const auto database = database_;
    std::vector<const TableInfo*> tables(database->allTables().begin(), database->allTables().end());
    auto job = [tables = std::move(tables)](Transaction& tx) {
        auto merge = std::make_shared<FileMerge>();
        defineMergeFunctions(tx, merge);
        MergeOutcome outcome;
        for (const TableInfo* table : tables) {
            const QString name = quoteIdentifier(table->actualTableName());
            const auto columnsIn = [&tx, &name](const QString& schema) {
                QStringList names;
                for (const SqlRow& column :
                    tx.directSelect(QStringLiteral("PRAGMA %1.table_info(%2);").arg(quoteIdentifier(schema), name)))
                    names.append(column.value(QStringLiteral("name")).text());
                return names;
            };
            const QStringList fileColumns = columnsIn(kMergedSchema);
            const QSet<QString> inFile(fileColumns.begin(), fileColumns.end());
            if (!inFile.contains(kIdColumn) || !inFile.contains(kStampColumn))
                continue;
            QString where;
            const QString statement = mergeStatement(*table, inFile, *merge, where);
            // Into an empty table of the same columns every row is new: when none is to be skipped,
            // SQLite copies the stored rows as they are, without taking each apart.
            const bool empty = tx.directSelect(QStringLiteral("SELECT 1 FROM main.%1 LIMIT 1;").arg(name)).isEmpty();
            if (empty && fileColumns == columnsIn(QStringLiteral("main"))) {
                const QList<SqlRow> skipped
                    = tx.directSelect(QStringLiteral("SELECT count(*) FROM %1.%2 AS b WHERE NOT (%3);")
                                          .arg(quoteIdentifier(kMergedSchema), name, where));
                if (!skipped.isEmpty() && skipped.front().first() == SqlValue(0)) {
                    tx.directStatement(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%1;")
                                           .arg(name, quoteIdentifier(kMergedSchema)));
                    outcome.written += int(tx.changes());
                    continue;
                }
            }
            tx.directStatement(statement);
            outcome.written += int(tx.changes());
        }
        outcome.newest = merge->newest;
        if (merge->unjudged)
            outcome.failure = std::make_exception_ptr(
                FormatException(QStringLiteral("Invalid HLC timestamp: ") + *merge->unjudged));
        return outcome;
    };
    auto merging = database->transactionWithAttached(std::move(file), std::move(key), kMergedSchema, std::move(job));
    co_return co_await merging;
}

} // namespace bervasto
