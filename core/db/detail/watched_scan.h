#pragma once

// The machinery behind the statements of core/db/app_database.h: how a statement runs (a job of
// the worker, or at once inside a transaction), the watched scans that re-run a list and keep the
// rows that stayed, and the watched queries over the table announcements.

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
// make(row) of every result row that can be read, in order.
template <typename Result, typename Make> auto readableResults(const QList<Result>& rows, const Make& make)
{
    QList<std::decay_t<std::invoke_result_t<const Make&, const Result&>>> out;
    out.reserve(rows.size());
    for (const Result& row : rows)
        if (auto value = readableOrNone([&] { return make(row); }))
            out.append(std::move(*value));
    return out;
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
