// Typed selects, updates, transactions, direct statements and the newest stamp.
#include "db_test_support.h"

#include <gmock/gmock.h>

#include <QJsonArray>

namespace bervasto::test {
namespace {

// Seeds five clients, c0 to c4, with stamps counting up from 1000. Only c2 ("Mona") gets a phone,
// and c4 ("Zaki") is soft-deleted, so four rows are live and five exist. "100%_done" holds both
// LIKE wildcards, which the text-search checks rely on.
class StatementsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db = open();
        const QStringList names { "Salma", "Adel", "Mona", "100%_done", "Zaki" };
        for (int i = 0; i < names.size(); ++i) {
            auto c = sampleClient(QStringLiteral("c%1").arg(i), names[i]);
            c.updatedAt = stamp(1000 + i);
            if (i == 2)
                c.phone = QStringLiteral("0123");
            await(db->into(db->clients()).insert(c));
        }
        await(db->softDelete(db->clients(), QStringLiteral("c4"), stamp(2000), QStringLiteral("d")));
    }
    // Turns rows into their names in list order, so order checks compare plain string lists.
    QStringList names(const QList<ClientRow>& rows)
    {
        QStringList out;
        for (const ClientRow& r : rows)
            out.append(r.name);
        return out;
    }
    std::shared_ptr<AppDatabase> db;
};

TEST_F(StatementsTest, SelectWithFilterOrderAndLimit)
{
    const ClientsTable& t = db->clients();
    // Names compare as text, so "100%_done" comes before the capitals. The deleted-flag filter
    // leaves Zaki out.
    EXPECT_EQ(names(await(db->select(t).where(t.isDeleted.equals(false)).orderBy({ t.name.asc() }).get())),
        (QStringList { "100%_done", "Adel", "Mona", "Salma" }));
    EXPECT_EQ(names(await(db->select(t).where(t.isDeleted.equals(false)).orderBy({ t.name.desc() }).limit(2).get())),
        (QStringList { "Salma", "Mona" }));
    // With no filter, all five rows sort as 100%_done, Adel, Mona, Salma, Zaki; taking 2 after
    // skipping 3 leaves Salma and Zaki.
    EXPECT_EQ(
        names(await(db->select(t).orderBy({ t.name.asc() }).limit(2, 3).get())), (QStringList { "Salma", "Zaki" }));
    EXPECT_EQ(names(await(db->select(t).where(t.phone.isNotNull()).get())), (QStringList { "Mona" }));
    // isNull and equals combine with && into one AND condition; ordering by id gives c0, c1, c3.
    EXPECT_EQ(
        names(await(db->select(t).where(t.phone.isNull() && t.isDeleted.equals(false)).orderBy({ t.id.asc() }).get())),
        (QStringList { "Salma", "Adel", "100%_done" }));
    // The OR takes c0 and c1 from the list and c4 by name, even though c4 is deleted.
    EXPECT_EQ(
        names(await(
            db->select(t).where(t.id.isIn({ "c0", "c1" }) || t.name.equals("Zaki")).orderBy({ t.id.asc() }).get())),
        (QStringList { "Salma", "Adel", "Zaki" }));
    // An empty id list matches nothing instead of raising a SQL error. Negating a one-id list
    // leaves 4 of the 5 rows.
    EXPECT_TRUE(await(db->select(t).where(t.id.isIn({})).get()).isEmpty());
    EXPECT_EQ(await(db->select(t).where(!t.id.isIn({ "c0" })).get()).size(), 4);
    // Text searches take the text literally, wildcards included.
    EXPECT_EQ(names(await(db->select(t).where(t.name.contains("%_")).get())), (QStringList { "100%_done" }));
    // The pattern "%a%" matches Salma, Adel (through its capital A), Mona and Zaki, but not
    // 100%_done.
    EXPECT_EQ(await(db->select(t).where(t.name.like("%a%")).get()).size(), 4) << "LIKE ignores ASCII case";
    // The quote-laden text is matched as a value, so no row has that name and nothing comes back.
    EXPECT_EQ(names(await(db->select(t).where(t.name.equals("x' OR '1'='1")).get())), QStringList());
}

