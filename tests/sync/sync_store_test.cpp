// The sync store over a real encrypted database: full exports in stamp order, lookups, and whole-row
// writes over the declared columns only.
#include "sync_test_support.h"

#include <gmock/gmock.h>

namespace bervasto::test {
namespace {

using ::testing::ElementsAre;

QStringList idsOf(const QList<RowChange>& changes)
{
    QStringList ids;
    for (const RowChange& change : changes)
        ids << change.table + u'/' + change.id;
    return ids;
}

TEST_F(SyncTest, EmptyDatabaseExportsNothing)
{
    EXPECT_TRUE(await(store->changesSince()).isEmpty());
}

TEST_F(SyncTest, ExportInterleavesTablesByParsedStamp)
{
    put(QStringLiteral("clients"),
        { { QStringLiteral("id"), QStringLiteral("c10") }, { QStringLiteral("updated_at"), QStringLiteral("10:0:x") },
            { QStringLiteral("device_id"), QStringLiteral("x") }, { QStringLiteral("name"), QStringLiteral("n") },
            { QStringLiteral("type"), QStringLiteral("individual") } });
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k9"), QStringLiteral("9:0:x"), QStringLiteral("s")));
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k9b"), QStringLiteral("9:0:y"), QStringLiteral("s"), true));
    put(QStringLiteral("documents"),
        documentValues(QStringLiteral("d"), QStringLiteral("9:1:x"), QByteArray("\x00\x01", 2)));
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k100"), QStringLiteral("100:0:a"), QStringLiteral("s")));

    const QList<RowChange> changes = await(store->changesSince());
    EXPECT_THAT(idsOf(changes), ElementsAre("cases/k9", "cases/k9b", "documents/d", "clients/c10", "cases/k100"));
    EXPECT_TRUE(changes[1].isDeleted);
    EXPECT_FALSE(changes[0].isDeleted);
    EXPECT_EQ(changes[2].values.value(QStringLiteral("bytes")), SqlValue(QByteArray("\x00\x01", 2)));
    EXPECT_EQ(changes[2].hlc, QStringLiteral("9:1:x"));
    // The whole row travels, every column by name.
    EXPECT_EQ(changes[0].values.size(), db->cases().columnCount());
}

TEST_F(SyncTest, ExportFailsOnAStampThatDoesNotParse)
{
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("1:0:a"), QStringLiteral("s")));
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k2"), QStringLiteral("bad"), QStringLiteral("s")));
    EXPECT_EQ(failureOf(store->changesSince()), QStringLiteral("Invalid HLC timestamp: bad"));
}

TEST_F(SyncTest, GetReadsTheRowWhateverItsFlag)
{
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("1:0:a"), QStringLiteral("s"), true));
    const std::optional<RowChange> found = await(store->get(QStringLiteral("cases"), QStringLiteral("k1")));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isDeleted);
    EXPECT_EQ(found->values.value(QStringLiteral("subject")), SqlValue(QStringLiteral("s")));
    EXPECT_FALSE(await(store->get(QStringLiteral("cases"), QStringLiteral("nope"))));
    EXPECT_FALSE(await(store->get(QStringLiteral("no_such_table"), QStringLiteral("k1"))));
    // Not even a name that would break the statement reaches SQL.
    EXPECT_FALSE(await(store->get(QStringLiteral("cases\" --"), QStringLiteral("k1"))));
}

