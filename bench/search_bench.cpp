// The office-wide search as one keystroke costs it: 10,000 clients, 20,000 cases, 5,000 tasks and
// 1,000 process servers held in memory (as the watched lists hold them), and the rows that match
// each text typed, group headers included. Goal: under 16 ms a keystroke.

#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"
#include "features/process_servers/domain/process_server.h"
#include "features/search/application/global_search.h"
#include "features/tasks/domain/task.h"

#include <benchmark/benchmark.h>

namespace bervasto {
namespace {

const QList<SearchRow>& officeCorpus()
{
    static const QList<SearchRow> corpus = [] {
        QList<Client> clients;
        for (int i = 0; i < 10'000; ++i) {
            Client c = Client::create(QStringLiteral("موكل %1").arg(i));
            c.phone = QStringLiteral("010%1").arg(i, 8, 10, QLatin1Char('0'));
            clients.append(c);
        }
        QList<LegalCase> cases;
        for (int i = 0; i < 20'000; ++i) {
            LegalCase c = LegalCase::create();
            c.caseNumber = QString::number(1000 + i);
            c.subject = QStringLiteral("نزاع إيجار رقم %1").arg(i);
            cases.append(c);
        }
        QList<Task> tasks;
        for (int i = 0; i < 5'000; ++i)
            tasks.append(Task::create(QStringLiteral("مذكرة دفاع %1").arg(i)));
        QList<ProcessServer> servers;
        for (int i = 0; i < 1'000; ++i) {
            ProcessServer s = ProcessServer::create(QStringLiteral("محضر %1").arg(i));
            s.area = QStringLiteral("حي %1").arg(i % 40);
            servers.append(s);
        }
        return searchCorpus(cases, clients, servers, tasks);
    }();
    return corpus;
}

// One keystroke of a search being typed: "1", "12", "123", "1234", then a word, then nothing found.
void BM_SearchKeystroke(benchmark::State& state)
{
    const QList<SearchRow>& corpus = officeCorpus();
    const QString texts[] = { QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("1234"),
        QStringLiteral("إيجار"), QStringLiteral("لا يوجد") };
    qsizetype i = 0;
    qsizetype matched = 0;
    for ([[maybe_unused]] auto _ : state) {
        const QList<SearchRow> results = searchResults(corpus, texts[i++ % std::size(texts)]);
        matched += results.size();
        benchmark::DoNotOptimize(results.constData());
    }
    state.counters["rows"] = double(corpus.size());
    state.counters["matched_per_keystroke"] = double(matched) / double(state.iterations());
}

} // namespace
} // namespace bervasto

BENCHMARK(bervasto::BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
