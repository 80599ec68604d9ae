// The clients list and the cases list over a real encrypted database of 10,000 clients and 20,000
// cases (BERVASTO_BENCH_CLIENTS and BERVASTO_BENCH_CASES choose others), through the providers the
// screens use. Goals: a keystroke's search under 16 ms ("keystroke_ms"); a watched list's re-run
// after one write ("rerun_ms") under 10 ms at 10,000 rows and 60 ms at 100,000, whether the write
// leaves the row in its place or moves it.
#include "bench_support.h"
#include "benchmark_main.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/application/clients_search.h"
#include "list_wait.h"
#include "support/run.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace bervasto {
namespace {

int sizeFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int size = qEnvironmentVariableIntValue(name, &ok);
    return ok && size > 0 ? size : fallback;
}

const int kClients = sizeFromEnvironment("BERVASTO_BENCH_CLIENTS", 10000);
const int kCases = sizeFromEnvironment("BERVASTO_BENCH_CASES", 20000);
const QString kDevice = QStringLiteral("bench-device");

// The goal of a re-run over `rows` rows: 10 ms at 10,000, 60 ms at 100,000, in between linearly.
double rerunGoalMs(qsizetype rows)
{
    return rows <= 10000 ? 10 : 10 + 50 * std::min(1.0, double(rows - 10000) / 90000);
}

QString clientId(int i)
{
    return QStringLiteral("client-%1").arg(i);
}
QString caseId(int i)
{
    return QStringLiteral("case-%1").arg(i);
}

using bench::waitForList;
using test::await;

ClientsCompanion benchClient(int i)
{
    return bench::benchClient(i, kDevice);
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Runs the event loop until the condition holds; fails after 20 s (longer for large sets).
void spinUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20 + std::max(kClients, kCases) / 2000);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            throw std::runtime_error("timed out waiting for a list");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
}

// The database, filled once, and a provider container wired as start-up wires it.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<di::ProviderContainer> container;

    Fixture()
    {
        database = openAppDatabaseAt(dir.filePath(QStringLiteral("bervasto.db")),
            QStringLiteral("wT0x3m9Qk0b1cZ7yR2pXv8sD4nH6jL5aE1fG3iK9uM0="));
        await(database->transaction([](Transaction& tx) {
            const ClientsTable clients;
            for (int i = 0; i < kClients; ++i)
                tx.into(clients).insertOnConflictUpdate(benchClient(i));
            const CasesTable cases;
            for (int i = 0; i < kCases; ++i)
                tx.into(cases).insertOnConflictUpdate(bench::benchCase(i, 1000 + i, kCases, kClients, kDevice));
        }),
            600000);
        container = std::make_unique<di::ProviderContainer>();
        container->overrideWithValue(appDatabaseProvider, database);
        container->overrideWithValue(deviceIdProvider, kDevice);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One keystroke: the search text changes and the visible list arrives with the new matches. The
// texts alternate between a name and a longer prefix of it, as typing and deleting a letter do.
void BM_ClientSearchKeystroke(benchmark::State& state)
{
    Fixture& f = fixture();
    di::ProviderContainer& c = *f.container;
    const Subscription keep = c.listen(visibleClientsProvider, [](const auto&) {});
    const RowList<Client> all = waitForList(c, allClientsProvider, kClients);
    const std::array<QString, 2> texts { QStringLiteral("محمد"), QStringLiteral("محمد سارة") };
    const std::array<qsizetype, 2> expected { searchClients(all, texts[0]).size(),
        searchClients(all, texts[1]).size() };
    waitForList(c, visibleClientsProvider, kClients);
    double total = 0;
    double filter = 0;
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        const int k = i++ % 2;
        const auto t0 = std::chrono::steady_clock::now();
        c.notifier(clientsSearchProvider).set(texts[k]);
        waitForList(c, visibleClientsProvider, expected[k]);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(searchClients(all, texts[k]));
        const auto t2 = std::chrono::steady_clock::now();
        total += seconds(t1 - t0);
        filter += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double n = double(state.iterations());
    state.counters["keystroke_ms"] = benchmark::Counter(total * 1000 / n);
    state.counters["filter_only_ms"] = benchmark::Counter(filter * 1000 / n);
    state.counters["matches"] = benchmark::Counter(double(expected[0]));
    state.counters["goal_ms"] = benchmark::Counter(16);
    c.notifier(clientsSearchProvider).set(QString());
    waitForList(c, visibleClientsProvider, kClients);
}

// One write through the controller, then the time until the watched list shows it: from the
// write's completion ("rerun_ms") and from its start ("with_write_ms").
template <typename P, typename Write, typename Shows>
void rerunAfterOneWrite(benchmark::State& state, const P& provider, qsizetype size, Write write, Shows shows)
{
    Fixture& f = fixture();
    di::ProviderContainer& c = *f.container;
    const Subscription keep = c.listen(provider, [](const auto&) {});
    waitForList(c, provider, size);
    double rerun = 0;
    double withWrite = 0;
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        ++i;
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> written;
        std::optional<Clock::time_point> shown;
        auto run = [&](int n) -> QCoro::Task<void> {
            QCoro::Task<void> stored = write(c, n);
            co_await stored;
            written = Clock::now();
        };
        const auto t0 = Clock::now();
        const QCoro::Task<void> running = run(i);
        // Each emission is a new list (a new version): only then is it looked through.
        quint64 seen = c.read(provider).value->version();
        spinUntil([&] {
            const auto current = c.read(provider);
            const auto& list = *current.value;
            if (!shown && list.version() != seen) {
                // The list is shown once it arrived; looking through it is the benchmark's own.
                const auto arrived = Clock::now();
                seen = list.version();
                if (shows(list, i))
                    shown = arrived;
            }
            return shown && written;
        });
        rerun += seconds(*shown - std::min(*written, *shown));
        withWrite += seconds(*shown - t0);
        state.SetIterationTime(seconds(*shown - std::min(*written, *shown)));
    }
    const double n = double(state.iterations());
    state.counters["rerun_ms"] = benchmark::Counter(rerun * 1000 / n);
    state.counters["with_write_ms"] = benchmark::Counter(withWrite * 1000 / n);
    state.counters["rows"] = benchmark::Counter(double(size));
    state.counters["goal_ms"] = benchmark::Counter(rerunGoalMs(size));
}

