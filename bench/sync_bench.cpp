// Synchronisation over loopback: 10,000 cases and 20 documents of 5 MiB from one device to a fresh
// peer, from the link's hand-over to the last row stored on the peer. Next to it, the yardstick:
// the same rows written raw in one transaction into a fresh database, plus the same number of
// bytes moved over a loopback socket. peak_mb is the process's peak resident memory during the
// exchange over the data's size (data_mb); ui_block_ms the longest the UI thread's event loop went
// without a turn, idle_block_ms the same for an idle event loop just after, as long (what the
// machine's load alone causes). Goals: ratio under 3, peak under 4 times the data, no block over
// 50 ms.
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

#include <chrono>
#include <memory>

namespace bervasto {
namespace {

constexpr int kCases = bench::kOfficeCases;
constexpr int kDocuments = bench::kOfficeDocuments;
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

void fill(AppDatabase& database)
{
    await(database.transaction([](Transaction& tx) { bench::addOfficeData(tx); }), 600000);
}

qint64 rowsIn(AppDatabase& database)
{
    const QList<SqlRow> rows = await(database.directSelect(
        QStringLiteral("SELECT (SELECT count(*) FROM cases) + (SELECT count(*) FROM documents) AS n;")));
    return rows.front().value(QStringLiteral("n")).integer();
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

void BM_SyncToFreshPeer(benchmark::State& state)
{
    QTemporaryDir dir;
    Side source(QStringLiteral("dev-a"), QStringLiteral("dev-b"), dir.filePath(QStringLiteral("a.db")));
    fill(*source.database);
    const qint64 total = rowsIn(*source.database);
    const ChangeSet exported
        = await(SyncEngine(std::make_shared<DatabaseSyncStore>(source.database), source.id).exportSince(), 600000);
    qint64 jsonBytes = 0;
    const QList<qsizetype> starts = ChangeSetWriter::plan(exported, lan::kMaxSetBytes);
    for (qsizetype i = 0; i + 1 < starts.size(); ++i)
        jsonBytes += ChangeSetWriter(exported, starts[i], starts[i + 1]).length();
    const double dataMb = double(kCases) * 0.0005 + double(kDocuments) * double(kDocumentBytes) / (1024.0 * 1024.0);

    double converge = 0;
    double yardstick = 0;
    double block = 0;
    double idleBlock = 0;
    double peakMb = 0;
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

        resetPeak();
        const qint64 peakBefore = peakResident();
        BlockWatch watch;
        watch.start();
        const auto t0 = std::chrono::steady_clock::now();
        source.manager->onLink(dialled, target.id);
        target.manager->onLink(accepted, source.id);
        QElapsedTimer poll;
        poll.start();
        while (rowsIn(*target.database) < total) {
            test::spinUntil([] { return false; }, 20);
            if (poll.elapsed() > 600000)
                break;
        }
        const double s = seconds(std::chrono::steady_clock::now() - t0);
        watch.stop();
        converge += s;
        block = std::max(block, watch.longestMs());
        peakMb = std::max(peakMb, double(peakResident() - std::min(peakBefore, peakResident())) / (1024.0 * 1024.0));
        state.SetIterationTime(s);

        // What an idle event loop goes without a turn for as long, on this machine as loaded now:
        // the floor under ui_block_ms that no code of ours makes.
        BlockWatch idle;
        idle.start();
        test::spinUntil([] { return false; }, int(s * 1000));
        idle.stop();
        idleBlock = std::max(idleBlock, idle.longestMs());

        // The yardstick: raw writes of the same rows in one transaction, and the bytes moved.
        auto raw = openAppDatabaseAt(dir.filePath(QStringLiteral("raw%1.db").arg(round)), kKey);
        const auto r0 = std::chrono::steady_clock::now();
        await(DatabaseSyncStore(raw).applyAll(exported.changes), 600000);
        yardstick += seconds(std::chrono::steady_clock::now() - r0) + loopbackSeconds(jsonBytes);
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
    state.counters["peak_ratio"] = benchmark::Counter(peakMb / dataMb);
    state.counters["ui_block_ms"] = benchmark::Counter(block);
    state.counters["idle_block_ms"] = benchmark::Counter(idleBlock);
}

BENCHMARK(BM_SyncToFreshPeer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    return bervasto::bench::runBenchmarks(argc, argv);
}
