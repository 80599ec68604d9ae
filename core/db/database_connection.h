#pragma once

#include "core/db/sqlite.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace bervasto {

// Where a write came from: this device's own edits, or rows received from a peer or a backup.
enum class UpdateOrigin { local, remote };

// One announcement: the tables a write touched, after it completed, and per table the rowids of
// the rows it wrote where they are known (a table missing there may have any row changed).
struct TableUpdate {
    QSet<QString> tables;
    UpdateOrigin origin = UpdateOrigin::local;
    QHash<QString, QSet<qint64>> rowids;
    friend bool operator==(const TableUpdate&, const TableUpdate&) = default;
};

// What one job sees on the connection's thread, and what it reports as written.
struct JobContext {
    SqliteConnection& sqlite;
    RecordedWrites localWrites;
    RecordedWrites remoteWrites;
};

// Told on the connection's thread while its opening converts the file to pointer-map pages
// (schema::usePointerMap): `running` with the share done, from 0 up to 1, then once with
// `running` false when it has ended, converted or not. A file that needs none tells nothing.
using ConversionReport = std::function<void(bool running, double done)>;

struct ConnectionOptions {
    QString path;
    // The pass phrase, as bytes; it reaches SQLite through sqlite3_key_v2 only.
    QByteArray key;
    // The state error's text when the library does not answer the cipher query.
    QString missingCipherMessage;
    // Must return a row on the encrypting library; tests replace it to play a plain SQLite.
    QString cipherQuery = QStringLiteral("PRAGMA cipher;");
    // Write-ahead log with a full sync at every commit: durable on a power cut, and readers
    // never wait for the writer.
    bool writeAheadLog = false;
    // The device's own database: failures the user can act on are thrown as
    // UnreadableDatabaseException, and one of its folder (full, read-only) is not remembered.
    bool describeFailures = false;
    // The device's own database: where its one-time conversion has got to.
    ConversionReport conversionReport;
};

namespace detail {
// An object living on the calling thread, to which finished jobs post their continuations.
QObject* threadReceiver();
} // namespace detail

// One database connection and the thread its statements run on: a worker thread of its own
// (the main database) or the calling thread (backup files). The file is opened at the first job:
// the set-up step (cipher check, key), then the schema set-up. A set-up failure closes the file
// again and the next job retries; a failure of the schema set-up is remembered and fails every
// later job, unless it is the folder's (full or read-only, with describeFailures). The first job
// that opens the file after a failed opening announces every table, so that every watched list
// reads again.
class DatabaseConnection {
public:
    enum class Thread { worker, caller };

    DatabaseConnection(Thread thread, ConnectionOptions options);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    Thread thread() const { return thread_; }
    const QString& path() const { return options_.path; }

    // Version check and migrations, run once per opening; install before the first job.
    void setSchemaSetup(std::function<void(SqliteConnection&)> setup) { schemaSetup_ = std::move(setup); }
    // Gets every successful job's writes. Called on the connection's thread.
    void setAnnouncer(std::function<void(TableUpdate)> announce) { announce_ = std::move(announce); }

    // Runs the job on the connection's thread, in issue order; the task completes on the caller's
    // thread. The job must not touch objects of the caller's thread.
    template <typename T> QCoro::Task<T> run(std::function<T(JobContext&)> job);
    // The same, but the job waits on the worker until no other job is queued: for work nobody
    // waits on at once, which must not hold up the jobs issued after it.
    template <typename T> QCoro::Task<T> runWhenIdle(std::function<T(JobContext&)> job);

    // Later jobs fail with "The database is closed". On the worker, jobs issued before still run.
    QCoro::Task<void> close();

    // Every later write fails with `reason`, on this opening of the file and on any later one.
    // Called on the connection's thread (from a job).
    void refuseWrites(const QString& reason);

    // Internal: runs body on the connection's thread with the open connection.
    void runHere(const std::function<void(JobContext&)>& body);
    void post(std::function<void()> task, bool whenIdle = false);

private:
    template <typename T> class Awaiter;

    SqliteConnection& ensureOpen();
    SqliteConnection& openFile();
    // A file made before the lists relied on pointer-map pages is converted, telling the report.
    void convertToPointerMap(SqliteConnection& sqlite, const QString& path);
    std::exception_ptr described(std::exception_ptr failure, bool opening) const;
    // Closes the file on the connection's thread and gives what it held back to the system.
    void closeFile();

    class Worker;

    Thread thread_;
    ConnectionOptions options_;
    std::function<void(SqliteConnection&)> schemaSetup_;
    std::function<void(TableUpdate)> announce_;
    // Touched on the connection's thread only.
    SqliteConnection sqlite_;
    std::exception_ptr remembered_;
    QString refusal_;
    bool closed_ = false;
    bool openingFailed_ = false;
    bool reopened_ = false;
    std::unique_ptr<Worker> worker_;
};

template <typename T> class DatabaseConnection::Awaiter {
public:
    Awaiter(DatabaseConnection* connection, std::function<T(JobContext&)> job, bool whenIdle = false)
        : connection_(connection)
        , whenIdle_(whenIdle)
        , job_(std::move(job))
        , slot_(std::make_shared<Slot>())
    {
    }

    bool await_ready()
    {
        if (connection_->thread() != Thread::caller)
            return false;
        execute(*connection_, job_, *slot_);
        return true;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        QObject* receiver = detail::threadReceiver();
        connection_->post(
            [connection = connection_, job = std::move(job_), slot = slot_, handle, receiver]() {
                execute(*connection, job, *slot);
                QMetaObject::invokeMethod(
                    receiver, [handle] { handle.resume(); }, Qt::QueuedConnection);
            },
            whenIdle_);
    }

    T await_resume()
    {
        if (slot_->error)
            std::rethrow_exception(slot_->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*slot_->value);
    }

private:
    struct VoidSlot {
        std::exception_ptr error;
    };
    struct ValueSlot {
        std::optional<T> value;
        std::exception_ptr error;
    };
    using Slot = std::conditional_t<std::is_void_v<T>, VoidSlot, ValueSlot>;

    static void execute(DatabaseConnection& connection, const std::function<T(JobContext&)>& job, Slot& slot)
    {
        try {
            connection.runHere([&](JobContext& context) {
                if constexpr (std::is_void_v<T>)
                    job(context);
                else
                    slot.value.emplace(job(context));
            });
        } catch (...) {
            slot.error = std::current_exception();
        }
    }

    DatabaseConnection* connection_;
    bool whenIdle_;
    std::function<T(JobContext&)> job_;
    std::shared_ptr<Slot> slot_;
};

template <typename T> QCoro::Task<T> DatabaseConnection::run(std::function<T(JobContext&)> job)
{
    if constexpr (std::is_void_v<T>)
        co_await Awaiter<T>(this, std::move(job));
    else
        co_return co_await Awaiter<T>(this, std::move(job));
}

template <typename T> QCoro::Task<T> DatabaseConnection::runWhenIdle(std::function<T(JobContext&)> job)
{
    if constexpr (std::is_void_v<T>)
        co_await Awaiter<T>(this, std::move(job), true);
    else
        co_return co_await Awaiter<T>(this, std::move(job), true);
}

} // namespace bervasto
