#pragma once

#include "bervasto/base/stream.h"
#include "core/db/database_connection.h"
#include "core/db/database_errors.h"
#include "core/db/row_list.h"
#include "core/db/tables.h"
#include "core/sync/hlc.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace bervasto {

class AppDatabase;
class Transaction;

namespace detail {

// Table-change announcements, on the thread that made the database.
class UpdateHub {
public:
    Subscription listen(std::function<void(const TableUpdate&)> listener);
    void publish(const TableUpdate& update);

private:
    using Listeners = std::map<quint64, std::function<void(const TableUpdate&)>>;
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    quint64 next_ = 0;
};

struct DatabaseCore {
    std::shared_ptr<DatabaseConnection> connection;
    std::shared_ptr<UpdateHub> hub;
    int rollbackJournalHolds = 0; // on the database's thread only
};

// Statements issued straight on the database's own thread, as part of a job.
struct AsyncRunner {
    std::shared_ptr<DatabaseCore> core;
};
struct SyncRunner {
    JobContext* context;
};
template <typename Runner> constexpr bool isAsync = std::is_same_v<Runner, AsyncRunner>;

// Runs a job through the runner: a task for the async one, at once for the one in a transaction.
template <typename R, typename Runner> auto dispatch(const Runner& runner, std::function<R(JobContext&)> job)
{
    if constexpr (isAsync<Runner>)
        return runner.core->connection->template run<R>(std::move(job));
    else
        return job(*runner.context);
}

// A query that re-runs, on the database's thread, whenever one of its tables is announced.
// At most one run is in flight and at most one more is pending, so a burst of writes ends in
// one run that sees them all; results arrive in the order the runs were issued.
template <typename R>
Stream<R> watchQuery(std::shared_ptr<DatabaseCore> core, QSet<QString> tables, std::function<R(JobContext&)> job);
// A job told which rows of its table were written since its last run.
template <typename R> using TouchedJob = std::function<R(JobContext&, const std::optional<std::vector<qint64>>&)>;
// The job of one listen, and what it does on the worker, when idle, after a result was let go of.
template <typename R> struct WatchJob {
    TouchedJob<R> run;
    std::function<void()> idle;
};
// The same with a job of its own for every listen (for jobs that keep what their last run found),
// told the rows of `table` written since its last run (none for an empty `table`).
template <typename R>
Stream<R> watchQueryWith(
    std::shared_ptr<DatabaseCore> core, QSet<QString> tables, QString table, std::function<WatchJob<R>()> makeJob);

struct SelectParts {
    QString columns;
    QString from;
    QStringList joins;
    QList<SqlValue> joinArgs;
    std::optional<Expression> where;
    QList<OrderingTerm> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QSet<QString> tables;

    void addWhere(Expression e);
    QString sql() const;
    QList<SqlValue> args() const;
};

qint64 insertRow(JobContext& context, const TableSchema& table, const QList<std::pair<QString, SqlValue>>& values,
    bool updateOnConflict);
qint64 updateRows(JobContext& context, const TableSchema& table, const QString& from,
    const QList<std::pair<QString, SqlValue>>& values, const std::optional<Expression>& where);
QList<SqlRow> directSelect(JobContext& context, const QString& sql, const QList<SqlValue>& args);
void directStatement(JobContext& context, const QString& sql, const QList<SqlValue>& args);
[[noreturn]] void throwRowCount(qsizetype count, bool allowNone);

// An ordered select of one table in two statements of one read transaction: the rowids in the
// requested order (rows that tie in it by rowid), then the rows in table order, each with its rowid.
class OrderedScan {
public:
    OrderedScan(const SelectParts& parts, const QString& rowidColumn);
    // Calls onRow for every row of the scan; returns, in the requested order, each row's position
    // in the scan.
    std::vector<qsizetype> run(JobContext& context, const std::function<void(const SqliteStatement&)>& onRow) const;

private:
    QString orderSql_;
    QString scanSql_;
    QList<SqlValue> args_;
};

// The rowids of the rows of a watched list's table written since its last run, sorted; nullopt
// when they are not known, and the list is read whole.
using TouchedRows = std::optional<std::vector<qint64>>;

// The select of a watched list of one table, run after run on the database's thread. Each run
// tells which rows are exactly as they were in the last kept run (same rowid, every stored value
// the same), so what was made of them can be kept. A whole ordered list reads its rows first; when
// the rows are the same ones and none of the values the ordering or the table's indexes see has
// changed, SQLite would order them as before, and the last order is kept instead of sorting again.
// When the rows written since the last run are known (and few), only those are read again; the
// order is asked for (rowids only) only when one of them appeared, went or may have moved.
class WatchedScan {
public:
    WatchedScan(const SelectParts& parts, const TableSchema& table, const QString& rowidColumn);

