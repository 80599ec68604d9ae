// The database with 10,000 cases: each measurement runs on an encrypted file and on a file of the
// same library without a key, side by side in one run, the two taking turns at going first (so
// neither always finds the other's work in the caches); "ratio" is encrypted / plain.
#include "bench_support.h"
#include "benchmark_main.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "support/run.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

namespace bervasto {
namespace {

constexpr int kCases = 10000;

using test::await;

CasesCompanion benchCase(int i, qint64 millis)
{
    return bench::benchCase(i, millis, kCases, 500);
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> encrypted;
    std::shared_ptr<AppDatabase> plain;

    Fixture()
    {
        encrypted = openAppDatabaseAt(encryptedPath(), newKey());
        plain = openAppDatabaseAt(plainPath(), QString()); // no key: no encryption
        for (auto* db : { &encrypted, &plain }) {
            await((*db)->transaction([](Transaction& tx) {
                const CasesTable cases;
                for (int i = 0; i < kCases; ++i)
                    tx.into(cases).insertOnConflictUpdate(benchCase(i, 1000 + i));
            }));
        }
    }
    static QString newKey() { return QStringLiteral("wT0x3m9Qk0b1cZ7yR2pXv8sD4nH6jL5aE1fG3iK9uM0="); }
    QString encryptedPath() const { return dir.filePath(QStringLiteral("encrypted.db")); }
    QString plainPath() const { return dir.filePath(QStringLiteral("plain.db")); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

QCoro::Task<QList<CaseRow>> liveCasesByNumber(AppDatabase& db)
{
    const CasesTable& t = db.cases();
    return db.select(t).where(t.isDeleted.equals(false)).orderBy({ t.caseNumber.asc() }).get();
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs the encrypted and the plain measurement of one iteration, the first going first on even
// iterations; adds their times (in seconds) to the totals and gives the encrypted one.
template <typename Measure> double inTurns(int iteration, double& encrypted, double& plain, const Measure& measure)
{
    const bool encryptedFirst = iteration % 2 == 0;
    double a = 0;
    double b = 0;
    if (encryptedFirst) {
        a = measure(true);
        b = measure(false);
    } else {
        b = measure(false);
        a = measure(true);
    }
    encrypted += a;
    plain += b;
    return a;
}

void report(benchmark::State& state, double encrypted, double plain)
{
    const double n = double(state.iterations());
    state.counters["encrypted_ms"] = benchmark::Counter(encrypted * 1000 / n);
    state.counters["plain_ms"] = benchmark::Counter(plain * 1000 / n);
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? encrypted / plain : 0);
}

void BM_UpsertOneByOne(benchmark::State& state)
{
    Fixture& f = fixture();
    double encrypted = 0;
    double plain = 0;
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        const CasesCompanion row = benchCase(i % kCases, 100000 + i);
        state.SetIterationTime(inTurns(i++, encrypted, plain, [&](bool encryptedOne) {
            AppDatabase& db = encryptedOne ? *f.encrypted : *f.plain;
            const auto t0 = std::chrono::steady_clock::now();
            await(db.into(db.cases()).insertOnConflictUpdate(row));
            return seconds(std::chrono::steady_clock::now() - t0);
        }));
    }
    report(state, encrypted, plain);
}

void BM_ReadAllLiveCasesOrderedByNumber(benchmark::State& state)
{
    Fixture& f = fixture();
    double encrypted = 0;
    double plain = 0;
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.SetIterationTime(inTurns(i++, encrypted, plain, [&](bool encryptedOne) {
            const auto t0 = std::chrono::steady_clock::now();
            const auto rows = await(liveCasesByNumber(encryptedOne ? *f.encrypted : *f.plain));
            const double took = seconds(std::chrono::steady_clock::now() - t0);
            if (rows.size() != kCases)
                state.SkipWithError("wrong row count");
            return took;
        }));
    }
    report(state, encrypted, plain);
}

// A fresh connection to the file, as at start-up: its first statement ("open_ms": the key, the
// checks), then the first read of every live case, which finds no page decrypted yet.
void BM_FirstReadAfterOpening(benchmark::State& state)
{
    Fixture& f = fixture();
    double encrypted = 0;
    double plain = 0;
    double encryptedOpen = 0;
    double plainOpen = 0;
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        state.SetIterationTime(inTurns(i++, encrypted, plain, [&](bool encryptedOne) {
            const auto db = openAppDatabaseAt(
                encryptedOne ? f.encryptedPath() : f.plainPath(), encryptedOne ? Fixture::newKey() : QString());
            const auto t0 = std::chrono::steady_clock::now();
            await(db->directSelect(QStringLiteral("SELECT 1;")));
            const auto t1 = std::chrono::steady_clock::now();
            const auto rows = await(liveCasesByNumber(*db));
            const auto t2 = std::chrono::steady_clock::now();
            await(db->close());
            if (rows.size() != kCases)
                state.SkipWithError("wrong row count");
            (encryptedOne ? encryptedOpen : plainOpen) += seconds(t1 - t0);
            return seconds(t2 - t1);
        }));
    }
    report(state, encrypted, plain);
    const double n = double(state.iterations());
    state.counters["encrypted_open_ms"] = benchmark::Counter(encryptedOpen * 1000 / n);
    state.counters["plain_open_ms"] = benchmark::Counter(plainOpen * 1000 / n);
}

// One write, then the time until the watched list of every live case arrives again.
struct Watched {
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<int> emissions = std::make_shared<int>(0);
    Subscription subscription;

    explicit Watched(std::shared_ptr<AppDatabase> database)
        : db(std::move(database))
    {
        const CasesTable& t = db->cases();
        auto count = emissions;
        subscription = db->select(t)
                           .where(t.isDeleted.equals(false))
                           .orderBy({ t.caseNumber.asc() })
                           .watch()
                           .listen([count](const QList<CaseRow>& rows) {
                               if (rows.size() == kCases)
                                   ++*count;
                           });
        spinUntil(1);
    }

    void spinUntil(int target) const
    {
        while (*emissions < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    // Returns the time from the end of the write to the new list, and from the start of the write.
    std::pair<double, double> writeAndWait(const CasesCompanion& row) const
    {
        const int target = *emissions + 1;
        const auto t0 = std::chrono::steady_clock::now();
        await(db->into(db->cases()).insertOnConflictUpdate(row));
        const auto t1 = std::chrono::steady_clock::now();
        spinUntil(target);
        const auto t2 = std::chrono::steady_clock::now();
        return { seconds(t2 - t1), seconds(t2 - t0) };
    }
};

void BM_WatchedRerunAfterOneWrite(benchmark::State& state)
{
    Fixture& f = fixture();
    const Watched encryptedList(f.encrypted);
    const Watched plainList(f.plain);
    double encrypted = 0;
    double plain = 0;
    double encryptedWithWrite = 0;
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        const CasesCompanion row = benchCase(i % kCases, 200000 + i);
        state.SetIterationTime(inTurns(i++, encrypted, plain, [&](bool encryptedOne) {
            const auto [rerun, total] = (encryptedOne ? encryptedList : plainList).writeAndWait(row);
            if (encryptedOne)
                encryptedWithWrite += total;
            return rerun;
        }));
    }
    report(state, encrypted, plain);
    state.counters["with_write_ms"] = benchmark::Counter(encryptedWithWrite * 1000 / double(state.iterations()));
}

BENCHMARK(BM_UpsertOneByOne)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadAllLiveCasesOrderedByNumber)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstReadAfterOpening)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WatchedRerunAfterOneWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    return bervasto::bench::runBenchmarks(argc, argv);
}
