// The twelve tables' CREATE statements, the table list, and what a new file holds.
#include "db_test_support.h"

#include "core/db/schema.h"
#include "core/db/sqlite.h"

#include <gmock/gmock.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace bervasto::test {
namespace {

// Builds the expected CREATE statement from its parts: the quoted table name, then kSyncColumns
// and the table's own columns joined with no separator added here, then the id primary key. For
// example, create("payments", cols) yields "CREATE TABLE IF NOT EXISTS \"payments\" (" +
// kSyncColumns + cols + ", PRIMARY KEY (\"id\"));".
QString create(const char* table, const char* columns)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (").arg(QLatin1StringView(table))
        + QLatin1StringView(kSyncColumns) + QLatin1StringView(columns) + QStringLiteral(", PRIMARY KEY (\"id\"));");
}

// One table's expectations, used both against the declarations and against what a new file's
// sqlite_master holds; its position in kExpected must match the table's position in
// schema::tables().
struct ExpectedTable {
    const char* name;
    const char* columns; // after the sync columns, as the CREATE statement writes them
    // Counts the five sync columns too: payments lists four columns of its own, so 5 + 4 = 9;
    // clients lists ten, so 15.
    int columnCount;
};

// Written from the table descriptions, independently of the declarations.
const ExpectedTable kExpected[] = {
    { "clients",
        "\"name\" TEXT NOT NULL, \"national_id\" TEXT NULL, \"phone\" TEXT NULL, \"email\" TEXT NULL, \"address\" TEXT "
        "NULL, "
        "\"type\" TEXT NOT NULL, \"notes\" TEXT NULL, \"company_form\" TEXT NULL, \"contact_person\" TEXT NULL, "
        "\"contact_phone\" TEXT NULL",
        15 },
    { "cases",
        "\"file_number\" TEXT NULL, \"case_number\" TEXT NULL, \"year\" TEXT NULL, \"circuit\" TEXT NULL, "
        "\"court\" TEXT NOT NULL, \"case_type\" TEXT NOT NULL, \"subject\" TEXT NULL, \"client_id\" TEXT NULL, "
        "\"client_role\" TEXT NOT NULL, \"opponent_name\" TEXT NULL, \"opponent_role\" TEXT NULL, \"status\" TEXT NOT "
        "NULL, "
        "\"fee_amount\" REAL NULL",
        18 },
    { "sessions",
        "\"case_id\" TEXT NOT NULL, \"date\" INTEGER NOT NULL, \"decision\" TEXT NOT NULL, \"purpose\" TEXT NULL, "
        "\"notes\" TEXT NULL, \"next_date\" INTEGER NULL, \"reminder_minutes_before\" INTEGER NULL",
        12 },
    { "tasks",
        "\"title\" TEXT NOT NULL, \"priority\" TEXT NOT NULL, \"done\" INTEGER NOT NULL DEFAULT 0 CHECK (\"done\" IN "
        "(0, 1)), "
        "\"description\" TEXT NULL, \"due_at\" INTEGER NULL, \"case_id\" TEXT NULL, \"client_id\" TEXT NULL, "
        "\"reminder_minutes_before\" INTEGER NULL",
        13 },
    { "expenses",
        "\"case_id\" TEXT NOT NULL, \"amount\" REAL NOT NULL, \"category\" TEXT NOT NULL, \"description\" TEXT NULL, "
        "\"date\" INTEGER NULL",
        10 },
    { "process_servers",
        "\"name\" TEXT NOT NULL, \"court\" TEXT NULL, \"area\" TEXT NULL, \"phone\" TEXT NULL, \"fee\" REAL NULL, "
        "\"document_type\" TEXT NULL, \"delivery_date\" INTEGER NULL, \"notes\" TEXT NULL",
        13 },
    { "documents",
        "\"case_id\" TEXT NOT NULL, \"file_name\" TEXT NOT NULL, \"mime_type\" TEXT NULL, \"size_bytes\" INTEGER NOT "
        "NULL, "
        "\"bytes\" BLOB NOT NULL, \"added_at\" INTEGER NOT NULL",
        11 },
    { "payments", "\"case_id\" TEXT NOT NULL, \"amount\" REAL NOT NULL, \"date\" INTEGER NULL, \"note\" TEXT NULL", 9 },
    { "powers_of_attorney",
        "\"client_id\" TEXT NOT NULL, \"number\" TEXT NULL, \"date\" INTEGER NULL, \"type\" TEXT NOT NULL, "
        "\"notary_office\" TEXT NULL, \"case_id\" TEXT NULL, \"notes\" TEXT NULL",
        12 },
    { "police_reports",
        "\"name\" TEXT NOT NULL, \"report_number\" TEXT NULL, \"year\" TEXT NULL, \"type\" TEXT NOT NULL, "
        "\"role\" TEXT NOT NULL, \"status\" TEXT NOT NULL, \"report_date\" INTEGER NULL, \"filing_date\" INTEGER NULL, "
        "\"notes\" TEXT NULL",
        14 },
    { "company_documents",
        "\"client_id\" TEXT NOT NULL, \"kind\" TEXT NOT NULL, \"number\" TEXT NULL, \"registration_number\" TEXT NULL, "
        "\"renewal_number\" TEXT NULL, \"issuing_body\" TEXT NULL, \"filing_center\" TEXT NULL, \"court\" TEXT NULL, "
        "\"name\" TEXT NULL, \"category\" TEXT NULL, \"date\" INTEGER NULL, \"valid_from\" INTEGER NULL, "
        "\"valid_to\" INTEGER NULL, \"reminder_minutes_before\" INTEGER NULL, \"notes\" TEXT NULL",
        20 },
    { "company_doc_attachments",
        "\"company_doc_id\" TEXT NOT NULL, \"attachment_number\" TEXT NULL, \"date\" INTEGER NULL, \"valid_from\" "
        "INTEGER NULL, "
        "\"valid_to\" INTEGER NULL, \"file_name\" TEXT NOT NULL, \"mime_type\" TEXT NULL, \"size_bytes\" INTEGER NOT "
        "NULL, "
        "\"bytes\" BLOB NOT NULL, \"added_at\" INTEGER NOT NULL",
        15 },
};

// Spells out the whole clients statement, sync columns included, so a mistake shared by
// kSyncColumns and create() would still fail here.
TEST(SchemaTest, ClientsStatementIsTheDocumentedOne)
{
    EXPECT_EQ(ClientsTable().createStatement(),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"clients\" (\"id\" TEXT NOT NULL, \"updated_at\" TEXT NOT NULL, \"device_id\" "
            "TEXT NOT NULL, \"is_deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_deleted\" IN (0, 1)), "
            "\"is_starred\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_starred\" IN (0, 1)), \"name\" TEXT NOT NULL, "
            "\"national_id\" TEXT NULL, \"phone\" TEXT NULL, \"email\" TEXT NULL, \"address\" TEXT NULL, \"type\" TEXT "
            "NOT NULL, \"notes\" TEXT NULL, \"company_form\" TEXT NULL, \"contact_person\" TEXT NULL, "
            "\"contact_phone\" TEXT NULL, PRIMARY KEY (\"id\"));"));
}

