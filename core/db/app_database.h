#pragma once

#include "core/db/detail/watched_scan.h"

#include "bervasto/base/stream.h"
#include "core/db/database_connection.h"
#include "core/db/database_errors.h"
#include "core/db/row_list.h"
#include "core/db/tables.h"
#include "core/sync/hlc.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace bervasto {

template <typename Runner = detail::AsyncRunner> class ResultSelectStatement;
template <TableClass Table, typename Runner = detail::AsyncRunner> class SelectStatement;
template <TableClass Table, typename Runner = detail::AsyncRunner> class InsertStatement;
template <TableClass Table, typename Runner = detail::AsyncRunner> class UpdateStatement;

namespace detail {
// A database file attached to the connection under a schema name while the object lives.
class Attachment {
public:
    Attachment(SqliteConnection& sqlite, const QString& file, const QByteArray& key, const QString& schema);
    ~Attachment();
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    SqliteConnection& sqlite_;
    QString schema_;
};
} // namespace detail

// The application's database: the twelve tables under schema::kVersion, over one connection.
//
//   const CasesTable& cases = db->cases();
//   QList<CaseRow> live = co_await db->select(cases).where(cases.isDeleted.equals(false))
//                                        .orderBy({cases.caseNumber.asc()}).get();
//   co_await db->into(cases).insertOnConflictUpdate(CasesCompanion::insert({.id = id, ...}));
//   Stream<QList<CaseRow>> list = db->select(cases).where(...).watch();
//
// Every statement is a job on the connection's thread, run in issue order; results arrive on the
// calling thread. Make it, and listen to its streams, on one thread (the UI thread).
class AppDatabase {
public:
    explicit AppDatabase(std::shared_ptr<DatabaseConnection> connection);
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

#define BERVASTO_TABLE_GETTER(Stem, getter, sql, RowT, CompanionT, COLUMNS)                                            \
    const Stem##Table& getter() const                                                                                  \
    {                                                                                                                  \
        return getter##_;                                                                                              \
    }
    BERVASTO_TABLES(BERVASTO_TABLE_GETTER)
#undef BERVASTO_TABLE_GETTER

    // The twelve tables, "clients" first and "company_doc_attachments" last.
    const QList<const TableInfo*>& allTables() const
    {
        return allTables_;
    }
    const QList<const TableInfo*>& allSchemaEntities() const
    {
        return allTables_;
    }

    template <TableClass T> SelectStatement<T> select(const T& table) const
    {
        return { detail::AsyncRunner { core_ }, table };
    }
    // Chosen columns only: add them with addColumns(), read them with TypedResult::read().
    template <TableClass T> ResultSelectStatement<> selectOnly(const T& table) const;
    template <TableClass T> InsertStatement<T> into(const T& table) const
    {
        return { detail::AsyncRunner { core_ }, table };
    }
    template <TableClass T> UpdateStatement<T> update(const T& table) const
    {
        return { detail::AsyncRunner { core_ }, table };
    }
    // The soft delete: the row stays, marked deleted with the given stamp and device.
    template <TableClass T>
    QCoro::Task<qint64> softDelete(const T& table, const QString& id, QString updatedAt, QString deviceId) const
    {
        return update(table)
            .where(table.id.equals(id))
            .write(T::Companion::softDelete(std::move(updatedAt), std::move(deviceId)));
    }

    // Runs body(Transaction&) on the database's thread in one transaction: committed when it
    // returns, rolled back when it throws. The body runs on another thread: give it copies.
    template <typename F> auto transaction(F body) const
    {
        using R = std::invoke_result_t<F&, Transaction&>;
        auto shared = std::make_shared<F>(std::move(body));
        return core_->connection->run<R>([shared](JobContext& context) -> R {
            return detail::inTransaction<R>(context, [&](Transaction& tx) -> R { return (*shared)(tx); });
        });
    }