TEST_F(SyncTest, ApplyReplacesTheWholeRow)
{
    SqlRow local = caseValues(QStringLiteral("k1"), QStringLiteral("1:0:a"), QStringLiteral("old"));
    local.insert(QStringLiteral("fee_amount"), 50.0);
    local.insert(QStringLiteral("is_starred"), qint64(1));
    put(QStringLiteral("cases"), local);

    SqlRow incoming = caseValues(QStringLiteral("k1"), QStringLiteral("2:0:b"), QStringLiteral("new"));
    incoming.remove(QStringLiteral("is_starred"));
    incoming.insert(QStringLiteral("column_of_a_newer_schema"), QStringLiteral("dropped"));
    await(store->apply(changeOf(QStringLiteral("cases"), incoming)));

    const SqlRow stored = *row(QStringLiteral("cases"), QStringLiteral("k1"));
    EXPECT_EQ(stored.value(QStringLiteral("subject")), SqlValue(QStringLiteral("new")));
    EXPECT_EQ(stored.value(QStringLiteral("updated_at")), SqlValue(QStringLiteral("2:0:b")));
    EXPECT_EQ(stored.value(QStringLiteral("device_id")), SqlValue(QStringLiteral("b")));
    // Columns the change does not carry take their default, or NULL.
    EXPECT_EQ(stored.value(QStringLiteral("fee_amount")), SqlValue());
    EXPECT_EQ(stored.value(QStringLiteral("is_starred")), SqlValue(qint64(0)));
    EXPECT_FALSE(stored.contains(QStringLiteral("column_of_a_newer_schema")));
}

TEST_F(SyncTest, ApplyIgnoresUnknownTablesAndRowsWithoutId)
{
    RowChange unknown = caseChange(QStringLiteral("k1"), QStringLiteral("1:0:a"), QStringLiteral("s"));
    unknown.table = QStringLiteral("cases_v2");
    await(store->apply(unknown));
    SqlRow noId = caseValues(QStringLiteral("k2"), QStringLiteral("1:0:a"), QStringLiteral("s"));
    noId.remove(QStringLiteral("id"));
    await(store->apply(changeOf(QStringLiteral("cases"), noId)));
    EXPECT_EQ(countIn(*db, QStringLiteral("cases")), 0);
}

TEST_F(SyncTest, ApplyStoresByteListsAsBlobsAndAnEmptyOneAsAnEmptyBlob)
{
    const QJsonObject json = ChangeSet {
        QStringLiteral("p"),
        { changeOf(QStringLiteral("documents"), documentValues(QStringLiteral("d1"), QStringLiteral("1:0:a"), "abc")),
            changeOf(QStringLiteral("documents"), documentValues(QStringLiteral("d2"), QStringLiteral("1:0:a"), {})) }
    }.toJson();
    for (const RowChange& change : ChangeSet::fromJson(json).changes)
        await(store->apply(change));
    EXPECT_EQ(
        await(store->get(QStringLiteral("documents"), QStringLiteral("d1")))->values.value(QStringLiteral("bytes")),
        SqlValue(QByteArray("abc")));
    const SqlValue empty
        = await(store->get(QStringLiteral("documents"), QStringLiteral("d2")))->values.value(QStringLiteral("bytes"));
    EXPECT_EQ(empty.type(), SqlValue::Type::blob);
    EXPECT_TRUE(empty.blob().isEmpty());
    const QList<SqlRow> typed = await(db->directSelect(QStringLiteral("SELECT typeof(bytes) AS t FROM documents;")));
    for (const SqlRow& r : typed)
        EXPECT_EQ(r.value(QStringLiteral("t")), SqlValue(QStringLiteral("blob")));
}

TEST_F(SyncTest, ApplyFailsWithTheDatabaseErrorAndWritesNothingOfThatRow)
{
    SqlRow incomplete = caseValues(QStringLiteral("k1"), QStringLiteral("1:0:a"), QStringLiteral("s"));
    incomplete.remove(QStringLiteral("court"));
    EXPECT_THAT(failureOf(store->apply(changeOf(QStringLiteral("cases"), incomplete))).toStdString(),
        ::testing::HasSubstr("NOT NULL constraint failed: cases.court"));
    EXPECT_EQ(countIn(*db, QStringLiteral("cases")), 0);
}

TEST_F(SyncTest, WritesAreAnnouncedAsRemote)
{
    Recorder<TableUpdate> updates(db->tableUpdates());
    await(store->apply(caseChange(QStringLiteral("k1"), QStringLiteral("1:0:a"), QStringLiteral("s"))));
    ASSERT_TRUE(updates.waitForCount(1));
    EXPECT_EQ(tablesOf(updates.last().value), (TableUpdate { { QStringLiteral("cases") }, UpdateOrigin::remote, {} }));
}

} // namespace
} // namespace bervasto::test
