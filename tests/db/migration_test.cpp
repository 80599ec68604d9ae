// Upgrades from every older schema version, written here in the shapes those versions had.
#include "db_test_support.h"

#include "core/db/schema.h"
#include "core/db/sqlite.h"

#include <gmock/gmock.h>

#include <sqlite3.h>

namespace bervasto::test {
namespace {

// Every file in these tests, old or new, is keyed with this, so raw connections and
// openAppDatabaseAt read the same files.
const QString kKey = QStringLiteral("migration-key");

// Builds an old-shape CREATE TABLE: the shared sync columns (kSyncColumns ends in ", "), then the
// given columns, keyed on id. For table("x", "\"a\" TEXT") the result is CREATE TABLE "x" ("id"
// TEXT NOT NULL, ..., "is_starred" ..., "a" TEXT, PRIMARY KEY ("id"));
QString table(const char* name, const char* columns)
{
    return QStringLiteral("CREATE TABLE \"%1\" (%2%3, PRIMARY KEY (\"id\"));")
        .arg(QLatin1StringView(name), QLatin1StringView(kSyncColumns), QLatin1StringView(columns));
}

// Looks up the current schema's table by its stored name; a name missing from schema::tables()
// throws.
const TableInfo& current(const char* name)
{
    for (const TableInfo* t : schema::tables()) {
        if (t->actualTableName() == QLatin1StringView(name))
            return *t;
    }
    throw std::logic_error("no such table");
}

// The statements that make a file of the given version, as that version made it.
QStringList shapeOf(int version, bool withFeeAmount = true)
{
    QStringList sql;
    // Clients kept their first columns up to version 11; from version 12 the current statement
    // stands for them.
    if (version < 12) {
        sql << table("clients",
            "\"name\" TEXT NOT NULL, \"national_id\" TEXT NULL, \"phone\" TEXT NULL, "
            "\"email\" TEXT NULL, \"address\" TEXT NULL, \"type\" TEXT NOT NULL, \"notes\" TEXT NULL");
    } else {
        sql << current("clients").createStatement();
    }
    // Before version 10 cases held year as an INTEGER; from 10 the current statement is used, and
    // its year is what the tests later expect to hold text.
    if (version < 10) {
        QString columns = QStringLiteral(
            "\"file_number\" TEXT NULL, \"case_number\" TEXT NULL, \"year\" INTEGER NULL, \"circuit\" TEXT NULL, "
            "\"court\" TEXT NOT NULL, \"case_type\" TEXT NOT NULL, \"subject\" TEXT NULL, \"client_id\" TEXT NULL, "
            "\"client_role\" TEXT NOT NULL, \"opponent_name\" TEXT NULL, \"opponent_role\" TEXT NULL, "
            "\"status\" TEXT NOT NULL");
        // Version 7 added fee_amount as the last column.
        if (version >= 7 && withFeeAmount)
            columns += QStringLiteral(", \"fee_amount\" REAL NULL");
        // The temporary byte array lives until table() has copied the text into its result.
        sql << table("cases", columns.toLatin1().constData());
    } else {
        sql << current("cases").createStatement();
    }
    // Each later table appears from the version that introduced it, already in its current shape,
    // except process_servers below.
    if (version >= 2)
        sql << current("sessions").createStatement();
    if (version >= 3)
        sql << current("tasks").createStatement();
    if (version >= 4)
        sql << current("expenses").createStatement();
    // Versions 5 to 8 had six own columns in process_servers; from version 9 the table has its
    // current shape, with document_type and delivery_date.
    if (version >= 5 && version < 9) {
        sql << table("process_servers",
            "\"name\" TEXT NOT NULL, \"court\" TEXT NULL, \"area\" TEXT NULL, "
            "\"phone\" TEXT NULL, \"fee\" REAL NULL, \"notes\" TEXT NULL");
    } else if (version >= 9) {
        sql << current("process_servers").createStatement();
    }
    if (version >= 6)
        sql << current("documents").createStatement();
    if (version >= 7)
        sql << current("payments").createStatement();
    if (version >= 8)
        sql << current("powers_of_attorney").createStatement();
    if (version >= 11)
        sql << current("police_reports").createStatement();
    // Version 12 brought both company document tables.
    if (version >= 12) {
        sql << current("company_documents").createStatement();
        sql << current("company_doc_attachments").createStatement();
    }
    return sql;
}

// Writes a keyed file as `version` left it: its tables, one client, two cases (k1 filled in, k2
// with case_number, year and client_id NULL), one row in each later table that exists, then the
// stored version.
void buildFile(const QString& path, int version, bool withFeeAmount = true)
{
    SqliteConnection db = SqliteConnection::open(path);
    db.key(kKey.toUtf8());
    for (const QString& statement : shapeOf(version, withFeeAmount))
        db.execScript(statement);
    db.execute(
        QStringLiteral("INSERT INTO clients (id, updated_at, device_id, name, type, notes) VALUES (?, ?, ?, ?, ?, ?);"),
        { QStringLiteral("cl1"), QStringLiteral("5:0:old"), QStringLiteral("old"), QStringLiteral("Client One"),
            QStringLiteral("company"), QStringLiteral("n") });
    // k1's year is bound as the integer 2019 before version 10 and as the text "2019" from then
    // on, matching each shape's column type.
    db.execute(QStringLiteral("INSERT INTO cases (id, updated_at, device_id, case_number, year, court, case_type, "
                              "client_id, client_role, status, is_starred) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1);"),
        { QStringLiteral("k1"), QStringLiteral("6:0:old"), QStringLiteral("old"), QStringLiteral("12"),
            version < 10 ? SqlValue(2019) : SqlValue(QStringLiteral("2019")), QStringLiteral("appeal"),
            QStringLiteral("civil"), QStringLiteral("cl1"), QStringLiteral("plaintiff"), QStringLiteral("judged") });
    db.execute(QStringLiteral("INSERT INTO cases (id, updated_at, device_id, subject, court, case_type, client_role, "
                              "status) VALUES (?, ?, ?, ?, ?, ?, ?, ?);"),
        { QStringLiteral("k2"), QStringLiteral("7:0:old"), QStringLiteral("old"), QStringLiteral("a subject"),
            QStringLiteral("family"), QStringLiteral("labor"), QStringLiteral("appellee"), QStringLiteral("closed") });
    // The fee_amount column exists only from version 7 and only when withFeeAmount is set, so k1's
    // fee can be set only then.
    if (version >= 7 && withFeeAmount)
        db.execute(QStringLiteral("UPDATE cases SET fee_amount = 250.5 WHERE id = 'k1';"));
    if (version >= 2)
        db.execute(QStringLiteral("INSERT INTO sessions (id, updated_at, device_id, case_id, date, decision) VALUES "
                                  "('s1', '8:0:old', 'old', 'k1', 1700000000, 'adjourned');"));
    if (version >= 5)
        db.execute(
            QStringLiteral("INSERT INTO process_servers (id, updated_at, device_id, name, court, fee, notes) VALUES "
                           "('p1', '9:0:old', 'old', 'Server', 'family', 50.0, 'x');"));
    if (version >= 6)
        db.execute(
            QStringLiteral("INSERT INTO documents (id, updated_at, device_id, case_id, file_name, size_bytes, bytes, "
                           "added_at) VALUES ('d1', '10:0:old', 'old', 'k1', 'a.pdf', 2, x'0102', 1700000000);"));
    // Stored last, as the version the migration steps start from on the next open.
    db.execScript(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

struct ColumnShape {
    QString name;
    QString type;
    qint64 notNull;
    // Empty when the column has no default (dflt_value is NULL).
    QString defaultValue;
    // Position in the primary key, 0 for a column outside it.
    qint64 primaryKey;
    friend bool operator==(const ColumnShape&, const ColumnShape&) = default;
};

// Every table and its columns in their stored order: ADD COLUMN appends, so the steps must add
// the columns in the order a new file holds them.
std::map<QString, std::vector<ColumnShape>> schemaOf(SqliteConnection& db)
{
    std::map<QString, std::vector<ColumnShape>> shapes;
    const SqlResult tables
        = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
    for (qsizetype t = 0; t < tables.rowCount(); ++t) {
        const QString name = tables.row(t)[0].text();
        const SqlResult info
            = db.query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?);"),
                { SqlValue(name) });
        std::vector<ColumnShape> columns;
        for (qsizetype r = 0; r < info.rowCount(); ++r) {
            const SqlValue* row = info.row(r);
            columns.push_back({ row[0].text(), row[1].text(), row[2].integer(),
                row[3].isNull() ? QString() : row[3].text(), row[4].integer() });
        }
        shapes[name] = columns;
    }
    return shapes;
}

// Helpers that read files directly and compute the schema an upgraded file should end with.
class MigrationTest : public DbTest {
protected:
    // A bare keyed SQLite connection outside AppDatabase, so opening it runs no migration step.
    SqliteConnection raw(const QString& path)
    {
        SqliteConnection db = SqliteConnection::open(path);
        db.key(kKey.toUtf8());
        return db;
    }
    qint64 userVersion(const QString& path)
    {
        // A fresh connection on each call, so it reads what has reached the file.
        SqliteConnection db = raw(path);
        return db.query(QStringLiteral("PRAGMA user_version;")).row(0)[0].integer();
    }
    // A new file's tables, with the columns in the order an upgrade from `version` leaves them:
    // ADD COLUMN appends, so the two columns added to an existing "process_servers" come last.
    std::map<QString, std::vector<ColumnShape>> migratedSchema(int version)
    {
        auto shapes = newFileSchema();
        // Only files from versions 5 to 8 had an old process_servers for ALTER TABLE to append to;
        // from 9 the table is created whole. Moving document_type and then delivery_date to the
        // end leaves them last, in that order.
        if (version >= 5 && version < 9) {
            auto& columns = shapes[QStringLiteral("process_servers")];
            for (const char* added : { "document_type", "delivery_date" }) {
                const auto it = std::find_if(columns.begin(), columns.end(),
                    [&](const ColumnShape& c) { return c.name == QLatin1StringView(added); });
                // Copied before the erase, which invalidates `it`.
                const ColumnShape moved = *it;
                columns.erase(it);
                columns.push_back(moved);
            }
        }
        return shapes;
    }
    // Opens a new file through AppDatabase and awaits a query so it is created with its tables;
    // the inner scope closes it before it is read raw. Each call reuses new.db.
    std::map<QString, std::vector<ColumnShape>> newFileSchema()
    {
        const QString path = file(QStringLiteral("new.db"));
        {
            auto db = openAppDatabaseAt(path, kKey);
            await(db->select(db->clients()).get());
        }
        SqliteConnection db = raw(path);
        return schemaOf(db);
    }
};

// Runs the upgrade test once for each version below the current one.
class EveryOldVersionTest : public MigrationTest, public ::testing::WithParamInterface<int> { };

TEST_P(EveryOldVersionTest, UpgradesToTheCurrentShapeKeepingEveryRow)
{
    const int version = GetParam();
    const QString path = file(QStringLiteral("old.db"));
    buildFile(path, version);
    // The raw cases rows before any upgrade, to compare column by column afterwards.
    QList<SqlRow> casesBefore;
    {
        SqliteConnection db = raw(path);
        casesBefore = db.query(QStringLiteral("SELECT * FROM cases ORDER BY id;")).toRows();
    }

    {
        auto db = openAppDatabaseAt(path, kKey);
        // Ordered by id, so k1 comes first and k2 second.
        const auto cases = await(db->select(db->cases()).orderBy({ db->cases().id.asc() }).get());
        ASSERT_EQ(cases.size(), 2);
        // "2019" whether it was stored as the integer (before version 10) or as text.
        EXPECT_EQ(cases[0].year, QStringLiteral("2019"));
        EXPECT_FALSE(cases[1].year.has_value()) << "a NULL year stays NULL";
        EXPECT_EQ(cases[0].court, Court::appeal);
        EXPECT_TRUE(cases[0].isStarred);
        // 250.5 only where the column existed (version 7 on); earlier files get a NULL fee.
        EXPECT_EQ(cases[0].feeAmount, version >= 7 ? std::optional<double>(250.5) : std::nullopt);
        EXPECT_EQ(cases[1].subject, QStringLiteral("a subject"));

        const ClientRow client = await(db->select(db->clients()).getSingle());
        EXPECT_EQ(client.name, QStringLiteral("Client One"));
        EXPECT_EQ(client.notes, QStringLiteral("n"));
        // The client columns added in version 12 start NULL for rows written before it.
        EXPECT_FALSE(client.companyForm.has_value());
        EXPECT_FALSE(client.contactPerson.has_value());
        EXPECT_FALSE(client.contactPhone.has_value());

        EXPECT_EQ(await(db->select(db->sessions()).get()).size(), version >= 2 ? 1 : 0);
        const auto servers = await(db->select(db->processServers()).get());
        ASSERT_EQ(servers.size(), version >= 5 ? 1 : 0);
        if (version >= 5) {
            EXPECT_EQ(servers[0].name, QStringLiteral("Server"));
            EXPECT_EQ(servers[0].fee, 50.0);
            EXPECT_EQ(servers[0].notes, QStringLiteral("x"));
            // The two columns added in version 9 start NULL for an older server row.
            EXPECT_FALSE(servers[0].documentType.has_value());
            EXPECT_FALSE(servers[0].deliveryDate.has_value());
        }
        const auto documents = await(db->select(db->documents()).get());
        ASSERT_EQ(documents.size(), version >= 6 ? 1 : 0);
        if (version >= 6) {
            // The blob comes through byte for byte.
            EXPECT_EQ(documents[0].bytes, QByteArray("\x01\x02", 2));
        }
        // Every table the database knows must exist in the upgraded file.
        for (const TableInfo* table : db->allTables()) {
            EXPECT_NO_THROW(
                await(db->directSelect(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table->actualTableName()))))
                << table->actualTableName().toStdString();
        }
        // Every table takes a row of its current shape.
        auto server = ProcessServersCompanion::insert({ .id = QStringLiteral("p2"),
            .updatedAt = stamp(1),
            .deviceId = QStringLiteral("d"),
            .name = QStringLiteral("n"),
            .documentType = QStringLiteral("إعلان"),
            .deliveryDate = QDateTime::fromSecsSinceEpoch(10) });
        // Inserting with the new columns set fails if the upgrade left them out.
        await(db->into(db->processServers()).insert(server));
        auto client2 = sampleClient(QStringLiteral("cl2"));
        client2.companyForm = CompanyForm::onePerson;
        await(db->into(db->clients()).insert(client2));
    }