    // The same with the database file at `file` attached as the schema `schema`, keyed with `key`
    // (bytes, bound as a value: never in the SQL text), for set statements between the two files;
    // it is detached again on every path. A file that the key does not open fails before the body.
    template <typename F> auto transactionWithAttached(QString file, QByteArray key, QString schema, F body) const
    {
        using R = std::invoke_result_t<F&, Transaction&>;
        auto shared = std::make_shared<F>(std::move(body));
        return core_->connection->run<R>([shared, file = std::move(file), key = std::move(key),
                                             schema = std::move(schema)](JobContext& context) -> R {
            const detail::Attachment attached(context.sqlite, file, key, schema);
            return detail::inTransaction<R>(context, [&](Transaction& tx) -> R { return (*shared)(tx); });
        });
    }

    // Direct SQL for the sync store and the backup: positional "?" arguments, rows by column
    // name. Tables a direct statement writes are announced with the remote origin.
    QCoro::Task<QList<SqlRow>> directSelect(QString sql, QList<SqlValue> args = {}) const;
    QCoro::Task<void> directStatement(QString sql, QList<SqlValue> args = {}) const;

    // The tables of every completed write, local or remote; never ends while the database lives.
    Stream<TableUpdate> tableUpdates() const;

    // The greatest parsable updated_at of all twelve tables.
    QCoro::Task<std::optional<HlcTimestamp>> newestStamp() const;

    // A copy of the whole database into `file`, a new file encrypted with `key` (bytes, never in
    // a name), page by page in steps between which the statements issued meanwhile run; what they
    // write reaches the copy too. The copy uses the rollback journal and keeps no free page.
    // progress (optional) is called on the calling thread after each step with the share of the
    // pages copied so far, from 0 to 1.
    QCoro::Task<void> copyInto(
        QString file, QByteArray key, QString cipherQuery, std::function<void(double)> progress = {}) const;
    // While a hold is taken the file uses the rollback journal (truncated at each commit) instead
    // of the write-ahead log, so that a bulk write (an import) reaches the file once rather than
    // the log first and the file again at the checkpoint. Every commit is as durable as in the
    // log. Each hold is given back with releaseRollbackJournal; the last one returns the file to
    // the log. A file that cannot leave the log (another connection on it) stays in it.
    QCoro::Task<void> holdRollbackJournal() const;
    QCoro::Task<void> releaseRollbackJournal() const;
    // SQLite's quick check of the whole file, once the worker has nothing else queued: true when
    // it finds the file sound. On damage it gives false, and every later write fails with
    // kDamagedFileMessage: nothing more is written into a damaged file.
    QCoro::Task<bool> checkIntegrity() const;
    static const QString kDamagedFileMessage;
    // Opens the file unless it is open: after a failure the user may have put right (room made,
    // the folder writable again). Fails as the opening does.
    QCoro::Task<void> openNow() const;

    // For backup files: later statements fail.
    QCoro::Task<void> close() const;

    const QString& path() const
    {
        return core_->connection->path();
    }

private:
    std::shared_ptr<detail::DatabaseCore> core_;
#define BERVASTO_TABLE_MEMBER(Stem, getter, sql, RowT, CompanionT, COLUMNS) Stem##Table getter##_;
    BERVASTO_TABLES(BERVASTO_TABLE_MEMBER)
#undef BERVASTO_TABLE_MEMBER
    QList<const TableInfo*> allTables_;
};

// One joined or chosen-columns result row; values under "alias.column".
class TypedResult {
public:
    explicit TypedResult(SqlRow data)
        : data_(std::move(data))
    {
    }

    template <TableClass T> typename T::Row readTable(const T& table) const
    {
        return table.map(data_, table.aliasedName());
    }
    // The column's value; NULL gives nullopt.
    template <typename Ty, Nullability N> std::optional<typename Ty::Type> read(const Column<Ty, N>& column) const
    {
        const SqlValue value = data_.value(column.resultKey());
        if (value.isNull())
            return std::nullopt;
        return Ty::fromSql(value, column.tableSchema(), column.index());
    }
    const SqlRow& data() const { return data_; }

private:
    SqlRow data_;
};

// One inner join: the table and the condition on which its rows pair with the others.
struct Join {
    QString sql;
    QList<SqlValue> args;
    QString tableName;
    QString selectList;
};

Join innerJoin(const TableInfo& table, const Expression& on);

