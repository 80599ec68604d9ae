// Synchronisation over loopback: N cases and D documents of 5 MiB from one device to a fresh peer,
// from the link's hand-over to the last row stored on the peer: 10,000 cases with 20 documents
// (100 MB), then 100,000 and 1,000,000 cases alone. Next to it, the yardstick: the same rows
// written raw into a fresh database (in transactions of 64 MiB of their text each), plus the
// export's bytes moved over a loopback socket. peak_mb is the growth of the process's peak
// resident memory during the exchange (both devices are in this process), peak_total_mb that
// peak itself, data_mb the data's size; ui_block_ms the longest the UI thread's event loop went
// without a turn, idle_block_ms the same for an idle event loop just after, as long (what the
// machine's load alone causes), busy_block_ms the same while as many threads of this process spin
// as the exchange kept cores busy (`cores`: what the scheduler alone gives a UI thread whose
// process works that hard); load1 the one-minute load average as the exchange began.
// Goals: ratio under 1.5 with the documents, peak_mb under 600 at 1,000,000 cases, no block over
// 50 ms. Pick one size with --benchmark_filter=BM_SyncToFreshPeer/100000/0.
#include "features/sync/application/lan_endpoint.h"
#include "features/sync/application/pairing_service.h"
#include "features/sync/application/sync_manager.h"
#include "features/sync/data/database_sync_store.h"
#include "features/sync/domain/change_set_text.h"

#include "bench_support.h"
#include "benchmark_main.h"
#include "block_watch.h"
#include "office_data.h"
#include "support/memory_key_store.h"
#include "support/run.h"

#include "core/db/app_database.h"
#include "core/db/open_database.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace bervasto {
namespace {

constexpr qsizetype kDocumentBytes = bench::kOfficeDocumentBytes;
const QString kKey = QStringLiteral("wT0x3m9Qk0b1cZ7yR2pXv8sD4nH6jL5aE1fG3iK9uM0=");
const QString kSecret = QStringLiteral("c2VjcmV0LXNlY3JldC1zZWNyZXQtc2VjcmV0LTEyMzQ=");

using bench::BlockWatch;
using test::await;

using bench::seconds;

// Peak resident memory in bytes since the last reset.
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').front().toDouble();
}

double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The longest the event loop goes without a turn while `threads` other threads of this process
// spin for `ms`: what the machine's scheduler gives the UI thread of a process that keeps as many
// cores busy as the exchange did, with nothing of ours on the UI thread.
double busyBlockMs(int threads, int ms)
{
    std::atomic<bool> stop { false };
    std::vector<std::thread> spinning;
    spinning.reserve(size_t(threads));
    for (int i = 0; i < threads; ++i)
        spinning.emplace_back([&stop] {
            volatile quint64 n = 0;
            while (!stop.load(std::memory_order_relaxed))
                n = n + 1;
        });
    BlockWatch watch;
    watch.start();
    test::spinUntil([] { return false; }, ms);
    watch.stop();
    stop = true;
    for (std::thread& thread : spinning)
        thread.join();
    return watch.longestMs();
}

qint64 rowsIn(AppDatabase& database)
{
    const QList<SqlRow> rows
        = await(database.directSelect(
                    QStringLiteral("SELECT (SELECT count(*) FROM cases) + (SELECT count(*) FROM documents) AS n;")),
            600000);
    return rows.front().value(QStringLiteral("n")).integer();
}

// Whether the last case and the last document are stored: a cheap look while rows arrive.
bool hasLastRows(AppDatabase& database, int cases, int documents)
{
    const QList<SqlRow> rows = await(database.directSelect(
        QStringLiteral(
            "SELECT (SELECT count(*) FROM cases WHERE id = ?) + (SELECT count(*) FROM documents WHERE id = ?) "
            "AS n;"),
        { SqlValue(QStringLiteral("case-%1").arg(cases - 1)), SqlValue(QStringLiteral("doc-%1").arg(documents - 1)) }));
    return rows.front().value(QStringLiteral("n")).integer() == (cases > 0 ? 1 : 0) + (documents > 0 ? 1 : 0);
}