    // Calls onMade for every row that is new or changed since the last kept run (forgetMade when
    // the rows made so far are to be dropped: it starts over). Returns the result's rows in the
    // requested order: a row as it was by its place in the last kept result (>= 0), any other by
    // -1 - the number of onMade calls before its own.
    std::vector<qsizetype> run(JobContext& context, const TouchedRows& touched,
        const std::function<void(const SqliteStatement&)>& onMade, const std::function<void()>& forgetMade);
    // Keeps the last run, whose rows the caller placed in the order run() returned, for the next.
    void keep();

private:
    struct Entry {
        qint64 rowid;
        qsizetype offset; // of the row's packed cells in cells_
        qsizetype size;
        qsizetype place; // in the result, or -1
    };

    std::vector<qsizetype> runWhole(JobContext& context, const std::function<void(const SqliteStatement&)>& onMade);
    // nullopt when the written rows do not explain the table as it is now: then it is read whole.
    std::optional<std::vector<qsizetype>> runTouched(JobContext& context, const std::vector<qint64>& touched,
        const std::function<void(const SqliteStatement&)>& onMade);
    std::vector<qsizetype> orderedPositions(JobContext& context, const std::vector<qsizetype>& lastPlaces) const;
    // A row written since the last kept run, as it is now.
    struct Change {
        qint64 rowid;
        qsizetype offset; // of its packed cells; -1: the row is gone
        qsizetype size;
        qsizetype made;
    };
    std::vector<qint64> orderedRowids(JobContext& context) const;
    // The last order with the written rows taken out and put where they belong now, in memory.
    std::vector<qint64> placedOrder(const std::vector<Change>& changes) const;
    // Orders two rows (packed cells and rowid) as the order SQL does.
    int compareRows(std::string_view a, qint64 aRowid, std::string_view b, qint64 bRowid) const;
    quint64 orderSensitiveColumns(JobContext& context);
    const Entry* lastEntry(qint64 rowid) const;

    const TableSchema* schema_;
    int columnCount_;
    SelectParts scanParts_;
    QString rowidColumn_;
    QString scanSql_;
    QString orderSql_; // empty: the scan's own order
    QString countSql_;
    QList<SqlValue> args_;
    quint64 orderColumns_ = 0;
    // Every term orders by a column of the table: rows can be placed without asking SQLite.
    bool plainOrder_ = false;
    struct OrderKey {
        int column;
        bool descending;
        bool nullsFirst;
    };
    std::vector<OrderKey> orderKeys_;
    std::optional<quint64> sensitive_;
    qint64 sensitiveSchemaVersion_ = -1;
    // The packed cells of the kept run's rows, and of later rows appended after them; squeezed
    // when mostly unused.
    std::string cells_;
    std::vector<Entry> last_; // by rowid
    std::vector<Entry> next_; // in scan order, then by rowid
    std::vector<qint64> lastOrder_; // the kept result's rowids, in its order
    std::vector<qint64> nextOrder_;
    qint64 lastSchemaVersion_ = -1;
    qint64 nextSchemaVersion_ = -1;
    bool hasLast_ = false;
    bool unkept_ = false; // a run whose result was not kept: what it read is unknown to the next
};

// The lists of a mapped watch, on the worker: the last result, and the one before it, whose
// memory the next result reuses once nobody else holds it (a fresh list of 100,000 rows costs its
// allocation and a page fault per page of it). List is a QList<V> or a RowList<V>.
template <typename List> struct MappedLists {
    List last;
    List spare;
    // Per row of the scan's last kept result: its place in `last`, or -1 for a row left out.
    std::vector<qsizetype> places;

    // Once the worker is idle: frees the rows of the list before, keeping its memory.
    void recycle()
    {
        if (spare.isDetached())
            spare.clear();
    }
    // An empty list to fill, with the spare memory when it is free.
    List take()
    {
        List list;
        if (spare.isDetached() && spare.isEmpty())
            list.swap(spare);
        spare = List();
        return list;
    }
};

// The row of the statement's current row, or nullopt when its stored values cannot be read as
// one (a name no value of its enum has, NULL in a NOT NULL column, a value of the wrong type): a
// list leaves such a row out instead of failing whole.
template <typename Read> auto readableOrNone(const Read& read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const InvalidArgumentException&) {
    } catch (const MissingValueException&) {
    } catch (const InvalidDataException&) {
    }
    return std::nullopt;
}
template <typename Table> std::optional<typename Table::Row> readableRow(const SqliteStatement& statement)
{
    return readableOrNone([&] { return Table::mapStatement(statement); });
}

inline void appendKept(auto& values, const auto& last, qsizetype source)
{
    if constexpr (requires { last.sharedAt(source); })
        values.append(last.sharedAt(source)); // the row itself, shared
    else
        values.append(std::as_const(last)[source]);
}

