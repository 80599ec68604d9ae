#pragma once

// The data layer every feature shares: a record type, a repository of it over one table of the
// AppDatabase (stamped with the shared Hlc and this device's id), a thin controller and the
// providers. Domain and data use Qt Core only; application adds no Qt Quick.
//
// Adding a feature (payments here) is four short files and one CMake call:
//
// features/payments/domain/payment.h: the record, its fields taken from the table's declaration.
//   struct Payment {
//       BERVASTO_TABLE_RECORD(Payment, BERVASTO_COLUMNS_PAYMENTS) // fields, ==, qHash, toString, copyWith
//       static Payment create(QString caseId, double amount); // {.id = newUuid(), ...} in the .cpp
//   };
//
// features/payments/data/payments_repository.h: publish the shared operations the record has, and
// add its lists as a filter and an order (SQLite orders; text compares as UTF-8 bytes).
//   class PaymentsRepository : public Repository<Payment, PaymentsTable> {
//   public:
//       using Repository::Repository;
//       using Repository::upsert;     // insert-or-update by id, freshly stamped; keeps is_deleted
//       using Repository::deleteById; // the soft delete
//       Stream<QList<Payment>> watchByCase(const QString& caseId) const
//       {
//           return watchLive(table().caseId.equals(caseId), {table().date.desc()});
//       }
//       Stream<QList<Payment>> watchAll() const { return watchLive({}, {}); }
//   };
//   (Also at hand: byId (deleted rows included), readLive (one-shot lists), restore (undo of a
//   deletion), toCompanion/toEntity, context() for several writes in one transaction. A table with
//   a file's bytes is read by the record's columns only, so no list or lookup loads them.)
//
// features/payments/application/payments_controller.h (features/common/application/controller.h):
//   class PaymentsController : public Controller<PaymentsRepository> { // add, remove
//   public:
//       using Controller::Controller;
//   };
//
// features/payments/application/payments_providers.{h,cpp} (feature_providers.h): declare them
// extern in the header, define them with the shared builds:
//   const di::Provider<std::shared_ptr<PaymentsRepository>> paymentsRepositoryProvider{
//       "paymentsRepositoryProvider", repositoryBuild<PaymentsRepository>};
//   const di::Provider<std::shared_ptr<PaymentsController>> paymentsControllerProvider{
//       "paymentsControllerProvider", controllerBuild<PaymentsController, paymentsRepositoryProvider>};
//   const di::StreamProviderFamily<QList<Payment>, QString> paymentsByCaseProvider{
//       "paymentsByCaseProvider", listFamilyBuild<paymentsRepositoryProvider, &PaymentsRepository::watchByCase>};
//   const di::StreamProvider<QList<Payment>> allPaymentsProvider{
//       "allPaymentsProvider", listBuild<paymentsRepositoryProvider, &PaymentsRepository::watchAll>};
//   (lookupBuild<..., &Repo::byId> for a lookup family: read once, kept until invalidated.)
//
// features/payments/CMakeLists.txt, and add_subdirectory(payments) in features/CMakeLists.txt:
//   bervasto_feature(bervasto_payments
//     DATA domain/payment.h domain/payment.cpp data/payments_repository.h
//     APPLICATION application/payments_controller.h
//                 application/payments_providers.h application/payments_providers.cpp)
//
// Tests: add the feature to the typed suite in tests/features/repository_suite_test.cpp (a
// record with every field, the same without its optional fields, its list), then its own rules.
//
// Writes take their Hlc tick when they are issued (on the calling thread), so this device's stamps
// rise in issue order; until the clock seed has arrived at start-up, they wait for it first. No write touches
// is_deleted except the soft delete and the restore.

#include "bervasto/base/errors.h"
#include "bervasto/base/stream.h"
#include "core/db/app_database.h"
#include "core/sync/hlc.h"
#include "features/common/data/record_mapping.h"
#include "features/common/data/stream_map.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace bervasto {