// One side: its database, a manager over it and an endpoint that trusts the other side.
struct Side {
    Side(const QString& id, const QString& peerId, const QString& path)
        : id(id)
        , database(openAppDatabaseAt(path, kKey))
        , keyStore(std::make_shared<test::MemoryKeyStore>())
        , paired(std::make_shared<PairedDevicesStore>(keyStore))
        , resolver(std::make_shared<PeerSecretResolver>(
              id, paired, std::make_shared<PairingService>(), std::make_shared<PendingPairingCode>()))
        , manager(SyncManager::create(id, Stream<LocalChange>(), std::make_shared<DatabaseSyncStore>(database)))
    {
        await(paired->upsert(PairedDevice { peerId, peerId, kSecret }));
        endpoint = await(LanSyncEndpoint::bind({ id, id, resolver->callback(), {} }));
    }
    QString id;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<test::MemoryKeyStore> keyStore;
    std::shared_ptr<PairedDevicesStore> paired;
    std::shared_ptr<PeerSecretResolver> resolver;
    std::shared_ptr<SyncManager> manager;
    std::unique_ptr<LanSyncEndpoint> endpoint;
};

// Seconds to move `bytes` bytes from one loopback socket to another.
double loopbackSeconds(qint64 bytes)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QTcpSocket sender;
    sender.connectToHost(QHostAddress::LocalHost, server.serverPort());
    test::spinUntil([&] { return server.hasPendingConnections(); });
    QTcpSocket* receiver = server.nextPendingConnection();
    const QByteArray chunk(qsizetype(1024) * 1024, 'x');
    qint64 received = 0;
    QObject::connect(receiver, &QTcpSocket::readyRead, [&] { received += receiver->readAll().size(); });
    const auto t0 = std::chrono::steady_clock::now();
    qint64 sent = 0;
    while (sent < bytes) {
        sender.write(chunk);
        sent += chunk.size();
        while (sender.bytesToWrite() > 8 * chunk.size())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    test::spinUntil([&] { return received >= sent; }, 600000);
    return seconds(std::chrono::steady_clock::now() - t0);
}

// The yardstick's raw writes: the export's rows, 64 MiB of text at a time, into a fresh database (only the
// writes are timed), and the length of the export's text.
std::pair<double, qint64> rawWrites(const std::shared_ptr<AppDatabase>& source, const std::shared_ptr<AppDatabase>& raw)
{
    DatabaseSyncStore from(source);
    DatabaseSyncStore into(raw);
    double writing = 0;
    qint64 textBytes = 0;
    ExportCursor cursor;
    while (!cursor.done) {
        ExportSlice slice = await(from.exportSlice(cursor, lan::kMaxSetBytes), 600000);
        cursor = slice.next;
        for (const qsizetype length : slice.textBytes)
            textBytes += length + 1;
        const auto t0 = std::chrono::steady_clock::now();
        await(into.applyAll(std::move(slice.changes)), 600000);
        writing += seconds(std::chrono::steady_clock::now() - t0);
    }
    return { writing, textBytes };
}