// A select whose rows are TypedResults: joins, and chosen columns only.
template <typename Runner> class ResultSelectStatement {
public:
    ResultSelectStatement(Runner runner, detail::SelectParts parts)
        : runner_(std::move(runner))
        , parts_(std::move(parts))
    {
    }

    ResultSelectStatement& addColumns(const QList<const ColumnBase*>& columns)
    {
        for (const ColumnBase* column : columns) {
            if (!parts_.columns.isEmpty())
                parts_.columns += QStringLiteral(", ");
            parts_.columns += column->qualifiedName() + QStringLiteral(" AS ") + quoteIdentifier(column->resultKey());
        }
        return *this;
    }
    ResultSelectStatement& join(const QList<Join>& joins, bool withColumns = false)
    {
        for (const Join& j : joins) {
            parts_.joins.append(j.sql);
            parts_.joinArgs.append(j.args);
            parts_.tables.insert(j.tableName);
            if (withColumns) {
                if (!parts_.columns.isEmpty())
                    parts_.columns += QStringLiteral(", ");
                parts_.columns += j.selectList;
            }
        }
        return *this;
    }
    ResultSelectStatement& where(Expression e)
    {
        parts_.addWhere(std::move(e));
        return *this;
    }
    ResultSelectStatement& orderBy(const QList<OrderingTerm>& terms)
    {
        for (const OrderingTerm& t : terms)
            parts_.order.append(t);
        return *this;
    }
    ResultSelectStatement& limit(qint64 count, std::optional<qint64> offset = {})
    {
        parts_.limit = count;
        parts_.offset = offset;
        return *this;
    }

    auto get() const { return detail::dispatch<QList<TypedResult>>(runner_, job()); }
    auto getSingleOrNull() const { return detail::dispatch<std::optional<TypedResult>>(runner_, singleJob()); }
    Stream<QList<TypedResult>> watch() const requires detail::isAsync<Runner>
    {
        return detail::watchQuery<QList<TypedResult>>(runner_.core, parts_.tables, job());
    }
    // A watched list of make(row) for every row, made on the database's thread: a row that make
    // cannot read (see detail::readableOrNone) is left out, and the others still show. make
    // runs on another thread: give it copies of what it reads with.
    template <typename Make> auto watchMapped(Make make) const requires detail::isAsync<Runner>
    {
        using V = std::decay_t<std::invoke_result_t<const Make&, const TypedResult&>>;
        return detail::watchQuery<QList<V>>(
            runner_.core, parts_.tables, [rows = job(), make = std::move(make)](JobContext& context) {
                return detail::readableResults(rows(context), make);
            });
    }

private:
    std::function<QList<TypedResult>(JobContext&)> job() const
    {
        return [sql = parts_.sql(), args = parts_.args()](JobContext& context) {
            QList<TypedResult> rows;
            for (SqlRow& row : context.sqlite.query(sql, args).toRows())
                rows.append(TypedResult(std::move(row)));
            return rows;
        };
    }
    std::function<std::optional<TypedResult>(JobContext&)> singleJob() const
    {
        return [all = job()](JobContext& context) -> std::optional<TypedResult> {
            QList<TypedResult> rows = all(context);
            if (rows.size() > 1)
                detail::throwRowCount(rows.size(), true);
            if (rows.isEmpty())
                return std::nullopt;
            return std::move(rows.front());
        };
    }

    Runner runner_;
    detail::SelectParts parts_;
};

