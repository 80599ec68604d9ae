#include "core/db/database_connection.h"

#include "core/db/database_errors.h"
#include "core/db/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QThread>

#include <sqlite3.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace bervasto {

namespace detail {

QObject* threadReceiver()
{
    // Never destroyed: a job that finishes while the program shuts down may still post to it.
    thread_local QObject* receiver = new QObject;
    return receiver;
}

} // namespace detail

namespace {

// The folder and any of its parents that are missing, each made private to the user.
bool makePrivatePath(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !makePrivatePath(parent))
        return false;
    return QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) || QFileInfo(path).isDir();
}

// The office's data is for this user alone, also where an earlier run, a copy or a restore left the
// file open to others; companion files SQLite makes later take the file's own modes. A file system
// that keeps no modes refuses, and the file opens as before.
void restrictToOwner(const QString& file)
{
    for (const QString& name : { file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm") })
        if (QFileInfo::exists(name))
            QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
}

// Less room than this in the folder: a failure to write there is taken for a full folder.
constexpr qint64 kLowRoom = qint64(1) << 20;

enum class FolderState { writable, readOnly, full };

FolderState folderState(const QString& folder)
{
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReadOnly())
        return FolderState::readOnly;
    if (!QFileInfo(folder).isWritable())
        return FolderState::readOnly;
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kLowRoom)
        return FolderState::full;
    return FolderState::writable;
}

using Kind = UnreadableDatabaseException::Kind;

// What SQLite's failure means for the user; none for a failure that is no fault of the file or its
// folder (a constraint, a busy file), except while opening, where any failure leaves no data.
std::optional<Kind> kindOf(int code, const QString& folder, bool opening)
{
    const int primary = code & 0xff;
    switch (primary) {
    case SQLITE_NOTADB: return Kind::keyOrFirstPage;
    case SQLITE_CORRUPT: return Kind::damaged;
    case SQLITE_FULL: return Kind::folderFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
        const FolderState state = folderState(folder);
        if (state == FolderState::readOnly)
            return Kind::folderReadOnly;
        if (state == FolderState::full)
            return Kind::folderFull;
        if (primary == SQLITE_READONLY || primary == SQLITE_PERM)
            return Kind::folderReadOnly;
        break;
    }
    default: break;
    }
    if (opening)
        return Kind::unreadable;
    return std::nullopt;
}

TableUpdate everyTable()
{
    TableUpdate update;
    update.origin = UpdateOrigin::remote;
    for (const TableInfo* table : schema::tables())
        update.tables.insert(table->actualTableName());
    return update;
}

} // namespace

// The worker: runs posted tasks one at a time, in the order they were posted.
class DatabaseConnection::Worker : public QThread {
public:
    explicit Worker(DatabaseConnection& owner)
        : owner_(owner)
    {
        setObjectName(QStringLiteral("database"));
        std::lock_guard lock(liveMutex());
        if (!finishRegistered()) {
            qAddPostRoutine(&finishLive);
            finishRegistered() = true;
        }
        live().push_back(this);
    }
    ~Worker() override
    {
        std::lock_guard lock(liveMutex());
        std::erase(live(), this);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> task, bool whenIdle)
    {
        {
            std::lock_guard lock(mutex_);
            (whenIdle ? idle_ : tasks_).push_back(std::move(task));
        }
        ready_.notify_one();
    }

    // Runs what was posted before, then ends the thread.
    void finish()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_one();
        wait();
    }

protected:
    void run() override
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return stopping_ || !tasks_.empty() || !idle_.empty(); });
                std::deque<std::function<void()>>& queue = tasks_.empty() ? idle_ : tasks_;
                if (queue.empty())
                    break;
                task = std::move(queue.front());
                queue.pop_front();
            }
            task();
        }
        // The connection belongs to this thread: close it here.
        owner_.closeFile();
    }