    // Read after the database went out of scope; the version is raised to the current one.
    EXPECT_EQ(userVersion(path), schema::kVersion);
    SqliteConnection db = raw(path);
    // The whole schema, with column order, must match what an upgrade from this version leaves.
    EXPECT_EQ(schemaOf(db), migratedSchema(version));
    // typeof shows the stored value was converted to text, not merely read back as text.
    const SqlResult typeOfYear = db.query(QStringLiteral("SELECT typeof(year) FROM cases WHERE id = 'k1';"));
    EXPECT_EQ(typeOfYear.row(0)[0], SqlValue(QStringLiteral("text")));
    // Every other column of every case is unchanged.
    const QList<SqlRow> casesAfter = db.query(QStringLiteral("SELECT * FROM cases ORDER BY id;")).toRows();
    ASSERT_EQ(casesAfter.size(), casesBefore.size());
    // Both lists are ordered by id; each column but year is compared by name.
    for (qsizetype i = 0; i < casesAfter.size(); ++i) {
        for (auto it = casesBefore[i].begin(); it != casesBefore[i].end(); ++it) {
            if (it.key() != u"year") {
                EXPECT_EQ(casesAfter[i].value(it.key()), it.value()) << it.key().toStdString();
            }
        }
    }
}

// The range stops before schema::kVersion, so each older version runs once, named v1, v2 and so
// on.
INSTANTIATE_TEST_SUITE_P(Versions, EveryOldVersionTest, ::testing::Range(1, schema::kVersion),
    [](const auto& info) { return "v" + std::to_string(info.param); });

// The statements a version-1 file is brought up with, in the order of the steps, and the column
// order they leave behind.
TEST_F(MigrationTest, AVersion1FileRunsTheStepsInOrder)
{
    const QString path = file(QStringLiteral("v1.db"));
    buildFile(path, 1);
    QStringList traced;
    {
        SqliteConnection db = raw(path);
        // With SQLITE_TRACE_STMT the fourth callback argument is the statement's text; the
        // QStringList arrives as the context pointer.
        sqlite3_trace_v2(
            db.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* log, void*, void* sql) {
                const QString text = QString::fromUtf8(static_cast<const char*>(sql));
                // Reads (and the pragma functions they trace as "-- PRAGMA ...") change nothing.
                if (!text.startsWith(u"PRAGMA", Qt::CaseInsensitive) && !text.startsWith(u"SELECT")
                    && !text.startsWith(u"--") && text != u"BEGIN;" && text != u"COMMIT;")
                    static_cast<QStringList*>(log)->append(text);
                return 0;
            },
            &traced);
        // setUp runs on the raw connection itself, so only the migration's statements reach the
        // trace.
        schema::setUp(db);
        // Unhooked while `traced` is still in scope, so the callback writes to it no more.
        sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    }
    const auto create = [](const char* name) { return current(name).createStatement(); };
    // %1 is the year slot: the target list names "year" while the source reads CAST("year" AS
    // TEXT), so the copy converts year and carries every other column by name.
    const QString cases = QStringLiteral(
        "\"id\", \"updated_at\", \"device_id\", \"is_deleted\", \"is_starred\", \"file_number\", \"case_number\", %1, "
        "\"circuit\", \"court\", \"case_type\", \"subject\", \"client_id\", \"client_role\", \"opponent_name\", "
        "\"opponent_role\", \"status\", \"fee_amount\"");
    // One entry per step in version order: 2 sessions, 3 tasks, 4 expenses, 5 process_servers
    // (created whole, so step 9 adds nothing here), 6 documents, 7 fee_amount and payments, 8
    // powers_of_attorney, 10 the cases rebuild, 11 police_reports, 12 the client columns and
    // company tables.
    const QStringList expected {
        create("sessions"),
        create("tasks"),
        create("expenses"),
        create("process_servers"),
        create("documents"),
        QStringLiteral("ALTER TABLE \"cases\" ADD COLUMN \"fee_amount\" REAL NULL;"),
        create("payments"),
        create("powers_of_attorney"),
        create("cases").replace(QStringLiteral("\"cases\""), QStringLiteral("\"tmp_for_copy_cases\"")),
        QStringLiteral("INSERT INTO tmp_for_copy_cases (") + cases.arg(QStringLiteral("\"year\""))
            + QStringLiteral(") SELECT ") + cases.arg(QStringLiteral("CAST(\"year\" AS TEXT)"))
            + QStringLiteral(" FROM \"cases\";"),
        QStringLiteral("DROP TABLE \"cases\""),
        QStringLiteral("ALTER TABLE \"tmp_for_copy_cases\" RENAME TO \"cases\""),
        create("police_reports"),
        QStringLiteral("ALTER TABLE \"clients\" ADD COLUMN \"company_form\" TEXT NULL;"),
        QStringLiteral("ALTER TABLE \"clients\" ADD COLUMN \"contact_person\" TEXT NULL;"),
        QStringLiteral("ALTER TABLE \"clients\" ADD COLUMN \"contact_phone\" TEXT NULL;"),
        create("company_documents"),
        create("company_doc_attachments"),
    };
    EXPECT_EQ(traced, expected);