// A select of whole rows of one table, with a filter, an order and a limit.
template <TableClass Table, typename Runner> class SelectStatement {
public:
    using Row = typename Table::Row;

    SelectStatement(Runner runner, const Table& table)
        : runner_(std::move(runner))
        , keyedColumns_(detail::keyedSelectList(table))
        , rowidColumn_(table.quotedAlias() + QStringLiteral(".rowid"))
    {
        parts_.columns = table.selectList();
        parts_.from = table.fromClause();
        parts_.tables.insert(table.actualTableName());
    }

    SelectStatement& where(Expression e)
    {
        parts_.addWhere(std::move(e));
        return *this;
    }
    SelectStatement& orderBy(const QList<OrderingTerm>& terms)
    {
        for (const OrderingTerm& t : terms)
            parts_.order.append(t);
        return *this;
    }
    SelectStatement& limit(qint64 count, std::optional<qint64> offset = {})
    {
        parts_.limit = count;
        parts_.offset = offset;
        return *this;
    }
    // The rows of this table paired with those of the joined tables; read each with readTable().
    ResultSelectStatement<Runner> join(const QList<Join>& joins) const
    {
        detail::SelectParts parts = parts_;
        // Every column under "alias.column", so tables with equal column names stay apart.
        parts.columns = keyedColumns_;
        ResultSelectStatement<Runner> joined(runner_, std::move(parts));
        joined.join(joins, true);
        return joined;
    }

    // Every matching row; a row that cannot be read is left out.
    auto get() const { return detail::dispatch<QList<Row>>(runner_, job()); }
    // The one matching row; fails when there is none or more than one.
    auto getSingle() const { return detail::dispatch<Row>(runner_, singleJob()); }
    // The matching row, or nullopt; fails when more than one matches.
    auto getSingleOrNull() const { return detail::dispatch<std::optional<Row>>(runner_, optionalJob()); }

    Stream<QList<Row>> watch() const requires detail::isAsync<Runner>
    {
        return watchInto<QList<Row>>([](Row&& row) { return std::move(row); });
    }
    // The same list with its rows shared: a re-run hands on the rows that are as they were.
    Stream<RowList<Row>> watchRows() const requires detail::isAsync<Runner>
    {
        return watchMapped([](Row&& row) { return std::move(row); });
    }
    // A watched list of make(row) for every row, made on the database's thread so listeners get
    // the finished list. make must depend on the row alone: a re-run keeps (shares) the values of
    // the rows that are exactly as they were and makes only the others.
    template <typename Make> auto watchMapped(Make make) const requires detail::isAsync<Runner>
    {
        using V = std::decay_t<std::invoke_result_t<const Make&, Row&&>>;
        return watchInto<RowList<V>>(std::move(make));
    }
    // The same with each value of its own in a QList: a re-run copies those of unchanged rows.
    template <typename Make> auto watchMappedList(Make make) const requires detail::isAsync<Runner>
    {
        using V = std::decay_t<std::invoke_result_t<const Make&, Row&&>>;
        return watchInto<QList<V>>(std::move(make));
    }
    Stream<std::optional<Row>> watchSingleOrNull() const requires detail::isAsync<Runner>
    {
        return detail::watchQuery<std::optional<Row>>(runner_.core, parts_.tables, optionalJob());
    }

    QString sql() const { return parts_.sql(); }

private:
    template <typename List, typename Make> Stream<List> watchInto(Make make) const
    {
        struct State {
            detail::WatchedScan scan;
            detail::MappedLists<List> lists;
        };
        return detail::watchQueryWith<List>(runner_.core, parts_.tables,
            QString::fromLatin1(Table::staticSchema().sqlName),
            [parts = parts_, rowidColumn = rowidColumn_, make = std::move(make)] {
                auto state = std::make_shared<State>(
                    State { detail::WatchedScan(parts, Table::staticSchema(), rowidColumn), {} });
                return detail::WatchJob<List> { [state, make](JobContext& context, const detail::TouchedRows& touched) {
                                                   return detail::runMapped<Table, List>(
                                                       context, state->scan, touched, state->lists, make);
                                               },
                    [state] { state->lists.recycle(); } };
            });
    }

    // A list leaves out the rows it cannot read; the single reads (strict) fail on them.
    std::function<QList<Row>(JobContext&)> job(bool strict = false) const
    {
        // Re-runs of one watch reserve what the last run found, sparing the list's regrowth.
        auto sizeHint = std::make_shared<std::atomic<qsizetype>>(0);
        if (parts_.order.isEmpty() || parts_.limit) {
            return [sql = parts_.sql(), args = parts_.args(), sizeHint, strict](JobContext& context) {
                QList<Row> rows;
                rows.reserve(sizeHint->load(std::memory_order_relaxed));
                context.sqlite.forEachStatementRow(sql, args, [&](const SqliteStatement& statement) {
                    if (strict)
                        rows.emplaceBack(Table::mapStatement(statement));
                    else if (std::optional<Row> row = detail::readableRow<Table>(statement))
                        rows.emplaceBack(std::move(*row));
                });
                sizeHint->store(rows.size(), std::memory_order_relaxed);
                return rows;
            };
        }
        // A whole ordered list: SQLite sorts only the keys with their rowids, and the rows are read
        // in table order and placed by rowid. Sorting wide rows costs several times more.
        return [plan = detail::OrderedScan(parts_, rowidColumn_), sizeHint, strict](JobContext& context) {
            std::vector<std::optional<Row>> scanned;
            scanned.reserve(size_t(sizeHint->load(std::memory_order_relaxed)));
            const std::vector<qsizetype> positions = plan.run(context, [&](const SqliteStatement& statement) {
                scanned.push_back(strict ? Table::mapStatement(statement) : detail::readableRow<Table>(statement));
            });
            QList<Row> rows;
            rows.reserve(qsizetype(positions.size()));
            for (qsizetype position : positions)
                if (std::optional<Row>& row = scanned[size_t(position)])
                    rows.emplaceBack(std::move(*row));
            sizeHint->store(rows.size(), std::memory_order_relaxed);
            return rows;
        };
    }
    std::function<std::optional<Row>(JobContext&)> optionalJob() const
    {
        return [all = job(true)](JobContext& context) -> std::optional<Row> {
            QList<Row> rows = all(context);
            if (rows.size() > 1)
                detail::throwRowCount(rows.size(), true);
            if (rows.isEmpty())
                return std::nullopt;
            return std::move(rows.front());
        };
    }
    std::function<Row(JobContext&)> singleJob() const
    {
        return [all = job(true)](JobContext& context) -> Row {
            QList<Row> rows = all(context);
            if (rows.size() != 1)
                detail::throwRowCount(rows.size(), false);
            return std::move(rows.front());
        };
    }

    Runner runner_;
    detail::SelectParts parts_;
    QString keyedColumns_;
    QString rowidColumn_;
};

