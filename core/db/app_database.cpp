#include "core/db/app_database.h"

#include "core/db/database_errors.h"
#include "core/db/schema.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace bervasto {

namespace detail {

// --- Announcements ---

Subscription UpdateHub::listen(std::function<void(const TableUpdate&)> listener)
{
    const quint64 id = next_++;
    listeners_->emplace(id, std::move(listener));
    std::weak_ptr<Listeners> weak = listeners_;
    return Subscription([weak, id] {
        if (auto listeners = weak.lock())
            listeners->erase(id);
    });
}

void UpdateHub::publish(const TableUpdate& update)
{
    // Listeners may come and go while we call them: walk a snapshot of the ids.
    std::vector<quint64> ids;
    ids.reserve(listeners_->size());
    for (const auto& entry : *listeners_)
        ids.push_back(entry.first);
    const auto keep = listeners_;
    for (quint64 id : ids) {
        const auto found = keep->find(id);
        if (found == keep->end())
            continue;
        const auto listener = found->second;
        try {
            listener(update);
        } catch (...) {
            // One listener's failure must not keep the others from hearing of the write.
        }
    }
}

// --- Statements ---

namespace {

// Runs the statement(s) of `body` and adds what they wrote to `into`, also when they fail (writes
// of a failed statement inside a transaction are still part of it).
template <typename Body> void recordWrites(JobContext& context, RecordedWrites& into, Body body)
{
    context.sqlite.startRecordingWrites();
    try {
        body();
    } catch (...) {
        into.unite(context.sqlite.takeRecordedWrites());
        throw;
    }
    into.unite(context.sqlite.takeRecordedWrites());
}

} // namespace

void SelectParts::addWhere(Expression e)
{
    where = where ? (*where && e) : std::move(e);
}

QString SelectParts::sql() const
{
    QString text = QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("NULL") : columns)
        + QStringLiteral(" FROM ") + from;
    for (const QString& join : joins)
        text += u' ' + join;
    if (where)
        text += QStringLiteral(" WHERE ") + where->sql;
    for (qsizetype i = 0; i < order.size(); ++i)
        text += (i ? QStringLiteral(", ") : QStringLiteral(" ORDER BY ")) + order[i].sql;
    if (limit) {
        text += QStringLiteral(" LIMIT ?");
        if (offset)
            text += QStringLiteral(" OFFSET ?");
    }
    return text + u';';
}

QList<SqlValue> SelectParts::args() const
{
    QList<SqlValue> all = joinArgs;
    if (where)
        all.append(where->args);
    if (limit) {
        all.append(SqlValue(*limit));
        if (offset)
            all.append(SqlValue(*offset));
    }
    return all;
}

qint64 insertRow(JobContext& context, const TableSchema& table, const QList<std::pair<QString, SqlValue>>& values,
    bool updateOnConflict)
{
    const QString name = quoteIdentifier(QString::fromLatin1(table.sqlName));
    QString sql = QStringLiteral("INSERT INTO ") + name;
    QList<SqlValue> args;
    if (values.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES;");
    } else {
        QString columns;
        QString marks;
        QString updates;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString column = quoteIdentifier(values[i].first);
            if (i) {
                columns += QStringLiteral(", ");
                marks += QStringLiteral(", ");
                updates += QStringLiteral(", ");
            }
            columns += column;
            marks += u'?';
            updates += column + QStringLiteral(" = \"excluded\".") + column;
            args.append(values[i].second);
        }
        sql += QStringLiteral(" (") + columns + QStringLiteral(") VALUES (") + marks + u')';
        if (updateOnConflict)
            sql += QStringLiteral(" ON CONFLICT(\"id\") DO UPDATE SET ") + updates;
        sql += u';';
    }
    recordWrites(context, context.localWrites, [&] { context.sqlite.execute(sql, args); });
    // Announced even when the hook saw no row: a table without rowids re-runs its lists whole.
    context.localWrites.tables.insert(QString::fromLatin1(table.sqlName));
    return context.sqlite.lastInsertRowid();
}

qint64 updateRows(JobContext& context, const TableSchema& table, const QString& from,
    const QList<std::pair<QString, SqlValue>>& values, const std::optional<Expression>& where)
{
    if (values.isEmpty())
        return 0;
    QString sql = QStringLiteral("UPDATE ") + from + QStringLiteral(" SET ");
    QList<SqlValue> args;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += quoteIdentifier(values[i].first) + QStringLiteral(" = ?");
        args.append(values[i].second);
    }
    if (where) {
        sql += QStringLiteral(" WHERE ") + where->sql;
        args.append(where->args);
    }
    sql += u';';
    qint64 changed = 0;
    recordWrites(context, context.localWrites, [&] { changed = context.sqlite.execute(sql, args); });
    if (changed > 0)
        context.localWrites.tables.insert(QString::fromLatin1(table.sqlName));
    return changed;
}

QList<SqlRow> directSelect(JobContext& context, const QString& sql, const QList<SqlValue>& args)
{
    return context.sqlite.query(sql, args).toRows();
}

