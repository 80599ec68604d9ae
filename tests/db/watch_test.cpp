// Announcements and watched queries.
#include "db_test_support.h"

#include <gmock/gmock.h>

namespace bervasto::test {
namespace {

class WatchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db = open();
    }
    Stream<QList<ClientRow>> liveClients()
    {
        return db->select(db->clients())
            .where(db->clients().isDeleted.equals(false))
            .orderBy({ db->clients().name.asc() })
            .watch();
    }
    std::shared_ptr<AppDatabase> db;
};

TEST_F(WatchTest, EmitsOnListenAndOncePerWrite)
{
    Recorder<QList<ClientRow>> clients(liveClients());
    ASSERT_TRUE(clients.waitForCount(1));
    EXPECT_TRUE(clients.last().value->isEmpty());

    // Results arrive in order, so a second emission for one write would come before the next
    // write's own: each write's emission is the proof that the one before it emitted once.
    for (int i = 1; i <= 3; ++i) {
        await(db->into(db->clients()).insert(sampleClient(QString::number(i), QStringLiteral("n%1").arg(i))));
        ASSERT_TRUE(clients.waitFor([&](const QList<ClientRow>& rows) { return rows.size() == i; }));
        EXPECT_EQ(clients.count(), size_t(i) + 1) << "exactly one emission per write";
    }
    await(db->softDelete(db->clients(), QStringLiteral("2"), stamp(5), QStringLiteral("d")));
    ASSERT_TRUE(clients.waitFor([](const QList<ClientRow>& rows) { return rows.size() == 2; }));
    EXPECT_EQ(clients.count(), 5u);
}

TEST_F(WatchTest, WritesToOtherTablesDoNotRerun)
{
    Recorder<QList<ClientRow>> clients(liveClients());
    ASSERT_TRUE(clients.waitForCount(1));
    await(db->into(db->cases()).insert(sampleCase(QStringLiteral("k"))));
    // A client written after it: its emission comes after any re-run the cases write caused.
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c"))));
    ASSERT_TRUE(clients.waitFor([](const QList<ClientRow>& rows) { return rows.size() == 1; }));
    EXPECT_EQ(clients.count(), 2u);
}

TEST_F(WatchTest, BurstOfWritesEndsWithAnEmissionHoldingThemAll)
{
    Recorder<QList<ClientRow>> clients(liveClients());
    ASSERT_TRUE(clients.waitForCount(1));
    std::vector<QCoro::Task<qint64>> writes;
    writes.reserve(100);
    for (int i = 0; i < 100; ++i)
        writes.push_back(db->into(db->clients()).insertOnConflictUpdate(sampleClient(QStringLiteral("id%1").arg(i))));
    for (auto& write : writes)
        await(std::move(write));
    ASSERT_TRUE(spinUntil([&] { return clients.last().value && clients.last().value->size() == 100; }));
    // One more write whose emission follows every run the burst left pending.
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("after"))));
    ASSERT_TRUE(clients.waitFor([](const QList<ClientRow>& rows) { return rows.size() == 101; }));
    EXPECT_LT(clients.count(), 21u) << "runs are coalesced";
    // Never an older result after a newer one.
    qsizetype previous = -1;
    for (const auto& event : clients.events()) {
        ASSERT_TRUE(event.value);
        EXPECT_GE(event.value->size(), previous);
        previous = event.value->size();
    }
}

TEST_F(WatchTest, ARowThatCannotBeReadIsLeftOutUntilItIsRepaired)
{
    // One cases row that cannot be read leaves the list, the others stay; repaired, it is back.
    Recorder<QList<CaseRow>> cases(db->select(db->cases()).watch());
    ASSERT_TRUE(cases.waitForCount(1));
    await(db->into(db->cases()).insert(sampleCase(QStringLiteral("k1"))));
    await(db->into(db->cases()).insert(sampleCase(QStringLiteral("k2"))));
    ASSERT_TRUE(spinUntil([&] { return cases.last().value && cases.last().value->size() == 2; }));
    const auto before = cases.count();
    await(db->directStatement(QStringLiteral("UPDATE cases SET court = 'Partial' WHERE id = 'k1';")));
    ASSERT_TRUE(cases.waitForCount(before + 1));
    ASSERT_TRUE(cases.last().value) << cases.last().error.toStdString();
    ASSERT_EQ(cases.last().value->size(), 1);
    EXPECT_EQ(cases.last().value->front().id, QStringLiteral("k2"));
    await(db->into(db->cases()).insertOnConflictUpdate(sampleCase(QStringLiteral("k1"))));
    ASSERT_TRUE(cases.waitForCount(before + 2));
    ASSERT_TRUE(cases.last().value);
    EXPECT_EQ(cases.last().value->size(), 2);
}