private:
    // A connection still held when the application object goes (by work whose results would
    // resume on the event loop that has ended) keeps its worker: that worker finishes what was
    // posted and ends then, before the process's static objects its jobs use are destroyed.
    static void finishLive()
    {
        std::vector<Worker*> workers;
        {
            std::lock_guard lock(liveMutex());
            workers = live();
            finishRegistered() = false;
        }
        for (Worker* worker : workers)
            worker->finish();
    }
    // Never destroyed: a worker may end after the static objects.
    static std::mutex& liveMutex()
    {
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static std::vector<Worker*>& live()
    {
        static auto* workers = new std::vector<Worker*>;
        return *workers;
    }
    static bool& finishRegistered()
    {
        static bool registered = false;
        return registered;
    }

    DatabaseConnection& owner_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    // Run only while tasks_ is empty.
    std::deque<std::function<void()>> idle_;
    bool stopping_ = false;
};

DatabaseConnection::DatabaseConnection(Thread thread, ConnectionOptions options)
    : thread_(thread)
    , options_(std::move(options))
{
    if (thread_ == Thread::worker) {
        worker_ = std::make_unique<Worker>(*this);
        worker_->start();
    }
}

DatabaseConnection::~DatabaseConnection()
{
    if (worker_) {
        Q_ASSERT(QThread::currentThread() != worker_.get());
        worker_->finish();
    } else {
        closeFile();
    }
}

void DatabaseConnection::closeFile()
{
    const bool wasOpen = sqlite_.isOpen();
    sqlite_.close();
#if defined(__GLIBC__)
    // The page cache and the rows read through it are freed by now, but the allocator keeps freed
    // memory in its arenas: a file opened next in this process would start from the higher mark.
    if (wasOpen)
        malloc_trim(0);
#else
    Q_UNUSED(wasOpen);
#endif
}

void DatabaseConnection::post(std::function<void()> task, bool whenIdle)
{
    if (worker_)
        worker_->post(std::move(task), whenIdle);
    else
        task();
}

std::exception_ptr DatabaseConnection::described(std::exception_ptr failure, bool opening) const
{
    if (!options_.describeFailures)
        return failure;
    try {
        std::rethrow_exception(failure);
    } catch (const UnreadableDatabaseException&) {
        return failure;
    } catch (const DatabaseException& e) {
        if (const std::optional<Kind> kind = kindOf(e.code(), QFileInfo(options_.path).absolutePath(), opening))
            return std::make_exception_ptr(UnreadableDatabaseException(*kind, e.code()));
    } catch (...) {
    }
    return failure;
}

SqliteConnection& DatabaseConnection::ensureOpen()
{
    if (closed_)
        throw DatabaseStateException(QStringLiteral("The database is closed"));
    if (remembered_)
        std::rethrow_exception(remembered_);
    if (sqlite_.isOpen())
        return sqlite_;
    try {
        SqliteConnection& sqlite = openFile();
        reopened_ = std::exchange(openingFailed_, false);
        return sqlite;
    } catch (...) {
        openingFailed_ = true;
        const std::exception_ptr failure = described(std::current_exception(), true);
        // What the user can put right (room, the folder's rights) is tried again by the next job.
        if (remembered_) {
            try {
                std::rethrow_exception(failure);
            } catch (const UnreadableDatabaseException& e) {
                if (e.passing())
                    remembered_ = nullptr;
                else
                    remembered_ = failure;
            } catch (...) {
            }
        }
        std::rethrow_exception(failure);
    }
}

