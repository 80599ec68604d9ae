// The office-wide search as one keystroke costs it, over the lists held in memory as the watched
// lists hold them: 10,000 clients, 20,000 cases, 5,000 tasks and 1,000 process servers
// (`BM_SearchKeystroke/0`), and the ten-year office's 5,000 clients, 20,000 cases, 30,000 tasks and
// 200 process servers (`/1`). Each keystroke gives the rows that match, group headers included,
// next to its floor in the same run: one substring search of every text of every record, which
// any exact search has to make (`floor_ms`, `ratio`). `BM_SearchCorpusAfterOneWrite` is what a
// write to one case costs the search: the kept corpus after one case changed, next to the corpus
// made whole (`whole_ms`). `BM_SearchModelKeystroke` is the keystroke as the screen's list model
// takes it (no view attached): the rows found off the UI thread, and the UI thread's part of it
// (`ui_ms`); `BM_SearchModelKeystrokeOnTheUiThread` the same model matching on the UI thread, as
// before. `/2` is ten times `/0`: 360,000 records. Goal: under 16 ms a keystroke on the UI thread.

#include "benchmark_main.h"
#include "core/db/row_list.h"
#include "core/di/container.h"
#include "core/di/qml/provider_list_model.h"
#include "core/di/qml/qml_adaptors.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"
#include "features/process_servers/domain/process_server.h"
#include "features/search/application/global_search.h"
#include "features/search/application/search_matcher.h"
#include "features/search/presentation/search_results_source.h"
#include "features/tasks/domain/task.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace bervasto {
namespace {

struct Office {
    RowList<LegalCase> cases;
    RowList<Client> clients;
    QList<ProcessServer> servers;
    QList<Task> tasks;
};

Office makeOffice(int clientCount, int caseCount, int taskCount, int serverCount)
{
    Office office;
    QList<Client> clients;
    for (int i = 0; i < clientCount; ++i) {
        Client c = Client::create(QStringLiteral("موكل %1").arg(i));
        c.phone = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
        clients.append(c);
    }
    QList<LegalCase> cases;
    for (int i = 0; i < caseCount; ++i) {
        LegalCase c = LegalCase::create();
        c.caseNumber = QString::number(1000 + i);
        c.subject = QStringLiteral("نزاع إيجار رقم %1").arg(i);
        cases.append(c);
    }
    for (int i = 0; i < taskCount; ++i)
        office.tasks.append(Task::create(QStringLiteral("مذكرة دفاع %1").arg(i)));
    for (int i = 0; i < serverCount; ++i) {
        ProcessServer s = ProcessServer::create(QStringLiteral("محضر %1").arg(i));
        s.area = QStringLiteral("حي %1").arg(i % 40);
        office.servers.append(s);
    }
    office.cases = RowList<LegalCase>(cases);
    office.cases.setVersion(detail::nextRowListVersion(), nullptr);
    office.clients = RowList<Client>(clients);
    office.clients.setVersion(detail::nextRowListVersion(), nullptr);
    return office;
}

const Office& office(int size)
{
    // Made at first use: the largest holds 360,000 records.
    static std::unique_ptr<const Office> offices[3];
    static const int sizes[3][4]
        = { { 10'000, 20'000, 5'000, 1'000 }, { 5'000, 20'000, 30'000, 200 }, { 100'000, 200'000, 50'000, 10'000 } };
    if (!offices[size])
        offices[size] = std::make_unique<const Office>(
            makeOffice(sizes[size][0], sizes[size][1], sizes[size][2], sizes[size][3]));
    return *offices[size];
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Every text of every record, each searched once.
qsizetype floorMatches(const RowList<SearchRow>& corpus, const QString& text)
{
    qsizetype found = 0;
    for (const SearchRow& row : corpus)
        for (const QString& t : row.texts)
            if (t.contains(text)) {
                ++found;
                break;
            }
    return found;
}

// One keystroke of a search being typed: "1", "12", "123", "1234", then a word, then nothing found.
void BM_SearchKeystroke(benchmark::State& state)
{
    const Office& o = office(int(state.range(0)));
    const RowList<SearchRow> corpus = searchCorpus(o.cases, o.clients, o.servers, o.tasks);
    const QString texts[] = { QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1234"),
        QStringLiteral("إيجار"), QStringLiteral("لا يوجد") };
    qsizetype i = 0;
    qsizetype matched = 0;
    double ours = 0;
    double floor = 0;
    for ([[maybe_unused]] auto _ : state) {
        const QString& text = texts[i++ % std::size(texts)];
        const auto t0 = std::chrono::steady_clock::now();
        const QList<SearchRow> results = searchResults(corpus, text);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(floorMatches(corpus, text));
        const auto t2 = std::chrono::steady_clock::now();
        matched += results.size();
        benchmark::DoNotOptimize(results.constData());
        ours += seconds(t1 - t0);
        floor += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(corpus.size());
    state.counters["matched_per_keystroke"] = double(matched) / n;
    state.counters["keystroke_ms"] = ours * 1000 / n;
    state.counters["floor_ms"] = floor * 1000 / n;
    state.counters["ratio"] = ours / floor;
    state.counters["goal_ms"] = 16;
}

// One case changed: the kept corpus follows it, next to the corpus made whole again.
void BM_SearchCorpusAfterOneWrite(benchmark::State& state)
{
    const Office& o = office(int(state.range(0)));
    SearchCorpusKeeper keeper;
    RowList<LegalCase> cases = o.cases;
    keeper.update(cases, o.clients, o.servers, o.tasks);
    double kept = 0;
    double whole = 0;
    int i = 0;
    for ([[maybe_unused]] auto _ : state) {
        // The list the database hands over after a write to the case in the middle.
        const qsizetype at = cases.size() / 2;
        RowList<LegalCase> next;
        next.reserve(cases.size());
        for (qsizetype k = 0; k < cases.size(); ++k)
            if (k == at)
                next.append(cases[k].copyWith({ .subject = QStringLiteral("تعديل %1").arg(++i) }));
            else
                next.append(cases.sharedAt(k));
        next.setVersion(detail::nextRowListVersion(),
            std::make_shared<const RowChanges>(RowChanges {
                cases.version(), { RowSpan { 0, 0, at }, RowSpan { at + 1, at + 1, cases.size() - at - 1 } } }));
        cases = next;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(keeper.update(cases, o.clients, o.servers, o.tasks).size());
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(searchCorpus(cases, o.clients, o.servers, o.tasks).size());
        const auto t2 = std::chrono::steady_clock::now();
        kept += seconds(t1 - t0);
        whole += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double n = double(state.iterations());
    state.counters["kept_ms"] = kept * 1000 / n;
    state.counters["whole_ms"] = whole * 1000 / n;
    state.counters["ratio"] = kept / whole;
}

// The screen's model: its view picks a delegate by a row's kind, so a list that shares little with
// the last resets it.
class ResultsModel : public di::FilteredListModel {
public:
    using FilteredListModel::FilteredListModel;

protected:
    bool changesRowsInPlace() const override { return false; }
};

const QString kTyped[] = { QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1234"),
    QStringLiteral("إيجار"), QStringLiteral("لا يوجد") };

// The same model matching on the UI thread, as it did before: the keystroke is the query set.
void BM_SearchModelKeystrokeOnTheUiThread(benchmark::State& state)
{
    const Office& o = office(int(state.range(0)));
    di::ProviderContainer container;
    container.overrideWithValue(searchCorpusProvider, searchCorpus(o.cases, o.clients, o.servers, o.tasks));
    ResultsModel model(di::makeListSource(container, searchCorpusProvider,
        { { "kind", [](const SearchRow& r) { return r.header ? QStringLiteral("header") : groupName(r.group); } },
            { "recordId", &SearchRow::id }, { "title", &SearchRow::title }, { "subtitle", &SearchRow::subtitle } },
        &SearchRow::key, &searchRowMatches));
    qsizetype i = 0;
    double total = 0;
    qsizetype shown = 0;
    for ([[maybe_unused]] auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        model.setQuery(kTyped[i++ % std::size(kTyped)]);
        const auto t1 = std::chrono::steady_clock::now();
        shown += model.count();
        total += seconds(t1 - t0);
        state.SetIterationTime(seconds(t1 - t0));
    }
    const double n = double(state.iterations());
    state.counters["keystroke_ms"] = total * 1000 / n;
    state.counters["shown_per_keystroke"] = double(shown) / n;
    state.counters["goal_ms"] = 16;
}

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The screen's model as it is: the query set on it (`set_ms`), the rows found on the search's
// worker and posted back, then taken into the model (`apply_ms`); `ui_ms` is the UI thread's part
// of a keystroke (the two; the goal), `rows_in_ms` the time from the text to its rows in the
// model, next to the floor (every text searched once) in the same run.
void BM_SearchModelKeystroke(benchmark::State& state)
{
    const Office& o = office(int(state.range(0)));
    const RowList<SearchRow> corpus = searchCorpus(o.cases, o.clients, o.servers, o.tasks);
    di::ProviderContainer container;
    container.overrideWithValue(searchCorpusProvider, corpus);
    const std::shared_ptr<SearchMatcher> matcher = SearchMatcher::make(container);
    // Listeners run in the order they came: this one before the model's.
    double applyStarted = 0;
    const Subscription first = matcher->addListener([&] { applyStarted = threadSeconds(); });
    double applied = 0;
    QString matched;
    matcher->setOnMatched([&](const QString& text) {
        applied = threadSeconds();
        matched = text;
    });
    ResultsModel model(makeSearchResultsSource(matcher));
    qsizetype i = 0;
    double set = 0;
    double apply = 0;
    double rowsIn = 0;
    double floor = 0;
    qsizetype shown = 0;
    for ([[maybe_unused]] auto _ : state) {
        const QString& text = kTyped[i++ % std::size(kTyped)];
        matched.clear();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadSeconds();
        model.setQuery(text);
        const double c1 = threadSeconds();
        while (matched != text) {
            if (std::chrono::steady_clock::now() - t0 > std::chrono::minutes(1))
                throw std::runtime_error("the search's rows never came");
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(floorMatches(corpus, text));
        const auto t2 = std::chrono::steady_clock::now();
        shown += model.count();
        set += c1 - c0;
        apply += applied - applyStarted;
        rowsIn += seconds(t1 - t0);
        floor += seconds(t2 - t1);
        state.SetIterationTime((c1 - c0) + (applied - applyStarted));
    }
    const double n = double(state.iterations());
    state.counters["set_ms"] = set * 1000 / n;
    state.counters["apply_ms"] = apply * 1000 / n;
    state.counters["ui_ms"] = (set + apply) * 1000 / n;
    state.counters["rows_in_ms"] = rowsIn * 1000 / n;
    state.counters["floor_ms"] = floor * 1000 / n;
    state.counters["shown_per_keystroke"] = double(shown) / n;
    state.counters["goal_ms"] = 16;
}

void loadAverage(benchmark::State& state)
{
    double load[1] = { 0 };
    getloadavg(load, 1);
    for ([[maybe_unused]] auto _ : state) { }
    state.counters["load_average"] = load[0];
}

} // namespace
} // namespace bervasto

BENCHMARK(bervasto::BM_SearchKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(bervasto::BM_SearchCorpusAfterOneWrite)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(bervasto::BM_SearchModelKeystrokeOnTheUiThread)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(bervasto::BM_SearchModelKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(bervasto::loadAverage)->Iterations(1);

int main(int argc, char** argv)
{
    return bervasto::bench::runBenchmarks(argc, argv);
}
