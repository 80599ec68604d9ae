// Backups and merges over a database of 10,000 cases and 20 documents of 5 MiB: the export and the
// import next to copying the same bytes with cp, and a merge of 10,000 received rows next to raw
// inserts of the same rows in one transaction, side by side in one run. ui_block_ms is the longest
// the UI thread's event loop went without a turn while the operation ran.
#include "features/backup/application/backup_flows.h"
#include "features/backup/application/backup_service.h"
#include "features/sync/application/sync_engine.h"
#include "features/sync/data/database_sync_store.h"

#include "bench_support.h"
#include "benchmark_main.h"
#include "block_watch.h"
#include "office_data.h"
#include "support/fake_clock.h"
#include "support/memory_key_store.h"
#include "support/run.h"

#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/db/sqlite.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace bervasto {
namespace {

const QString kPassword = QStringLiteral("كلمة سر ' للنسخة");
const QString kKey = QStringLiteral("wT0x3m9Qk0b1cZ7yR2pXv8sD4nH6jL5aE1fG3iK9uM0=");

using bench::BlockWatch;
using test::await;

using bench::seconds;

// Runs the task with the UI thread watched; its seconds.
template <typename T> double timed(QCoro::Task<T>&& task, BlockWatch& watch)
{
    watch.start();
    const auto t0 = std::chrono::steady_clock::now();
    await(std::move(task), 600000);
    const auto t1 = std::chrono::steady_clock::now();
    watch.stop();
    return seconds(t1 - t0);
}

// The floor of an export: SQLite's backup API in one step from a connection of its own into a new
// file keyed with the password, with nothing around it.
double backupApiSeconds(const QString& from, const QString& to)
{
    QFile::remove(to);
    const auto t0 = std::chrono::steady_clock::now();
    SqliteConnection source = SqliteConnection::open(from);
    source.key(kKey.toUtf8());
    SqliteConnection target = SqliteConnection::open(to);
    target.key(kPassword.toUtf8());
    target.execScript(QStringLiteral("PRAGMA synchronous = OFF;"));
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE || sqlite3_backup_finish(backup) != SQLITE_OK)
        throw std::runtime_error("the backup API's copy failed");
    return seconds(std::chrono::steady_clock::now() - t0);
}

// The longest an idle event loop goes without a turn for that long, on this machine as loaded
// now: the floor under ui_block_ms that no code of ours makes.
double idleBlockMs(double secondsLong)
{
    BlockWatch idle;
    idle.start();
    test::spinUntil([] { return false; }, int(secondsLong * 1000));
    idle.stop();
    return idle.longestMs();
}

double copySeconds(const QString& from, const QString& to)
{
    QFile::remove(to);
    const auto t0 = std::chrono::steady_clock::now();
    QProcess::execute(QStringLiteral("cp"), { from, to });
    return seconds(std::chrono::steady_clock::now() - t0);
}

