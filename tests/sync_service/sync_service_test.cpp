// The sync manager and the sync service over real loopback links and real encrypted databases:
// two whole stacks in one process (the discovery is a stand-in), pairing by code, convergence,
// forgetting, the push after local writes only, and a service switched and replaced many times.

#include "sync/sync_test_support.h"
#include "sync_stack.h"

#include "features/sync/application/lan_endpoint.h"
#include "features/sync/application/sync_manager.h"
#include "features/sync/data/database_sync_store.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace bervasto;
using namespace bervasto::test;

namespace {

// Rows as a peer would have them, written with their own stamps (announced as remote).
void putCase(AppDatabase& database, const QString& id, const QString& hlc, const QString& subject)
{
    SyncTest::put(database, QStringLiteral("cases"), caseValues(id, hlc, subject));
}

// Every row of every table as it stands, by table and id.
QMap<QString, SqlRow> rowsOf(AppDatabase& database, const DatabaseSyncStore& store)
{
    QMap<QString, SqlRow> rows;
    for (const auto& table : store.columns()) {
        for (const SqlRow& row :
            await(database.directSelect(QStringLiteral("SELECT * FROM %1;").arg(quoteIdentifier(table.first)))))
            rows.insert(table.first + u'/' + row.value(QStringLiteral("id")).text(), row);
    }
    return rows;
}

bool hasCase(AppDatabase& database, const QString& id)
{
    return !await(database.directSelect(QStringLiteral("SELECT id FROM cases WHERE id = ?;"), { SqlValue(id) }))
                .isEmpty();
}

const QString kSecret = QStringLiteral("c2VjcmV0LXNlY3JldC1zZWNyZXQtc2VjcmV0LTEyMzQ=");

// One end for the manager tests: a listener that keeps every link it authenticates, and a dialler;
// the two sides share a stored secret, so no pairing code is needed.
struct Node {
    explicit Node(QString id)
        : id(std::move(id))
        , keyStore(std::make_shared<MemoryKeyStore>())
        , paired(std::make_shared<PairedDevicesStore>(keyStore))
        , resolver(std::make_shared<PeerSecretResolver>(
              this->id, paired, std::make_shared<PairingService>(), std::make_shared<PendingPairingCode>()))
    {
        endpoint = await(LanSyncEndpoint::bind(params()));
        QObject::connect(&endpoint->server(), &LanSyncServer::connections, &endpoint->server(),
            [this](std::shared_ptr<PeerLink> link) { accepted.append(std::move(link)); });
    }
    EndpointParams params() const { return { id, id + QStringLiteral(" name"), resolver->callback(), {} }; }
    void trust(const Node& other) { await(paired->upsert(PairedDevice { other.id, other.id, kSecret })); }
    // A link dialled from here to the other node, and the other node's end of it.
    std::pair<std::shared_ptr<PeerLink>, std::shared_ptr<PeerLink>> dial(Node& other)
    {
        const qsizetype before = other.accepted.size();
        DiscoveredPeer peer { other.id, other.id, QStringLiteral("127.0.0.1:%1").arg(other.endpoint->port()) };
        std::shared_ptr<PeerLink> mine = await(endpoint->dial(peer));
        EXPECT_TRUE(mine);
        EXPECT_TRUE(spinUntil([&] { return other.accepted.size() > before; }));
        return { mine, other.accepted.back() };
    }

    QString id;
    std::shared_ptr<MemoryKeyStore> keyStore;
    std::shared_ptr<PairedDevicesStore> paired;
    std::shared_ptr<PeerSecretResolver> resolver;
    std::unique_ptr<LanSyncEndpoint> endpoint;
    QList<std::shared_ptr<PeerLink>> accepted;
};

// A manager over a real database, with a local-change stream the test fires by hand.
struct ManagedDevice {
    ManagedDevice(const QString& id, const QString& file, qsizetype messageBytes = SyncEngine::kExportMessageBytes)
        : node(id)
        , database(openAppDatabaseAt(file, QStringLiteral("k")))
        , store(std::make_shared<DatabaseSyncStore>(database))
    {
        manager = SyncManager::create(id, changes.stream(), store, {}, messageBytes);
        statusLists = std::make_unique<Recorder<QList<SyncPeerStatus>>>(manager->statuses());
    }
    ~ManagedDevice()
    {
        if (manager)
            await(manager->dispose());
    }
    QStringList sessionIds() const
    {
        QStringList ids;
        for (const SyncPeerStatus& status : manager->currentStatuses())
            ids.append(status.deviceId);
        return ids;
    }