// One run of a mapped watch: a row as it was keeps its value (a RowList shares the row itself, a
// QList a copy of its value), any other row is mapped and made anew. When no row changed, the last
// result itself is the result.
template <typename Table, typename List, typename Make>
List runMapped(
    JobContext& context, WatchedScan& scan, const TouchedRows& touched, MappedLists<List>& lists, const Make& make)
{
    using V = typename List::value_type;
    List& last = lists.last;
    std::vector<std::optional<V>> made;
    const std::vector<qsizetype> sources = scan.run(
        context, touched,
        [&](const SqliteStatement& statement) {
            std::optional<typename Table::Row> row = readableRow<Table>(statement);
            made.push_back(row ? std::optional<V>(make(std::move(*row))) : std::nullopt);
        },
        [&] { made.clear(); });
    bool same = made.empty() && sources.size() == lists.places.size();
    for (size_t i = 0; same && i < sources.size(); ++i)
        same = sources[i] == qsizetype(i);
    if (same) {
        scan.keep();
        return last;
    }
    List values = lists.take();
    values.reserve(qsizetype(sources.size()));
    std::vector<qsizetype> places;
    places.reserve(sources.size());
    // Per row of the result: its place in `last`, or -1 for a row made anew.
    std::vector<qsizetype> keptFrom;
    keptFrom.reserve(sources.size());
    for (qsizetype source : sources) {
        if (source >= qsizetype(lists.places.size()))
            throw DatabaseStateException(QStringLiteral("A watched list lost track of its rows"));
        if (source >= 0) {
            // A row left out before, and not written since, stays out.
            const qsizetype at = lists.places[size_t(source)];
            places.push_back(at < 0 ? -1 : values.size());
            if (at < 0)
                continue;
            keptFrom.push_back(at);
            appendKept(values, last, at);
            continue;
        }
        std::optional<V>& row = made[size_t(-1 - source)];
        places.push_back(row ? values.size() : -1);
        if (!row)
            continue;
        keptFrom.push_back(-1);
        values.append(std::move(*row));
    }
    if constexpr (requires { values.setVersion(0, nullptr); }) {
        std::shared_ptr<const RowChanges> changes;
        if (last.version() != 0)
            if (std::optional<std::vector<RowSpan>> kept = keptSpans(keptFrom))
                changes = std::make_shared<const RowChanges>(RowChanges { last.version(), std::move(*kept) });
        values.setVersion(nextRowListVersion(), std::move(changes));
    }
    scan.keep();
    lists.places = std::move(places);
    lists.spare = std::move(last);
    last = values; // shared with the listener, never changed in place
    return values;
}

// Every column of the table under "alias.column".
QString keyedSelectList(const TableInfo& table);