Attachment::Attachment(SqliteConnection& sqlite, const QString& file, const QByteArray& key, const QString& schema)
    : sqlite_(sqlite)
    , schema_(schema)
{
    // The key goes to the cipher as the bound bytes of the KEY value. ATTACH reads the file's schema
    // at once, so a key given afterwards (sqlite3_key_v2 on the schema) would come too late.
    sqlite_.execute(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?;").arg(quoteIdentifier(schema)),
        { SqlValue(file), SqlValue(key.isEmpty() ? QByteArray("") : key) });
}

Attachment::~Attachment()
{
    try {
        sqlite_.execute(QStringLiteral("DETACH DATABASE %1;").arg(quoteIdentifier(schema_)));
    } catch (const DatabaseException&) {
        // Detached when the connection closes.
    }
}

void directStatement(JobContext& context, const QString& sql, const QList<SqlValue>& args)
{
    recordWrites(context, context.remoteWrites, [&] {
        if (args.isEmpty())
            context.sqlite.execScript(sql);
        else
            context.sqlite.execute(sql, args);
    });
}

namespace {

// The order of a whole ordered list, total: rows that tie come by rowid, whatever plan SQLite takes.
SelectParts rowidsInOrder(const SelectParts& parts, const QString& rowidColumn)
{
    SelectParts order = parts;
    order.columns = rowidColumn;
    order.order.append(OrderingTerm { rowidColumn });
    return order;
}

} // namespace

OrderedScan::OrderedScan(const SelectParts& parts, const QString& rowidColumn)
{
    const SelectParts order = rowidsInOrder(parts, rowidColumn);
    orderSql_ = order.sql();
    SelectParts scan = parts;
    scan.columns += QStringLiteral(", ") + rowidColumn;
    scan.order.clear();
    scanSql_ = scan.sql();
    args_ = parts.args();
}

std::vector<qsizetype> OrderedScan::run(
    JobContext& context, const std::function<void(const SqliteStatement&)>& onRow) const
{
    SqliteConnection& sqlite = context.sqlite;
    const bool ownTransaction = !sqlite.inTransaction();
    if (ownTransaction)
        sqlite.execScript(QStringLiteral("BEGIN;"));
    std::vector<qint64> order;
    std::vector<std::pair<qint64, qsizetype>> scanned; // rowid, position in the scan
    try {
        sqlite.forEachStatementRow(
            orderSql_, args_, [&](const SqliteStatement& statement) { order.push_back(statement.cell(0).integer()); });
        scanned.reserve(order.size());
        sqlite.forEachStatementRow(scanSql_, args_, [&](const SqliteStatement& statement) {
            scanned.emplace_back(statement.cell(statement.columnCount() - 1).integer(), qsizetype(scanned.size()));
            onRow(statement);
        });
        if (ownTransaction)
            sqlite.execScript(QStringLiteral("COMMIT;"));
    } catch (...) {
        if (ownTransaction && sqlite.inTransaction())
            sqlite.execScript(QStringLiteral("ROLLBACK;"));
        throw;
    }
    // A table scan comes in rowid order; sort only if it did not.
    if (!std::is_sorted(scanned.begin(), scanned.end()))
        std::sort(scanned.begin(), scanned.end());
    std::vector<qsizetype> positions;
    positions.reserve(order.size());
    for (qint64 rowid : order) {
        const auto found = std::lower_bound(scanned.begin(), scanned.end(), std::pair<qint64, qsizetype>(rowid, 0));
        if (found != scanned.end() && found->first == rowid)
            positions.push_back(found->second);
    }
    return positions;
}

namespace {

// Where each rowid of `order` stands among `rowids` (positions of rowids not found are left out).
std::vector<qsizetype> positionsOf(const std::vector<qint64>& order, std::vector<std::pair<qint64, qsizetype>> rowids)
{
    if (!std::is_sorted(rowids.begin(), rowids.end()))
        std::sort(rowids.begin(), rowids.end());
    std::vector<qsizetype> positions;
    positions.reserve(order.size());
    for (qint64 rowid : order) {
        const auto found = std::lower_bound(rowids.begin(), rowids.end(), std::pair<qint64, qsizetype>(rowid, 0));
        if (found != rowids.end() && found->first == rowid)
            positions.push_back(found->second);
    }
    return positions;
}

// Finds rows by rowid among entries sorted by it: by their offset from the first rowid where the
// rowids are dense (as a table's mostly are), else by binary search. A list of 100,000 rows looked up
// row by row would otherwise spend its time in cache misses.
template <typename Entry> class RowidIndex {
public:
    explicit RowidIndex(std::vector<Entry>& entries)
        : entries_(entries)
    {
        if (entries.empty())
            return;
        first_ = entries.front().rowid;
        const quint64 span = quint64(entries.back().rowid) - quint64(first_);
        if (span >= 2 * quint64(entries.size()) + 1024)
            return;
        slots_.assign(size_t(span) + 1, -1);
        for (size_t i = 0; i < entries.size(); ++i)
            slots_[size_t(quint64(entries[i].rowid) - quint64(first_))] = qsizetype(i);
    }

    // The entry of the rowid, or nullptr.
    Entry* find(qint64 rowid) const
    {
        if (!slots_.empty()) {
            const quint64 slot = quint64(rowid) - quint64(first_);
            if (rowid < first_ || slot >= slots_.size() || slots_[size_t(slot)] < 0)
                return nullptr;
            return &entries_[size_t(slots_[size_t(slot)])];
        }
        const auto at = std::lower_bound(
            entries_.begin(), entries_.end(), rowid, [](const Entry& entry, qint64 id) { return entry.rowid < id; });
        return at != entries_.end() && at->rowid == rowid ? &*at : nullptr;
    }

private:
    std::vector<Entry>& entries_;
    qint64 first_ = 0;
    std::vector<qsizetype> slots_;
};

qint64 singleInteger(SqliteConnection& sqlite, const QString& sql, const QList<SqlValue>& args = {})
{
    qint64 value = 0;
    sqlite.forEachStatementRow(
        sql, args, [&](const SqliteStatement& statement) { value = statement.cell(0).integer(); });
    return value;
}

} // namespace