TEST(SchemaTest, EveryTableInOrderWithItsStatementAndColumns)
{
    // The loop pairs tables[i] with kExpected[i], so a reordered declaration fails on the name
    // even when every statement is right.
    const QList<const TableInfo*>& tables = schema::tables();
    // Asserting the size first stops the loop before it could index kExpected past its twelve
    // entries.
    ASSERT_EQ(tables.size(), 12);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const ExpectedTable& expected = kExpected[i];
        // Labels each failure with the table it came from, since all twelve run in one test.
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(tables[i]->actualTableName(), QLatin1StringView(expected.name));
        EXPECT_EQ(tables[i]->createStatement(), create(expected.name, expected.columns));
        const QStringList names = tables[i]->columnNames();
        EXPECT_EQ(names.size(), expected.columnCount);
        // The sync columns must lead every table in this order; the own columns follow them.
        EXPECT_EQ(names.mid(0, 5), (QStringList { "id", "updated_at", "device_id", "is_deleted", "is_starred" }));
    }
}

TEST(SchemaTest, AddColumnStatementEndsWithItsSemicolon)
{
    // The ADD COLUMN statement takes the column's type and nullability from the same declaration
    // the CREATE statement uses, here REAL NULL as in the cases row of kExpected.
    EXPECT_EQ(CasesTable().addColumnStatement(CasesTable::Index::feeAmount),
        QStringLiteral("ALTER TABLE \"cases\" ADD COLUMN \"fee_amount\" REAL NULL;"));
}