// Inserts from a companion; the integrity check runs first and refuses invalid data.
template <TableClass Table, typename Runner> class InsertStatement {
public:
    using Companion = typename Table::Companion;

    InsertStatement(Runner runner, const Table&)
        : runner_(std::move(runner))
    {
    }

    // A new row; absent columns take their default or NULL. Fails on an existing id.
    auto insert(const Companion& companion) const { return detail::dispatch<qint64>(runner_, job(companion, false)); }
    // A new row, or, when a row with the same id exists, exactly the companion's present columns
    // of that row: absent columns (is_deleted from insert(...) among them) keep their values.
    auto insertOnConflictUpdate(const Companion& companion) const
    {
        return detail::dispatch<qint64>(runner_, job(companion, true));
    }

private:
    static std::function<qint64(JobContext&)> job(const Companion& companion, bool updateOnConflict)
    {
        return [companion, updateOnConflict](JobContext& context) {
            Table::validateIntegrity(companion, true).throwIfInvalid(Table::staticSchema().sqlName);
            return detail::insertRow(context, Table::staticSchema(), companion.toColumns(), updateOnConflict);
        };
    }

    Runner runner_;
};

// Sets the companion's present columns of the rows that match the filter; gives the number of
// rows changed.
template <TableClass Table, typename Runner> class UpdateStatement {
public:
    using Companion = typename Table::Companion;

    UpdateStatement(Runner runner, const Table& table)
        : runner_(std::move(runner))
        , from_(table.fromClause())
    {
    }

    UpdateStatement& where(Expression e)
    {
        where_ = where_ ? (*where_ && e) : std::move(e);
        return *this;
    }

    auto write(const Companion& companion) const
    {
        return detail::dispatch<qint64>(runner_, [companion, from = from_, where = where_](JobContext& context) {
            Table::validateIntegrity(companion, false).throwIfInvalid(Table::staticSchema().sqlName);
            return detail::updateRows(context, Table::staticSchema(), from, companion.toColumns(), where);
        });
    }

private:
    Runner runner_;
    QString from_;
    std::optional<Expression> where_;
};

// The statements of one transaction, run at once on the database's thread. Typed writes are
// announced as local, direct statements as remote, all after the commit.
class Transaction {
public:
    explicit Transaction(JobContext& context)
        : runner_ { &context }
    {
    }

