// Court sessions and case documents over a real encrypted database, through the providers the
// screens use: 50,000 sessions over 10,000 cases, and 1,000 documents of 1 MiB in one case.
// Goals: allSessionsProvider shows one write within 30 ms of its completion ("rerun_ms"); one
// case's document list arrives within 60 ms ("list_ms") without reading any document's bytes, and
// within 100 ms on a connection of its own that has read nothing yet (`BM_CaseDocumentsListCold`:
// "cold_list_ms", after "open_ms", the fresh connection's first statement: key derivation and the
// file's first pages; the system's file cache stays warm).
// Beside each, in the same round and taking turns with it, its peer: the list of another case
// with as many documents of 3 bytes ("small_list_ms", "small_cold_list_ms"), which a case of
// large scans should match. "pages_read" (and "page_mib") are the database pages the listing
// read from the file (or its log); the list comes from an index of its columns, so neither the
// rows nor their bytes are read. "cpu_ms" is the processor time of the whole process (the
// worker's included) during one listing. Figures are medians of the rounds.
#include "benchmark_main.h"
#include "core/db/app_database.h"
#include "core/db/database_connection.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "features/documents/application/documents_controller.h"
#include "features/documents/application/documents_providers.h"
#include "features/documents/data/documents_repository.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "list_wait.h"
#include "support/run.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace bervasto {
namespace {

constexpr int kCases = 10000;
constexpr int kSessions = 50000;
constexpr int kDocuments = 1000;
constexpr qsizetype kDocumentBytes = 1 << 20;
const QString kDevice = QStringLiteral("bench-device");
const QString kDocumentsCase = QStringLiteral("case-documents");
const QString kNotesCase = QStringLiteral("case-notes");
constexpr int kFillLimitMs = 600'000;
const QDateTime kStart = QDateTime(QDate(2020, 1, 4), QTime(9, 0), Qt::LocalTime);

using Clock = std::chrono::steady_clock;
using bench::waitForList;
using test::await;

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs the event loop until the condition holds; fails after 60 s.
void spinUntil(const std::function<bool()>& done)
{
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > limit)
            throw std::runtime_error("timed out waiting for a list");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

SessionsCompanion benchSession(int i)
{
    return SessionsCompanion::insert({ .id = QStringLiteral("session-%1").arg(i),
        .updatedAt = QStringLiteral("%1:0:bench").arg(1000 + i),
        .deviceId = kDevice,
        .caseId = QStringLiteral("case-%1").arg(i % kCases),
        // Spread over the years, in no order of the ids.
        .date = kStart.addSecs(qint64((i * 7919) % kSessions) * 3 * 3600),
        .decision = i % 3 ? SessionDecision::adjourned : SessionDecision::none,
        .purpose = QStringLiteral("للإعلان وتقديم المستندات"),
        .notes = i % 2 ? std::optional<QString>(QStringLiteral("حضر المحامي وقدم حافظة مستندات")) : std::nullopt,
        .nextDate = kStart.addDays(i % 700),
        .reminderMinutesBefore = qint64(1440) });
}

// A scan of 1 MiB in the documents case, or (small) a note of 3 bytes in the notes case.
DocumentsCompanion benchDocument(int i, bool small = false)
{
    const qsizetype size = small ? 3 : kDocumentBytes;
    return DocumentsCompanion::insert(
        { .id = (small ? QStringLiteral("note-%1") : QStringLiteral("document-%1")).arg(i),
            .updatedAt = QStringLiteral("%1:0:bench").arg(1000 + i),
            .deviceId = kDevice,
            .caseId = small ? kNotesCase : kDocumentsCase,
            .fileName = QStringLiteral("مسح-%1.png").arg(1'700'000'000'000 + i),
            .mimeType = QStringLiteral("image/png"),
            .sizeBytes = size,
            .bytes = QByteArray(size, char('a' + i % 26)),
            .addedAt = kStart.addSecs(qint64(i) * 60) });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The database, filled once, over a connection the benchmark can ask for its page reads, and a
// provider container wired as start-up wires it.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<DatabaseConnection> connection;
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<di::ProviderContainer> container;

    ConnectionOptions options;

    Fixture()
    {
        options.path = QFileInfo(dir.filePath(QStringLiteral("bervasto.db"))).absoluteFilePath();
        options.key = QByteArrayLiteral("wT0x3m9Qk0b1cZ7yR2pXv8sD4nH6jL5aE1fG3iK9uM0=");
        options.writeAheadLog = true;
        connection = std::make_shared<DatabaseConnection>(DatabaseConnection::Thread::worker, options);
        database = std::make_shared<AppDatabase>(connection);
        // Filling takes long on a loaded machine: the limit is ten minutes, not the test's 20 s.
        await(database->transaction([](Transaction& tx) {
            const SessionsTable sessions;
            for (int i = 0; i < kSessions; ++i)
                tx.into(sessions).insertOnConflictUpdate(benchSession(i));
        }),
            kFillLimitMs);
        for (int first = 0; first < kDocuments; first += 100) {
            await(database->transaction([first](Transaction& tx) {
                const DocumentsTable documents;
                for (int i = first; i < first + 100; ++i) {
                    tx.into(documents).insertOnConflictUpdate(benchDocument(i));
                    tx.into(documents).insertOnConflictUpdate(benchDocument(i, true));
                }
            }),
                kFillLimitMs);
        }
        container = std::make_unique<di::ProviderContainer>();
        container->overrideWithValue(appDatabaseProvider, database);
        container->overrideWithValue(deviceIdProvider, kDevice);
    }

    // The pages the connection read from the file since the last call.
    qint64 takePagesRead() const
    {
        return await(connection->run<qint64>([](JobContext& context) {
            int current = 0;
            int highwater = 0;
            sqlite3_db_status(context.sqlite.handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highwater, 1);
            return qint64(current);
        }));
    }
    qint64 pageSize() const
    {
        return await(database->directSelect(QStringLiteral("PRAGMA page_size"))).value(0).first().integer();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One session in the middle of the list gets a new purpose through the controller; timed until
// allSessionsProvider shows it, from the write's completion ("rerun_ms") and from its start.
void BM_AllSessionsRerunAfterOneWrite(benchmark::State& state)
{
    di::ProviderContainer& c = *fixture().container;
    const Subscription keep = c.listen(allSessionsProvider, [](const auto&) {});
    const QList<Session> all = waitForList(c, allSessionsProvider, kSessions);
    const Session& edited = all[kSessions / 2];
    double rerun = 0;
    double withWrite = 0;
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        const QString purpose = QStringLiteral("تأجيل %1").arg(++i);
        std::optional<Clock::time_point> written;
        auto write = [&]() -> QCoro::Task<void> {
            QCoro::Task<void> stored = c.read(sessionsControllerProvider)->add(edited.copyWith({ .purpose = purpose }));
            co_await stored;
            written = Clock::now();
        };
        const void* before = c.read(allSessionsProvider).value->constData();
        const auto t0 = Clock::now();
        const QCoro::Task<void> running = write();
        std::optional<Clock::time_point> shown;
        spinUntil([&] {
            const auto current = c.read(allSessionsProvider);
            if (!shown && current.value->constData() != before) {
                before = current.value->constData();
                if (current.value->value(kSessions / 2).purpose == purpose)
                    shown = Clock::now();
            }
            return shown && written;
        });
        const double ms = millis(*shown - std::min(*written, *shown));
        rerun += ms;
        withWrite += millis(*shown - t0);
        state.SetIterationTime(ms / 1000);
    }
    const double n = double(state.iterations());
    state.counters["rerun_ms"] = benchmark::Counter(rerun / n);
    state.counters["with_write_ms"] = benchmark::Counter(withWrite / n);
    state.counters["rows"] = benchmark::Counter(kSessions);
    state.counters["goal_ms"] = benchmark::Counter(30);
}

// The processor time of the whole process (every thread: the worker's too), in milliseconds.
double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One case's document list from its first read to its value, through the repository the
// documents section watches; `cpu` gets the processor time it took (what a loaded machine's
// clock hides).
double listOnce(const DocumentsRepository& repository, const QString& caseId, std::vector<double>* cpu = nullptr)
{
    const double cpu0 = processCpuMs();
    const auto t0 = Clock::now();
    std::optional<qsizetype> size;
    {
        const Subscription listening = repository.watchByCase(caseId).listen(
            [&size](const QList<Document>& documents) { size = documents.size(); }, [](const std::exception_ptr&) {});
        spinUntil([&] { return size.has_value(); });
    }
    const auto t1 = Clock::now();
    if (cpu)
        cpu->push_back(processCpuMs() - cpu0);
    if (*size != kDocuments)
        throw std::runtime_error("the document list is incomplete");
    return millis(t1 - t0);
}

// The documents section opening: a case's document list from its first read to its value, and
// its peer, the case of small documents, taking turns at going first.
void BM_CaseDocumentsList(benchmark::State& state)
{
    Fixture& f = fixture();
    di::ProviderContainer& c = *f.container;
    const auto repository = c.read(documentsRepositoryProvider);
    f.takePagesRead();
    std::vector<double> large;
    std::vector<double> small;
    std::vector<double> largeCpu;
    std::vector<double> smallCpu;
    qint64 pages = 0;
    for ([[maybe_unused]] auto _ : state) {
        const bool smallFirst = large.size() % 2 == 1;
        if (smallFirst)
            small.push_back(listOnce(*repository, kNotesCase, &smallCpu));
        f.takePagesRead();
        large.push_back(listOnce(*repository, kDocumentsCase, &largeCpu));
        pages += f.takePagesRead();
        if (!smallFirst)
            small.push_back(listOnce(*repository, kNotesCase, &smallCpu));
        state.SetIterationTime(large.back() / 1000);
    }
    const double n = double(state.iterations());
    state.counters["list_ms"] = benchmark::Counter(median(large));
    state.counters["small_list_ms"] = benchmark::Counter(median(small));
    state.counters["ratio"] = benchmark::Counter(median(large) / median(small));
    state.counters["cpu_ms"] = benchmark::Counter(median(largeCpu));
    state.counters["small_cpu_ms"] = benchmark::Counter(median(smallCpu));
    state.counters["pages_read"] = benchmark::Counter(double(pages) / n);
    state.counters["page_mib"] = benchmark::Counter(double(pages) / n * double(f.pageSize()) / double(1 << 20));
    state.counters["documents"] = benchmark::Counter(kDocuments);
    state.counters["goal_ms"] = benchmark::Counter(60);
}

// The same list as the first screen after start-up asks for it: a fresh connection to the file,
// opened by its first statement ("open_ms"), then the list from pages nobody has read yet; its
// peer the same for the case of small documents, on a fresh connection of its own.
void BM_CaseDocumentsListCold(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<double> open;
    std::vector<double> large;
    std::vector<double> small;
    std::vector<double> largeCpu;
    std::vector<double> smallCpu;
    const auto coldList = [&f, &open](const QString& caseId, std::vector<double>* cpu) {
        auto connection = std::make_shared<DatabaseConnection>(DatabaseConnection::Thread::worker, f.options);
        auto database = std::make_shared<AppDatabase>(connection);
        di::ProviderContainer c;
        c.overrideWithValue(appDatabaseProvider, database);
        c.overrideWithValue(deviceIdProvider, kDevice);
        const auto repository = c.read(documentsRepositoryProvider);
        const auto t0 = Clock::now();
        await(database->directSelect(QStringLiteral("SELECT 1")));
        open.push_back(millis(Clock::now() - t0));
        const double ms = listOnce(*repository, caseId, cpu);
        await(database->close());
        return ms;
    };
    for ([[maybe_unused]] auto _ : state) {
        const bool smallFirst = large.size() % 2 == 1;
        if (smallFirst)
            small.push_back(coldList(kNotesCase, &smallCpu));
        large.push_back(coldList(kDocumentsCase, &largeCpu));
        if (!smallFirst)
            small.push_back(coldList(kNotesCase, &smallCpu));
        state.SetIterationTime(large.back() / 1000);
    }
    state.counters["open_ms"] = benchmark::Counter(median(open));
    state.counters["cold_list_ms"] = benchmark::Counter(median(large));
    state.counters["small_cold_list_ms"] = benchmark::Counter(median(small));
    state.counters["ratio"] = benchmark::Counter(median(large) / median(small));
    state.counters["cpu_ms"] = benchmark::Counter(median(largeCpu));
    state.counters["small_cpu_ms"] = benchmark::Counter(median(smallCpu));
    state.counters["documents"] = benchmark::Counter(kDocuments);
    state.counters["goal_ms"] = benchmark::Counter(100);
}

BENCHMARK(BM_AllSessionsRerunAfterOneWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CaseDocumentsList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CaseDocumentsListCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    return bervasto::bench::runBenchmarks(argc, argv, [] { bervasto::fixture().container.reset(); });
}
