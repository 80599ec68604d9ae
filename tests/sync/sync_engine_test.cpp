// The merge: last writer wins by parsed stamp, one set at a time, and the clock follows what came in.
#include "features/sync/application/sync_engine.h"

#include "sync_test_support.h"

#include <gmock/gmock.h>

namespace bervasto::test {
namespace {

class EngineTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        engine = std::make_unique<SyncEngine>(store, QStringLiteral("me"), hlc);
    }
    int merge(QList<RowChange> changes) const
    {
        return await(engine->applyRemote(ChangeSet { QStringLiteral("peer"), std::move(changes) }));
    }
    QString subjectOf(const QString& id) const
    {
        const auto found = row(QStringLiteral("cases"), id);
        return found ? found->value(QStringLiteral("subject")).text() : QStringLiteral("<none>");
    }

    std::unique_ptr<SyncEngine> engine;
};

struct MergeCase {
    const char* name;
    const char* local; // stamp of the local row, or nullptr for none
    RowChange incoming;
    int count;
    const char* subjectAfter;
};

RowChange withValue(RowChange change, const QString& key, const SqlValue& value)
{
    change.values.insert(key, value);
    return change;
}

RowChange incoming(const char* stamp, bool deleted = false)
{
    return caseChange(QStringLiteral("k1"), QString::fromLatin1(stamp), QStringLiteral("remote"), deleted);
}

class MergeTable : public EngineTest, public ::testing::WithParamInterface<MergeCase> { };

TEST_P(MergeTable, LastWriterWins)
{
    const MergeCase& c = GetParam();
    if (c.local)
        put(QStringLiteral("cases"),
            caseValues(QStringLiteral("k1"), QString::fromLatin1(c.local), QStringLiteral("local")));
    EXPECT_EQ(merge({ c.incoming }), c.count);
    EXPECT_EQ(subjectOf(QStringLiteral("k1")), QString::fromUtf8(c.subjectAfter));
}