    SqliteConnection db = raw(path);
    const auto columnsOf = [&db](const char* table) {
        QStringList names;
        const SqlResult info = db.query(
            QStringLiteral("SELECT name FROM pragma_table_info(?);"), { SqlValue(QString::fromLatin1(table)) });
        for (qsizetype r = 0; r < info.rowCount(); ++r)
            names.append(info.row(r)[0].text());
        return names;
    };
    const QStringList sync { "id", "updated_at", "device_id", "is_deleted", "is_starred" };
    const QStringList clients = sync
        + QStringList { "name", "national_id", "phone", "email", "address", "type", "notes", "company_form",
              "contact_person", "contact_phone" };
    const QStringList casesColumns = sync
        + QStringList { "file_number", "case_number", "year", "circuit", "court", "case_type", "subject", "client_id",
              "client_role", "opponent_name", "opponent_role", "status", "fee_amount" };
    // Appended client columns come after notes, in the order of the ALTER statements.
    EXPECT_EQ(columnsOf("clients"), clients);
    EXPECT_EQ(columnsOf("cases"), casesColumns);
    // A version-1 file ends with exactly a new file's schema.
    EXPECT_EQ(schemaOf(db), newFileSchema());
}

// A step that had already run when the process stopped, before the stored version was raised.
struct Interrupted {
    const char* name;
    int version;
    const char* doneAlready; // the statement that ran before the crash
};