// Builds 300 cases in one transaction. Ids k000 to k299 arrive shuffled: 37 and 300 share no
// factor, so (i * 37) % 300 hits each number once. Every seventh case has no number and the rest
// take (i * 13) % 50, which gives many ties. The first hundred ids then get a new subject. Each
// ordering is checked against SQLite running the same ORDER BY text, outside and inside a
// transaction.
TEST_F(StatementsTest, OrderedListsFollowSqlitesOwnOrder)
{
    // Duplicates, NULLs, and rows updated after they were made, so the table's order and the
    // list's order differ.
    await(db->transaction([](Transaction& tx) {
        const CasesTable cases;
        for (int i = 0; i < 300; ++i) {
            // Zero-padding to three digits makes the text order of ids equal their numeric order;
            // for example, 37 becomes "k037".
            auto c = sampleCase(QStringLiteral("k%1").arg((i * 37) % 300, 3, 10, QChar(u'0')));
            if (i % 7 == 0)
                c.caseNumber = std::nullopt;
            else
                c.caseNumber = QString::number((i * 13) % 50);
            tx.into(cases).insert(c);
        }
        // Ids compare as text, and with padding "k100" bounds exactly k000 to k099.
        tx.update(cases).where(cases.id.isSmallerThan(QStringLiteral("k100"))).write([] {
            CasesCompanion c;
            c.subject = QStringLiteral("touched");
            return c;
        }());
    }));
    // Pairs the typed ordering terms with the ORDER BY text that must give the same row order.
    struct Order {
        QList<OrderingTerm> terms;
        const char* sql;
    };
    const CasesTable& t = db->cases();
    const Order orders[] = {
        { { t.caseNumber.asc(), t.id.asc() }, "case_number ASC, id ASC" },
        { { t.caseNumber.desc(NullsOrder::first), t.id.desc() }, "case_number DESC NULLS FIRST, id DESC" },
        { { t.subject.asc(NullsOrder::last), t.id.asc() }, "subject ASC NULLS LAST, id ASC" },
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.sql);
        const auto rows = await(db->select(t).where(t.isDeleted.equals(false)).orderBy(order.terms).get());
        const auto expected
            = await(db->directSelect(QStringLiteral("SELECT id FROM cases WHERE is_deleted = 0 ORDER BY %1;")
                                         .arg(QLatin1StringView(order.sql))));
        // ASSERT inside the loop stops at the first row out of place, with its index streamed.
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            ASSERT_EQ(SqlValue(rows[i].id), expected[i].value("id")) << i;
        // Inside a transaction the same.
        const auto inTx = await(db->transaction([terms = order.terms](Transaction& tx) {
            const CasesTable cases;
            return tx.select(cases).where(cases.isDeleted.equals(false)).orderBy(terms).get();
        }));
        // The typed select inside a transaction must give the same rows, in the same order, as the
        // one outside.
        EXPECT_EQ(inTx, rows);
    }
}

// getSingleOrNull yields an empty optional for no row and fails for more than one. getSingle fails
// unless exactly one row comes back. Both failure texts carry the count.
TEST_F(StatementsTest, AtMostOneRow)
{
    const ClientsTable& t = db->clients();
    EXPECT_EQ(await(db->select(t).where(t.id.equals("c1")).getSingleOrNull())->name, QStringLiteral("Adel"));
    EXPECT_FALSE(await(db->select(t).where(t.id.equals("none")).getSingleOrNull()).has_value());
    // A lookup by id returns the row whatever its deleted flag.
    EXPECT_TRUE(await(db->select(t).where(t.id.equals("c4")).getSingle()).isDeleted);
    EXPECT_EQ(failureOf(db->select(t).getSingleOrNull()), QStringLiteral("Expected at most one row, got 5"));
    EXPECT_EQ(failureOf(db->select(t).where(t.id.equals("none")).getSingle()),
        QStringLiteral("Expected exactly one row, got 0"));
}