QString marker(int i)
{
    return QStringLiteral("تعديل %1").arg(i);
}

void BM_ClientsListRerunAfterOneWrite(benchmark::State& state)
{
    // The client in the middle of the list gets a new address.
    const Client edited
        = ClientsRepository::toEntity(*await(fixture()
                                                 .database->select(fixture().database->clients())
                                                 .where(fixture().database->clients().id.equals(clientId(kClients / 2)))
                                                 .getSingleOrNull()));
    rerunAfterOneWrite(
        state, allClientsProvider, kClients,
        [edited](di::ProviderContainer& c, int i) {
            return c.read(clientsControllerProvider)->add(edited.copyWith({ .address = marker(i) }));
        },
        [id = clientId(kClients / 2)](const RowList<Client>& list, int i) {
            for (const Client& client : list)
                if (client.id == id)
                    return client.address == marker(i);
            return false;
        });
}

void BM_CasesListRerunAfterOneWrite(benchmark::State& state)
{
    const LegalCase edited
        = CasesRepository::toEntity(*await(fixture()
                                               .database->select(fixture().database->cases())
                                               .where(fixture().database->cases().id.equals(caseId(kCases / 2)))
                                               .getSingleOrNull()));
    rerunAfterOneWrite(
        state, allCasesProvider, kCases,
        [edited](di::ProviderContainer& c, int i) {
            return c.read(casesControllerProvider)->add(edited.copyWith({ .subject = marker(i) }));
        },
        [id = caseId(kCases / 2)](const RowList<LegalCase>& list, int i) {
            for (const LegalCase& legalCase : list)
                if (legalCase.id == id)
                    return legalCase.subject == marker(i);
            return false;
        });
}

// The same with a write to the column the list is ordered by, so the row moves in the list.
void BM_ClientsListRerunAfterOneReorderingWrite(benchmark::State& state)
{
    const Client edited = ClientsRepository::toEntity(
        *await(fixture()
                   .database->select(fixture().database->clients())
                   .where(fixture().database->clients().id.equals(clientId((kClients / 2 + 1) % kClients)))
                   .getSingleOrNull()));
    rerunAfterOneWrite(
        state, allClientsProvider, kClients,
        [edited](di::ProviderContainer& c, int i) {
            return c.read(clientsControllerProvider)->add(edited.copyWith({ .name = marker(i) }));
        },
        [id = clientId((kClients / 2 + 1) % kClients)](const RowList<Client>& list, int i) {
            for (const Client& client : list)
                if (client.id == id)
                    return client.name == marker(i);
            return false;
        });
}

void BM_CasesListRerunAfterOneReorderingWrite(benchmark::State& state)
{
    const LegalCase edited = CasesRepository::toEntity(
        *await(fixture()
                   .database->select(fixture().database->cases())
                   .where(fixture().database->cases().id.equals(caseId((kCases / 2 + 1) % kCases)))
                   .getSingleOrNull()));
    rerunAfterOneWrite(
        state, allCasesProvider, kCases,
        [edited](di::ProviderContainer& c, int i) {
            return c.read(casesControllerProvider)->add(edited.copyWith({ .caseNumber = QString::number(i * 7) }));
        },
        [id = caseId((kCases / 2 + 1) % kCases)](const RowList<LegalCase>& list, int i) {
            for (const LegalCase& legalCase : list)
                if (legalCase.id == id)
                    return legalCase.caseNumber == QString::number(i * 7);
            return false;
        });
}

BENCHMARK(BM_ClientSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ClientsListRerunAfterOneWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CasesListRerunAfterOneWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ClientsListRerunAfterOneReorderingWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CasesListRerunAfterOneReorderingWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    return bervasto::bench::runBenchmarks(argc, argv, [] {
        bervasto::fixture().container.reset();
        bervasto::fixture().database.reset();
    });
}