WatchedScan::WatchedScan(const SelectParts& parts, const TableSchema& table, const QString& rowidColumn)
    : schema_(&table)
    , columnCount_(int(table.columns.size()))
    , rowidColumn_(rowidColumn)
    , args_(parts.args())
{
    SelectParts scan = parts;
    scan.columns += QStringLiteral(", ") + rowidColumn;
    if (!parts.order.isEmpty() && !parts.limit) {
        // The rows in table order, and, when needed, the rowids in the requested order.
        scan.order.clear();
        orderSql_ = rowidsInOrder(parts, rowidColumn).sql();
        SelectParts count = parts;
        count.columns = QStringLiteral("count(*)");
        count.order.clear();
        countSql_ = count.sql();
        plainOrder_ = true;
        for (const OrderingTerm& term : parts.order) {
            if (term.table != schema_ || term.column < 0) {
                plainOrder_ = false;
            } else {
                orderColumns_ |= quint64(1) << std::min(term.column, 63);
                // NULL is the smallest value unless the term says otherwise.
                const bool nullsFirst
                    = term.nulls == NullsOrder::sqlDefault ? !term.descending : term.nulls == NullsOrder::first;
                orderKeys_.push_back({ term.column, term.descending, nullsFirst });
            }
        }
        if (!plainOrder_)
            orderKeys_.clear();
    }
    scanSql_ = scan.sql();
    scanParts_ = std::move(scan);
}

// The columns whose values can change where SQLite puts a row: those ordered by, and those of the
// table's indexes (which may decide the order the rows are visited in). Anything the plain column
// list cannot say (an index on an expression, a partial index) makes it every column.
quint64 WatchedScan::orderSensitiveColumns(JobContext& context)
{
    if (sensitive_ && sensitiveSchemaVersion_ == nextSchemaVersion_)
        return *sensitive_;
    quint64 columns = orderColumns_;
    SqliteConnection& sqlite = context.sqlite;
    const QString table = quoteIdentifier(QString::fromLatin1(schema_->sqlName));
    QStringList indexes;
    sqlite.forEachStatementRow(
        QStringLiteral("PRAGMA index_list(%1);").arg(table), {}, [&](const SqliteStatement& statement) {
            for (int i = 0; i < statement.columnCount(); ++i) {
                const QString name = statement.columnName(i);
                if (name == QLatin1String("name"))
                    indexes.append(statement.cell(i).text());
                else if (name == QLatin1String("partial") && statement.cell(i).integer() != 0)
                    columns = ~quint64(0);
            }
        });
    for (const QString& index : indexes) {
        sqlite.forEachStatementRow(QStringLiteral("PRAGMA index_info(%1);").arg(quoteIdentifier(index)), {},
            [&](const SqliteStatement& statement) {
                for (int i = 0; i < statement.columnCount(); ++i) {
                    if (statement.columnName(i) != QLatin1String("name"))
                        continue;
                    const SqliteCell cell = statement.cell(i);
                    const int column = cell.isNull() ? -1 : schema_->indexOf(cell.text());
                    columns |= column < 0 ? ~quint64(0) : quint64(1) << std::min(column, 63);
                }
            });
    }
    sensitive_ = columns;
    sensitiveSchemaVersion_ = nextSchemaVersion_;
    return columns;
}

const WatchedScan::Entry* WatchedScan::lastEntry(qint64 rowid) const
{
    const auto at = std::lower_bound(
        last_.begin(), last_.end(), rowid, [](const Entry& entry, qint64 id) { return entry.rowid < id; });
    return at != last_.end() && at->rowid == rowid ? &*at : nullptr;
}

