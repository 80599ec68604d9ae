#include "core/db/schema.h"

#include "core/db/database_errors.h"

namespace bervasto::schema {

namespace {

const ClientsTable kClients;
const CasesTable kCases;
const SessionsTable kSessions;
const TasksTable kTasks;
const ExpensesTable kExpenses;
const ProcessServersTable kProcessServers;
const DocumentsTable kDocuments;
const PaymentsTable kPayments;
const PowersOfAttorneyTable kPowersOfAttorney;
const PoliceReportsTable kPoliceReports;
const CompanyDocumentsTable kCompanyDocuments;
const CompanyDocAttachmentsTable kCompanyDocAttachments;

qint64 pragmaInt(SqliteConnection& sqlite, const QString& sql)
{
    const SqlResult result = sqlite.query(sql);
    if (result.rowCount() == 0 || result.row(0)[0].type() != SqlValue::Type::integer)
        return 0;
    return result.row(0)[0].integer();
}

void createTable(SqliteConnection& sqlite, const TableInfo& table)
{
    sqlite.execute(table.createStatement());
}

// Skipped when the column is already there, so an upgrade cut short by a crash completes on the
// next start instead of failing on "duplicate column name" for ever.
void addColumn(SqliteConnection& sqlite, const TableInfo& table, int column)
{
    const SqlResult info
        = sqlite.query(QStringLiteral("SELECT name FROM pragma_table_info(?);"), { SqlValue(table.actualTableName()) });
    const QString name = QString::fromLatin1(table.schema().columns[size_t(column)].sqlName);
    for (qsizetype r = 0; r < info.rowCount(); ++r) {
        if (info.row(r)[0].type() == SqlValue::Type::text && info.row(r)[0].text() == name)
            return;
    }
    sqlite.execute(table.addColumnStatement(column));
}

// Rebuilds "cases" in its current shape so that "year" becomes TEXT and its numbers texts.
void rebuildCases(SqliteConnection& sqlite)
{
    const bool foreignKeys = pragmaInt(sqlite, QStringLiteral("PRAGMA foreign_keys;")) != 0;
    const bool legacyAlter = pragmaInt(sqlite, QStringLiteral("PRAGMA legacy_alter_table;")) != 0;
    if (foreignKeys)
        sqlite.execScript(QStringLiteral("PRAGMA foreign_keys = OFF;"));

    const QString tableName = kCases.actualTableName();
    const QString copyName = QStringLiteral("tmp_for_copy_") + tableName;
    try {
        sqlite.execScript(QStringLiteral("BEGIN;"));
        try {
            // Saved statements of the table's triggers, views and indexes; automatic indexes have
            // no SQL text and come back by themselves.
            QStringList saved;
            const SqlResult entities
                = sqlite.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = ?;"),
                    { SqlValue(tableName) });
            for (qsizetype r = 0; r < entities.rowCount(); ++r) {
                const SqlValue* row = entities.row(r);
                const QString type = row[0].type() == SqlValue::Type::text ? row[0].text() : QString();
                if ((type == u"trigger" || type == u"view" || type == u"index")
                    && row[2].type() == SqlValue::Type::text)
                    saved.append(row[2].text());
            }

            sqlite.execute(kCases.createStatement(copyName));

            QString columns;
            QString selected;
            for (int i = 0; i < kCases.columnCount(); ++i) {
                const QString name = quoteIdentifier(QString::fromLatin1(kCases.schema().columns[size_t(i)].sqlName));
                if (i) {
                    columns += QStringLiteral(", ");
                    selected += QStringLiteral(", ");
                }
                columns += name;
                selected += i == CasesTable::Index::year ? QStringLiteral("CAST(\"year\" AS TEXT)") : name;
            }
            sqlite.execute(QStringLiteral("INSERT INTO ") + copyName + QStringLiteral(" (") + columns
                + QStringLiteral(") SELECT ") + selected + QStringLiteral(" FROM ") + quoteIdentifier(tableName)
                + u';');
            sqlite.execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(tableName));
            if (!legacyAlter)
                sqlite.execScript(QStringLiteral("pragma legacy_alter_table = 1;"));
            sqlite.execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(copyName) + QStringLiteral(" RENAME TO ")
                + quoteIdentifier(tableName));
            if (!legacyAlter)
                sqlite.execScript(QStringLiteral("pragma legacy_alter_table = 0;"));
            for (const QString& statement : saved)
                sqlite.execScript(statement);
            sqlite.execScript(QStringLiteral("COMMIT;"));
        } catch (...) {
            if (sqlite.inTransaction())
                sqlite.execScript(QStringLiteral("ROLLBACK;"));
            if (!legacyAlter)
                sqlite.execScript(QStringLiteral("pragma legacy_alter_table = 0;"));
            throw;
        }
    } catch (...) {
        if (foreignKeys)
            sqlite.execScript(QStringLiteral("PRAGMA foreign_keys = ON;"));
        throw;
    }
    if (foreignKeys)
        sqlite.execScript(QStringLiteral("PRAGMA foreign_keys = ON;"));
}

} // namespace

