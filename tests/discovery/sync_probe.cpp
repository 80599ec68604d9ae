// One device's whole synchronisation over the real DNS-SD plug-in and Avahi, for the namespace
// test: a real database, the sync service with the program's discovery, and pairing by a code
// handed over through a file. "show" offers a code (written to CODE_FILE) and waits to be paired;
// "enter" waits for the code and types it for the peer it found. Then each side adds a case and
// waits for the other's, prints "converged", and stays until the other side has converged too
// (each leaves a file beside CODE_FILE). Limits scale with BERVASTO_TEST_TIME_FACTOR.

#include "bervasto/channels/channel_hub.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/sync/hlc.h"
#include "core/util/clock.h"
#include "dns_sd/dns_sd_plugin.h"
#include "features/sync/application/dns_sd_discovery.h"
#include "features/sync/application/sync_service.h"
#include "features/sync/data/database_sync_store.h"
#include "support/memory_key_store.h"
#include "support/run.h"

#include "probe_main.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace bervasto;

namespace {

// Flushed at once, so the test reading standard output sees each line as soon as it is printed.
void print(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Checks the condition before each 50 ms sleep, so a condition that already holds returns true at
// once. The limit is scaled by test::scaledMs. Once the elapsed time passes it, the coroutine
// returns false without another check.
QCoro::Task<bool> waitFor(std::function<bool()> condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const int limit = test::scaledMs(timeoutMs);
    while (!condition()) {
        if (timer.elapsed() > limit)
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
    co_return true;
}

// True when the cases table has a row with this id.
QCoro::Task<bool> hasCase(std::shared_ptr<AppDatabase> database, QString id)
{
    QList<SqlValue> args;
    args.append(SqlValue(id));
    const QString sql = QStringLiteral("SELECT id FROM cases WHERE id = ?;");
    const QList<SqlRow> rows = co_await database->directSelect(sql, args);
    co_return !rows.isEmpty();
}

// Arguments are role, own id, peer id and code file. Early returns leave code at runProbe's
// default of 1, except "no discovery", which sets 2. The database lives in a temporary folder that
// goes away when run returns.
QCoro::Task<void> run(QStringList args, int& code)
{
    const QString& role = args.at(1);
    const QString& ownId = args.at(2);
    const QString& peerId = args.at(3);
    const QString& codeFile = args.at(4);
    QTemporaryDir dir;
    channels::ChannelHub hub;
    plugins::DnsSdPlugin plugin(hub.platform(), nullptr);
    const auto database = openAppDatabaseAt(dir.filePath(QStringLiteral("p.db")), QStringLiteral("k"));
    const auto keyStore = std::make_shared<test::MemoryKeyStore>();
    const auto hlc = std::make_shared<Hlc>(std::make_shared<SystemClock>(), ownId);
    SyncService::Params params;
    params.deviceId = ownId;
    params.deviceName = QStringLiteral("الحاسوب"); // both take the default name
    params.store = std::make_shared<DatabaseSyncStore>(database);
    params.paired = std::make_shared<PairedDevicesStore>(keyStore);
    params.pairing = std::make_shared<const PairingService>();
    params.discovery = std::make_shared<DnsSdDiscovery>(platform::DnsSdClient(hub.module()));
    // Local writes are grouped by an 800 ms debounce before the sync service sees them as changes.
    params.localChanges = debounceLocalWrites(database->tableUpdates(), std::chrono::milliseconds(800));
    params.hlc = hlc;
    const auto service = SyncService::create(std::move(params));
    co_await service->start();
    // If discovery did not start after the service started, the probe gives up with code 2.
    if (!service->discoveryRunning()) {
        print(QStringLiteral("no discovery"));
        code = 2;
        co_return;
    }
    // The peer counts as paired once it appears among the service's last statuses.
    const auto connected = [&] {
        for (const SyncPeerStatus& status : service->lastStatuses())
            if (status.deviceId == peerId)
                return true;
        return false;
    };
    if (role == QLatin1String("show")) {
        // The code is written to a temporary name and then renamed. The entering side waits only
        // for codeFile to exist, so it never reads a partly written code.
        QFile file(codeFile + QStringLiteral(".tmp"));
        file.open(QIODevice::WriteOnly);
        file.write(service->showPairingCode().toUtf8());
        file.close();
        file.rename(codeFile);
        if (!co_await waitFor(connected, 30000)) {
            print(QStringLiteral("not paired"));
            co_return;
        }
    } else {
        if (!co_await waitFor([&] { return QFile::exists(codeFile); }, 30000)) {
            print(QStringLiteral("no code"));
            co_return;
        }
        QFile file(codeFile);
        file.open(QIODevice::ReadOnly);
        const QString pairing = QString::fromUtf8(file.readAll());
        std::optional<DiscoveredPeer> peer;
        // Keeps the last entry with the peer's id from the currently discovered peers.
        const auto seen = [&] {
            for (const DiscoveredPeer& p : service->currentDiscovered())
                if (p.deviceId == peerId)
                    peer = p;
            return peer.has_value();
        };
        if (!co_await waitFor(seen, 30000)) {
            print(QStringLiteral("peer not found"));
            co_return;
        }
        print(QStringLiteral("found\t%1\t%2").arg(peer->name, peer->address));
        if (!co_await service->pairByEntering(pairing, *peer)) {
            print(QStringLiteral("pairing failed"));
            co_return;
        }
    }
    print(QStringLiteral("paired"));
    const QString mine = QStringLiteral("case-of-") + ownId;
    const QString theirs = QStringLiteral("case-of-") + peerId;
    // The case id carries the device id, so each side can poll for the other's row by its own
    // name.
    const CasesCompanion row = CasesCompanion::insert({ .id = mine,
        .updatedAt = hlc->tick().toString(),
        .deviceId = ownId,
        .court = Court::partial,
        .caseType = CaseType::civil,
        .clientRole = ClientRole::plaintiff,
        .status = CaseStatus::underReview });
    co_await database->into(database->cases()).insertOnConflictUpdate(row);
    QElapsedTimer timer;
    timer.start();
    bool arrived = false;
    // Polls every 100 ms until the peer's case has arrived through sync or the scaled limit
    // passes.
    while (!arrived && timer.elapsed() < test::scaledMs(20000)) {
        arrived = co_await hasCase(database, theirs);
        if (!arrived)
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
    if (!arrived) {
        print(QStringLiteral("not converged"));
        co_return;
    }
    print(QStringLiteral("converged"));
    // Stay until the other side has ours too.
    QFile mark(codeFile + QStringLiteral(".converged-") + ownId);
    // This mark tells the other side that this side has converged.
    mark.open(QIODevice::WriteOnly);
    mark.close();
    const QString theirMark = codeFile + QStringLiteral(".converged-") + peerId;
    // A missing mark from the other side is only reported. Code still ends as 0, because this side
    // did converge.
    if (!co_await waitFor([&] { return QFile::exists(theirMark); }, 20000))
        print(QStringLiteral("the other side did not converge"));
    co_await service->dispose();
    code = 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bervasto::test::runProbe(argc, argv, 5, "usage: sync_probe show|enter OWN_ID PEER_ID CODE_FILE\n", run);
}