std::vector<qsizetype> WatchedScan::run(JobContext& context, const TouchedRows& touched,
    const std::function<void(const SqliteStatement&)>& onMade, const std::function<void()>& forgetMade)
{
    SqliteConnection& sqlite = context.sqlite;
    const bool ordered = !orderSql_.isEmpty();
    // Only a whole ordered list can be patched: an unordered one comes in whatever order SQLite
    // visits the rows in.
    const bool patch
        = ordered && touched && hasLast_ && !unkept_ && qsizetype(touched->size()) <= RecordedWrites::kMostRowids;
    const bool ownTransaction = ordered && !sqlite.inTransaction();
    unkept_ = true;
    if (ownTransaction)
        sqlite.execScript(QStringLiteral("BEGIN;"));
    std::vector<qsizetype> sources;
    try {
        if (ordered)
            nextSchemaVersion_ = singleInteger(sqlite, QStringLiteral("PRAGMA schema_version;"));
        std::optional<std::vector<qsizetype>> patched;
        if (patch && nextSchemaVersion_ == lastSchemaVersion_) {
            patched = runTouched(context, *touched, onMade);
            if (!patched)
                forgetMade();
        }
        sources = patched ? std::move(*patched) : runWhole(context, onMade);
        if (ownTransaction)
            sqlite.execScript(QStringLiteral("COMMIT;"));
    } catch (...) {
        if (ownTransaction && sqlite.inTransaction())
            sqlite.execScript(QStringLiteral("ROLLBACK;"));
        next_.clear();
        nextOrder_.clear();
        throw;
    }
    return sources;
}

std::vector<qsizetype> WatchedScan::runWhole(
    JobContext& context, const std::function<void(const SqliteStatement&)>& onMade)
{
    SqliteConnection& sqlite = context.sqlite;
    const bool ordered = !orderSql_.isEmpty();
    next_.clear();
    next_.reserve(last_.size());
    // Per row of this run: where it stood in the last result, changed or not (-1: a new row).
    std::vector<qsizetype> lastPlaces;
    // Per row of this run: its source in the result (see run()).
    std::vector<qsizetype> rowSources;
    rowSources.reserve(last_.size());
    if (ordered)
        lastPlaces.reserve(last_.size());
    // The last order stays only for the same rows with the same values where it matters, under
    // the same schema (which could order them otherwise).
    bool sameOrder = ordered && plainOrder_ && hasLast_ && nextSchemaVersion_ == lastSchemaVersion_;
    const quint64 sensitive = sameOrder ? orderSensitiveColumns(context) : ~quint64(0);
    size_t cursor = 0;
    size_t found = 0;
    qsizetype madeCount = 0;
    sqlite.forEachStatementRow(scanSql_, args_, [&](const SqliteStatement& statement) {
        const qint64 rowid = statement.cell(columnCount_).integer();
        // A scan mostly comes in rowid order: look just past the last row found first.
        const Entry* before = nullptr;
        if (cursor < last_.size() && last_[cursor].rowid == rowid) {
            before = &last_[cursor++];
        } else {
            const auto at = std::lower_bound(
                last_.begin(), last_.end(), rowid, [](const Entry& entry, qint64 id) { return entry.rowid < id; });
            cursor = size_t(at - last_.begin());
            if (at != last_.end() && at->rowid == rowid)
                before = &last_[cursor++];
        }
        qsizetype place = -1;
        if (before) {
            ++found;
            const quint64 differing = statement.differingCells(
                columnCount_, std::string_view(cells_.data() + before->offset, size_t(before->size)));
            if (differing == 0) {
                place = before->place;
                next_.push_back({ rowid, before->offset, before->size, -1 });
            } else {
                sameOrder = sameOrder && (differing & sensitive) == 0;
            }
        } else {
            sameOrder = false;
        }
        if (place < 0) {
            const qsizetype offset = qsizetype(cells_.size());
            statement.packCells(columnCount_, cells_);
            next_.push_back({ rowid, offset, qsizetype(cells_.size()) - offset, -1 });
            onMade(statement);
            rowSources.push_back(-1 - madeCount++);
        } else {
            rowSources.push_back(place);
        }
        if (ordered)
            lastPlaces.push_back(before ? before->place : -1);
    });
    sameOrder = sameOrder && found == last_.size();
    const std::vector<qsizetype> positions
        = orderedPositions(context, sameOrder ? lastPlaces : std::vector<qsizetype>());
    std::vector<qsizetype> sources;
    sources.reserve(positions.size());
    nextOrder_.clear();
    nextOrder_.reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        Entry& entry = next_[size_t(positions[i])];
        entry.place = qsizetype(i);
        nextOrder_.push_back(entry.rowid);
        sources.push_back(rowSources[size_t(positions[i])]);
    }
    const auto byRowid = [](const Entry& a, const Entry& b) { return a.rowid < b.rowid; };
    if (!std::is_sorted(next_.begin(), next_.end(), byRowid))
        std::sort(next_.begin(), next_.end(), byRowid);
    return sources;
}

