// The ten-year office (bench/ten_year_office.h, 3.7 GB of documents): each path next to its floor
// from the same run, with the growth of the process's peak resident memory during it ("peak_mb":
// VmHWM after the step less the resident memory before it) and the load average when it ran.
//   BM_TenYearExport: the whole backup export next to SQLite's backup API alone copying the same
//     file into a new one keyed with the password (`api_ratio`).
//   BM_TenYearImport: an import of that backup into a fresh database next to the export of the
//     same rows in the same round (`export_ratio`). Goals: peak_mb < 300, export_ratio <= 1.5.
//   BM_TenYearConversion: the one-time conversion of a file made without pointer-map pages (the
//     office's `legacy` layout) into one with them, next to SQLite's backup API copying the same
//     file in the same round (`api_ratio`), with the conversion's peak memory.
// BERVASTO_TEN_YEAR_FRACTION makes a smaller office for a quick look.
#include "features/backup/application/backup_service.h"

#include "benchmark_main.h"
#include "block_watch.h"
#include "support/run.h"
#include "ten_year_office.h"

#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace bervasto {
namespace {

const QString kPassword = QStringLiteral("كلمة سر ' للنسخة");

using bench::BlockWatch;
using test::await;

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

qint64 statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').front().toLongLong();
    return 0;
}

// The peak of one step, above what the process held when it began.
class PeakWatch {
public:
    PeakWatch()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        startKb_ = statusKb("VmRSS:");
    }
    double aboveStartMb() const { return double(std::max<qint64>(0, statusKb("VmHWM:") - startKb_)) / 1024.0; }
    double startMb() const { return double(startKb_) / 1024.0; }

private:
    qint64 startKb_ = 0;
};

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').front().toDouble();
}

void removeDatabase(const QString& path)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        QFile::remove(path + QLatin1String(suffix));
}

// SQLite's backup API alone, in one step, into a new file keyed with the password.
double backupApiSeconds(const QString& from, const QByteArray& fromKey, const QString& to)
{
    removeDatabase(to);
    const auto t0 = std::chrono::steady_clock::now();
    SqliteConnection source = SqliteConnection::open(from);
    source.key(fromKey);
    SqliteConnection target = SqliteConnection::open(to);
    target.key(kPassword.toUtf8());
    target.execScript(QStringLiteral("PRAGMA synchronous = OFF;"));
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE || sqlite3_backup_finish(backup) != SQLITE_OK)
        throw std::runtime_error("the backup API's copy failed");
    return seconds(std::chrono::steady_clock::now() - t0);
}

// A private copy of the office, opened as the program opens its database.
struct LiveOffice {
    QTemporaryDir dir;
    bench::TenYearOffice office;
    QString path;
    std::shared_ptr<AppDatabase> database;

    LiveOffice()
        : office(bench::tenYearOffice())
    {
        path = dir.filePath(QStringLiteral("live.db"));
        bench::copyOffice(office, path);
        database = openAppDatabaseAt(path, QString::fromLatin1(office.key));
        await(database->directSelect(QStringLiteral("PRAGMA user_version;")), 600000);
    }
    ~LiveOffice()
    {
        if (database)
            await(database->close(), 600000);
    }
    LiveOffice(const LiveOffice&) = delete;
    LiveOffice& operator=(const LiveOffice&) = delete;
};

std::unique_ptr<LiveOffice>& liveOffice()
{
    static std::unique_ptr<LiveOffice> live;
    if (!live)
        live = std::make_unique<LiveOffice>();
    return live;
}

template <typename T> double timed(QCoro::Task<T>&& task, BlockWatch& watch)
{
    watch.start();
    const auto t0 = std::chrono::steady_clock::now();
    await(std::move(task), 3'600'000);
    const auto t1 = std::chrono::steady_clock::now();
    watch.stop();
    return seconds(t1 - t0);
}