    Node node;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<DatabaseSyncStore> store;
    Broadcast<LocalChange> changes;
    std::shared_ptr<SyncManager> manager;
    std::unique_ptr<Recorder<QList<SyncPeerStatus>>> statusLists;
};

class ManagerTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        a = std::make_unique<ManagedDevice>(QStringLiteral("dev-a"), file(QStringLiteral("a.db")));
        b = std::make_unique<ManagedDevice>(QStringLiteral("dev-b"), file(QStringLiteral("b.db")));
        a->node.trust(b->node);
        b->node.trust(a->node);
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
    }
    std::unique_ptr<ManagedDevice> a;
    std::unique_ptr<ManagedDevice> b;
};

TEST_F(ManagerTest, LinkExchangesFullExportsAndASignalPushesToEverySessionOnce)
{
    putCase(*a->database, QStringLiteral("k1"), stamp(2000, 0, QStringLiteral("dev-a")), QStringLiteral("من أ"));
    putCase(*b->database, QStringLiteral("k2"), stamp(2000, 0, QStringLiteral("dev-b")), QStringLiteral("من ب"));

    // Without a session a signal exports nothing.
    a->changes.publish(LocalChange {});
    QCoreApplication::processEvents();
    EXPECT_EQ(a->manager->pushesMade(), 0);

    auto [fromA, atB] = a->node.dial(b->node);
    await(a->manager->onLink(fromA, QStringLiteral("b")));
    await(b->manager->onLink(atB, QStringLiteral("a")));
    EXPECT_EQ(a->sessionIds(), QStringList { QStringLiteral("dev-b") });
    EXPECT_EQ(b->sessionIds(), QStringList { QStringLiteral("dev-a") });
    ASSERT_TRUE(spinUntil(
        [&] { return hasCase(*a->database, QStringLiteral("k2")) && hasCase(*b->database, QStringLiteral("k1")); }));

    // A third device: one burst of fired while a push runs gives at most one more export, sent
    // to both sessions.
    ManagedDevice c(QStringLiteral("dev-c"), file(QStringLiteral("c.db")));
    c.node.trust(a->node);
    a->node.trust(c.node);
    auto [fromC, atA] = c.node.dial(a->node);
    await(c.manager->onLink(fromC, QStringLiteral("a")));
    await(a->manager->onLink(atA, QStringLiteral("c")));
    putCase(*a->database, QStringLiteral("k3"), stamp(3000, 0, QStringLiteral("dev-a")), QStringLiteral("جديد"));
    for (int i = 0; i < 5; ++i)
        a->changes.publish(LocalChange {});
    ASSERT_TRUE(spinUntil(
        [&] { return hasCase(*b->database, QStringLiteral("k3")) && hasCase(*c.database, QStringLiteral("k3")); }));
    spinUntil([] { return false; }, 200);
    EXPECT_GE(a->manager->pushesMade(), 1);
    EXPECT_LE(a->manager->pushesMade(), 2);
}

TEST_F(ManagerTest, SessionsEndWithTheirLinkAreReplacedByANewerOneAndDropQuietlyWhenAbsent)
{
    auto [first, firstAtB] = a->node.dial(b->node);
    await(a->manager->onLink(first, QStringLiteral("b")));
    await(b->manager->onLink(firstAtB, QStringLiteral("a")));
    const size_t published = a->statusLists->count();

    // A newer link in the same direction replaces the session; one status stays.
    auto [second, secondAtB] = a->node.dial(b->node);
    await(a->manager->onLink(second, QStringLiteral("b")));
    await(b->manager->onLink(secondAtB, QStringLiteral("a")));
    EXPECT_EQ(a->sessionIds(), QStringList { QStringLiteral("dev-b") });
    EXPECT_EQ(b->sessionIds(), QStringList { QStringLiteral("dev-a") });
    EXPECT_GT(a->statusLists->count(), published);

    // Dropping a device without a session publishes nothing.
    const size_t before = a->statusLists->count();
    await(a->manager->dropPeer(QStringLiteral("nobody")));
    EXPECT_EQ(a->statusLists->count(), before);

    // The peer drops the session: its link ends, and our side publishes the empty list.
    await(b->manager->dropPeer(QStringLiteral("dev-a")));
    ASSERT_TRUE(spinUntil([&] { return a->sessionIds().isEmpty(); }));
    EXPECT_TRUE(a->statusLists->last().value->isEmpty());
}