std::optional<std::vector<qsizetype>> WatchedScan::runTouched(
    JobContext& context, const std::vector<qint64>& touched, const std::function<void(const SqliteStatement&)>& onMade)
{
    // Callers drop what onMade made when this gives up (see run()).

    // The written rows as they are now, those the filter still lets through.
    SelectParts parts = scanParts_;
    QString marks;
    for (std::size_t i = 0; i < touched.size(); ++i) {
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    }
    // Made in place: moving a SqlValue into a growing list trips a false warning of GCC 12 about
    // the variant inside it.
    const QList<SqlValue> ids(touched.begin(), touched.end());
    parts.addWhere(Expression { rowidColumn_ + QStringLiteral(" IN (") + marks + u')', ids });
    std::vector<Change> changes; // by rowid
    bool sameOrder = plainOrder_;
    const quint64 sensitive = plainOrder_ ? orderSensitiveColumns(context) : ~quint64(0);
    std::vector<qint64> present;
    qsizetype made = 0;
    qsizetype added = 0;
    context.sqlite.forEachStatementRow(parts.sql(), parts.args(), [&](const SqliteStatement& statement) {
        const qint64 rowid = statement.cell(columnCount_).integer();
        present.push_back(rowid);
        const Entry* before = lastEntry(rowid);
        if (before) {
            const quint64 differing = statement.differingCells(
                columnCount_, std::string_view(cells_.data() + before->offset, size_t(before->size)));
            if (differing == 0)
                return;
            sameOrder = sameOrder && (differing & sensitive) == 0;
        } else {
            sameOrder = false;
            ++added;
        }
        const qsizetype offset = qsizetype(cells_.size());
        statement.packCells(columnCount_, cells_);
        changes.push_back({ rowid, offset, qsizetype(cells_.size()) - offset, made++ });
        onMade(statement);
    });
    std::sort(present.begin(), present.end());
    qsizetype removed = 0;
    for (qint64 rowid : touched) {
        if (std::binary_search(present.begin(), present.end(), rowid) || !lastEntry(rowid))
            continue;
        changes.push_back({ rowid, -1, 0, -1 });
        ++removed;
        sameOrder = false;
    }
    if (changes.empty())
        sameOrder = true; // every written row is as it was
    const auto byRowid = [](const Change& a, const Change& b) { return a.rowid < b.rowid; };
    std::sort(changes.begin(), changes.end(), byRowid);
    const auto changeOf = [&](qint64 rowid) -> const Change* {
        const auto at = std::lower_bound(
            changes.begin(), changes.end(), rowid, [](const Change& c, qint64 id) { return c.rowid < id; });
        return at != changes.end() && at->rowid == rowid ? &*at : nullptr;
    };

    // The result's rows in order: the last order as it was, or SQLite's order of them now.
    std::vector<qint64> order;
    std::vector<qsizetype> sources;
    if (sameOrder) {
        // Row i of the last order stood at place i.
        order = lastOrder_;
        sources.resize(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            sources[i] = qsizetype(i);
        for (const Change& change : changes) {
            if (change.offset < 0)
                return std::nullopt;
            const Entry* entry = lastEntry(change.rowid);
            if (!entry || entry->place < 0 || size_t(entry->place) >= sources.size())
                return std::nullopt;
            sources[size_t(entry->place)] = -1 - change.made;
        }
    } else {
        // Placed in memory, but only while SQLite counts as many rows: a row under a rowid the list
        // did not have may be one that moved there, and rows deleted by the truncate optimization
        // or a REPLACE are not announced; then SQLite's own order tells.
        if (plainOrder_ && added == 0
            && singleInteger(context.sqlite, countSql_, args_) == qsizetype(last_.size()) - removed)
            order = placedOrder(changes);
        else
            order = orderedRowids(context);
        if (qsizetype(order.size()) != qsizetype(last_.size()) + added - removed)
            return std::nullopt; // rows came or went that no announcement named
        const RowidIndex<Entry> lastByRowid(last_);
        sources.reserve(order.size());
        for (qint64 rowid : order) {
            if (const Change* change = changes.empty() ? nullptr : changeOf(rowid)) {
                if (change->offset < 0)
                    return std::nullopt;
                sources.push_back(-1 - change->made);
            } else if (const Entry* entry = lastByRowid.find(rowid)) {
                sources.push_back(entry->place);
            } else {
                return std::nullopt;
            }
        }
    }

    // The kept rows with the changes applied, by rowid, each with its new place.
    next_.clear();
    next_.reserve(last_.size() + size_t(added));
    auto change = changes.begin();
    for (const Entry& entry : last_) {
        for (; change != changes.end() && change->rowid < entry.rowid; ++change)
            if (change->offset >= 0)
                next_.push_back({ change->rowid, change->offset, change->size, -1 });
        if (change != changes.end() && change->rowid == entry.rowid) {
            if (change->offset >= 0)
                next_.push_back({ change->rowid, change->offset, change->size, entry.place });
            ++change;
            continue;
        }
        next_.push_back(entry);
    }
    for (; change != changes.end(); ++change)
        if (change->offset >= 0)
            next_.push_back({ change->rowid, change->offset, change->size, -1 });
    if (!sameOrder) {
        const RowidIndex<Entry> nextByRowid(next_);
        for (size_t i = 0; i < order.size(); ++i) {
            Entry* entry = nextByRowid.find(order[i]);
            if (!entry)
                return std::nullopt;
            entry->place = qsizetype(i);
        }
    }
    nextOrder_ = std::move(order);
    return sources;
}

int WatchedScan::compareRows(std::string_view a, qint64 aRowid, std::string_view b, qint64 bRowid) const
{
    for (const OrderKey& key : orderKeys_) {
        bool aNull = false;
        bool bNull = false;
        const int c = SqliteStatement::comparePackedCells(a, b, key.column, aNull, bNull);
        if (aNull != bNull)
            return aNull == key.nullsFirst ? -1 : 1;
        if (c != 0)
            return key.descending ? -c : c;
    }
    return aRowid < bRowid ? -1 : aRowid > bRowid ? 1 : 0;
}

std::vector<qint64> WatchedScan::placedOrder(const std::vector<Change>& changes) const
{
    const auto changeOf = [&](qint64 rowid) {
        return std::binary_search(changes.begin(), changes.end(), Change { rowid, 0, 0, 0 },
            [](const Change& x, const Change& y) { return x.rowid < y.rowid; });
    };
    const auto cellsOf = [&](qint64 rowid) {
        const Entry* entry = lastEntry(rowid);
        return entry ? std::string_view(cells_.data() + entry->offset, size_t(entry->size)) : std::string_view();
    };
    // The rows as they are now, in their order among themselves.
    std::vector<const Change*> placed;
    for (const Change& change : changes)
        if (change.offset >= 0)
            placed.push_back(&change);
    const auto cellsOfChange
        = [&](const Change* change) { return std::string_view(cells_.data() + change->offset, size_t(change->size)); };
    std::sort(placed.begin(), placed.end(), [&](const Change* x, const Change* y) {
        return compareRows(cellsOfChange(x), x->rowid, cellsOfChange(y), y->rowid) < 0;
    });
    // The other rows keep their order; each written row goes before the first of them it precedes.
    std::vector<qint64> kept;
    kept.reserve(lastOrder_.size());
    for (qint64 rowid : lastOrder_)
        if (!changeOf(rowid))
            kept.push_back(rowid);
    std::vector<qint64> order;
    order.reserve(kept.size() + placed.size());
    auto from = kept.begin();
    for (const Change* change : placed) {
        const std::string_view cells = cellsOfChange(change);
        const auto at = std::partition_point(from, kept.end(),
            [&](qint64 rowid) { return compareRows(cellsOf(rowid), rowid, cells, change->rowid) < 0; });
        order.insert(order.end(), from, at);
        order.push_back(change->rowid);
        from = at;
    }
    order.insert(order.end(), from, kept.end());
    return order;
}

std::vector<qint64> WatchedScan::orderedRowids(JobContext& context) const
{
    std::vector<qint64> order;
    order.reserve(last_.size() + 1);
    context.sqlite.forEachStatementRow(
        orderSql_, args_, [&](const SqliteStatement& statement) { order.push_back(statement.cell(0).integer()); });
    return order;
}

// lastPlaces given: the order is the last one, and lastPlaces holds each row's place in it.
std::vector<qsizetype> WatchedScan::orderedPositions(
    JobContext& context, const std::vector<qsizetype>& lastPlaces) const
{
    std::vector<qsizetype> positions;
    if (orderSql_.isEmpty()) {
        positions.resize(next_.size());
        for (size_t i = 0; i < positions.size(); ++i)
            positions[i] = qsizetype(i);
        return positions;
    }
    if (!lastPlaces.empty()) {
        positions.assign(lastPlaces.size(), -1);
        for (size_t row = 0; row < lastPlaces.size(); ++row) {
            const qsizetype place = lastPlaces[row];
            if (place < 0 || size_t(place) >= positions.size() || positions[size_t(place)] >= 0)
                return orderedPositions(context, {}); // not a plain permutation after all
            positions[size_t(place)] = qsizetype(row);
        }
        return positions;
    }
    const std::vector<qint64> order = orderedRowids(context);
    std::vector<std::pair<qint64, qsizetype>> rowids;
    rowids.reserve(next_.size());
    for (const Entry& entry : next_)
        rowids.emplace_back(entry.rowid, qsizetype(rowids.size()));
    return positionsOf(order, std::move(rowids));
}

void WatchedScan::keep()
{
    last_.swap(next_);
    next_.clear();
    lastOrder_.swap(nextOrder_);
    nextOrder_.clear();
    lastSchemaVersion_ = nextSchemaVersion_;
    hasLast_ = true;
    unkept_ = false;
    // Squeeze the cells once most of them belong to rows that are gone or changed.
    qsizetype used = 0;
    for (const Entry& entry : last_)
        used += entry.size;
    if (qsizetype(cells_.size()) > 2 * used + 4096) {
        std::string squeezed;
        squeezed.reserve(size_t(used));
        for (Entry& entry : last_) {
            const qsizetype offset = qsizetype(squeezed.size());
            squeezed.append(cells_, size_t(entry.offset), size_t(entry.size));
            entry.offset = offset;
        }
        cells_ = std::move(squeezed);
    }
}

void throwRowCount(qsizetype count, bool allowNone)
{
    throw DatabaseStateException(allowNone ? QStringLiteral("Expected at most one row, got %1").arg(count)
                                           : QStringLiteral("Expected exactly one row, got %1").arg(count));
}

QString keyedSelectList(const TableInfo& table)
{
    QString columns;
    for (int i = 0; i < table.columnCount(); ++i) {
        const ColumnBase column(table, i);
        if (i)
            columns += QStringLiteral(", ");
        columns += column.qualifiedName() + QStringLiteral(" AS ") + quoteIdentifier(column.resultKey());
    }
    return columns;
}

} // namespace detail