void BM_TenYearExport(benchmark::State& state)
{
    LiveOffice& live = *liveOffice();
    const QString target = live.dir.filePath(QStringLiteral("exported.db"));
    const QString floorTarget = live.dir.filePath(QStringLiteral("backup-api.db"));
    for ([[maybe_unused]] auto _ : state) {
        const double load = loadAverage();
        // The floor first, with the log checkpointed so that it reads the same pages.
        await(live.database->directSelect(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);")), 600000);
        const double floor = backupApiSeconds(live.path, live.office.key, floorTarget);
        removeDatabase(floorTarget);
        const PeakWatch peak;
        BlockWatch watch;
        const double s
            = timed(BackupService(live.database, QStringLiteral("bench")).exportTo(target, kPassword), watch);
        state.SetIterationTime(s);
        state.counters["export_ms"] = s * 1000;
        state.counters["backup_api_ms"] = floor * 1000;
        state.counters["api_ratio"] = floor > 0 ? s / floor : 0;
        state.counters["peak_mb"] = peak.aboveStartMb();
        state.counters["start_mb"] = peak.startMb();
        state.counters["ui_block_ms"] = watch.longestMs();
        state.counters["load1"] = load;
        removeDatabase(target);
    }
}

void BM_TenYearImport(benchmark::State& state)
{
    LiveOffice& live = *liveOffice();
    const QString backup = live.dir.filePath(QStringLiteral("for-import.db"));
    const QString exported = live.dir.filePath(QStringLiteral("exported.db"));
    const QString freshPath = live.dir.filePath(QStringLiteral("fresh.db"));
    await(BackupService(live.database, QStringLiteral("bench")).exportTo(backup, kPassword), 3'600'000);
    for ([[maybe_unused]] auto _ : state) {
        const double load = loadAverage();
        BlockWatch exportWatch;
        const double exporting
            = timed(BackupService(live.database, QStringLiteral("bench")).exportTo(exported, kPassword), exportWatch);
        removeDatabase(exported);
        auto fresh = openAppDatabaseAt(freshPath, QStringLiteral("fresh-key"));
        await(fresh->directSelect(QStringLiteral("PRAGMA user_version;")));
        const PeakWatch peak;
        BlockWatch watch;
        auto service = std::make_shared<BackupService>(fresh, QStringLiteral("fresh"));
        const double s = timed(service->importFrom(backup, kPassword), watch);
        state.SetIterationTime(s);
        state.counters["import_ms"] = s * 1000;
        state.counters["export_ms"] = exporting * 1000;
        state.counters["export_ratio"] = exporting > 0 ? s / exporting : 0;
        state.counters["peak_mb"] = peak.aboveStartMb();
        state.counters["start_mb"] = peak.startMb();
        state.counters["ui_block_ms"] = watch.longestMs();
        state.counters["load1"] = load;
        service.reset();
        await(fresh->close(), 600000);
        fresh.reset();
        removeDatabase(freshPath);
    }
    removeDatabase(backup);
}

void BM_TenYearConversion(benchmark::State& state)
{
    const bench::TenYearOffice legacy = bench::tenYearOffice(bench::tenYearFraction(), bench::OfficeLayout::legacy);
    QTemporaryDir dir;
    const QString work = dir.filePath(QStringLiteral("legacy.db"));
    const QString floorTarget = dir.filePath(QStringLiteral("backup-api.db"));
    for ([[maybe_unused]] auto _ : state) {
        const double load = loadAverage();
        const double floor = backupApiSeconds(legacy.path, legacy.key, floorTarget);
        removeDatabase(floorTarget);
        bench::copyOffice(legacy, work);
        int steps = 0;
        const PeakWatch peak;
        const auto t0 = std::chrono::steady_clock::now();
        SqliteConnection sqlite = SqliteConnection::open(work);
        sqlite.key(legacy.key);
        if (!schema::usePointerMap(sqlite, work, legacy.key, [&steps](schema::ConversionStep, double) { ++steps; }))
            throw std::runtime_error("the conversion did not convert");
        const double s = seconds(std::chrono::steady_clock::now() - t0);
        sqlite.close();
        state.SetIterationTime(s);
        state.counters["convert_ms"] = s * 1000;
        state.counters["backup_api_ms"] = floor * 1000;
        state.counters["api_ratio"] = floor > 0 ? s / floor : 0;
        state.counters["peak_mb"] = peak.aboveStartMb();
        state.counters["start_mb"] = peak.startMb();
        state.counters["progress_steps"] = steps;
        state.counters["load1"] = load;
        removeDatabase(work);
    }
}

BENCHMARK(BM_TenYearConversion)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TenYearExport)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TenYearImport)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    return bervasto::bench::runBenchmarks(argc, argv, [] { bervasto::liveOffice().reset(); });
}