TEST_F(ManagerTest, LinksDialledBothWaysAtOnceLeaveBothSidesOnTheOneTheSmallerIdDialled)
{
    auto [aDialled, bAccepted] = a->node.dial(b->node);
    auto [bDialled, aAccepted] = b->node.dial(a->node);
    // Each side hears of the two in the opposite order.
    await(a->manager->onLink(aDialled, QStringLiteral("b")));
    await(a->manager->onLink(aAccepted, QStringLiteral("b")));
    await(b->manager->onLink(bDialled, QStringLiteral("a")));
    await(b->manager->onLink(bAccepted, QStringLiteral("a")));
    spinUntil([] { return false; }, 300);
    ASSERT_EQ(a->sessionIds(), QStringList { QStringLiteral("dev-b") });
    ASSERT_EQ(b->sessionIds(), QStringList { QStringLiteral("dev-a") });

    // The kept connection still carries rows both ways: "dev-a" < "dev-b", so it is a's dial.
    putCase(*a->database, QStringLiteral("k9"), stamp(5000, 0, QStringLiteral("dev-a")), QStringLiteral("س"));
    a->changes.publish(LocalChange {});
    EXPECT_TRUE(spinUntil([&] { return hasCase(*b->database, QStringLiteral("k9")); }));
}

TEST_F(ManagerTest, LinkAfterDisposeIsClosedAndNothingIsPublished)
{
    auto [link, atB] = a->node.dial(b->node);
    await(a->manager->dispose());
    const size_t before = a->statusLists->count();
    await(a->manager->onLink(link, QStringLiteral("b")));
    EXPECT_EQ(a->statusLists->count(), before);
    EXPECT_TRUE(a->manager->currentStatuses().isEmpty());
    // Our end is closed: the peer's end sees it end.
    bool ended = false;
    Subscription watch
        = atB->listen([](const ChangeSet&) {}, [&](const std::exception_ptr&) { ended = true; }, [&] { ended = true; });
    EXPECT_TRUE(spinUntil([&] { return ended; }));
}

// The text of a change set message as an independent JSON writer makes it.
qsizetype messageLength(const ChangeSet& set)
{
    const QJsonObject message { { QStringLiteral("type"), QStringLiteral("changeset") },
        { QStringLiteral("data"), set.toJson() } };
    return QJsonDocument(message).toJson(QJsonDocument::Compact).size();
}

qsizetype changeLength(const RowChange& change)
{
    return QJsonDocument(change.toJson()).toJson(QJsonDocument::Compact).size();
}

// Clients, cases (some deleted) and documents, one of them larger alone than a message may be.
void fillForExport(AppDatabase& database, const QString& device, int cases)
{
    for (int i = 0; i < 20; ++i)
        await(database.into(database.clients())
                  .insertOnConflictUpdate(sampleClient(device + QStringLiteral("-client-%1").arg(i))));
    for (int i = 0; i < cases; ++i)
        SyncTest::put(database, QStringLiteral("cases"),
            caseValues(device + QStringLiteral("-case-%1").arg(i), stamp(2000 + i, 0, device),
                QStringLiteral("دعوى رقم %1 عن عقد توريد").arg(i), i % 7 == 0));
    for (int i = 0; i < 3; ++i)
        SyncTest::put(database, QStringLiteral("documents"),
            documentValues(device + QStringLiteral("-doc-%1").arg(i), stamp(9000 + i, 0, device),
                QByteArray(i == 2 ? 8192 : 1024, char('a' + i))));
}