TEST_F(StatementsTest, ChosenColumnsOnly)
{
    const ClientsTable& t = db->clients();
    // selectOnly reads only the columns added. c1 has no phone, so reading it gives an empty
    // optional.
    const auto rows = await(db->selectOnly(t)
                                .addColumns({ &t.id, &t.phone })
                                .where(t.id.isIn({ "c1", "c2" }))
                                .orderBy({ t.id.asc() })
                                .get());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].read(t.id), QStringLiteral("c1"));
    EXPECT_FALSE(rows[0].read(t.phone).has_value());
    EXPECT_EQ(rows[1].read(t.phone), QStringLiteral("0123"));
    EXPECT_EQ(rows[0].data().size(), 2) << "only the chosen columns are read";
}

// Case k1 points at client c2 (Mona), and k2 points at none. Joining cases to clients under the
// alias "owner" keeps only k1, and readTable splits each joined row into its case part and its
// client part.
TEST_F(StatementsTest, InnerJoinOfCasesAndTheirClients)
{
    auto c = sampleCase(QStringLiteral("k1"), QStringLiteral("7"));
    c.clientId = QStringLiteral("c2");
    await(db->into(db->cases()).insert(c));
    await(db->into(db->cases()).insert(sampleCase(QStringLiteral("k2")))); // no client: dropped by the join
    const CasesTable& cases = db->cases();
    const ClientsTable owner = db->clients().createAlias(QStringLiteral("owner"));
    const auto rows = await(db->select(cases).join({ innerJoin(owner, owner.id.equalsExp(cases.clientId)) }).get());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].readTable(cases).caseNumber, QStringLiteral("7"));
    EXPECT_EQ(rows[0].readTable(owner).name, QStringLiteral("Mona"));
}

// Chained where calls combine into one condition. The live rows whose name sorts before "N" are
// 100%_done, Adel and Mona, so the count is 3; Salma sorts after "N" and Zaki is deleted. The
// write returns the number of rows changed.
TEST_F(StatementsTest, UpdateWithAFilterGivesTheRowsChanged)
{
    const ClientsTable& t = db->clients();
    ClientsCompanion star;
    star.isStarred = true;
    EXPECT_EQ(await(db->update(t).where(t.isDeleted.equals(false)).where(t.name.isSmallerThan("N")).write(star)), 3);
    EXPECT_EQ(names(await(db->select(t).where(t.isStarred.equals(true)).orderBy({ t.name.asc() }).get())),
        (QStringList { "100%_done", "Adel", "Mona" }));
    EXPECT_EQ(await(db->update(t).where(t.id.equals("none")).write(star)), 0);
    // An empty companion sets no column, so the update changes nothing and reports 0.
    EXPECT_EQ(await(db->update(t).write(ClientsCompanion())), 0) << "nothing to set";
}