RowChange twoPartStamp()
{
    RowChange change = incoming("5:0");
    return change;
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeTable,
    ::testing::Values(MergeCase { "absent", nullptr, incoming("5:0:b"), 1, "remote" },
        MergeCase { "absentDeleted", nullptr, incoming("5:0:b", true), 1, "remote" },
        MergeCase { "equalKeepsLocal", "5:0:b", incoming("5:0:b"), 0, "local" },
        MergeCase { "olderKeepsLocal", "6:0:a", incoming("5:9:z"), 0, "local" },
        MergeCase { "newerByMillis", "9:0:z", incoming("10:0:a"), 1, "remote" },
        MergeCase { "newerByCounter", "10:1:z", incoming("10:2:a"), 1, "remote" },
        MergeCase { "newerByNode", "5:0:a", incoming("5:0:b"), 1, "remote" },
        MergeCase { "olderByNode", "5:0:b", incoming("5:0:a"), 0, "local" },
        MergeCase { "newerDeletion", "5:0:a", incoming("6:0:a", true), 1, "remote" },
        MergeCase { "twoPartStampSkipped", nullptr, twoPartStamp(), 0, "<none>" },
        MergeCase { "innerIdDiffers", nullptr, withValue(incoming("5:0:b"), QStringLiteral("id"), QStringLiteral("k2")),
            0, "<none>" },
        MergeCase { "innerStampDiffers", "5:0:a",
            withValue(incoming("9:0:b"), QStringLiteral("updated_at"), QStringLiteral("1:0:b")), 0, "local" },
        MergeCase { "noInnerId", nullptr, withValue(incoming("5:0:b"), QStringLiteral("id"), SqlValue()), 0, "<none>" },
        // Names of a newer peer's enum values: stored, they could not be read back.
        MergeCase { "unknownCourtName", nullptr,
            withValue(incoming("5:0:b"), QStringLiteral("court"), QStringLiteral("constitutional")), 0, "<none>" },
        MergeCase { "unknownStatusOverLocal", "5:0:a",
            withValue(incoming("6:0:a"), QStringLiteral("status"), QStringLiteral("archived")), 0, "local" },
        MergeCase { "nameInAnotherCase", nullptr,
            withValue(incoming("5:0:b"), QStringLiteral("court"), QStringLiteral("Partial")), 0, "<none>" },
        MergeCase { "numberInAnEnumColumn", nullptr,
            withValue(incoming("5:0:b"), QStringLiteral("case_type"), qint64(1)), 0, "<none>" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, SkipsAnUnparsableStampAndGoesOn)
{
    RowChange bad = incoming("not a stamp");
    RowChange good = caseChange(QStringLiteral("k2"), QStringLiteral("5:0:b"), QStringLiteral("ok"));
    EXPECT_EQ(merge({ bad, good }), 1);
    EXPECT_EQ(subjectOf(QStringLiteral("k1")), QStringLiteral("<none>"));
    EXPECT_EQ(subjectOf(QStringLiteral("k2")), QStringLiteral("ok"));
}

TEST_F(EngineTest, SkipsAChangeWithValuesNoColumnCanHold)
{
    RowChange change = changeOf(
        QStringLiteral("documents"), documentValues(QStringLiteral("d1"), QStringLiteral("5:0:b"), QByteArray("x")));
    change.values.remove(QStringLiteral("bytes"));
    change.unusable << QStringLiteral("bytes");
    EXPECT_EQ(merge({ change }), 0);
    EXPECT_EQ(countIn(*db, QStringLiteral("documents")), 0);
}

TEST_F(EngineTest, AnUnknownEnumNameSkipsOnlyItsChangeAndTheListsStillRead)
{
    SqlRow partnership { { QStringLiteral("id"), QStringLiteral("c1") },
        { QStringLiteral("updated_at"), QStringLiteral("5:0:b") }, { QStringLiteral("device_id"), QStringLiteral("b") },
        { QStringLiteral("name"), QStringLiteral("first") },
        { QStringLiteral("type"), QStringLiteral("partnership") } };
    SqlRow company = partnership;
    company.insert(QStringLiteral("id"), QStringLiteral("c2"));
    company.insert(QStringLiteral("name"), QStringLiteral("second"));
    company.insert(QStringLiteral("type"), QStringLiteral("company"));
    EXPECT_EQ(merge({ changeOf(QStringLiteral("clients"), partnership), changeOf(QStringLiteral("clients"), company),
                  caseChange(QStringLiteral("k2"), QStringLiteral("5:0:b"), QStringLiteral("ok")) }),
        2);
    EXPECT_FALSE(row(QStringLiteral("clients"), QStringLiteral("c1")));
    const QList<ClientRow> clients = await(db->select(db->clients()).get());
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients.front().type, ClientType::company);
    EXPECT_EQ(await(db->select(db->cases()).get()).size(), 1);
}

TEST_F(EngineTest, ANullableEnumTakesNullButNoUnknownName)
{
    const auto server = [](const char* id, const SqlValue& court) {
        return changeOf(QStringLiteral("process_servers"),
            { { QStringLiteral("id"), QString::fromLatin1(id) },
                { QStringLiteral("updated_at"), QStringLiteral("5:0:b") },
                { QStringLiteral("device_id"), QStringLiteral("b") }, { QStringLiteral("name"), QStringLiteral("n") },
                { QStringLiteral("court"), court } });
    };
    EXPECT_EQ(merge({ server("p1", SqlValue()), server("p2", SqlValue(QStringLiteral("nowhere"))),
                  server("p3", SqlValue(QStringLiteral("appeal"))) }),
        2);
    EXPECT_TRUE(row(QStringLiteral("process_servers"), QStringLiteral("p1")));
    EXPECT_FALSE(row(QStringLiteral("process_servers"), QStringLiteral("p2")));
    EXPECT_EQ(await(db->select(db->processServers()).get()).size(), 2);
}

TEST_F(EngineTest, CountsAChangeForATableWeDoNotHave)
{
    RowChange change = incoming("5:0:b");
    change.table = QStringLiteral("from_a_newer_schema");
    EXPECT_EQ(merge({ change }), 1);
}

TEST_F(EngineTest, AFailingWriteStopsTheRunAndKeepsTheEarlierWrites)
{
    const QString ahead = QStringLiteral("%1:0:b").arg(kNow + 1000);
    RowChange first = caseChange(QStringLiteral("a"), ahead, QStringLiteral("first"));
    RowChange refused = caseChange(QStringLiteral("b"), QStringLiteral("5:0:b"), QStringLiteral("refused"));
    refused.values.insert(QStringLiteral("court"), SqlValue());
    RowChange after = caseChange(QStringLiteral("c"), QStringLiteral("5:0:b"), QStringLiteral("after"));
    EXPECT_THAT(
        failureOf(engine->applyRemote(ChangeSet { QStringLiteral("p"), { first, refused, after } })).toStdString(),
        ::testing::HasSubstr("NOT NULL constraint failed"));
    EXPECT_EQ(subjectOf(QStringLiteral("a")), QStringLiteral("first"));
    EXPECT_EQ(subjectOf(QStringLiteral("b")), QStringLiteral("<none>"));
    EXPECT_EQ(subjectOf(QStringLiteral("c")), QStringLiteral("<none>"));
    // What was written still raised the clock.
    EXPECT_EQ(hlc->lastMillis(), kNow + 1000);
}

TEST_F(EngineTest, ALocalStampThatDoesNotParseEndsTheMerge)
{
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("broken"), QStringLiteral("local")));
    EXPECT_EQ(failureOf(engine->applyRemote(ChangeSet { QStringLiteral("p"), { incoming("5:0:b") } })),
        QStringLiteral("Invalid HLC timestamp: broken"));
}