TEST_F(ManagerTest, AFullExportGoesTableByTableInMessagesOfAtMostTheLimitAndConverges)
{
    constexpr qsizetype kLimit = 4096;
    fillForExport(*a->database, QStringLiteral("dev-a"), 60);
    const QList<RowChange> whole = await(a->store->changesSince());

    auto [fromA, atB] = a->node.dial(b->node);
    QList<ChangeSet> sets;
    qsizetype received = 0;
    const Subscription listening = atB->listen(
        [&](const ChangeSet& set) {
            sets.append(set);
            received += set.changes.size();
        },
        {}, {});
    await(SyncEngine(a->store, QStringLiteral("dev-a"), {}, kLimit).sendExport(fromA));
    ASSERT_TRUE(spinUntil([&] { return received >= whole.size(); }, 20000));

    // Each message within the limit unless one row alone is larger, and none could have taken the
    // next message's first row.
    ASSERT_GE(sets.size(), 10);
    QStringList tableOrder;
    for (const auto& table : a->store->columns())
        tableOrder.append(table.first);
    qsizetype lastTable = 0;
    QList<RowChange> joined;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const ChangeSet& set = sets[i];
        EXPECT_EQ(set.originDeviceId, QStringLiteral("dev-a"));
        ASSERT_FALSE(set.changes.isEmpty()) << i;
        EXPECT_TRUE(messageLength(set) <= kLimit || set.changes.size() == 1) << i << ": " << messageLength(set);
        if (i + 1 < sets.size()) {
            EXPECT_GT(messageLength(set) + 1 + changeLength(sets[i + 1].changes.front()), kLimit) << i;
        }
        for (const RowChange& change : set.changes) {
            // Table by table, in the database's order.
            const qsizetype table = tableOrder.indexOf(change.table);
            EXPECT_GE(table, lastTable) << change.table.toStdString();
            lastTable = table;
            joined.append(change);
        }
    }
    const auto byKey
        = [](const RowChange& x, const RowChange& y) { return std::pair(x.table, x.id) < std::pair(y.table, y.id); };
    QList<RowChange> expected = whole;
    std::sort(expected.begin(), expected.end(), byKey);
    std::sort(joined.begin(), joined.end(), byKey);
    EXPECT_EQ(joined, expected);

    const SyncEngine atEngineB(b->store, QStringLiteral("dev-b"));
    for (const ChangeSet& set : sets)
        await(atEngineB.applyRemote(set));
    EXPECT_EQ(rowsOf(*b->database, *b->store), rowsOf(*a->database, *a->store));
}

// Forwards one connection to a port on loopback and cuts it, both ways at once, once `cutAfter`
// bytes have gone from the dialling side to the other.
class CuttingProxy : public QObject {
public:
    CuttingProxy(quint16 target, qint64 cutAfter)
        : target_(target)
        , cutAfter_(cutAfter)
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            in_ = server_.nextPendingConnection();
            out_ = new QTcpSocket(this);
            connect(out_, &QTcpSocket::readyRead, this, [this] {
                if (in_)
                    in_->write(out_->readAll());
            });
            connect(in_, &QTcpSocket::readyRead, this, &CuttingProxy::forward);
            connect(out_, &QTcpSocket::connected, this, &CuttingProxy::forward);
            out_->connectToHost(QHostAddress::LocalHost, target_);
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
    bool cut() const { return cut_; }

private:
    void forward()
    {
        if (cut_ || !in_ || !out_ || out_->state() != QAbstractSocket::ConnectedState)
            return;
        QByteArray bytes = in_->readAll();
        if (forwarded_ + bytes.size() < cutAfter_) {
            forwarded_ += bytes.size();
            out_->write(bytes);
            return;
        }
        out_->write(bytes.left(cutAfter_ - forwarded_));
        out_->flush();
        cut_ = true;
        in_->abort();
        out_->abort();
    }

    QTcpServer server_;
    quint16 target_;
    qint64 cutAfter_;
    qint64 forwarded_ = 0;
    QPointer<QTcpSocket> in_;
    QPointer<QTcpSocket> out_;
    bool cut_ = false;
};