Join innerJoin(const TableInfo& table, const Expression& on)
{
    return { QStringLiteral("INNER JOIN ") + table.fromClause() + QStringLiteral(" ON ") + on.sql, on.args,
        table.actualTableName(), detail::keyedSelectList(table) };
}

void Transaction::Prepared::run(const QList<SqlValue>& args, const std::function<void(const SqliteStatement&)>& onRow)
{
    runWhile(args, [&onRow](const SqliteStatement& statement) {
        if (onRow)
            onRow(statement);
        return true;
    });
}

void Transaction::Prepared::runWhile(
    const QList<SqlValue>& args, const std::function<bool(const SqliteStatement&)>& onRow)
{
    statement_.reset();
    statement_.bindAll(args);
    try {
        detail::recordWrites(*context_, context_->remoteWrites, [&] {
            while (statement_.step()) {
                if (!onRow(statement_))
                    break;
            }
        });
    } catch (...) {
        statement_.reset();
        throw;
    }
    statement_.reset();
}

// --- AppDatabase ---

AppDatabase::AppDatabase(std::shared_ptr<DatabaseConnection> connection)
    : core_(std::make_shared<detail::DatabaseCore>(
        detail::DatabaseCore { std::move(connection), std::make_shared<detail::UpdateHub>() }))
    , allTables_ { &clients_, &cases_, &sessions_, &tasks_, &expenses_, &processServers_, &documents_, &payments_,
        &powersOfAttorney_, &policeReports_, &companyDocuments_, &companyDocAttachments_ }
{
    core_->connection->setSchemaSetup(&schema::setUp);
    // Announcements reach listeners on this thread, after the write, in the order of the writes.
    QObject* home = detail::threadReceiver();
    std::weak_ptr<detail::UpdateHub> hub = core_->hub;
    core_->connection->setAnnouncer([home, hub](TableUpdate update) {
        QMetaObject::invokeMethod(
            home,
            [hub, update = std::move(update)] {
                if (auto h = hub.lock())
                    h->publish(update);
            },
            Qt::QueuedConnection);
    });
}

