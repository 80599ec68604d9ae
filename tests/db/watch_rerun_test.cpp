// Re-runs of watched lists keep what did not change: the values of rows that are exactly as they
// were, and the order when SQLite would give the same one; rows written since are placed in memory.
// Whatever they keep, every list must be what a fresh read of the same select gives.
#include "db_test_support.h"

#include "core/db/sqlite.h"

#include <gmock/gmock.h>

#include <deque>
#include <functional>
#include <ostream>

namespace bervasto::test {
namespace {

// --- Packed cells ---

struct CellCase {
    // Labels the case in test names and in gtest output.
    const char* name;
    const char* first; // a SELECT list
    const char* second;
    // Bit k is set when column k, counted from 0, must differ; 0b1010 marks the second and fourth
    // columns.
    quint64 differing;
};

// gtest prints the parameter through this, so failures show the case name instead of raw bytes.
void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

class PackedCellsTest : public ::testing::TestWithParam<CellCase> { };

// Packs the first row's cells into a byte string, then checks the second row against it.
// differingCells must return exactly the expected mask, and packing the second row must give the
// same bytes exactly when no cell differs. Each row comes from a one-row SELECT with no FROM,
// stepped once.
TEST_P(PackedCellsTest, RowsPackAlikeExactlyWhenTheirStoredValuesAre)
{
    const CellCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SqliteConnection sqlite = SqliteConnection::open(dir.filePath(QStringLiteral("cells.db")));
    SqliteStatement first = sqlite.prepare(QStringLiteral("SELECT %1;").arg(QLatin1String(c.first)));
    ASSERT_TRUE(first.step());
    const int count = first.columnCount();
    std::string packed;
    first.packCells(count, packed);
    EXPECT_EQ(first.differingCells(count, packed), 0u) << "a row is the same as itself";

    SqliteStatement second = sqlite.prepare(QStringLiteral("SELECT %1;").arg(QLatin1String(c.second)));
    ASSERT_TRUE(second.step());
    // differingCells compares column by column, so both lists must have the same number of
    // columns.
    ASSERT_EQ(second.columnCount(), count);
    EXPECT_EQ(second.differingCells(count, packed), c.differing);
    std::string other;
    second.packCells(count, other);
    EXPECT_EQ(other == packed, c.differing == 0);
}

// The cases test storage class as well as bytes: 1 against 1.0, 1 against '1', and '1' against the
// blob x'31' of the same byte all count as different, as do empty text against NULL and against an
// empty blob. printf with a precision repeats the character, giving 2000 x's against 1999 x's
// followed by a y.
INSTANTIATE_TEST_SUITE_P(Cells, PackedCellsTest,
    ::testing::Values(CellCase { "sameValues", "1, 2.5, 'text', x'00ff', NULL", "1, 2.5, 'text', x'00ff', NULL", 0 },
        CellCase { "integerAgainstReal", "1", "1.0", 1 }, CellCase { "integerAgainstText", "1", "'1'", 1 },
        CellCase { "textAgainstBlobOfTheSameBytes", "'1'", "x'31'", 1 },
        CellCase { "emptyTextAgainstNull", "''", "NULL", 1 }, CellCase { "emptyTextAgainstEmptyBlob", "''", "x''", 1 },
        CellCase { "emptyBlobs", "x''", "x''", 0 }, CellCase { "lastLetter", "'abc'", "'abd'", 1 },
        CellCase { "longerText", "'abc'", "'abcd'", 1 }, CellCase { "arabicText", "'دعوى'", "'دعوي'", 1 },
        CellCase { "secondAndFourthOfFour", "1, 'a', 2, NULL", "1, 'b', 2, 0", 0b1010 },
        CellCase { "largeIntegers", "9223372036854775807", "-9223372036854775808", 1 },
        CellCase { "longTexts", "printf('%.2000c', 'x')", "printf('%.1999cy', 'x')", 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// --- Re-runs against fresh reads ---

class WatchRerunTest : public DbTest {
protected:
    // Seeds 30 clients and 20 cases in one transaction. Names cycle n0 to n4, six clients each.
    // Phones are 100 + (i * 7) % 30; since 7 and 30 share no factor, each of 100 to 129 occurs
    // once (i = 5 gives 105). Every third client is a company. Cases take numbers i % 3, every
    // fourth has none, and file numbers alternate 0 and 1.
    void SetUp() override
    {
        DbTest::SetUp();
        db = open();
        await(db->transaction([](Transaction& tx) {
            const ClientsTable clients;
            for (int i = 0; i < 30; ++i) {
                // Five names, so the ordering has ties.
                ClientsCompanion client = sampleClient(QStringLiteral("c%1").arg(i), QStringLiteral("n%1").arg(i % 5));
                client.phone = QStringLiteral("%1").arg(100 + (i * 7) % 30);
                client.type = i % 3 == 0 ? ClientType::company : ClientType::individual;
                tx.into(clients).insert(client);
            }
            const CasesTable cases;
            for (int i = 0; i < 20; ++i) {
                CasesCompanion legalCase = sampleCase(QStringLiteral("k%1").arg(i), QString::number(i % 3));
                if (i % 4 == 0)
                    legalCase.caseNumber = std::nullopt;
                legalCase.fileNumber = QString::number(i % 2);
                tx.into(cases).insert(legalCase);
            }
        }));
    }

    // A watched select next to the same select read afresh.
    template <typename Select> void watch(const char* name, const Select& select)
    {
        // The recorder subscribes now, so it collects every run from the first. The check closure
        // keeps the recorder and a copy of the select alive after watch returns.
        auto recorder = std::make_shared<Recorder<QList<typename Select::Row>>>(select.watch());
        checks.push_back({ name, [recorder, select]() -> testing::AssertionResult {
                              // A select that throws reads as no value, so the comparison below is
                              // between two optionals.
                              const auto fresh = [&]() -> std::optional<QList<typename Select::Row>> {
                                  try {
                                      return await(select.get());
                                  } catch (const AppException&) {
                                      return std::nullopt;
                                  }
                              };
                              std::optional<QList<typename Select::Row>> expected;
                              // Each write re-runs the lists once; wait for the one that shows it.
                              const bool same = spinUntil(
                                  [&] {
                                      // Reads afresh on every poll, since a later write may still
                                      // be re-running. The check passes once at least one run has
                                      // arrived and the last one equals the fresh read.
                                      expected = fresh();
                                      return recorder->count() > 0 && recorder->last().value == expected;
                                  },
                                  5000);
                              if (same)
                                  return testing::AssertionSuccess();
                              // Reports the fresh row count, or -1 when the fresh read failed.
                              return testing::AssertionFailure() << "the watched list is not what a fresh read gives ("
                                                                 << (expected ? expected->size() : -1) << " rows read)";
                          } });
    }

    // Runs every registered check in registration order, naming the list and the step in each
    // failure.
    void expectAllFresh(const std::string& step)
    {
        for (const auto& [name, check] : checks)
            EXPECT_TRUE(check()) << name << " after " << step;
    }

    // Returns once the statement has run; the watched re-runs come later, which is why each check
    // polls.
    void write(const QString& sql) { await(db->directStatement(sql)); }

    std::shared_ptr<AppDatabase> db;
    // Each entry pairs a list's name with the check that watch built for it.
    std::vector<std::pair<std::string, std::function<testing::AssertionResult()>>> checks;
};

// Nine lists cover filters, no order, two-column descending orders, nulls first and last, a page,
// a raw SQL ordering expression and columns with ties. After each write step, every list is
// compared with a fresh read.
TEST_F(WatchRerunTest, EveryListIsWhatAFreshReadGivesAfterEveryKindOfWrite)
{
    const ClientsTable& clients = db->clients();
    const CasesTable& cases = db->cases();
    watch("live clients by name",
        db->select(clients).where(clients.isDeleted.equals(false)).orderBy({ clients.name.asc() }));
    watch("companies, unordered", db->select(clients).where(clients.type.equals(ClientType::company)));
    watch("clients by name and phone, descending",
        db->select(clients).orderBy({ clients.name.desc(), clients.phone.desc(NullsOrder::first) }));
    watch("a page of clients", db->select(clients).orderBy({ clients.name.asc() }).limit(5, 3));
    watch("clients by an expression",
        db->select(clients).orderBy({ OrderingTerm { QStringLiteral("length(\"clients\".\"address\") DESC") } }));
    watch("cases by number", db->select(cases).orderBy({ cases.caseNumber.asc(NullsOrder::last) }));
    watch("cases by fee, descending", db->select(cases).orderBy({ cases.feeAmount.desc() }));
    watch("cases by fee, nulls first, then number",
        db->select(cases).orderBy({ cases.feeAmount.asc(NullsOrder::first), cases.caseNumber.desc() }));
    watch("cases by file and number",
        db->select(cases)
            .where(cases.isDeleted.equals(false))
            .orderBy({ cases.fileNumber.asc(), cases.caseNumber.desc() }));
    expectAllFresh("the first run");

    // Steps run in this order, each on the state all earlier ones left. For example, the undelete
    // restores the c5 removed the step before, and "alone" is replaced in the step after the one
    // that writes it.
    const std::vector<std::pair<std::string, std::function<void()>>> steps {
        { "an edit of a column nothing orders by",
            [&] {
                ClientsCompanion edit;
                edit.address = QStringLiteral("long address");
                await(db->update(clients).where(clients.id.equals(QStringLiteral("c7"))).write(edit));
            } },
        { "an edit of the ordering column into a tie",
            [&] {
                ClientsCompanion edit;
                edit.name = QStringLiteral("n1");
                await(db->update(clients).where(clients.id.equals(QStringLiteral("c3"))).write(edit));
            } },
        { "an edit of the second ordering column",
            [&] {
                ClientsCompanion edit;
                edit.phone = QStringLiteral("999");
                await(db->update(clients).where(clients.id.equals(QStringLiteral("c11"))).write(edit));
            } },
        { "an insert",
            [&] { await(db->into(clients).insert(sampleClient(QStringLiteral("c100"), QStringLiteral("n0")))); } },
        { "a soft delete",
            [&] { await(db->softDelete(clients, QStringLiteral("c5"), stamp(2000), QStringLiteral("d"))); } },
        { "an undelete", [&] { write(QStringLiteral("UPDATE clients SET is_deleted = 0 WHERE id = 'c5';")); } },
        { "a rewrite of every row", [&] { write(QStringLiteral("UPDATE clients SET address = 'at ' || id;")); } },
        { "a rewrite that changes nothing", [&] { write(QStringLiteral("UPDATE clients SET address = address;")); } },
        { "a row removed and another taking its rowid",
            [&] {
                // As the step's name says, c200 is to take the rowid just freed: unless a table
                // declares AUTOINCREMENT, SQLite gives a new row one more than the largest rowid
                // left.
                write(QStringLiteral("DELETE FROM clients WHERE rowid = (SELECT max(rowid) FROM clients);"));
                await(db->into(clients).insert(sampleClient(QStringLiteral("c200"), QStringLiteral("n3"))));
            } },
        { "two rows swapping their rowids",
            [&] {
                // Rowid 10001 parks c1 so that c2 can take its rowid, and c1 then takes the one c2
                // left. With rowids handed out from 1 in insert order, c1 held 2 and c2 held 3.
                write(QStringLiteral("UPDATE clients SET rowid = 10001 WHERE id = 'c1';"));
                write(QStringLiteral("UPDATE clients SET rowid = 2 WHERE id = 'c2';"));
                write(QStringLiteral("UPDATE clients SET rowid = 3 WHERE id = 'c1';"));
            } },
        { "a new index, then an edit of its column",
            [&] {
                // A new index can change the plan SQLite picks, and with it the order ties come
                // in. The edit then writes the indexed column.
                write(QStringLiteral("CREATE INDEX clients_by_address ON clients(address);"));
                write(QStringLiteral("UPDATE clients SET address = 'a' WHERE id = 'c9';"));
            } },
        { "a transaction of more rows than an announcement lists",
            [&] {
                await(db->transaction([](Transaction& tx) {
                    // Writes twenty rows more than RecordedWrites::kMostRowids in one transaction.
                    for (int i = 0; i < int(RecordedWrites::kMostRowids) + 20; ++i)
                        tx.into(ClientsTable())
                            .insert(sampleClient(QStringLiteral("bulk%1").arg(i), QStringLiteral("n%1").arg(i % 7)));
                }));
            } },
        { "every row deleted past the update hook, and one written beside it",
            [&] {
                await(db->transaction([](Transaction& tx) {
                    // A DELETE with no WHERE can run as SQLite's truncate, which calls no update
                    // hook for the rows it removes. The insert beside it goes through the usual
                    // path.
                    tx.directStatement(QStringLiteral("DELETE FROM clients;"));
                    tx.into(ClientsTable()).insert(sampleClient(QStringLiteral("alone"), QStringLiteral("n2")));
                }));
            } },
        { "a row replaced by one of the same id under another rowid",
            [&] {
                // REPLACE deletes the existing "alone" row and inserts the new one under a new
                // rowid.
                write(QStringLiteral("INSERT OR REPLACE INTO clients (id, updated_at, device_id, is_deleted, name, "
                                     "type) VALUES ('alone', '1:0:p', 'p', 0, 'n4', 'company');"));
            } },
        { "cases edited where nothing orders by",
            [&] { write(QStringLiteral("UPDATE cases SET subject = 's' || id;")); } },
        { "cases moved in the order",
            [&] { write(QStringLiteral("UPDATE cases SET case_number = '0' WHERE id = 'k5';")); } },
        { "a case emptied of its number",
            [&] { write(QStringLiteral("UPDATE cases SET case_number = NULL WHERE id = 'k6';")); } },
        { "a case moved by its file number",
            [&] { write(QStringLiteral("UPDATE cases SET file_number = '9' WHERE id = 'k2';")); } },
        { "fees written, some equal, some absent",
            [&] {
                // rowid % 4 spreads NULL, 100, 99.5 and -3 over the cases, giving the fee orders
                // ties, nulls and a mix of integers and reals.
                write(QStringLiteral("UPDATE cases SET fee_amount = CASE rowid % 4 WHEN 0 THEN NULL WHEN 1 THEN 100 "
                                     "WHEN 2 THEN 99.5 ELSE -3 END;"));
            } },
        { "a fee moved into a tie",
            [&] { write(QStringLiteral("UPDATE cases SET fee_amount = 100 WHERE id = 'k6';")); } },
        { "a fee moved past every other",
            [&] { write(QStringLiteral("UPDATE cases SET fee_amount = 1e300 WHERE id = 'k9';")); } },
        { "several clients moved into one tie at once",
            [&] {
                // One direct rename moves three rows into the n2 tie. The transaction then adds
                // another n2, adds a row with an empty name that sorts first, and renames bulk2 to
                // "zz", which sorts last.
                write(QStringLiteral("UPDATE clients SET name = 'n2' WHERE id IN ('bulk1', 'bulk5', 'alone');"));
                await(db->transaction([](Transaction& tx) {
                    tx.into(ClientsTable()).insert(sampleClient(QStringLiteral("late1"), QStringLiteral("n2")));
                    tx.into(ClientsTable()).insert(sampleClient(QStringLiteral("late2"), QStringLiteral("")));
                    tx.directStatement(QStringLiteral("UPDATE clients SET name = 'zz' WHERE id = 'bulk2';"));
                }));
            } },
    };
    for (const auto& [name, step] : steps) {
        step();
        expectAllFresh(name);
        // The first failing step ends the test, so its failures are not buried under those of
        // later steps.
        if (HasFailure())
            return;
    }
}

TEST_F(WatchRerunTest, AnIndexThatDecidesTheVisitingOrderIsWatchedToo)
{
    // Once the filter reads through an index on phone, SQLite visits rows of one name in phone
    // order; rows that tie still come by rowid, so edits of phones move none of them.
    const ClientsTable& clients = db->clients();
    // Every phone sorts above "0" as text, both the first ones from 100 and the later ones from
    // 171 to 200. The filter therefore keeps all 30 rows throughout, and only the visiting order
    // can change.
    const auto select
        = db->select(clients).where(clients.phone.isBiggerThan(QStringLiteral("0"))).orderBy({ clients.name.asc() });
    watch("clients by name, filtered by phone", select);
    expectAllFresh("the first run");
    // A write before the index exists checks the plain re-run first.
    write(QStringLiteral("UPDATE clients SET address = 'x' WHERE id = 'c1';"));
    expectAllFresh("a re-run before the index");
    write(QStringLiteral("CREATE INDEX clients_by_phone ON clients(phone);"));
    // The order read right after the index is created is the reference the loop must keep.
    const QList<ClientRow> before = await(select.get());

    for (int i = 0; i < 30; ++i) {
        // Rewrites c_i's phone to 200 - i, e.g. c0 to 200 and c29 to 171, so each write moves one
        // row within the index while its name stays.
        write(QStringLiteral("UPDATE clients SET phone = '%1' WHERE id = 'c%2';").arg(200 - i).arg(i));
        expectAllFresh("phone " + std::to_string(i));
        if (HasFailure())
            return;
    }
    const QList<ClientRow> after = await(select.get());
    QStringList beforeIds;
    QStringList afterIds;
    for (const ClientRow& row : before)
        beforeIds.append(row.id);
    for (const ClientRow& row : after)
        afterIds.append(row.id);
    // Compares the ids position by position.
    EXPECT_EQ(beforeIds, afterIds) << "rows of equal names stay in rowid order";
}

// Only c7's address changes, and nothing orders by address, so the second run keeps the order.
// isSharedWith tells whether two QStrings share one buffer, which shows that unchanged rows were
// handed on rather than read again.
TEST_F(WatchRerunTest, RowsAsTheyWereKeepTheirValuesShared)
{
    const ClientsTable& clients = db->clients();
    Recorder<QList<ClientRow>> list(
        db->select(clients).where(clients.isDeleted.equals(false)).orderBy({ clients.name.asc() }).watch());
    ASSERT_TRUE(list.waitForCount(1));
    ClientsCompanion edit;
    edit.address = QStringLiteral("new");
    await(db->update(clients).where(clients.id.equals(QStringLiteral("c7"))).write(edit));
    ASSERT_TRUE(list.waitForCount(2));

    const QList<ClientRow>& first = *list.events()[0].value;
    const QList<ClientRow>& second = *list.events()[1].value;
    ASSERT_EQ(first.size(), second.size());
    for (qsizetype i = 0; i < second.size(); ++i) {
        ASSERT_EQ(first[i].id, second[i].id) << "the order stays";
        if (second[i].id == QLatin1String("c7")) {
            EXPECT_EQ(second[i].address, QStringLiteral("new"));
            EXPECT_FALSE(second[i].id.isSharedWith(first[i].id)) << "the changed row is read anew";
        } else {
            EXPECT_EQ(second[i], first[i]);
            EXPECT_TRUE(second[i].id.isSharedWith(first[i].id)) << "row " << i << " is kept";
        }
    }
}

TEST_F(WatchRerunTest, AListAReaderHoldsStaysAsItWasThroughLaterRuns)
{
    // Later runs reuse the memory of lists nobody holds any more, never of one a reader still has.
    const ClientsTable& clients = db->clients();
    const auto select = db->select(clients).where(clients.isDeleted.equals(false)).orderBy({ clients.name.asc() });
    std::optional<QList<ClientRow>> held;
    std::optional<QList<ClientRow>> latest;
    int runs = 0;
    // The listener copies only the first list into held and overwrites latest on every run. Edits
    // go to c0, c3 and so on up to c15; odd steps also rename the row to n1, n3 or n5, which moves
    // it.
    const Subscription subscription = select.watch().listen(
        [&](const QList<ClientRow>& rows) {
            if (!held)
                held = rows;
            latest = rows;
            ++runs;
        },
        [](const std::exception_ptr&) {});
    ASSERT_TRUE(spinUntil([&] { return runs == 1; }, 5000));
    const auto texts = [](const QList<ClientRow>& rows) {
        QStringList out;
        for (const ClientRow& row : rows)
            out.append(row.id + u'|' + row.name + u'|' + row.address.value_or(QString()));
        return out;
    };
    const QStringList before = texts(*held);
    for (int i = 0; i < 6; ++i) {
        ClientsCompanion edit;
        edit.address = QStringLiteral("edit %1").arg(i);
        if (i % 2)
            edit.name = QStringLiteral("n%1").arg(i);
        await(db->update(clients).where(clients.id.equals(QStringLiteral("c%1").arg(i * 3))).write(edit));
        // Run 1 was the first list and each edit adds exactly one run, so edit i is seen at run i
        // + 2.
        ASSERT_TRUE(spinUntil([&] { return runs == i + 2; }, 5000));
        // A read the worker runs once idle: what the last run replaced is freed and recycled first.
        await(db->newestStamp());
    }
    EXPECT_EQ(texts(*held), before);
    EXPECT_EQ(*latest, await(select.get()));
}

// Each edit must make anew only the edited row, report it once as gone and once as come, and leave
// every list already delivered reading as it did when it arrived.
TEST_F(WatchRerunTest, SharedRowsAreHandedOnAsTheyWereAndStayAsTheyWereForTheirReaders)
{
    const ClientsTable& clients = db->clients();
    const auto select = db->select(clients).where(clients.isDeleted.equals(false)).orderBy({ clients.name.asc() });
    std::vector<RowList<ClientRow>> lists;
    const Subscription subscription = select.watchRows().listen(
        [&](const RowList<ClientRow>& rows) { lists.push_back(rows); }, [](const std::exception_ptr&) {});
    ASSERT_TRUE(spinUntil([&] { return lists.size() == 1; }, 5000));
    const auto texts = [](const RowList<ClientRow>& rows) {
        QStringList out;
        for (const ClientRow& row : rows)
            out.append(row.id + u'|' + row.name + u'|' + row.address.value_or(QString()));
        return out;
    };
    std::vector<QStringList> seen { texts(lists[0]) };
    for (int i = 0; i < 6; ++i) {
        const QString edited = QStringLiteral("c%1").arg(i * 3);
        ClientsCompanion edit;
        edit.address = QStringLiteral("edit %1").arg(i);
        if (i % 2)
            edit.name = QStringLiteral("n%1").arg(i); // moves the row
        await(db->update(clients).where(clients.id.equals(edited)).write(edit));
        ASSERT_TRUE(spinUntil([&] { return lists.size() == size_t(i + 2); }, 5000));
        // A read the worker runs once idle: what the last run replaced is freed and recycled first.
        await(db->newestStamp());
        // before is the list ahead of this edit, and after is the one the edit caused.
        const RowList<ClientRow>& before = lists[size_t(i)];
        const RowList<ClientRow>& after = lists[size_t(i) + 1];
        ASSERT_EQ(before.size(), after.size());
        for (qsizetype k = 0; k < after.size(); ++k) {
            // Rows are matched by id, since an edited row may move. The shared pointers must be
            // equal for every row except the edited one.
            const auto same = std::find_if(
                before.begin(), before.end(), [&](const ClientRow& row) { return row.id == after[k].id; });
            ASSERT_NE(same, before.end());
            EXPECT_EQ(same.shared() == after.sharedAt(k), after[k].id != edited)
                << "only the written row is made anew (" << after[k].id.toStdString() << ")";
        }
        QStringList gone;
        QStringList came;
        // Must succeed and must name the edited row exactly once through each callback, and no
        // other row.
        ASSERT_TRUE(forEachRowChange(
            before, after, [&](const ClientRow& row) { gone.append(row.id); },
            [&](const ClientRow& row) { came.append(row.id); }));
        EXPECT_EQ(gone, QStringList { edited });
        EXPECT_EQ(came, QStringList { edited });
        // seen records each list's text as it arrived, for the final check that none changed
        // later.
        seen.push_back(texts(after));
    }
    for (size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(texts(lists[i]), seen[i]) << "list " << i << " stays as its reader got it";
    EXPECT_EQ(lists.back(), await(select.get()));
}

TEST_F(WatchRerunTest, ListsAReaderFiltersStayWholeWhileTheWorkerRerunsThem)
{
    // The reader filters every list it gets and lets go of them at varying times while the worker
    // re-runs the list on write after write, reusing the memory of lists nobody holds: no list a
    // reader holds may lose a row under it.
    const ClientsTable& clients = db->clients();
    // Lists large enough that the allocator maps their memory apart and unmaps it when freed: a
    // reader left with freed memory faults instead of reading what is still there.
    await(db->transaction([](Transaction& tx) {
        const ClientsTable table;
        // Adds c30 to c11999, so the table holds 12,000 clients, spread from row 30 on over 50
        // names.
        for (int i = 30; i < 12'000; ++i)
            tx.into(table).insert(sampleClient(QStringLiteral("c%1").arg(i), QStringLiteral("n%1").arg(i % 50)));
    }));
    const auto select = db->select(clients).where(clients.isDeleted.equals(false)).orderBy({ clients.name.asc() });
    std::deque<RowList<ClientRow>> held;
    int runs = 0;
    QStringList faults;
    // Flags a list that has an empty row slot, and any row filterRows keeps whose name lacks a
    // '3'. Each fault records the run in which it was seen.
    const auto check = [&](const RowList<ClientRow>& rows) {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (!rows.sharedAt(i)) {
                faults.append(QStringLiteral("run %1: row %2 of %3 is empty").arg(runs).arg(i).arg(rows.size()));
                return;
            }
        const RowList<ClientRow> matches
            = filterRows(rows, [](const ClientRow& row) { return row.name.contains(QLatin1Char('3')); });
        for (const ClientRow& row : matches)
            if (!row.name.contains(QLatin1Char('3')))
                faults.append(QStringLiteral("run %1: %2 matched").arg(runs).arg(row.id));
    };
    const Subscription subscription = select.watchRows().listen(
        [&](const RowList<ClientRow>& rows) {
            ++runs;
            held.push_back(rows);
            // Keeps between one and four of the newest lists, by runs % 4: after run 5 two stay,
            // after run 7 four.
            while (held.size() > size_t(1 + runs % 4))
                held.pop_front();
            for (const RowList<ClientRow>& list : held)
                check(list);
        },
        [](const std::exception_ptr&) {});
    ASSERT_TRUE(spinUntil([&] { return runs == 1; }, 5000));
    using Write = decltype(db->update(clients).write(ClientsCompanion()));
    // Both branches of the ternary below must yield Write so that the vector can hold them.
    std::vector<Write> writes;
    // Stops early once a fault is found.
    for (int i = 0; i < 300 && faults.isEmpty(); ++i) {
        ClientsCompanion edit;
        edit.address = QStringLiteral("edit %1").arg(i);
        // Every third edit renames the row, moving it. Every fifth sets the deleted flag: true
        // when i is a multiple of 10 and false otherwise. For example, i = 10 deletes c370 and i =
        // 15 writes false on c555.
        if (i % 3 == 0)
            edit.name = QStringLiteral("n%1").arg(i % 7); // moves the row
        if (i % 5 == 0)
            edit.isDeleted = i % 10 == 0; // the row leaves the list, or comes back
        // Not awaited: writes and re-runs overlap with the reader's filtering.
        const QString id = QStringLiteral("c%1").arg(i * 37 % 12'000);
        // Multiples of 11 insert or update a row named after i instead of editing an existing one.
        writes.push_back(i % 11 == 0
                ? db->into(clients).insertOnConflictUpdate(sampleClient(QStringLiteral("new%1").arg(i)))
                : db->update(clients).where(clients.id.equals(id)).write(edit));
        // Lets pending deliveries reach the listener, so re-runs land between writes.
        QCoreApplication::processEvents();
        for (const RowList<ClientRow>& list : held)
            check(list);
    }
    // The writes are awaited in the order they were issued.
    for (Write& write : writes)
        await(std::move(write));
    // Polls until the newest held list equals a fresh read, checking every held list on each poll.
    ASSERT_TRUE(spinUntil([&] {
        for (const RowList<ClientRow>& list : held)
            check(list);
        return !held.empty() && held.back() == await(select.get());
    }));
    EXPECT_EQ(faults, QStringList());
}

// Setting the type to 'partnership' leaves c4 as the row that cannot be read. Both the list and
// the RowList drop it and still deliver a value rather than an error.
TEST_F(WatchRerunTest, ARowLeftOutStaysOutWhileOtherRowsChange)
{
    // A row that cannot be read is left out; runs that follow only other writes keep it out and
    // keep the rest in step, and once it is repaired it is back where it belongs.
    const ClientsTable& clients = db->clients();
    // Builds a new select on each call, so both watchers and every fresh read run the same select.
    const auto ordered = [&] { return db->select(clients).orderBy({ clients.name.asc() }); };
    Recorder<QList<ClientRow>> list(ordered().watch());
    Recorder<RowList<ClientRow>> rows(ordered().watchRows());
    ASSERT_TRUE(list.waitForCount(1));
    ASSERT_TRUE(rows.waitForCount(1));
    // all is read before the bad write and is the reference from which the list without c4 is
    // built.
    const QList<ClientRow> all = await(ordered().get());
    write(QStringLiteral("UPDATE clients SET type = 'partnership' WHERE id = 'c4';"));
    ASSERT_TRUE(list.waitForCount(2));
    ASSERT_TRUE(rows.waitForCount(2));
    QList<ClientRow> without;
    for (const ClientRow& row : all)
        if (row.id != u"c4")
            without.append(row);
    ASSERT_TRUE(list.last().value) << list.last().error.toStdString();
    EXPECT_EQ(*list.last().value, without);
    EXPECT_EQ(*list.last().value, await(ordered().get()));
    ASSERT_TRUE(rows.last().value);
    EXPECT_EQ(*rows.last().value, without);

    // Renaming c2 to "zz" moves it to the end while c4 stays out, one row short of all.
    write(QStringLiteral("UPDATE clients SET name = 'zz' WHERE id = 'c2';"));
    ASSERT_TRUE(list.waitForCount(3));
    ASSERT_TRUE(rows.waitForCount(3));
    EXPECT_EQ(*list.last().value, await(ordered().get()));
    EXPECT_EQ(*rows.last().value, await(ordered().get()));
    EXPECT_EQ(list.last().value->size(), all.size() - 1);

    // Writing a type the reader accepts brings c4 back, and the list is whole again.
    write(QStringLiteral("UPDATE clients SET type = 'company' WHERE id = 'c4';"));
    ASSERT_TRUE(list.waitForCount(4));
    ASSERT_TRUE(rows.waitForCount(4));
    EXPECT_EQ(list.last().value->size(), all.size());
    EXPECT_EQ(*list.last().value, await(ordered().get()));
    EXPECT_EQ(*rows.last().value, await(ordered().get()));
}

} // namespace
} // namespace bervasto::test