class ExportCut : public DbTest { };

TEST_F(ExportCut, AConnectionCutMidExportLeavesBothDatabasesWholeAndTheNextSyncCompletes)
{
    constexpr qsizetype kLimit = qsizetype(16) * 1024;
    ManagedDevice a(QStringLiteral("dev-a"), file(QStringLiteral("a.db")), kLimit);
    ManagedDevice b(QStringLiteral("dev-b"), file(QStringLiteral("b.db")), kLimit);
    a.node.trust(b.node);
    b.node.trust(a.node);
    fillForExport(*a.database, QStringLiteral("dev-a"), 600);
    fillForExport(*b.database, QStringLiteral("dev-b"), 30);
    const QMap<QString, SqlRow> rowsA = rowsOf(*a.database, *a.store);
    const QMap<QString, SqlRow> rowsB = rowsOf(*b.database, *b.store);
    const qint64 exportBytes = messageLength(await(SyncEngine(a.store, QStringLiteral("dev-a")).exportSince()));

    // Half of a's export gets through before the connection is cut.
    CuttingProxy proxy(b.node.endpoint->port(), exportBytes / 2);
    const qsizetype accepted = b.node.accepted.size();
    const std::shared_ptr<PeerLink> dialled = await(a.node.endpoint->dial({ b.node.id, b.node.id, proxy.address() }));
    ASSERT_TRUE(dialled);
    ASSERT_TRUE(spinUntil([&] { return b.node.accepted.size() > accepted; }));
    auto startingA = a.manager->onLink(dialled, QStringLiteral("b"));
    auto startingB = b.manager->onLink(b.node.accepted.back(), QStringLiteral("a"));
    await(std::move(startingA));
    await(std::move(startingB));
    ASSERT_TRUE(spinUntil([&] { return proxy.cut(); }, 20000));
    ASSERT_TRUE(spinUntil([&] { return a.sessionIds().isEmpty() && b.sessionIds().isEmpty(); }, 20000));
    // Merges under way finish; what b holds then is whole rows of a or its own.
    spinUntil([] { return false; }, 300);

    for (AppDatabase* database : { a.database.get(), b.database.get() }) {
        const QList<SqlRow> check = await(database->directSelect(QStringLiteral("PRAGMA integrity_check;")));
        ASSERT_EQ(check.size(), 1);
        EXPECT_EQ(check.front().first(), SqlValue(QStringLiteral("ok")));
    }
    const QMap<QString, SqlRow> cutAtB = rowsOf(*b.database, *b.store);
    qsizetype fromA = 0;
    for (auto it = cutAtB.cbegin(); it != cutAtB.cend(); ++it) {
        if (rowsB.contains(it.key())) {
            EXPECT_EQ(it.value(), rowsB.value(it.key())) << it.key().toStdString();
        } else {
            ++fromA;
            EXPECT_EQ(it.value(), rowsA.value(it.key())) << it.key().toStdString();
        }
    }
    EXPECT_LT(fromA, rowsA.size()) << "the cut came after the whole export";
    const QMap<QString, SqlRow> cutAtA = rowsOf(*a.database, *a.store);
    for (auto it = cutAtA.cbegin(); it != cutAtA.cend(); ++it) {
        if (!rowsA.contains(it.key())) {
            EXPECT_EQ(it.value(), rowsB.value(it.key())) << it.key().toStdString();
        }
    }

    // The next connection completes both ways.
    auto [again, againAtB] = a.node.dial(b.node);
    auto resumingA = a.manager->onLink(again, QStringLiteral("b"));
    auto resumingB = b.manager->onLink(againAtB, QStringLiteral("a"));
    await(std::move(resumingA));
    await(std::move(resumingB));
    QMap<QString, SqlRow> both = rowsA;
    both.insert(rowsB);
    ASSERT_TRUE(spinUntil(
        [&] {
            return rowsOf(*b.database, *b.store).size() == both.size()
                && rowsOf(*a.database, *a.store).size() == both.size();
        },
        30000));
    EXPECT_EQ(rowsOf(*b.database, *b.store), both);
    EXPECT_EQ(rowsOf(*a.database, *a.store), both);
}