    template <TableClass T> SelectStatement<T, detail::SyncRunner> select(const T& table) const
    {
        return { runner_, table };
    }
    template <TableClass T> ResultSelectStatement<detail::SyncRunner> selectOnly(const T& table) const;
    template <TableClass T> InsertStatement<T, detail::SyncRunner> into(const T& table) const
    {
        return { runner_, table };
    }
    template <TableClass T> UpdateStatement<T, detail::SyncRunner> update(const T& table) const
    {
        return { runner_, table };
    }
    QList<SqlRow> directSelect(const QString& sql, const QList<SqlValue>& args = {}) const
    {
        return detail::directSelect(*runner_.context, sql, args);
    }
    void directStatement(const QString& sql, const QList<SqlValue>& args = {}) const
    {
        detail::directStatement(*runner_.context, sql, args);
    }

    // One direct statement prepared for many runs in this transaction (the sync store's merges):
    // each run binds new arguments; what it writes is announced as remote, like directStatement's.
    class Prepared {
    public:
        Prepared(JobContext& context, const QString& sql)
            : context_(&context)
            , statement_(context.sqlite.prepare(sql))
        {
        }
        // Runs it with these arguments; calls onRow for every result row.
        void run(const QList<SqlValue>& args, const std::function<void(const SqliteStatement&)>& onRow = {});
        // The same, stopping at the first row for which onRow gives false: no later row is read.
        void runWhile(const QList<SqlValue>& args, const std::function<bool(const SqliteStatement&)>& onRow);

    private:
        JobContext* context_;
        SqliteStatement statement_;
    };
    Prepared prepare(const QString& sql) const { return Prepared(*runner_.context, sql); }
    // False once SQLite itself has rolled the transaction back (a full disk, an I/O error).
    bool active() const { return runner_.context->sqlite.inTransaction(); }

    // The rows the last statement inserted, updated or deleted (what SQLite counts as changes).
    qint64 changes() const { return runner_.context->sqlite.changes(); }

    // A scalar SQL function for this transaction's statements, removed when the transaction ends.
    void defineFunction(const QString& name, int argCount, SqliteConnection::Function function) const
    {
        runner_.context->sqlite.defineFunction(name, argCount, std::move(function));
        functions_.emplace_back(name, argCount);
    }

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction()
    {
        for (const auto& [name, count] : functions_)
            runner_.context->sqlite.removeFunction(name, count);
    }

private:
    detail::SyncRunner runner_;
    mutable std::vector<std::pair<QString, int>> functions_;
};

// --- Implementation ---

template <TableClass T> ResultSelectStatement<> AppDatabase::selectOnly(const T& table) const
{
    detail::SelectParts parts;
    parts.from = table.fromClause();
    parts.tables.insert(table.actualTableName());
    return { detail::AsyncRunner { core_ }, std::move(parts) };
}

template <TableClass T> ResultSelectStatement<detail::SyncRunner> Transaction::selectOnly(const T& table) const
{
    detail::SelectParts parts;
    parts.from = table.fromClause();
    parts.tables.insert(table.actualTableName());
    return { runner_, std::move(parts) };
}

namespace detail {

template <typename R> R inTransaction(JobContext& context, const std::function<R(Transaction&)>& body)
{
    if (context.sqlite.inTransaction())
        throw DatabaseStateException(QStringLiteral("A transaction is already running"));
    context.sqlite.execScript(QStringLiteral("BEGIN IMMEDIATE;"));
    try {
        Transaction tx(context);
        if constexpr (std::is_void_v<R>) {
            body(tx);
            context.sqlite.execScript(QStringLiteral("COMMIT;"));
        } else {
            R result = body(tx);
            context.sqlite.execScript(QStringLiteral("COMMIT;"));
            return result;
        }
    } catch (...) {
        if (context.sqlite.inTransaction()) {
            try {
                context.sqlite.execScript(QStringLiteral("ROLLBACK;"));
            } catch (...) {
                // The original failure is the one to report.
            }
        }
        context.localWrites.clear();
        context.remoteWrites.clear();
        throw;
    }
}

} // namespace detail

} // namespace bervasto