template <typename R> R inTransaction(JobContext& context, const std::function<R(Transaction&)>& body);

} // namespace detail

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
template <typename Runner = detail::AsyncRunner> class ResultSelectStatement {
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
template <TableClass Table, typename Runner = detail::AsyncRunner> class SelectStatement {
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
template <TableClass Table, typename Runner = detail::AsyncRunner> class InsertStatement {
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
template <TableClass Table, typename Runner = detail::AsyncRunner> class UpdateStatement {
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

    private:
        JobContext* context_;
        SqliteStatement statement_;
    };
    Prepared prepare(const QString& sql) const { return Prepared(*runner_.context, sql); }
    // False once SQLite itself has rolled the transaction back (a full disk, an I/O error).
    bool active() const { return runner_.context->sqlite.inTransaction(); }

private:
    detail::SyncRunner runner_;
};

// The application's database: the twelve tables under schema version 12, over one connection.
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
    static constexpr int schemaVersion = 12;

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
    template <TableClass T> ResultSelectStatement<> selectOnly(const T& table) const
    {
        detail::SelectParts parts;
        parts.from = table.fromClause();
        parts.tables.insert(table.actualTableName());
        return { detail::AsyncRunner { core_ }, std::move(parts) };
    }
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

template <TableClass T> ResultSelectStatement<detail::SyncRunner> Transaction::selectOnly(const T& table) const
{
    detail::SelectParts parts;
    parts.from = table.fromClause();
    parts.tables.insert(table.actualTableName());
    return { runner_, std::move(parts) };
}

// --- Implementation ---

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

template <typename R> class WatchState : public std::enable_shared_from_this<WatchState<R>> {
public:
    WatchState(std::weak_ptr<DatabaseConnection> connection, QString table, WatchJob<R> job,
        typename Stream<R>::DataFn onData, typename Stream<R>::ErrorFn onError)
        : connection_(std::move(connection))
        , table_(std::move(table))
        , job_(std::move(job.run))
        , idle_(std::move(job.idle))
        , onData_(std::move(onData))
        , onError_(std::move(onError))
    {
    }

    // A run for the write (every row unknown without one).
    void trigger(const TableUpdate* update = nullptr)
    {
        if (cancelled_)
            return;
        noteTouched(update);
        start();
    }

    void cancel()
    {
        cancelled_ = true;
        updates_.cancel();
    }

    Subscription updates_;

private:
    static QCoro::Task<void> runOnce(std::shared_ptr<WatchState> self)
    {
        std::optional<R> result;
        std::exception_ptr error;
        TouchedRows touched;
        if (!self->allTouched_) {
            touched.emplace(self->touched_.cbegin(), self->touched_.cend());
            std::sort(touched->begin(), touched->end());
        }
        self->allTouched_ = false;
        self->touched_.clear();
        if (auto connection = self->connection_.lock()) {
            auto task = connection->template run<R>([job = self->job_, touched = std::move(touched)](
                                                        JobContext& context) { return job(context, touched); });
            connection.reset();
            try {
                result.emplace(co_await task);
            } catch (...) {
                error = std::current_exception();
            }
        } else {
            error = std::make_exception_ptr(DatabaseStateException(QStringLiteral("The database is closed")));
        }
        if (self->cancelled_)
            co_return;
        try {
            if (error)
                self->onError_(error);
            else
                self->onData_(*result);
        } catch (...) {
            // A listener's own failure must not stop the stream or reach the event loop.
        }
        if (result)
            self->retire(std::move(*result));
        self->running_ = false;
        if (self->dirty_) {
            self->dirty_ = false;
            self->start();
        }
    }

    void start()
    {
        if (cancelled_)
            return;
        if (running_) {
            dirty_ = true;
            return;
        }
        running_ = true;
        runOnce(this->shared_from_this());
    }

    // Keeps the result just delivered and hands the one before it to the worker to free when it
    // is idle: a list of 100,000 rows takes milliseconds to free, which the UI thread would
    // otherwise spend when its listeners let go of it.
    void retire(R delivered)
    {
        std::optional<R> before = std::exchange(delivered_, std::move(delivered));
        if (!before)
            return;
        // The task holds the only reference, so the list ends on the worker.
        if (auto connection = connection_.lock())
            connection->post(
                [held = std::make_shared<std::optional<R>>(std::move(before)), idle = idle_]() mutable {
                    held.reset();
                    if (idle)
                        idle();
                },
                true);
    }

    void noteTouched(const TableUpdate* update)
    {
        // Without the rows written, every row counts as touched.
        const QSet<qint64>* rowids = nullptr;
        if (!table_.isEmpty() && update) {
            if (!update->tables.contains(table_))
                return; // another table of the watch
            if (const auto found = update->rowids.constFind(table_); found != update->rowids.constEnd())
                rowids = &found.value();
        }
        if (!rowids) {
            allTouched_ = true;
        } else if (!allTouched_) {
            touched_.unite(*rowids);
            allTouched_ = touched_.size() > RecordedWrites::kMostRowids;
        }
        if (allTouched_)
            touched_.clear();
    }

    std::weak_ptr<DatabaseConnection> connection_;
    QString table_;
    TouchedJob<R> job_;
    std::function<void()> idle_; // runs on the worker only
    // The rows of table_ written since the last run began; all of them unknown at first.
    QSet<qint64> touched_;
    bool allTouched_ = true;
    typename Stream<R>::DataFn onData_;
    typename Stream<R>::ErrorFn onError_;
    std::optional<R> delivered_;
    bool running_ = false;
    bool dirty_ = false;
    bool cancelled_ = false;
};

template <typename R>
Stream<R> watchQuery(std::shared_ptr<DatabaseCore> core, QSet<QString> tables, std::function<R(JobContext&)> job)
{
    return watchQueryWith<R>(std::move(core), std::move(tables), {}, [job = std::move(job)] {
        return WatchJob<R> { [job](JobContext& context, const TouchedRows&) { return job(context); }, {} };
    });
}

template <typename R>
Stream<R> watchQueryWith(
    std::shared_ptr<DatabaseCore> core, QSet<QString> tables, QString table, std::function<WatchJob<R>()> makeJob)
{
    return Stream<R>(
        [core = std::move(core), tables = std::move(tables), table = std::move(table), makeJob = std::move(makeJob)](
            typename Stream<R>::DataFn onData, typename Stream<R>::ErrorFn onError) {
            auto state = std::make_shared<WatchState<R>>(
                core->connection, table, makeJob(), std::move(onData), std::move(onError));
            std::weak_ptr<WatchState<R>> weak = state;
            state->updates_ = core->hub->listen([weak, tables](const TableUpdate& update) {
                if (!update.tables.intersects(tables))
                    return;
                if (auto s = weak.lock())
                    s->trigger(&update);
            });
            state->trigger();
            return Subscription([state] { state->cancel(); });
        });
}

} // namespace detail

} // namespace bervasto