TEST(ChangeSetParts, LargeExportsSplitIntoSetsUnderTheLimitThatReadBackToTheSameChanges)
{
    ChangeSet set;
    set.originDeviceId = QStringLiteral("dev-a");
    for (int i = 0; i < 40; ++i)
        set.changes.append(caseChange(QStringLiteral("k%1").arg(i), stamp(1000 + i), QString(200, QChar(u'ع'))));
    const QByteArray whole = set.toJsonBytes();
    for (const qsizetype limit : { qsizetype(1), whole.size() / 3, whole.size(), whole.size() * 2 }) {
        const QList<QByteArray> parts = set.toJsonParts(limit);
        ChangeSet joined;
        for (const QByteArray& part : parts) {
            if (limit >= whole.size() / 3 && limit > 1) {
                EXPECT_LE(part.size(), limit);
            }
            const ChangeSet read = ChangeSet::fromJsonBytes(part);
            EXPECT_EQ(read.originDeviceId, set.originDeviceId);
            EXPECT_FALSE(read.changes.isEmpty());
            joined.changes.append(read.changes);
        }
        EXPECT_EQ(joined.changes, set.changes) << "limit " << limit;
        EXPECT_EQ(parts.size() == 1, limit >= whole.size()) << "limit " << limit;
    }
    // An empty export is still one set.
    const QList<QByteArray> empty = ChangeSet { QStringLiteral("dev-a"), {} }.toJsonParts(100);
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(ChangeSet::fromJsonBytes(empty.front()).changes.isEmpty());
}

TEST(Debounce, TenLocalWritesGiveOneSignalAfterTheLastAndRemoteWritesNone)
{
    // The quiet time grows with the machine's load, so that ten writes a tenth of a second apart
    // stay within it however long each write takes; every wait for "nothing more" outlasts it.
    const int window = scaledMs(800);
    QTemporaryDir dir;
    const auto database = openAppDatabaseAt(dir.filePath(QStringLiteral("d.db")), QStringLiteral("k"));
    const Stream<LocalChange> debounced
        = debounceLocalWrites(database->tableUpdates(), std::chrono::milliseconds(window));
    QList<qint64> fired;
    QElapsedTimer clock;
    clock.start();
    Subscription listening = debounced.listen([&](const LocalChange&) { fired.append(clock.elapsed()); });

    // Received rows never push.
    putCase(*database, QStringLiteral("r"), stamp(1000), QStringLiteral("وارد"));
    spinUntil([] { return false; }, 1000);
    EXPECT_TRUE(fired.isEmpty());

    // When the last write was announced (to this listener, which may hear of it a little later
    // than the debounce under load).
    qint64 lastWrite = 0;
    Subscription announcements = database->tableUpdates().listen([&](const TableUpdate& update) {
        if (update.origin == UpdateOrigin::local)
            lastWrite = clock.elapsed();
    });
    for (int i = 0; i < 10; ++i) {
        await(database->into(database->clients()).insertOnConflictUpdate(sampleClient(QStringLiteral("c%1").arg(i))));
        settle(100);
    }
    ASSERT_TRUE(spinUntil([&] { return !fired.isEmpty(); }, 3000));
    spinUntil([] { return false; }, 1000);
    ASSERT_EQ(fired.size(), 1);
    // After the last write, not the first one (that was a second earlier).
    EXPECT_GE(fired.front() - lastWrite, window - 100);

    // Listened to again after a cancel: a timer of its own, and a cancelled one fires nothing.
    await(database->into(database->clients()).insertOnConflictUpdate(sampleClient(QStringLiteral("x"))));
    listening.cancel();
    spinUntil([] { return false; }, 1000);
    EXPECT_EQ(fired.size(), 1);
    listening = debounced.listen([&](const LocalChange&) { fired.append(clock.elapsed()); });
    await(database->into(database->clients()).insertOnConflictUpdate(sampleClient(QStringLiteral("y"))));
    EXPECT_TRUE(spinUntil([&] { return fired.size() == 2; }, 3000));
}