void BM_SyncToFreshPeer(benchmark::State& state)
{
    const int cases = int(state.range(0));
    const int documents = int(state.range(1));
    QTemporaryDir dir;
    Side source(QStringLiteral("dev-a"), QStringLiteral("dev-b"), dir.filePath(QStringLiteral("a.db")));
    await(source.database->transaction(
              [cases, documents](Transaction& tx) { bench::addOfficeData(tx, cases, documents); }),
        1800000);
    const qint64 total = rowsIn(*source.database);
    const double dataMb = double(cases) * 0.0005 + double(documents) * double(kDocumentBytes) / (1024.0 * 1024.0);

    double converge = 0;
    double yardstick = 0;
    double block = 0;
    double idleBlock = 0;
    double busyBlock = 0;
    double busyCores = 0;
    double peakMb = 0;
    double peakTotalMb = 0;
    double load = 0;
    int round = 0;
    for ([[maybe_unused]] auto _ : state) {
        Side target(
            QStringLiteral("dev-b"), QStringLiteral("dev-a"), dir.filePath(QStringLiteral("b%1.db").arg(round)));
        std::shared_ptr<PeerLink> accepted;
        QObject::connect(&target.endpoint->server(), &LanSyncServer::connections, &target.endpoint->server(),
            [&](std::shared_ptr<PeerLink> link) { accepted = std::move(link); });
        std::shared_ptr<PeerLink> dialled = await(source.endpoint->dial(
            { target.id, target.id, QStringLiteral("127.0.0.1:%1").arg(target.endpoint->port()) }));
        test::spinUntil([&] { return accepted != nullptr; });

        load = std::max(load, loadAverage());
        resetPeak();
        const qint64 peakBefore = peakResident();
        BlockWatch watch;
        watch.start();
        const double cpu0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        source.manager->onLink(dialled, target.id);
        target.manager->onLink(accepted, source.id);
        QElapsedTimer poll;
        poll.start();
        for (;;) {
            if (hasLastRows(*target.database, cases, documents) && rowsIn(*target.database) >= total)
                break;
            test::spinUntil([] { return false; }, 50);
            if (poll.elapsed() > 3600000)
                break;
        }
        const double s = seconds(std::chrono::steady_clock::now() - t0);
        watch.stop();
        const double cores = (processCpuSeconds() - cpu0) / s;
        converge += s;
        block = std::max(block, watch.longestMs());
        const qint64 peak = peakResident();
        peakMb = std::max(peakMb, double(peak - std::min(peakBefore, peak)) / (1024.0 * 1024.0));
        peakTotalMb = std::max(peakTotalMb, double(peak) / (1024.0 * 1024.0));
        state.SetIterationTime(s);

        // What an idle event loop goes without a turn for as long, on this machine as loaded now:
        // the floor under ui_block_ms that no code of ours makes.
        BlockWatch idle;
        idle.start();
        test::spinUntil([] { return false; }, int(std::min(s, 60.0) * 1000));
        idle.stop();
        idleBlock = std::max(idleBlock, idle.longestMs());
        busyCores = std::max(busyCores, cores);
        busyBlock
            = std::max(busyBlock, busyBlockMs(std::max(1, int(std::lround(cores))), int(std::min(s, 60.0) * 1000)));

        // The yardstick: raw writes of the same rows, and the bytes moved.
        auto raw = openAppDatabaseAt(dir.filePath(QStringLiteral("raw%1.db").arg(round)), kKey);
        const auto [writing, textBytes] = rawWrites(source.database, raw);
        yardstick += writing + loopbackSeconds(textBytes);
        await(source.manager->dropPeer(target.id));
        await(target.manager->dispose());
        ++round;
    }
    const double n = double(state.iterations());
    state.counters["converge_ms"] = benchmark::Counter(converge * 1000 / n);
    state.counters["yardstick_ms"] = benchmark::Counter(yardstick * 1000 / n);
    state.counters["ratio"] = benchmark::Counter(yardstick > 0 ? converge / yardstick : 0);
    state.counters["data_mb"] = benchmark::Counter(dataMb);
    state.counters["peak_mb"] = benchmark::Counter(peakMb);
    state.counters["peak_total_mb"] = benchmark::Counter(peakTotalMb);
    state.counters["peak_ratio"] = benchmark::Counter(peakMb / dataMb);
    state.counters["ui_block_ms"] = benchmark::Counter(block);
    state.counters["idle_block_ms"] = benchmark::Counter(idleBlock);
    state.counters["busy_block_ms"] = benchmark::Counter(busyBlock);
    state.counters["cores"] = benchmark::Counter(busyCores);
    state.counters["load1"] = benchmark::Counter(load);
}

BENCHMARK(BM_SyncToFreshPeer)
    ->Args({ bench::kOfficeCases, bench::kOfficeDocuments })
    ->Args({ 100000, 0 })
    ->Args({ 1000000, 0 })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    return bervasto::bench::runBenchmarks(argc, argv);
}