SqliteConnection& DatabaseConnection::openFile()
{
    // The set-up step. Its failures are not remembered: the next job opens the file again.
    const QFileInfo file(options_.path);
    makePrivatePath(file.absolutePath());
    restrictToOwner(file.absoluteFilePath());
    SqliteConnection sqlite = SqliteConnection::open(file.absoluteFilePath());
    // SQLite opens a file it cannot write read-only, and such a connection would refuse every
    // write until the program restarts: the folder's failure, tried again by the next job.
    if (options_.describeFailures && sqlite3_db_readonly(sqlite.handle(), "main") == 1)
        throw DatabaseException(QStringLiteral("attempt to write a readonly database"), SQLITE_READONLY);
    if (sqlite.query(options_.cipherQuery).rowCount() == 0)
        throw DatabaseStateException(options_.missingCipherMessage);
    sqlite.key(options_.key);
    // Version check, migrations and journal: a failure here stays until the program restarts.
    try {
        if (schemaSetup_)
            schemaSetup_(sqlite);
        if (options_.writeAheadLog) {
            // A file made before the lists relied on pointer-map pages: converted once, here on the
            // worker before any list reads it (new files have them from the start).
            convertToPointerMap(sqlite, file.absoluteFilePath());
            try {
                schema::addListIndexes(sqlite);
            } catch (const DatabaseException&) {
                // Only the lists' speed rests on it (a full disk, say): the next opening tries again.
            }
            sqlite.execScript(QStringLiteral("PRAGMA journal_mode = WAL;"));
            sqlite.execScript(QStringLiteral("PRAGMA synchronous = FULL;"));
            // Pages are decrypted as they enter the cache: keep a whole office's lists in it.
            sqlite.execScript(QStringLiteral("PRAGMA cache_size = -32768;"));
            // What a write deletes is overwritten, so a page-by-page copy (the backup) carries no
            // earlier value of a row and no bytes of a deleted document.
            sqlite.execScript(QStringLiteral("PRAGMA secure_delete = ON;"));
        }
        restrictToOwner(file.absoluteFilePath());
    } catch (...) {
        remembered_ = std::current_exception();
        throw;
    }
    if (!refusal_.isEmpty())
        sqlite.refuseWrites(refusal_);
    sqlite_ = std::move(sqlite);
    return sqlite_;
}

void DatabaseConnection::convertToPointerMap(SqliteConnection& sqlite, const QString& path)
{
    const ConversionReport& report = options_.conversionReport;
    if (!report) {
        schema::usePointerMap(sqlite, path, options_.key);
        return;
    }
    bool started = false;
    // The end is told whichever way the conversion ends, a throw included.
    const auto ended = qScopeGuard([&report, &started] {
        if (started)
            report(false, 1.0);
    });
    schema::usePointerMap(sqlite, path, options_.key, [&report, &started](schema::ConversionStep step, double done) {
        started = true;
        report(true,
            step == schema::ConversionStep::copied        ? done
                : step == schema::ConversionStep::started ? 0.0
                                                          : 1.0);
    });
}

void DatabaseConnection::refuseWrites(const QString& reason)
{
    refusal_ = reason;
    if (sqlite_.isOpen())
        sqlite_.refuseWrites(reason);
}

void DatabaseConnection::runHere(const std::function<void(JobContext&)>& body)
{
    JobContext context { ensureOpen(), {}, {} };
    // Lists that failed while the file could not be opened read again.
    if (std::exchange(reopened_, false) && announce_)
        announce_(everyTable());
    try {
        body(context);
    } catch (const DatabaseException&) {
        std::rethrow_exception(described(std::current_exception(), false));
    }
    if (!announce_)
        return;
    RecordedWrites& local = context.localWrites;
    RecordedWrites& remote = context.remoteWrites;
    if (!local.tables.isEmpty())
        announce_({ std::move(local.tables), UpdateOrigin::local, std::move(local.rowids) });
    if (!remote.tables.isEmpty())
        announce_({ std::move(remote.tables), UpdateOrigin::remote, std::move(remote.rowids) });
}

QCoro::Task<void> DatabaseConnection::close()
{
    // Runs in issue order, like any statement, but needs no open file.
    struct CloseAwaiter {
        DatabaseConnection* connection;
        bool await_ready()
        {
            if (connection->thread() != Thread::caller)
                return false;
            connection->closed_ = true;
            connection->closeFile();
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle)
        {
            QObject* receiver = detail::threadReceiver();
            connection->post([c = connection, handle, receiver] {
                c->closed_ = true;
                c->closeFile();
                QMetaObject::invokeMethod(
                    receiver, [handle] { handle.resume(); }, Qt::QueuedConnection);
            });
        }
        void await_resume() { }
    };
    co_await CloseAwaiter { this };
}

} // namespace bervasto