TEST(SchemaTest, AliasesCarryTheirNameIntoEveryColumn)
{
    const CasesTable cases;
    // The alias changes only the name used to qualify columns; actualTableName stays "cases", as
    // the next checks show.
    const CasesTable excluded = cases.createAlias(QStringLiteral("excluded"));
    EXPECT_EQ(cases.aliasedName(), QStringLiteral("cases"));
    EXPECT_EQ(excluded.aliasedName(), QStringLiteral("excluded"));
    EXPECT_EQ(excluded.actualTableName(), QStringLiteral("cases"));
    EXPECT_EQ(excluded.year.tableAlias(), QStringLiteral("excluded"));
    EXPECT_EQ(excluded.year.qualifiedName(), QStringLiteral("\"excluded\".\"year\""));
    // Making the alias leaves the original's columns qualified by the real table name.
    EXPECT_EQ(cases.year.qualifiedName(), QStringLiteral("\"cases\".\"year\""));
}

// Gets open() and file() from DbTest, each test working on its own database file.
class NewFileTest : public DbTest { };

TEST_F(NewFileTest, HoldsTheTwelveTablesAtVersionTwelveAndTheDocumentsListIndex)
{
    auto db = open();
    // Opening alone writes nothing; the file appears only once the first query runs.
    EXPECT_FALSE(QFile::exists(file())) << "the file is made at the first statement";
    EXPECT_EQ(await(db->select(db->clients()).get()).size(), 0);
    EXPECT_TRUE(QFile::exists(file()));

    auto rows = await(db->directSelect(QStringLiteral("PRAGMA user_version;")));
    ASSERT_EQ(rows.size(), 1);
    // user_version records the schema version the file was built at.
    EXPECT_EQ(rows[0].first(), SqlValue(schema::kVersion));

    // Ordering by rowid lists the entries in the order they were created, which the table order
    // check below relies on.
    rows = await(db->directSelect(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY rowid;")));
    QStringList tables;
    for (const SqlRow& row : rows) {
        if (row.value("type").text() == u"table") {
            tables.append(row.value("name").text());
            // Indexes are interleaved with tables, so the position counts tables only. mid(13)
            // drops the 13 characters of "CREATE TABLE ", and the ';' is appended because SQLite
            // stores the statement without it.
            const qsizetype index = tables.size() - 1;
            // SQLite keeps the statement without IF NOT EXISTS.
            EXPECT_EQ(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + row.value("sql").text().mid(13) + u';',
                create(kExpected[index].name, kExpected[index].columns));
        } else if (row.value("name").text() == u"documents_by_case") {
            // The documents list's own, over the record's columns.
            EXPECT_EQ(row.value("type").text(), QStringLiteral("index"));
            // The index holds every listed column except bytes, so a query reading only these can
            // be answered from the index without reading the document's bytes.
            EXPECT_EQ(row.value("sql").text(),
                QStringLiteral("CREATE INDEX \"documents_by_case\" ON \"documents\" (\"case_id\", \"is_deleted\", "
                               "\"added_at\" DESC, \"id\", \"file_name\", \"mime_type\", \"size_bytes\", "
                               "\"is_starred\")"));
        } else {
            // Else only the automatic indexes of the text primary keys.
            EXPECT_EQ(row.value("type").text(), QStringLiteral("index"));
            // SQLite stores no SQL for the indexes it makes itself, so a NULL here tells them
            // apart from any other index.
            EXPECT_TRUE(row.value("sql").isNull());
        }
    }
    QStringList expected;
    for (const ExpectedTable& t : kExpected)
        expected.append(QString::fromLatin1(t.name));
    // Catches a missing, extra or reordered table, which the per-row checks alone would not.
    EXPECT_EQ(tables, expected);
}

TEST_F(NewFileTest, AllTablesIsTheTwelveInOrderWithColumnNames)
{
    auto db = open();
    const auto& tables = db->allTables();
    ASSERT_EQ(tables.size(), 12);
    EXPECT_EQ(tables.front()->actualTableName(), QStringLiteral("clients"));
    EXPECT_EQ(tables.back()->actualTableName(), QStringLiteral("company_doc_attachments"));
    // Compares pointers, so the accessor must return the very object held in the list, not a copy.
    EXPECT_EQ(tables[1], &db->cases());
    EXPECT_EQ(tables[5], &db->processServers());
    EXPECT_EQ(tables[8], &db->powersOfAttorney());
    // Both lists hold the same twelve tables in the same order.
    EXPECT_EQ(db->allSchemaEntities(), tables);
    for (qsizetype i = 0; i < tables.size(); ++i)
        EXPECT_EQ(tables[i]->columnNames().size(), kExpected[i].columnCount);
    // Own columns follow the sync columns in declaration order.
    EXPECT_EQ(db->payments().columnNames(),
        (QStringList {
            "id", "updated_at", "device_id", "is_deleted", "is_starred", "case_id", "amount", "date", "note" }));
}

TEST_F(NewFileTest, FileIsEncryptedAndUsesTheWriteAheadLog)
{
    auto db = open();
    // The distinctive name lets the raw file bytes be searched for it after closing.
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"), QStringLiteral("plain-marker-name"))));
    const auto mode = await(db->directSelect(QStringLiteral("PRAGMA journal_mode;")));
    EXPECT_EQ(mode[0].first(), SqlValue(QStringLiteral("wal")));
    const auto sync = await(db->directSelect(QStringLiteral("PRAGMA synchronous;")));
    EXPECT_EQ(sync[0].first(), SqlValue(2)) << "FULL";
    // Closes the database so the file on disk is complete before it is read raw.
    db.reset();
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Every plain SQLite file starts with this header, so its absence shows the file is not stored
    // as plain SQLite.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("plain-marker-name"));
    // The -wal file must be gone after close, so all written data lives in the main file.
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral("-wal"))) << "the log is folded back on close";
}