TEST_F(EngineTest, ConcurrentSetsAlwaysLeaveTheNewerRow)
{
    // Many rows per set, so each merge runs in several transactions that could interleave.
    for (bool newFirst : { false, true }) {
        QList<RowChange> older;
        QList<RowChange> newer;
        for (int i = 0; i < 3000; ++i) {
            const QString id = QStringLiteral("r%1-%2").arg(newFirst).arg(i);
            older << caseChange(id, QStringLiteral("100:0:old"), QStringLiteral("old"));
            newer << caseChange(id, QStringLiteral("200:0:new"), QStringLiteral("new"));
        }
        auto a = engine->applyRemote(ChangeSet { QStringLiteral("p1"), newFirst ? newer : older });
        auto b = engine->applyRemote(ChangeSet { QStringLiteral("p2"), newFirst ? older : newer });
        const int first = await(std::move(a));
        const int second = await(std::move(b));
        EXPECT_EQ(first, 3000);
        EXPECT_EQ(second, newFirst ? 0 : 3000);
        const QList<SqlRow> stale
            = await(db->directSelect(QStringLiteral("SELECT id FROM cases WHERE id LIKE ? AND subject <> 'new';"),
                { QStringLiteral("r%1-%").arg(newFirst) }));
        EXPECT_TRUE(stale.isEmpty()) << stale.size() << " rows kept the old version";
    }
}

TEST_F(EngineTest, TheClockIsRaisedAboveAMergedFutureRow)
{
    const qint64 ahead = kNow + qint64(60) * 60 * 1000;
    EXPECT_EQ(merge({ incoming(QStringLiteral("%1:4:peer").arg(ahead).toLatin1().constData()) }), 1);
    const HlcTimestamp next = hlc->tick();
    EXPECT_GT(next.compareTo(HlcTimestamp(ahead, 4, QStringLiteral("peer"))), 0);
    // A row far in the future raises it by a day at most.
    const qint64 farAhead = kNow + 400LL * 24 * 60 * 60 * 1000;
    RowChange far = caseChange(QStringLiteral("k9"), QStringLiteral("%1:0:peer").arg(farAhead), QStringLiteral("f"));
    EXPECT_EQ(merge({ far }), 1);
    EXPECT_LE(hlc->tick().millis(), kNow + Hlc::kMaxAheadMillis);
}

TEST_F(EngineTest, SkippedRowsLeaveTheClockAlone)
{
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("%1:0:z").arg(kNow + 5000), "l"));
    EXPECT_EQ(merge({ incoming(QStringLiteral("%1:0:a").arg(kNow + 5000).toLatin1().constData()) }), 0);
    EXPECT_EQ(hlc->tick().millis(), kNow);
}

TEST_F(EngineTest, ExportIsEveryRowFromThisDevice)
{
    const ChangeSet empty = await(engine->exportSince());
    EXPECT_EQ(empty.originDeviceId, QStringLiteral("me"));
    EXPECT_TRUE(empty.changes.isEmpty());
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("2:0:a"), QStringLiteral("s"), true));
    const ChangeSet full = await(engine->exportSince());
    ASSERT_EQ(full.changes.size(), 1);
    EXPECT_EQ(full.changes.front().values.value(QStringLiteral("subject")), SqlValue(QStringLiteral("s")));
    EXPECT_TRUE(full.changes.front().isDeleted);
}

} // namespace
} // namespace bervasto::test