class InterruptedUpgradeTest : public MigrationTest, public ::testing::WithParamInterface<Interrupted> { };

TEST_P(InterruptedUpgradeTest, CompletesOnTheNextOpen)
{
    const Interrupted& c = GetParam();
    const QString path = file(QStringLiteral("old.db"));
    buildFile(path, c.version, /*withFeeAmount=*/true);
    {
        SqliteConnection db = raw(path);
        // Runs the step's statement alone, leaving the version as buildFile set it.
        db.execScript(QString::fromLatin1(c.doneAlready));
    }
    EXPECT_EQ(userVersion(path), c.version);
    {
        auto db = openAppDatabaseAt(path, kKey);
        // An empty failure text means the query succeeded: the step that ran already must not stop
        // the upgrade.
        EXPECT_EQ(failureOf(db->select(db->clients()).get()), QString());
        EXPECT_EQ(await(db->select(db->cases()).get()).size(), 2);
    }
    EXPECT_EQ(userVersion(path), schema::kVersion);
    SqliteConnection db = raw(path);
    // The schema still ends as a full upgrade from that version would leave it.
    EXPECT_EQ(schemaOf(db), migratedSchema(c.version));
}

// A repeat of each ALTER TABLE would hit SQLite's duplicate column error, so opening must pass
// over a step whose column is already there.
INSTANTIATE_TEST_SUITE_P(Steps, InterruptedUpgradeTest,
    ::testing::Values(
        Interrupted { "clients_company_form", 11, "ALTER TABLE \"clients\" ADD COLUMN \"company_form\" TEXT NULL;" },
        Interrupted { "cases_fee_amount", 6, "ALTER TABLE \"cases\" ADD COLUMN \"fee_amount\" REAL NULL;" },
        Interrupted { "process_servers_document_type", 8,
            "ALTER TABLE \"process_servers\" ADD COLUMN \"document_type\" TEXT NULL;" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MigrationTest, FailedUpgradeIsRememberedUntilRestartAndLeavesTheFileAsItWas)
{
    const QString path = file(QStringLiteral("broken.db"));
    // A version-8 file that lacks fee_amount (written outside the program): the rebuild of cases
    // cannot copy it.
    buildFile(path, 8, /*withFeeAmount=*/false);
    // Said in the note of a file that does not open, not in SQLite's words.
    const QString error = UnreadableDatabaseException::noteFor(UnreadableDatabaseException::Kind::unreadable);
    {
        // The upgrade of this file fails during the opening, and the first query reports it.
        auto db = openAppDatabaseAt(path, kKey);
        EXPECT_EQ(failureOf(db->select(db->cases()).get()), error);
        // Every later statement, of any kind, fails the same way without touching the file.
        EXPECT_EQ(failureOf(db->select(db->clients()).get()), error);
        EXPECT_EQ(failureOf(db->directSelect(QStringLiteral("SELECT 1;"))), error);
        EXPECT_EQ(failureOf(db->into(db->clients()).insert(sampleClient(QStringLiteral("x")))), error);
    }
    // The stored version stays at 8.
    EXPECT_EQ(userVersion(path), 8);
    {
        SqliteConnection db = raw(path);
        // The rebuild's work is undone: both cases remain and the copy table is gone.
        EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM cases;")).row(0)[0], SqlValue(2)) << "rolled back";
        EXPECT_EQ(
            db.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'tmp_for_copy_cases';")).row(0)[0],
            SqlValue(0));
        // The steps before the rebuild stay done.
        EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM pragma_table_info('process_servers');")).row(0)[0],
            SqlValue(13));
        // Adds the missing column, so the next open can finish the upgrade.
        db.execScript(QStringLiteral("ALTER TABLE cases ADD COLUMN fee_amount REAL NULL;"));
    }
    // A restart starts again from the stored version.
    auto db = openAppDatabaseAt(path, kKey);
    // A new database object stands for a restart and runs the steps from version 8 again.
    EXPECT_EQ(await(db->select(db->cases()).get()).size(), 2);
    db.reset();
    EXPECT_EQ(userVersion(path), schema::kVersion);
}

// Checks that indexes, views and triggers on cases survive the rebuild that version 10 brings.
TEST_F(MigrationTest, RebuildKeepsSavedIndexesTriggersAndViews)
{
    const QString path = file(QStringLiteral("extras.db"));
    buildFile(path, 9);
    {
        SqliteConnection db = raw(path);
        db.execScript(QStringLiteral("CREATE INDEX cases_by_number ON cases (case_number);"
                                     "CREATE VIEW open_cases AS SELECT id FROM cases WHERE status != 'closed';"
                                     "CREATE TRIGGER cases_touch AFTER UPDATE ON cases BEGIN SELECT 1; END;"));
    }
    {
        auto db = openAppDatabaseAt(path, kKey);
        EXPECT_EQ(await(db->select(db->cases()).get()).size(), 2);
    }
    SqliteConnection db = raw(path);
    // sql IS NOT NULL leaves out SQLite's automatic indexes, whose sql is NULL.
    const auto names
        = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name IN ('cases', 'open_cases') "
                                  "AND type != 'table' AND sql IS NOT NULL ORDER BY name;"))
              .toRows();
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0].value("name"), SqlValue(QStringLiteral("cases_by_number")));
    EXPECT_EQ(names[1].value("name"), SqlValue(QStringLiteral("cases_touch")));
    EXPECT_EQ(names[2].value("name"), SqlValue(QStringLiteral("open_cases")));
    // Only k1 ('judged') is not closed, so the view still works on the rebuilt table.
    EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM open_cases;")).row(0)[0], SqlValue(1));
}