class TwoStacks : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        network = std::make_shared<PretendNetwork>();
        a = std::make_unique<Stack>(QStringLiteral("dev-a"), file(QStringLiteral("a.db")), network);
        b = std::make_unique<Stack>(QStringLiteral("dev-b"), file(QStringLiteral("b.db")), network);
    }
    void TearDown() override
    {
        a.reset();
        b.reset();
        // What the containers disposed finishes on the loop.
        spinUntil([] { return false; }, 100);
    }
    // Both on, each seeing the other.
    void bothOn()
    {
        a->enable(true);
        b->enable(true);
        ASSERT_TRUE(spinUntil([&] { return a->found(b->id) && b->found(a->id); }));
    }

    std::shared_ptr<PretendNetwork> network;
    std::unique_ptr<Stack> a;
    std::unique_ptr<Stack> b;
};

TEST_F(TwoStacks, PairByCodeConvergeBothWaysAndForget)
{
    bothOn();
    EXPECT_TRUE(a->connected().isEmpty()) << "an unpaired peer is listed, not dialled";

    const QString code = a->service()->showPairingCode();
    ASSERT_EQ(code.size(), 6);
    ASSERT_TRUE(await(b->service()->pairByEntering(code, *b->found(a->id))));
    EXPECT_FALSE(a->service()->pendingPairingCode()) << "one code pairs one device";
    ASSERT_TRUE(spinUntil([&] { return a->isConnectedTo(b->id) && b->isConnectedTo(a->id); }));
    ASSERT_TRUE(spinUntil([&] { return a->paired().size() == 1; }));
    const QList<PairedDevice> atA = a->paired();
    const QList<PairedDevice> atB = b->paired();
    ASSERT_EQ(atB.size(), 1);
    EXPECT_EQ(atA.front().deviceId, b->id);
    EXPECT_EQ(atA.front().name, QStringLiteral("الحاسوب")) << "remembered under the name of its hello";
    EXPECT_EQ(atB.front().deviceId, a->id);
    EXPECT_EQ(atA.front().secret, atB.front().secret);

    // Edits on both sides, each pushed after its burst.
    a->addCase(QStringLiteral("case-a"), QStringLiteral("إيجار"));
    b->addCase(QStringLiteral("case-b"), QStringLiteral("ميراث"));
    ASSERT_TRUE(spinUntil(
        [&] { return b->subjectOf(QStringLiteral("case-a")) && a->subjectOf(QStringLiteral("case-b")); }, 10000));
    b->addCase(QStringLiteral("case-a"), QStringLiteral("إيجار معدّل"));
    ASSERT_TRUE(
        spinUntil([&] { return a->subjectOf(QStringLiteral("case-a")) == QStringLiteral("إيجار معدّل"); }, 10000));

    // Forgetting ends the session on both sides; the peer stays listed for pairing.
    await(b->service()->unpair(a->id));
    EXPECT_TRUE(b->paired().isEmpty());
    ASSERT_TRUE(spinUntil([&] { return !a->isConnectedTo(b->id) && !b->isConnectedTo(a->id); }));
    EXPECT_TRUE(b->found(a->id));
}