TEST_F(StatementsTest, TransactionsRunTypedAndDirectStatementsAtOnce)
{
    // The transaction hands back what its body returns. The select runs before the soft delete of
    // c0, so it still counts 4 live rows. The typed and direct writes in one body are both seen
    // afterwards.
    const int live = await(db->transaction([](Transaction& tx) {
        const ClientsTable t;
        const auto rows = tx.select(t).where(t.isDeleted.equals(false)).get();
        tx.update(t).where(t.id.equals("c0")).write(ClientsCompanion::softDelete("3000:0:d", "d"));
        tx.directStatement(QStringLiteral("UPDATE clients SET notes = ? WHERE id = ?;"),
            { QStringLiteral("n"), QStringLiteral("c1") });
        return int(rows.size());
    }));
    EXPECT_EQ(live, 4);
    const ClientsTable& t = db->clients();
    EXPECT_TRUE(await(db->select(t).where(t.id.equals("c0")).getSingle()).isDeleted);
    EXPECT_EQ(await(db->select(t).where(t.id.equals("c1")).getSingle()).notes, QStringLiteral("n"));

    // Throwing from the body rolls back the direct update, so c1 keeps "n"; the failure text is
    // the exception's message.
    EXPECT_EQ(failureOf(db->transaction([](Transaction& tx) {
        tx.directStatement(QStringLiteral("UPDATE clients SET notes = 'gone';"));
        throw InvalidArgumentException(QStringLiteral("changed my mind"));
    })),
        QStringLiteral("changed my mind"));
    EXPECT_EQ(await(db->select(t).where(t.id.equals("c1")).getSingle()).notes, QStringLiteral("n"));
    EXPECT_EQ(failureOf(db->transaction([](Transaction& tx) { tx.directStatement(QStringLiteral("BEGIN;")); })),
        QStringLiteral("cannot start a transaction within a transaction"));
    // The connection is usable afterwards.
    EXPECT_EQ(await(db->select(t).get()).size(), 5);
}

// The first row binds one value of each kind: null, a bool stored as integer 1, 2 to the 40th, a
// real, non-ASCII text, and a blob holding a NUL and a 0xff byte.
TEST_F(StatementsTest, DirectStatementsBindEveryKindOfValue)
{
    await(db->directStatement(QStringLiteral("CREATE TABLE direct (a, b, c, d, e, f);")));
    const QByteArray blob("\x00\xff", 2);
    await(db->directStatement(QStringLiteral("INSERT INTO direct VALUES (?, ?, ?, ?, ?, ?);"),
        { SqlValue(), SqlValue(true), SqlValue(qint64(1) << 40), SqlValue(2.5), SqlValue(QStringLiteral("نص")),
            SqlValue(blob) }));
    // An empty QByteArray binds as an empty BLOB and a null QString binds as empty text; neither
    // becomes NULL.
    await(db->directStatement(QStringLiteral("INSERT INTO direct VALUES (?, ?, ?, ?, ?, ?);"),
        { SqlValue(QByteArray()), SqlValue(false), SqlValue(0), SqlValue(0.0), SqlValue(QString()),
            SqlValue(QByteArray("")) }));
    const auto rows = await(db->directSelect(QStringLiteral("SELECT *, typeof(a) AS ta FROM direct ORDER BY rowid;")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].value("a").isNull());
    EXPECT_EQ(rows[0].value("b"), SqlValue(1));
    EXPECT_EQ(rows[0].value("c"), SqlValue(qint64(1) << 40));
    EXPECT_EQ(rows[0].value("d"), SqlValue(2.5));
    EXPECT_EQ(rows[0].value("e"), SqlValue(QStringLiteral("نص")));
    EXPECT_EQ(rows[0].value("f"), SqlValue(blob));
    EXPECT_EQ(rows[1].value("ta"), SqlValue(QStringLiteral("blob"))) << "an empty byte string is a BLOB, not NULL";
    EXPECT_EQ(rows[1].value("a").type(), SqlValue::Type::blob);
    EXPECT_EQ(rows[1].value("e"), SqlValue(QString()));
    EXPECT_EQ(rows[1].value("e").type(), SqlValue::Type::text);
}