TEST_F(MigrationTest, FileFromALaterVersionKeepsItsVersion)
{
    const QString path = file(QStringLiteral("later.db"));
    buildFile(path, schema::kVersion);
    {
        SqliteConnection db = raw(path);
        // Marks the file as coming from the next version and adds a table the current code does
        // not know.
        db.execScript(
            QStringLiteral("PRAGMA user_version = %1; CREATE TABLE later_table (x);").arg(schema::kVersion + 1));
    }
    {
        auto db = openAppDatabaseAt(path, kKey);
        EXPECT_EQ(await(db->select(db->cases()).get()).size(), 2);
        await(db->into(db->clients()).insert(sampleClient(QStringLiteral("new"))));
    }
    // The stored version is not lowered.
    EXPECT_EQ(userVersion(path), schema::kVersion + 1);
    SqliteConnection db = raw(path);
    // The unknown table is kept.
    EXPECT_EQ(db.query(QStringLiteral("SELECT count(*) FROM later_table;")).row(0)[0], SqlValue(0));
}

TEST_F(MigrationTest, CurrentFileRunsNoStep)
{
    const QString path = file(QStringLiteral("current.db"));
    buildFile(path, schema::kVersion);
    {
        // A step that ran would fail here: the rebuild cannot copy a cases table without year.
        SqliteConnection db = raw(path);
        // Without year, the cases rebuild has no column to copy from.
        db.execScript(QStringLiteral("ALTER TABLE cases DROP COLUMN year;"));
    }
    auto db = openAppDatabaseAt(path, kKey);
    // An empty failure text: the query succeeded, so no step touched the altered table.
    EXPECT_EQ(failureOf(db->directSelect(QStringLiteral("SELECT count(*) FROM cases;"))), QString());
    db.reset();
    EXPECT_EQ(userVersion(path), schema::kVersion);
}

} // namespace
} // namespace bervasto::test