TEST_F(TwoStacks, WrongCodeFailsAndStoresNothing)
{
    bothOn();
    const QString code = a->service()->showPairingCode();
    const QString wrong = code == QStringLiteral("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    EXPECT_FALSE(await(b->service()->pairByEntering(wrong, *b->found(a->id))));
    spinUntil([] { return false; }, 200);
    EXPECT_TRUE(a->paired().isEmpty());
    EXPECT_TRUE(b->paired().isEmpty());
    EXPECT_TRUE(a->connected().isEmpty());
    EXPECT_FALSE(b->service()->pendingPairingCode()) << "the entered code is on offer only while it dials";
}

TEST_F(TwoStacks, ThreeWrongCodesWithdrawTheCodeOnOfferAndSayWhichOne)
{
    bothOn();
    QStringList withdrawn;
    const Subscription listening
        = a->service()->withdrawnPairingCodes().listen([&](const QString& code) { withdrawn.append(code); });
    const QString code = a->service()->showPairingCode();
    int tries = 0;
    for (const char* guess : { "000000", "000001", "000002", "000003" }) {
        const QString wrong = QString::fromLatin1(guess);
        if (wrong == code || tries == PendingPairingCode::kMaxBadProofs)
            continue;
        EXPECT_TRUE(withdrawn.isEmpty()) << tries;
        EXPECT_EQ(a->service()->pendingPairingCode(), code) << tries;
        EXPECT_FALSE(await(b->service()->pairByEntering(wrong, *b->found(a->id))));
        ++tries;
    }
    ASSERT_TRUE(spinUntil([&] { return !withdrawn.isEmpty(); }));
    EXPECT_EQ(withdrawn, QStringList { code });
    EXPECT_FALSE(a->service()->pendingPairingCode());
    EXPECT_FALSE(await(b->service()->pairByEntering(code, *b->found(a->id)))) << "the withdrawn code still pairs";
    EXPECT_TRUE(a->paired().isEmpty());

    // A new code is on offer and pairs.
    const QString fresh = a->service()->showPairingCode();
    EXPECT_TRUE(await(b->service()->pairByEntering(fresh, *b->found(a->id))));
    EXPECT_EQ(withdrawn.size(), 1);
}

TEST_F(TwoStacks, PairedDevicesReconnectWhenSeenAgainAndSwitchingOffEmptiesTheLists)
{
    bothOn();
    const QString code = a->service()->showPairingCode();
    ASSERT_TRUE(await(b->service()->pairByEntering(code, *b->found(a->id))));
    ASSERT_TRUE(spinUntil([&] { return a->isConnectedTo(b->id); }));

    a->enable(false);
    ASSERT_TRUE(spinUntil([&] { return a->connected().isEmpty() && a->seen().isEmpty(); }));
    ASSERT_TRUE(spinUntil([&] { return !b->isConnectedTo(a->id); }));

    // On again: discovery sees b, a dials its paired peer, and a write is pushed as before.
    a->enable(true);
    ASSERT_TRUE(spinUntil([&] { return a->isConnectedTo(b->id) && b->isConnectedTo(a->id); }));
    a->addCase(QStringLiteral("after"), QStringLiteral("بعد إعادة التشغيل"));
    EXPECT_TRUE(spinUntil([&] { return b->subjectOf(QStringLiteral("after")).has_value(); }, 10000));
}

TEST_F(TwoStacks, TenRoundsOfOffOnAndRenameLeaveOneListenerAndOneAdvertisement)
{
    a->enable(true);
    for (int i = 0; i < 10; ++i) {
        // Called without waiting in between, as a user flicking switches would.
        auto off = a->container.notifier(syncEnabledProvider).set(false);
        auto on = a->container.notifier(syncEnabledProvider).set(true);
        auto renamed = a->container.notifier(deviceNameProvider).set(QStringLiteral("جهاز %1").arg(i));
        await(std::move(off));
        await(std::move(on));
        await(std::move(renamed));
    }
    ASSERT_TRUE(spinUntil([&] {
        const auto service = a->service();
        return service->isStarted() && service->port() && network->advertisementsOf(a->id) == 1
            && service->deviceName() == QStringLiteral("جهاز 9");
    }));
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(network->advertisementsOf(a->id), 1);
    const quint16 current = *a->service()->port();
    int listening = 0;
    for (const quint16 port : network->everyPort) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (probe.waitForConnected(500)) {
            ++listening;
            EXPECT_EQ(port, current);
        }
    }
    EXPECT_EQ(listening, 1);
}

TEST_F(TwoStacks, FailingDiscoveryStillLeavesTheListenerOpenAndBlankNamesAreRefused)
{
    network->refuse = true;
    a->enable(true);
    ASSERT_TRUE(spinUntil([&] { return a->service()->port().has_value(); }));
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), *a->service()->port());
    EXPECT_TRUE(probe.waitForConnected(2000));

    const auto before = a->service();
    a->rename(QStringLiteral("   "));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(a->service(), before);
    EXPECT_EQ(a->keyStore->values.value(kSyncDeviceNameKey), QString());
}

} // namespace