TEST_F(WatchTest, DirectStatementsAnnounceTheirTablesAsRemote)
{
    Recorder<TableUpdate> updates(db->tableUpdates());
    Recorder<QList<ClientRow>> clients(liveClients());
    ASSERT_TRUE(clients.waitForCount(1));

    await(db->directStatement(QStringLiteral("INSERT OR REPLACE INTO clients (id, updated_at, device_id, is_deleted, "
                                             "name, type) VALUES (?, ?, ?, ?, ?, ?);"),
        { QStringLiteral("r1"), stamp(9, 0, QStringLiteral("peer")), QStringLiteral("peer"), false,
            QStringLiteral("remote"), QStringLiteral("company") }));
    ASSERT_TRUE(clients.waitForCount(2));
    EXPECT_EQ(clients.last().value->size(), 1);
    ASSERT_TRUE(updates.waitForCount(1));
    EXPECT_EQ(
        tablesOf(updates.last().value), (TableUpdate { { QStringLiteral("clients") }, UpdateOrigin::remote, {} }));

    await(db->into(db->cases()).insert(sampleCase(QStringLiteral("k"))));
    ASSERT_TRUE(updates.waitForCount(2));
    EXPECT_EQ(tablesOf(updates.last().value), (TableUpdate { { QStringLiteral("cases") }, UpdateOrigin::local, {} }));

    // Reads announce nothing.
    await(db->directSelect(QStringLiteral("SELECT * FROM clients;")));
    await(db->select(db->clients()).get());
    // A write after them is announced next.
    await(db->into(db->cases()).insert(sampleCase(QStringLiteral("k2"))));
    ASSERT_TRUE(updates.waitForCount(3));
    EXPECT_EQ(updates.count(), 3u);
    EXPECT_EQ(tablesOf(updates.last().value), (TableUpdate { { QStringLiteral("cases") }, UpdateOrigin::local, {} }));
}

TEST_F(WatchTest, AnnouncementsNameTheRowidsOfFewWrittenRows)
{
    Recorder<TableUpdate> updates(db->tableUpdates());
    const qint64 rowid = await(db->into(db->clients()).insert(sampleClient(QStringLiteral("a"))));
    ClientsCompanion edit;
    edit.address = QStringLiteral("x");
    await(db->update(db->clients()).where(db->clients().id.equals(QStringLiteral("a"))).write(edit));
    await(db->transaction([](Transaction& tx) {
        for (int i = 0; i <= int(RecordedWrites::kMostRowids); ++i)
            tx.into(ClientsTable()).insert(sampleClient(QStringLiteral("bulk%1").arg(i)));
        tx.into(CasesTable()).insert(sampleCase(QStringLiteral("k")));
    }));
    ASSERT_TRUE(updates.waitForCount(3));
    const QHash<QString, QSet<qint64>> one { { QStringLiteral("clients"), { rowid } } };
    EXPECT_EQ(updates.events()[0].value->rowids, one) << "the insert";
    EXPECT_EQ(updates.events()[1].value->rowids, one) << "the update";
    const TableUpdate& bulk = *updates.events()[2].value;
    EXPECT_EQ(bulk.tables, (QSet<QString> { QStringLiteral("clients"), QStringLiteral("cases") }));
    EXPECT_FALSE(bulk.rowids.contains(QStringLiteral("clients"))) << "too many to list";
    EXPECT_EQ(bulk.rowids.value(QStringLiteral("cases")).size(), 1);
}

TEST_F(WatchTest, AnnouncementArrivesBeforeTheWriterResumes)
{
    Recorder<TableUpdate> updates(db->tableUpdates());
    await(db->into(db->tasks())
              .insert(TasksCompanion::insert({ .id = "t",
                  .updatedAt = stamp(1),
                  .deviceId = "d",
                  .title = "x",
                  .priority = TaskPriority::normal })));
    EXPECT_EQ(updates.count(), 1u);
}

TEST_F(WatchTest, TransactionsAnnounceAfterCommitAndNothingOnRollback)
{
    Recorder<TableUpdate> updates(db->tableUpdates());
    await(db->transaction([](Transaction& tx) {
        tx.into(CompanyDocumentsTable())
            .insert(CompanyDocumentsCompanion::insert({ .id = "p",
                .updatedAt = "1:0:d",
                .deviceId = "d",
                .clientId = "c",
                .kind = CompanyDocKind::taxCard }));
        tx.directStatement(QStringLiteral("UPDATE clients SET name = 'x';"));
        tx.directStatement(QStringLiteral("INSERT INTO payments (id, updated_at, device_id, case_id, amount) VALUES "
                                          "('pay', '1:0:d', 'd', 'k', 5);"));
    }));
    ASSERT_TRUE(updates.waitForCount(2));
    EXPECT_EQ(tablesOf(updates.events()[0].value),
        (TableUpdate { { QStringLiteral("company_documents") }, UpdateOrigin::local, {} }));
    EXPECT_EQ(
        tablesOf(updates.events()[1].value), (TableUpdate { { QStringLiteral("payments") }, UpdateOrigin::remote, {} }))
        << "an UPDATE that changed no row touched nothing";

    const QString failure = failureOf(db->transaction([](Transaction& tx) {
        tx.into(ClientsTable()).insert(sampleClient(QStringLiteral("a")));
        tx.into(ClientsTable()).insert(sampleClient(QStringLiteral("a")));
    }));
    EXPECT_EQ(failure, QStringLiteral("UNIQUE constraint failed: clients.id"));
    // A write after the rollback is announced next.
    await(db->into(db->cases()).insert(sampleCase(QStringLiteral("k"))));
    ASSERT_TRUE(updates.waitForCount(3));
    EXPECT_EQ(updates.count(), 3u);
    EXPECT_EQ(tablesOf(updates.last().value), (TableUpdate { { QStringLiteral("cases") }, UpdateOrigin::local, {} }));
    EXPECT_TRUE(await(db->select(db->clients()).get()).isEmpty()) << "rolled back";
}

