#pragma once

// Pieces of the sync service tests: a stand-in for DNS-SD that joins every started discovery of
// the process on one pretend network (addresses on loopback), and one device's whole stack: a
// real encrypted database, a key store in memory and its own provider container with the
// runner kept alive.

#include "core/db/app_database.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "features/sync/application/sync_discovery.h"
#include "features/sync/application/sync_providers.h"
#include "features/sync/application/sync_service.h"
#include "features/sync/application/sync_settings.h"

#include "db/db_test_support.h"
#include "support/memory_key_store.h"

#include <QCoro/QCoroTimer>

#include <QList>

#include <memory>
#include <vector>

namespace bervasto::test {

struct Advertisement {
    QString deviceId;
    QString name;
    quint16 port = 0;
};

class PretendNetwork;

class PretendDiscovery final : public SyncDiscovery {
public:
    explicit PretendDiscovery(std::shared_ptr<PretendNetwork> network)
        : network_(std::move(network))
        , broadcast_(std::make_shared<Broadcast<DiscoveredPeer>>())
    {
    }
    ~PretendDiscovery() override;

    QCoro::Task<void> start(QString deviceId, QString deviceName, quint16 port) override;
    Stream<DiscoveredPeer> peers() const override { return broadcast_->stream(); }
    QCoro::Task<void> stop() override;

    void see(const Advertisement& ad) const
    {
        broadcast_->publish(DiscoveredPeer { ad.deviceId, ad.name, QStringLiteral("127.0.0.1:%1").arg(ad.port) });
    }

private:
    std::shared_ptr<PretendNetwork> network_;
    std::shared_ptr<Broadcast<DiscoveredPeer>> broadcast_;
};

class PretendNetwork : public std::enable_shared_from_this<PretendNetwork> {
public:
    struct Entry {
        PretendDiscovery* discovery;
        Advertisement ad;
    };
    std::vector<Entry> live;
    QList<quint16> everyPort; // every port ever advertised
    bool refuse = false; // the platform refuses to start

    void add(PretendDiscovery* discovery, const Advertisement& ad)
    {
        remove(discovery);
        everyPort.append(ad.port);
        // Everyone present sees the newcomer, and the newcomer sees everyone present, later.
        live.push_back({ discovery, ad });
        QTimer::singleShot(0, [weak = weak_from_this(), discovery] {
            if (const auto self = weak.lock())
                self->announce(discovery);
        });
    }
    void announce(PretendDiscovery* discovery)
    {
        const auto me
            = std::find_if(live.begin(), live.end(), [&](const Entry& e) { return e.discovery == discovery; });
        if (me == live.end())
            return;
        const Advertisement mine = me->ad;
        for (const Entry& other : std::vector<Entry>(live)) {
            if (other.discovery == discovery)
                continue;
            other.discovery->see(mine);
            discovery->see(other.ad);
        }
    }
    void remove(PretendDiscovery* discovery)
    {
        std::erase_if(live, [&](const Entry& e) { return e.discovery == discovery; });
    }
    int advertisementsOf(const QString& deviceId) const
    {
        return int(std::count_if(live.begin(), live.end(), [&](const Entry& e) { return e.ad.deviceId == deviceId; }));
    }
};

inline PretendDiscovery::~PretendDiscovery()
{
    network_->remove(this);
}

inline QCoro::Task<void> PretendDiscovery::start(QString deviceId, QString deviceName, quint16 port)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (network_->refuse)
        throw AppException(QStringLiteral("DNS-SD is not available"));
    network_->add(this, Advertisement { deviceId, deviceName, port });
}

inline QCoro::Task<void> PretendDiscovery::stop()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    network_->remove(this);
}

// One device: its database, key store and container, with the runner kept alive as the root does.
class Stack {
public:
    Stack(const QString& id, const QString& databaseFile, const std::shared_ptr<PretendNetwork>& network)
        : id(id)
        , keyStore(std::make_shared<MemoryKeyStore>())
        , database(openAppDatabaseAt(databaseFile, QStringLiteral("key-") + id))
    {
        container.overrideWithValue(appDatabaseProvider, database);
        container.overrideWithValue(deviceIdProvider, id);
        container.overrideWithValue(keyStoreProvider, std::shared_ptr<KeyStore>(keyStore));
        container.overrideWithValue(syncDiscoveryFactoryProvider, SyncDiscoveryFactory([network] {
            return std::shared_ptr<SyncDiscovery>(std::make_shared<PretendDiscovery>(network));
        }));
        runner = container.listen(syncRunnerProvider, [] {});
        statuses = container.listen(syncStatusesProvider, [](const auto&) {});
        discovered = container.listen(discoveredPeersProvider, [](const auto&) {});
    }

    // The service stops while the event loop still runs: its discovery and links end here, rather
    // than in a stop the container begins as it goes, which nothing would wait for.
    ~Stack()
    {
        try {
            await(service()->dispose());
        } catch (...) {
            // A service that never started or fails to stop leaves nothing to wait for.
        }
    }

    std::shared_ptr<SyncService> service() { return container.read(syncServiceProvider); }
    void enable(bool on) { await(container.notifier(syncEnabledProvider).set(on)); }
    void rename(const QString& name) { await(container.notifier(deviceNameProvider).set(name)); }

    QList<SyncPeerStatus> connected() { return container.read(syncStatusesProvider).valueOr({}); }
    QList<DiscoveredPeer> seen() { return container.read(discoveredPeersProvider).valueOr({}); }
    bool isConnectedTo(const QString& peer)
    {
        const QList<SyncPeerStatus> list = connected();
        return std::any_of(list.begin(), list.end(), [&](const SyncPeerStatus& s) { return s.deviceId == peer; });
    }
    std::optional<DiscoveredPeer> found(const QString& peer)
    {
        for (const DiscoveredPeer& p : seen())
            if (p.deviceId == peer)
                return p;
        return std::nullopt;
    }
    QList<PairedDevice> paired() { return await(PairedDevicesStore(keyStore).all()); }

    // A local write, as an editor makes it.
    void addCase(const QString& caseId, const QString& subject)
    {
        const auto hlc = container.read(hlcProvider);
        await(database->into(database->cases())
                  .insertOnConflictUpdate(CasesCompanion::insert({
                      .id = caseId,
                      .updatedAt = hlc->tick().toString(),
                      .deviceId = id,
                      .caseNumber = QStringLiteral("1"),
                      .court = Court::partial,
                      .caseType = CaseType::civil,
                      .subject = subject,
                      .clientRole = ClientRole::plaintiff,
                      .status = CaseStatus::underReview,
                  })));
    }
    std::optional<QString> subjectOf(const QString& caseId)
    {
        const QList<SqlRow> rows = await(
            database->directSelect(QStringLiteral("SELECT subject FROM cases WHERE id = ?;"), { SqlValue(caseId) }));
        if (rows.isEmpty())
            return std::nullopt;
        const SqlValue subject = rows.front().value(QStringLiteral("subject"));
        return subject.type() == SqlValue::Type::text ? std::optional<QString>(subject.text()) : QString();
    }

    QString id;
    std::shared_ptr<MemoryKeyStore> keyStore;
    std::shared_ptr<AppDatabase> database;
    di::ProviderContainer container;
    Subscription runner;
    Subscription statuses;
    Subscription discovered;
};

} // namespace bervasto::test