// Lists reach the columns after a document's bytes through the pointer map, not the bytes' pages.
TEST_F(NewFileTest, KeepsPointerMapPagesAndAnOlderFileIsConvertedOnceKeepingEveryRow)
{
    // Four clients, so that deleting c2 leaves rows c1, c3 and c4 with a gap where c2's rowid was.
    auto db = open();
    for (const char* id : { "c1", "c2", "c3", "c4" })
        await(
            db->into(db->clients()).insert(sampleClient(QString::fromLatin1(id), QStringLiteral("plain-marker-name"))));
    const auto autoVacuum = [&db] { return await(db->directSelect(QStringLiteral("PRAGMA auto_vacuum;")))[0].first(); };
    EXPECT_EQ(autoVacuum(), SqlValue(2)) << "incremental, set before the first table";

    // A file from before: no pointer map, and a gap in the rowids the lists hold.
    await(db->directStatement(QStringLiteral("DELETE FROM clients WHERE id = 'c2';")));
    await(db->directStatement(QStringLiteral("PRAGMA auto_vacuum = NONE;")));
    await(db->directStatement(QStringLiteral("VACUUM;")));
    EXPECT_EQ(autoVacuum(), SqlValue(0));
    const QString rowsQuery
        = QStringLiteral("SELECT rowid, id, name, updated_at, is_deleted FROM clients ORDER BY rowid;");
    // Captured after the VACUUM, so it holds whatever rowids the rebuild left, and the conversion
    // must keep exactly these.
    const QList<SqlRow> before = await(db->directSelect(rowsQuery));
    ASSERT_EQ(before.size(), 3);
    db.reset();

    // Reopening sees auto_vacuum NONE and converts the file before use.
    db = open();
    // Rowid is part of each row, so a renumbered row fails here even if its data is intact.
    EXPECT_EQ(await(db->directSelect(rowsQuery)), before) << "every row, under its rowid";
    EXPECT_EQ(autoVacuum(), SqlValue(2));
    // quick_check returns a single "ok" row when it finds no damage in the converted file.
    const auto check = await(db->directSelect(QStringLiteral("PRAGMA quick_check;")));
    EXPECT_EQ(check[0].first(), SqlValue(QStringLiteral("ok")));
    db.reset();
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("plain-marker-name")) << "still encrypted";
}

// Where a child process is killed during the conversion: the n-th report of that step.
struct KillPoint {
    // Used for the failure message and as the test instance's name.
    const char* name;
    schema::ConversionStep step;
    // Which report of that step triggers the kill, counting from 1.
    int nth;
};