// A wrong argument count and a second statement are both refused before anything runs. The DELETE
// in the second call removes no row, so all 5 clients remain.
TEST_F(StatementsTest, DirectStatementsRefuseWrongArgumentsAndSeveralStatements)
{
    EXPECT_EQ(failureOf(db->directSelect(QStringLiteral("SELECT ?, ?;"), { SqlValue(1) })),
        QStringLiteral("The statement takes 2 arguments, 1 were given"));
    EXPECT_EQ(failureOf(db->directStatement(QStringLiteral("UPDATE clients SET notes = ?; DELETE FROM clients;"),
                  { SqlValue(QStringLiteral("x")) })),
        QStringLiteral("Only one statement can run at a time"));
    EXPECT_EQ(await(db->select(db->clients()).get()).size(), 5);
    // A trailing comment is not a second statement, so this call gives no failure text.
    EXPECT_EQ(failureOf(db->directSelect(QStringLiteral("SELECT 1; -- done"))), QString());
}

// fromVariant maps null, bool, integers, reals, strings and byte arrays, with a bool becoming
// integer 1. Lists, date-times and unsigned values too large for a signed 64-bit integer are
// refused with InvalidArgumentException.
TEST(SqlValueTest, FromVariantTakesPlainValuesAndRefusesLists)
{
    EXPECT_TRUE(SqlValue::fromVariant(QVariant()).isNull());
    EXPECT_EQ(SqlValue::fromVariant(QVariant(true)), SqlValue(1));
    EXPECT_EQ(SqlValue::fromVariant(QVariant(42)), SqlValue(42));
    EXPECT_EQ(SqlValue::fromVariant(QVariant(qint64(1) << 50)), SqlValue(qint64(1) << 50));
    EXPECT_EQ(SqlValue::fromVariant(QVariant(0.5)), SqlValue(0.5));
    EXPECT_EQ(SqlValue::fromVariant(QVariant(QStringLiteral("t"))), SqlValue(QStringLiteral("t")));
    EXPECT_EQ(SqlValue::fromVariant(QVariant(QByteArray("b"))), SqlValue(QByteArray("b")));
    EXPECT_THROW(SqlValue::fromVariant(QVariantList { 1, 2, 3 }), InvalidArgumentException);
    EXPECT_THROW(SqlValue::fromVariant(QJsonArray { 1, 2 }.toVariantList()), InvalidArgumentException);
    EXPECT_THROW(SqlValue::fromVariant(QVariant(QDateTime::currentDateTime())), InvalidArgumentException);
    // quint64(-1) is 2^64 - 1, beyond the largest qint64.
    EXPECT_THROW(SqlValue::fromVariant(QVariant(quint64(-1))), InvalidArgumentException);
    EXPECT_EQ(SqlValue(QByteArray("x")).toVariant(), QVariant(QByteArray("x")));
    EXPECT_FALSE(SqlValue().toVariant().isValid());
}

// The case carries stamp(2000, 10, "dev-b"). In tasks, t1's first field has 21 digits, more than a
// 64-bit integer holds, and t2 is not a stamp, so both are skipped. t3 ties on 2000, but its
// second field 9 is lower than 10, so the case's stamp wins even though "zzz" sorts after "dev-b".
TEST_F(StatementsTest, NewestStampComparesParsedStampsAndSkipsBadOnes)
{
    // "999:..." sorts after "1000:..." as text; parsed, 1000 wins. Higher counters beat lower.
    auto c = sampleCase(QStringLiteral("k1"));
    c.updatedAt = stamp(2000, 10, QStringLiteral("dev-b"));
    await(db->into(db->cases()).insert(c));
    await(db->directStatement(
        QStringLiteral("INSERT INTO tasks (id, updated_at, device_id, title, priority) VALUES "
                       "('t1', '999999999999999999999:0:x', 'x', 't', 'low'), "
                       "('t2', 'not a stamp', 'x', 't', 'low'), ('t3', '2000:9:zzz', 'x', 't', 'low');")));
    const auto newest = await(db->newestStamp());
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->toString(), stamp(2000, 10, QStringLiteral("dev-b")));

    // A database with no rows gives no stamp at all.
    auto empty = open(QStringLiteral("empty.db"));
    EXPECT_FALSE(await(empty->newestStamp()).has_value());
}

} // namespace
} // namespace bervasto::test