TEST_F(WatchTest, CancelledSubscriptionsGetNothingMore)
{
    Recorder<QList<ClientRow>> clients(liveClients());
    ASSERT_TRUE(clients.waitForCount(1));
    clients.cancel();
    // A listener still subscribed hears the write; a read issued after that is answered after
    // anything the write could have sent the cancelled one.
    Recorder<QList<ClientRow>> still(liveClients());
    ASSERT_TRUE(still.waitForCount(1));
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c"))));
    ASSERT_TRUE(still.waitFor([](const QList<ClientRow>& rows) { return rows.size() == 1; }));
    await(db->select(db->clients()).get());
    EXPECT_EQ(clients.count(), 1u);
}

TEST_F(WatchTest, SingleRowAndJoinedWatches)
{
    Recorder<std::optional<ClientRow>> one(
        db->select(db->clients()).where(db->clients().id.equals(QStringLiteral("c1"))).watchSingleOrNull());
    const CompanyDocumentsTable& papers = db->companyDocuments();
    const ClientsTable& clients = db->clients();
    Recorder<QList<TypedResult>> joined(db->select(papers)
                                            .join({ innerJoin(clients, clients.id.equalsExp(papers.clientId)) })
                                            .where(papers.isDeleted.equals(false) && clients.isDeleted.equals(false))
                                            .watch());
    ASSERT_TRUE(one.waitForCount(1));
    ASSERT_TRUE(joined.waitForCount(1));
    EXPECT_FALSE(one.last().value->has_value());

    await(db->into(clients).insert(sampleClient(QStringLiteral("c1"), QStringLiteral("Company"))));
    ASSERT_TRUE(one.waitForCount(2));
    EXPECT_EQ((*one.last().value)->name, QStringLiteral("Company"));
    ASSERT_TRUE(joined.waitForCount(2)) << "the join reads clients too";
    EXPECT_TRUE(joined.last().value->isEmpty());

    await(db->into(papers).insert(CompanyDocumentsCompanion::insert(
        { .id = "p1", .updatedAt = stamp(2), .deviceId = "d", .clientId = "c1", .kind = CompanyDocKind::trademark })));
    ASSERT_TRUE(joined.waitForCount(3));
    ASSERT_EQ(joined.last().value->size(), 1);
    const TypedResult& row = joined.last().value->front();
    EXPECT_EQ(row.readTable(papers).kind, CompanyDocKind::trademark);
    EXPECT_EQ(row.readTable(clients).name, QStringLiteral("Company"));
    EXPECT_EQ(row.readTable(papers).id, QStringLiteral("p1"));
    EXPECT_EQ(row.readTable(clients).id, QStringLiteral("c1"));
}

// A joined list mapped on the worker leaves out a row it cannot read, and still shows the others;
// repaired, the row is back.
TEST_F(WatchTest, AMappedJoinedListLeavesOutARowItCannotRead)
{
    const CompanyDocumentsTable& papers = db->companyDocuments();
    const ClientsTable& clients = db->clients();
    Recorder<QList<QString>> joined(
        db->select(papers)
            .join({ innerJoin(clients, clients.id.equalsExp(papers.clientId)) })
            .watchMapped([papers = CompanyDocumentsTable(), clients = ClientsTable()](const TypedResult& row) {
                return row.readTable(papers).id + u'@' + row.readTable(clients).name;
            }));
    ASSERT_TRUE(joined.waitForCount(1));
    await(db->into(clients).insert(sampleClient(QStringLiteral("c1"), QStringLiteral("Company"))));
    for (const char* id : { "p1", "p2" })
        await(db->into(papers).insert(CompanyDocumentsCompanion::insert(
            { .id = id, .updatedAt = stamp(2), .deviceId = "d", .clientId = "c1", .kind = CompanyDocKind::taxCard })));
    ASSERT_TRUE(spinUntil([&] { return joined.last().value && joined.last().value->size() == 2; }));

    await(db->directStatement(QStringLiteral("UPDATE company_documents SET kind = 'unknown' WHERE id = 'p1';")));
    ASSERT_TRUE(spinUntil([&] { return !joined.last().value || joined.last().value->size() != 2; }));
    ASSERT_TRUE(joined.last().value) << joined.last().error.toStdString();
    EXPECT_EQ(*joined.last().value, QList<QString> { QStringLiteral("p2@Company") });

    await(db->directStatement(QStringLiteral("UPDATE company_documents SET kind = 'trademark' WHERE id = 'p1';")));
    ASSERT_TRUE(spinUntil([&] { return joined.last().value && joined.last().value->size() == 2; }));
}

} // namespace
} // namespace bervasto::test