class ConversionKill : public DbTest, public ::testing::WithParamInterface<KillPoint> {
protected:
    // Every row of every table, with its rowid, in rowid order.
    QList<SqlRow> everyRow(AppDatabase& db)
    {
        // Rows of all tables go into one flat list; comparisons stay valid because
        // schema::tables() gives the same order each time.
        QList<SqlRow> rows;
        for (const TableInfo* table : schema::tables())
            rows.append(await(db.directSelect(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid;")
                                                  .arg(quoteIdentifier(table->actualTableName())))));
        return rows;
    }
};

TEST_P(ConversionKill, LeavesAFileThatOpensWithEveryRow)
{
    const QString path = file();
    QList<SqlRow> before;
    {
        auto db = open();
        // More clients than one transaction of the copy takes (two), and documents over many pages.
        await(db->transaction([](Transaction& tx) {
            // 300 clients, so the copy has to spread them over more than one transaction.
            for (int i = 0; i < 300; ++i)
                tx.into(ClientsTable()).insert(sampleClient(QStringLiteral("c%1").arg(i)));
            // Four documents of 200,000 bytes each, each filled with a different letter, so the
            // copy has to carry them over many pages.
            for (int i = 0; i < 4; ++i)
                tx.into(DocumentsTable())
                    .insert(DocumentsCompanion::insert({ .id = QStringLiteral("d%1").arg(i),
                        .updatedAt = stamp(10 + i),
                        .deviceId = QStringLiteral("dev-a"),
                        .caseId = QStringLiteral("k1"),
                        .fileName = QStringLiteral("scan.pdf"),
                        .sizeBytes = qint64(200'000),
                        .bytes = QByteArray(200'000, char('a' + i)),
                        .addedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000) }));
        }));
        // As in the earlier test, a deleted row and auto_vacuum NONE rebuild the file in the older
        // layout.
        await(db->directStatement(QStringLiteral("DELETE FROM clients WHERE id = 'c7';")));
        await(db->directStatement(QStringLiteral("PRAGMA auto_vacuum = NONE;")));
        await(db->directStatement(QStringLiteral("VACUUM;")));
        before = everyRow(*db);
        await(db->close());
    }
    // 300 clients minus c7, plus the four documents; every other table is empty.
    ASSERT_EQ(before.size(), 299 + 4);

    const KillPoint point = GetParam();
    // The conversion runs in a child so it can be killed mid-step without the parent's connection
    // or process being touched.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int seen = 0;
        try {
            SqliteConnection sqlite = SqliteConnection::open(path);
            // The file is encrypted, so the raw connection is keyed before the conversion reads
            // it, with the same key handed to usePointerMap.
            sqlite.key(QByteArray("test-key"));
            schema::usePointerMap(sqlite, path, QByteArray("test-key"), [&](schema::ConversionStep step, double) {
                // seen counts only reports of the chosen step, so nth 3 of copied kills at the
                // third copy report and ignores reports of other steps.
                if (step == point.step && ++seen == point.nth)
                    ::raise(SIGKILL);
            });
        } catch (...) {
            // Exit code 2 means the conversion threw.
            _exit(2);
        }
        // Exit code 3 means the conversion finished without ever reaching the kill point.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Any normal exit fails here, and the exit code tells a throw (2) from a missed kill point
    // (3).
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the conversion never reached " << point.name << " (exit " << WEXITSTATUS(status) << ")";

    // Opening after the kill must finish or redo the conversion, whichever step it died in.
    auto db = open();
    EXPECT_EQ(everyRow(*db), before);
    EXPECT_EQ(await(db->directSelect(QStringLiteral("PRAGMA auto_vacuum;")))[0].first(), SqlValue(2));
    EXPECT_EQ(
        await(db->directSelect(QStringLiteral("PRAGMA quick_check;")))[0].first(), SqlValue(QStringLiteral("ok")));
    // The temporary "-convert" copy must be gone, whether it was removed or moved into place.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-convert"))) << "no half-made copy is left beside it";
}

// Four kill points across the conversion: the first and third copy reports, the checked step and
// the replaced step.
INSTANTIATE_TEST_SUITE_P(Points, ConversionKill,
    ::testing::Values(KillPoint { "firstRowsCopied", schema::ConversionStep::copied, 1 },
        KillPoint { "documentsCopied", schema::ConversionStep::copied, 3 },
        KillPoint { "copyCheckedAndFlushed", schema::ConversionStep::checked, 1 },
        KillPoint { "copyInPlace", schema::ConversionStep::replaced, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bervasto::test