const QList<const TableInfo*>& tables()
{
    static const QList<const TableInfo*> list { &kClients, &kCases, &kSessions, &kTasks, &kExpenses, &kProcessServers,
        &kDocuments, &kPayments, &kPowersOfAttorney, &kPoliceReports, &kCompanyDocuments, &kCompanyDocAttachments };
    return list;
}

void create(SqliteConnection& sqlite)
{
    for (const TableInfo* table : tables())
        createTable(sqlite, *table);
}

void upgrade(SqliteConnection& sqlite, int from)
{
    using C = CasesTable::Index;
    using P = ProcessServersTable::Index;
    using K = ClientsTable::Index;
    const int v = from;
    if (v < 2)
        createTable(sqlite, kSessions);
    if (v < 3)
        createTable(sqlite, kTasks);
    if (v < 4)
        createTable(sqlite, kExpenses);
    if (v < 5)
        createTable(sqlite, kProcessServers);
    if (v < 6)
        createTable(sqlite, kDocuments);
    if (v < 7) {
        addColumn(sqlite, kCases, C::feeAmount);
        createTable(sqlite, kPayments);
    }
    if (v < 8)
        createTable(sqlite, kPowersOfAttorney);
    if (v >= 5 && v < 9) {
        addColumn(sqlite, kProcessServers, P::documentType);
        addColumn(sqlite, kProcessServers, P::deliveryDate);
    }
    if (v < 10)
        rebuildCases(sqlite);
    if (v < 11)
        createTable(sqlite, kPoliceReports);
    if (v < 12) {
        addColumn(sqlite, kClients, K::companyForm);
        addColumn(sqlite, kClients, K::contactPerson);
        addColumn(sqlite, kClients, K::contactPhone);
        createTable(sqlite, kCompanyDocuments);
        createTable(sqlite, kCompanyDocAttachments);
    }
}

void setUp(SqliteConnection& sqlite)
{
    const qint64 stored = pragmaInt(sqlite, QStringLiteral("PRAGMA user_version;"));
    if (stored == kVersion || stored > kVersion)
        return;
    if (stored == 0) {
        // Only an empty file takes it; it must come before the first table.
        sqlite.execScript(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL;"));
        // One transaction: a new file is either complete or still empty.
        sqlite.execScript(QStringLiteral("BEGIN;"));
        try {
            create(sqlite);
            sqlite.execScript(QStringLiteral("PRAGMA user_version = %1;").arg(kVersion));
            sqlite.execScript(QStringLiteral("COMMIT;"));
        } catch (...) {
            if (sqlite.inTransaction())
                sqlite.execScript(QStringLiteral("ROLLBACK;"));
            throw;
        }
        return;
    }
    // Each step runs on its own; the version is written only after the last one succeeded.
    upgrade(sqlite, int(stored));
    sqlite.execScript(QStringLiteral("PRAGMA user_version = %1;").arg(kVersion));
}

bool usePointerMap(SqliteConnection& sqlite)
{
    if (pragmaInt(sqlite, QStringLiteral("PRAGMA auto_vacuum;")) != 0)
        return false;
    try {
        // One transaction: killed part-way, the file is as it was.
        sqlite.execScript(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL;"));
        sqlite.execScript(QStringLiteral("VACUUM;"));
    } catch (const DatabaseException&) {
        // Busy, or no room for the copy: the file works as it is and the next opening tries again.
        return false;
    }
    return pragmaInt(sqlite, QStringLiteral("PRAGMA auto_vacuum;")) != 0;
}

} // namespace bervasto::schema