AppDatabase::~AppDatabase() = default;

QCoro::Task<QList<SqlRow>> AppDatabase::directSelect(QString sql, QList<SqlValue> args) const
{
    return core_->connection->run<QList<SqlRow>>([sql = std::move(sql), args = std::move(args)](JobContext& context) {
        return detail::directSelect(context, sql, args);
    });
}

QCoro::Task<void> AppDatabase::directStatement(QString sql, QList<SqlValue> args) const
{
    return core_->connection->run<void>([sql = std::move(sql), args = std::move(args)](
                                            JobContext& context) { detail::directStatement(context, sql, args); });
}

Stream<TableUpdate> AppDatabase::tableUpdates() const
{
    return Stream<TableUpdate>([hub = core_->hub](Stream<TableUpdate>::DataFn onData,
                                   const Stream<TableUpdate>::ErrorFn&) { return hub->listen(std::move(onData)); });
}

namespace {

// About 4 MiB a step: statements issued during a copy wait no longer than that.
constexpr int kCopyPagesPerStep = 1024;

// The target connection and the copy under way, touched on the database's thread only.
struct FileCopy {
    SqliteConnection target;
    sqlite3_backup* backup = nullptr;
    ~FileCopy()
    {
        if (backup)
            sqlite3_backup_finish(backup);
    }
};

[[noreturn]] void copyFailed(sqlite3* target, int rc)
{
    throw DatabaseException(QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ")
            + QString::fromUtf8(target ? sqlite3_errmsg(target) : ""),
        rc);
}

SqliteConnection openKeyed(const QString& file, const QByteArray& key, const QString& cipherQuery)
{
    SqliteConnection sqlite = SqliteConnection::open(file);
    if (sqlite.query(cipherQuery).rowCount() == 0)
        throw DatabaseStateException(QStringLiteral("SQLite3MultipleCiphers is not active."));
    sqlite.key(key);
    return sqlite;
}

} // namespace