// The AppDatabase's object of a table class: tableOf<CasesTable>(db) is db.cases().
template <TableClass T> const T& tableOf(const AppDatabase& db)
{
#define BERVASTO_TABLE_OF(Stem, getter, sql, RowT, CompanionT, COLUMNS)                                                \
    if constexpr (std::is_same_v<T, Stem##Table>)                                                                      \
        return db.getter();                                                                                            \
    else
    BERVASTO_TABLES(BERVASTO_TABLE_OF)
#undef BERVASTO_TABLE_OF
    static_assert(sizeof(T) == 0, "not a table of the AppDatabase");
}

// What every repository holds, taken from the root providers when it is built: the shared
// database, the shared Hlc and this device's id. Copied into coroutines that outlive a call.
struct DataContext {
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<Hlc> hlc;
    QString deviceId;

    // The text of a fresh tick: the updated_at of the write about to be issued.
    QString tick() const { return hlc->tick().toString(); }
};

namespace detail {
inline QCoro::Task<void> completion(QCoro::Task<qint64> write)
{
    co_await write;
}

// The write that `write(context)` issues, once the clock seed has arrived (at once when it has):
// its tick is taken only then, never from the wall clock alone.
template <typename W> QCoro::Task<void> stamped(DataContext context, W write)
{
    co_await context.hlc->ready();
    QCoro::Task<qint64> running = write(std::as_const(context));
    co_await running;
}

// A completion that fails with the error, for refusals before any write.
template <typename E> QCoro::Task<void> failedTask(E error)
{
    throw error;
    co_return;
}
} // namespace detail

// A table with a file's bytes: its records leave them out, and it is read by their columns only.
template <typename T>
concept TableWithFileBytes = requires(const T& table)
{
    table.bytes;
};

namespace detail {
template <TableWithFileBytes T>
QCoro::Task<std::optional<QByteArray>> bytesOfResult(QCoro::Task<std::optional<TypedResult>> read)
{
    const std::optional<TypedResult> row = co_await read;
    if (!row)
        co_return std::nullopt;
    // A zero-length blob reads as empty, present bytes.
    co_return row->read(T().bytes).value_or(QByteArray());
}
} // namespace detail

// The bytes of the row with that id, deleted or not (a deleted file's are empty); nullopt when no
// row has the id. Only the one column is read.
template <TableWithFileBytes T>
QCoro::Task<std::optional<QByteArray>> fileBytesOf(const AppDatabase& database, const T& table, const QString& id)
{
    auto select = database.selectOnly(table);
    select.addColumns({ &table.bytes }).where(table.id.equals(id));
    return detail::bytesOfResult<T>(select.getSingleOrNull());
}

template <typename R, TableClass T> class Repository {
public:
    using Record = R;
    using Table = T;
    using Row = typename T::Row;
    using Companion = typename T::Companion;

    Repository(std::shared_ptr<AppDatabase> database, std::shared_ptr<Hlc> hlc, QString deviceId)
        : context_ { std::move(database), std::move(hlc), std::move(deviceId) }
    {
        if (!context_.database || !context_.hlc)
            throw InvalidArgumentException(QStringLiteral("A repository needs the database and the clock"));
    }

    const AppDatabase& database() const { return *context_.database; }
    const QString& deviceId() const { return context_.deviceId; }
    // The tables the lookups of this repository read: a remote write to one refreshes them.
    QSet<QString> readTables() const { return { table().actualTableName() }; }

    // The record of a row, field by field.
    static Record toEntity(const Row& row) { return recordFromRow<Record>(row); }
    static Record toEntity(Row&& row) { return recordFromRow<Record>(std::move(row)); }

protected:
    const Table& table() const { return tableOf<Table>(*context_.database); }
    const DataContext& context() const { return context_; }
    // Live rows only.
    Expression live() const { return table().isDeleted.equals(false); }

    // The insert values of a record: every field present (an absent optional one writes NULL and
    // so clears its column), stamped with a fresh tick and this device's id; is_deleted left out,
    // so a new row takes false and a stored row keeps its flag.
    Companion toCompanion(const Record& record) const { return toCompanion(record, context_); }
    // The same, for coroutines that keep a copy of the context.
    static Companion toCompanion(const Record& record, const DataContext& context)
    {
        Companion companion;
        writeRecord(record, companion);
        companion.updatedAt = context.tick();
        companion.deviceId = context.deviceId;
        return companion;
    }

    // The shared store: one insert-or-update by id. Never brings a deleted record back.
    QCoro::Task<void> upsert(const Record& record) const
    {
        return storeWith(record, [](Companion&) {});
    }

    // The shared restore (undo of a deletion): the store with is_deleted = false as well.
    QCoro::Task<void> restore(const Record& record) const
    {
        return storeWith(record, [](Companion& companion) { companion.isDeleted = false; });
    }

    // One insert-or-update by id of the record's values, stamped once the clock is ready; `adjust`
    // may change the values first.
    template <typename Adjust> QCoro::Task<void> storeWith(const Record& record, Adjust adjust) const
    {
        return detail::stamped(context_, [record, adjust](const DataContext& c) {
            Companion companion = toCompanion(record, c);
            adjust(companion);
            return c.database->into(tableOf<Table>(*c.database)).insertOnConflictUpdate(companion);
        });
    }

    // The shared soft delete: the row stays, with is_deleted set, a fresh stamp and this device's
    // id (tables with bytes also drop them). An unknown id changes nothing.
    QCoro::Task<void> deleteById(const QString& id) const
    {
        return detail::stamped(context_, [id](const DataContext& c) {
            return c.database->softDelete(tableOf<Table>(*c.database), id, c.tick(), c.deviceId);
        });
    }

    // The stored bytes of a table with a file's bytes; see fileBytesOf.
    QCoro::Task<std::optional<QByteArray>> storedBytes(const QString& id) const requires TableWithFileBytes<Table>
    {
        return fileBytesOf(database(), table(), id);
    }

    // The record with that id, deleted or not; nullopt when no row has it.
    QCoro::Task<std::optional<Record>> byId(const QString& id) const
    {
        if constexpr (TableWithFileBytes<Table>)
            return mapOne(recordSelect().where(table().id.equals(id)).getSingleOrNull());
        else
            return mapOne(database().select(table()).where(table().id.equals(id)).getSingleOrNull());
    }

    // A watched list of the live rows that match, in the order given (SQLite's own when empty).
    // The records are made on the database's thread, and a re-run keeps those of unchanged rows.
    Stream<QList<Record>> watchLive(std::optional<Expression> filter, const QList<OrderingTerm>& order) const
    {
        if constexpr (TableWithFileBytes<Table>) {
            auto select = recordSelect();
            select.where(liveAnd(std::move(filter))).orderBy(order);
            return select.watchMapped(
                [table = Table()](const TypedResult& row) { return recordFromResult<Record>(row, table); });
        } else {
            auto select = database().select(table());
            select.where(liveAnd(std::move(filter))).orderBy(order);
            return select.watchMappedList([](Row&& row) { return toEntity(std::move(row)); });
        }
    }
    // The same with the records shared (RowList): a re-run hands on the records of unchanged rows
    // themselves, and what is derived from the list can share them too.
    Stream<RowList<Record>> watchLiveRows(std::optional<Expression> filter, const QList<OrderingTerm>& order) const
        requires(!TableWithFileBytes<Table>)
    {
        auto select = database().select(table());
        select.where(liveAnd(std::move(filter))).orderBy(order);
        return select.watchMapped([](Row&& row) { return toEntity(std::move(row)); });
    }

    // One read of the live rows that match, not watched.
    QCoro::Task<QList<Record>> readLive(std::optional<Expression> filter, const QList<OrderingTerm>& order = {}) const
    {
        if constexpr (TableWithFileBytes<Table>) {
            auto select = recordSelect();
            select.where(liveAnd(std::move(filter))).orderBy(order);
            return mapAll(select.get());
        } else {
            auto select = database().select(table());
            select.where(liveAnd(std::move(filter))).orderBy(order);
            return mapAll(select.get());
        }
    }

private:
    Expression liveAnd(std::optional<Expression> filter) const { return filter ? live() && *filter : live(); }
    // A select of the record's columns only.
    ResultSelectStatement<> recordSelect() const
    {
        auto select = database().selectOnly(table());
        select.addColumns(recordColumns<Record>(table()));
        return select;
    }
    static QList<Record> fromResults(const QList<TypedResult>& rows, const Table& table)
    {
        return detail::readableResults(
            rows, [&table](const TypedResult& row) { return recordFromResult<Record>(row, table); });
    }

    static QCoro::Task<std::optional<Record>> mapOne(QCoro::Task<std::optional<Row>> read)
    {
        std::optional<Row> row = co_await read;
        if (!row)
            co_return std::nullopt;
        co_return toEntity(std::move(*row));
    }
    static QCoro::Task<std::optional<Record>> mapOne(QCoro::Task<std::optional<TypedResult>> read)
    {
        const std::optional<TypedResult> row = co_await read;
        if (!row)
            co_return std::nullopt;
        co_return recordFromResult<Record>(*row, Table());
    }
    static QCoro::Task<QList<Record>> mapAll(QCoro::Task<QList<Row>> read)
    {
        QList<Row> rows = co_await read;
        QList<Record> records;
        records.reserve(rows.size());
        for (Row& row : rows)
            records.append(toEntity(std::move(row)));
        co_return records;
    }
    static QCoro::Task<QList<Record>> mapAll(QCoro::Task<QList<TypedResult>> read)
    {
        const QList<TypedResult> rows = co_await read;
        co_return fromResults(rows, Table());
    }

    DataContext context_;
};

} // namespace bervasto