// The one fsync the export's atomic save adds to its floor: a file of that size just written (by
// cp, so its pages are in the cache, not yet on the disk) flushed to the disk.
double fsyncSeconds(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        throw std::runtime_error("the copy cannot be opened");
    const auto t0 = std::chrono::steady_clock::now();
    if (::fsync(f.handle()) != 0)
        throw std::runtime_error("the copy cannot be flushed");
    return seconds(std::chrono::steady_clock::now() - t0);
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> live;
    QString livePath;
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(1'741'183'629'123);

    Fixture()
    {
        livePath = dir.filePath(QStringLiteral("live.db"));
        live = openAppDatabaseAt(livePath, kKey);
        await(live->transaction([](Transaction& tx) { bench::addOfficeData(tx); }));
        // Everything in the database file itself, so cp copies all of it.
        await(live->directSelect(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);")));
    }

    std::unique_ptr<di::ProviderContainer> containerOver(std::shared_ptr<AppDatabase> database) const
    {
        auto container = std::make_unique<di::ProviderContainer>();
        container->overrideWithValue(appDatabaseProvider, std::move(database));
        container->overrideWithValue(deviceIdProvider, QStringLiteral("bench"));
        container->overrideWith(clockProvider, [c = clock](di::Ref) -> std::shared_ptr<const Clock> { return c; });
        container->overrideWithValue(
            keyStoreProvider, std::shared_ptr<KeyStore>(std::make_shared<test::MemoryKeyStore>()));
        return container;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void report(benchmark::State& state, double work, double baseline, double blockMs, const char* workName,
    const char* baselineName)
{
    const double n = double(state.iterations());
    state.counters[workName] = benchmark::Counter(work * 1000 / n);
    state.counters[baselineName] = benchmark::Counter(baseline * 1000 / n);
    state.counters["ratio"] = benchmark::Counter(baseline > 0 ? work / baseline : 0);
    state.counters["ui_block_ms"] = benchmark::Counter(blockMs);
}

// The whole export of the settings screen (built in a private folder, saved atomically where
// chosen, recorded), next to cp of the database file.
void BM_ExportNextToCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    auto container = f.containerOver(f.live);
    const QString target = f.dir.filePath(QStringLiteral("exported.db"));
    double exporting = 0;
    double copying = 0;
    double floor = 0;
    double flushing = 0;
    double block = 0;
    double idleBlock = 0;
    for ([[maybe_unused]] auto _ : state) {
        floor += backupApiSeconds(f.livePath, f.dir.filePath(QStringLiteral("backup-api.db")));
        BlockWatch watch;
        const double s = timed(exportBackup(*container, kPassword,
                                   [target](QString) -> QCoro::Task<std::optional<QString>> { co_return target; }),
            watch);
        exporting += s;
        block = std::max(block, watch.longestMs());
        idleBlock = std::max(idleBlock, idleBlockMs(s));
        copying += copySeconds(f.livePath, f.dir.filePath(QStringLiteral("copied.db")));
        flushing += fsyncSeconds(f.dir.filePath(QStringLiteral("copied.db")));
        state.SetIterationTime(s);
    }
    report(state, exporting, copying, block, "export_ms", "cp_ms");
    state.counters["backup_api_ms"] = benchmark::Counter(floor * 1000 / double(state.iterations()));
    state.counters["api_ratio"] = benchmark::Counter(floor > 0 ? exporting / floor : 0);
    state.counters["idle_block_ms"] = benchmark::Counter(idleBlock);
    state.counters["fsync_ms"] = benchmark::Counter(flushing * 1000 / double(state.iterations()));
    // The export over its floor once the one fsync is taken off.
    state.counters["api_ratio_less_fsync"] = benchmark::Counter(floor > 0 ? (exporting - flushing) / floor : 0);
}

// An import into a fresh database (every row written), next to cp of the backup file and, taking
// turns with it, the whole export of the same rows (export_ratio = import / export).
void BM_ImportNextToCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString backup = f.dir.filePath(QStringLiteral("for-import.db"));
    await(BackupService(f.live, QStringLiteral("bench")).exportTo(backup, kPassword), 600000);
    auto container = f.containerOver(f.live);
    const QString exportTarget = f.dir.filePath(QStringLiteral("exported.db"));
    double importing = 0;
    double exporting = 0;
    double copying = 0;
    double block = 0;
    double idleBlock = 0;
    int round = 0;
    for ([[maybe_unused]] auto _ : state) {
        BlockWatch exportWatch;
        exporting
            += timed(exportBackup(*container, kPassword,
                         [exportTarget](QString) -> QCoro::Task<std::optional<QString>> { co_return exportTarget; }),
                exportWatch);
        const QString path = f.dir.filePath(QStringLiteral("fresh-%1.db").arg(round++));
        auto fresh = openAppDatabaseAt(path, kKey);
        await(fresh->directSelect(QStringLiteral("PRAGMA user_version;")));
        auto service = std::make_shared<BackupService>(fresh, QStringLiteral("fresh"));
        BlockWatch watch;
        const double s = timed(service->importFrom(backup, kPassword), watch);
        importing += s;
        block = std::max(block, watch.longestMs());
        idleBlock = std::max(idleBlock, idleBlockMs(s));
        copying += copySeconds(backup, f.dir.filePath(QStringLiteral("copied.db")));
        state.SetIterationTime(s);
        service.reset();
        fresh.reset();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
    report(state, importing, copying, block, "import_ms", "cp_ms");
    state.counters["export_ms"] = benchmark::Counter(exporting * 1000 / double(state.iterations()));
    state.counters["idle_block_ms"] = benchmark::Counter(idleBlock);
    state.counters["export_ratio"] = benchmark::Counter(exporting > 0 ? importing / exporting : 0);
}

// 10,000 received case rows merged into an empty database, next to raw inserts of the same rows
// in one transaction; "ratio" is the merge's rate over the raw rate.
void BM_MergeNextToRawInsert(benchmark::State& state)
{
    Fixture& f = fixture();
    const QList<RowChange> received = [&] {
        QList<RowChange> rows = await(DatabaseSyncStore(f.live).changesSince(), 600000);
        rows.removeIf([](const RowChange& change) { return change.table != QStringLiteral("cases"); });
        return rows;
    }();
    double merging = 0;
    double inserting = 0;
    double block = 0;
    int round = 0;
    for ([[maybe_unused]] auto _ : state) {
        const QString mergePath = f.dir.filePath(QStringLiteral("merge-%1.db").arg(round));
        const QString rawPath = f.dir.filePath(QStringLiteral("raw-%1.db").arg(round++));
        auto mergeDb = openAppDatabaseAt(mergePath, kKey);
        auto rawDb = openAppDatabaseAt(rawPath, kKey);
        await(mergeDb->directSelect(QStringLiteral("PRAGMA user_version;")));
        await(rawDb->directSelect(QStringLiteral("PRAGMA user_version;")));

        const SyncEngine engine(std::make_shared<DatabaseSyncStore>(mergeDb), QStringLiteral("bench"));
        BlockWatch watch;
        const double m = timed(engine.applyRemote(ChangeSet { QStringLiteral("peer"), received }), watch);
        merging += m;
        block = std::max(block, watch.longestMs());

        const auto t0 = std::chrono::steady_clock::now();
        await(rawDb->transaction([received](Transaction& tx) {
            const QStringList names = received.front().values.keys();
            QStringList quoted;
            QStringList marks;
            for (const QString& name : names) {
                quoted << quoteIdentifier(name);
                marks << QStringLiteral("?");
            }
            Transaction::Prepared insert = tx.prepare(QStringLiteral("INSERT INTO \"cases\" (%1) VALUES (%2);")
                                                          .arg(quoted.join(QStringLiteral(", ")), marks.join(u',')));
            for (const RowChange& change : received)
                insert.run(change.values.values());
        }));
        inserting += seconds(std::chrono::steady_clock::now() - t0);
        state.SetIterationTime(m);
        for (const QString& path : { mergePath, rawPath }) {
            for (const char* suffix : { "", "-wal", "-shm" })
                QFile::remove(path + QLatin1String(suffix));
        }
    }
    const double rows = double(received.size()) * double(state.iterations());
    state.counters["merge_rows_per_s"] = benchmark::Counter(merging > 0 ? rows / merging : 0);
    state.counters["raw_rows_per_s"] = benchmark::Counter(inserting > 0 ? rows / inserting : 0);
    state.counters["ratio"] = benchmark::Counter(merging > 0 ? inserting / merging : 0);
    state.counters["ui_block_ms"] = benchmark::Counter(block);
}

BENCHMARK(BM_ExportNextToCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportNextToCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeNextToRawInsert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    return bervasto::bench::runBenchmarks(argc, argv, [] { bervasto::fixture().live.reset(); });
}