QCoro::Task<void> AppDatabase::copyInto(
    QString file, QByteArray key, QString cipherQuery, std::function<void(double)> progress) const
{
    // Each job and task is a local before its co_await (g++ 12: docs/coroutines.md).
    auto copy = std::make_shared<FileCopy>();
    const auto connection = core_->connection;
    std::function<void(JobContext&)> begin = [copy, file, key, cipherQuery](JobContext& context) {
        copy->target = openKeyed(file, key, cipherQuery);
        // The caller saves the finished file atomically; SQLite need not wait for the disk.
        copy->target.execScript(QStringLiteral("PRAGMA synchronous = OFF;"));
        copy->backup = sqlite3_backup_init(copy->target.handle(), "main", context.sqlite.handle(), "main");
        if (!copy->backup)
            copyFailed(copy->target.handle(), sqlite3_errcode(copy->target.handle()));
    };
    auto beginning = connection->run<void>(std::move(begin));
    co_await beginning;
    // The share of the pages copied, or below 0 once the copy is complete.
    const std::function<double(JobContext&)> step = [copy](JobContext&) {
        const int rc = sqlite3_backup_step(copy->backup, kCopyPagesPerStep);
        if (rc == SQLITE_DONE)
            return -1.0;
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            copyFailed(copy->target.handle(), rc);
        const int pages = sqlite3_backup_pagecount(copy->backup);
        return pages > 0 ? double(pages - sqlite3_backup_remaining(copy->backup)) / pages : 0.0;
    };
    for (;;) {
        auto stepping = connection->run<double>(step);
        const double done = co_await stepping;
        if (progress)
            progress(done < 0 ? 1.0 : done);
        if (done < 0)
            break;
    }
    std::function<void(JobContext&)> finish = [copy, file, key](JobContext&) {
        const int rc = sqlite3_backup_finish(copy->backup);
        copy->backup = nullptr;
        if (rc != SQLITE_OK)
            copyFailed(copy->target.handle(), rc);
        // The pages came with the live file's write-ahead mark, which the connection takes up at
        // its first read (here the pointer-map question); a backup is one file.
        SqliteConnection& sqlite = copy->target;
        const SqlResult vacuum = sqlite.query(QStringLiteral("PRAGMA auto_vacuum;"));
        sqlite.execScript(QStringLiteral("PRAGMA journal_mode = DELETE;"));
        // Nothing the live file had deleted travels in the backup: its freed pages go, and a file
        // without pointer-map pages (its conversion failed) is rewritten whole, row by row.
        const bool pointerMap = vacuum.rowCount() == 1 && vacuum.row(0)[0] != SqlValue(0);
        if (pointerMap)
            sqlite.execScript(QStringLiteral("PRAGMA incremental_vacuum;"));
        else if (!schema::usePointerMap(sqlite, QFileInfo(file).absoluteFilePath(), key))
            throw DatabaseStateException(QStringLiteral("The backup could not be rewritten"));
        sqlite.close();
    };
    auto finishing = connection->run<void>(std::move(finish));
    co_await finishing;
}

QCoro::Task<void> AppDatabase::holdRollbackJournal() const
{
    return core_->connection->run<void>([core = core_](JobContext& context) {
        if (core->rollbackJournalHolds++ > 0)
            return;
        try {
            // Leaving the log checkpoints it into the file and removes it. A commit truncates the
            // journal (and, with synchronous FULL, flushes it) rather than deleting it: no change
            // to the folder at every commit.
            context.sqlite.execScript(QStringLiteral("PRAGMA journal_mode = TRUNCATE;"));
        } catch (const DatabaseException&) {
            // The write goes through the log as before.
        }
    });
}

QCoro::Task<void> AppDatabase::releaseRollbackJournal() const
{
    return core_->connection->run<void>([core = core_](JobContext& context) {
        if (core->rollbackJournalHolds == 0 || --core->rollbackJournalHolds > 0)
            return;
        // A failure leaves the rollback journal on until the next opening, which is as safe.
        context.sqlite.execScript(QStringLiteral("PRAGMA journal_mode = WAL;"));
    });
}

const QString AppDatabase::kDamagedFileMessage
    = UnreadableDatabaseException::noteFor(UnreadableDatabaseException::Kind::damaged);

QCoro::Task<bool> AppDatabase::checkIntegrity() const
{
    // The job runs on the connection's own thread, which the connection outlives.
    DatabaseConnection* connection = core_->connection.get();
    return core_->connection->runWhenIdle<bool>([connection](JobContext& context) {
        bool sound = false;
        try {
            const SqlResult result = context.sqlite.query(QStringLiteral("PRAGMA quick_check;"));
            sound = result.rowCount() == 1 && result.row(0)[0] == SqlValue(QStringLiteral("ok"));
        } catch (const DatabaseException& e) {
            // A page the check cannot even read is damage too; anything else is not its finding.
            const int primary = e.code() & 0xff;
            if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB)
                throw;
        }
        if (!sound)
            connection->refuseWrites(kDamagedFileMessage);
        return sound;
    });
}

QCoro::Task<void> AppDatabase::openNow() const
{
    return core_->connection->run<void>([](JobContext&) {});
}

QCoro::Task<std::optional<HlcTimestamp>> AppDatabase::newestStamp() const
{
    // A scan of every table: it waits until the queries already issued (the first lists) have run.
    return core_->connection->runWhenIdle<std::optional<HlcTimestamp>>([](JobContext& context) {
        std::optional<HlcTimestamp> newest;
        for (const TableInfo* table : schema::tables()) {
            const QString sql
                = QStringLiteral("SELECT \"updated_at\" FROM ") + quoteIdentifier(table->actualTableName()) + u';';
            context.sqlite.forEachRow(sql, {}, [&](const SqlValue* values) {
                if (values[0].type() != SqlValue::Type::text)
                    return;
                try {
                    HlcTimestamp stamp = HlcTimestamp::parse(values[0].text());
                    if (!newest || stamp.compareTo(*newest) > 0)
                        newest = std::move(stamp);
                } catch (const FormatException&) {
                    // A stamp that does not parse cannot order anything: skip it.
                }
            });
        }
        return newest;
    });
}

QCoro::Task<void> AppDatabase::close() const
{
    return core_->connection->close();
}

} // namespace bervasto
