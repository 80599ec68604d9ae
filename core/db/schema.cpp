#include "core/db/schema.h"

#include "core/db/database_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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
    // The copy is built under this name and renamed over the original, so the old table stays
    // intact until the drop inside the same transaction.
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
            // The column list comes from kCases, so the old table must already hold every column
            // it names; upgrade therefore adds feeAmount (step 7) before this rebuild (step 10).
            for (int i = 0; i < kCases.columnCount(); ++i) {
                const QString name = quoteIdentifier(QString::fromLatin1(kCases.schema().columns[size_t(i)].sqlName));
                if (i) {
                    columns += QStringLiteral(", ");
                    selected += QStringLiteral(", ");
                }
                columns += name;
                // Only "year" is cast, e.g. an integer 2021 becomes the text '2021'; every other
                // column is copied as it is.
                selected += i == CasesTable::Index::year ? QStringLiteral("CAST(\"year\" AS TEXT)") : name;
            }
            sqlite.execute(QStringLiteral("INSERT INTO ") + copyName + QStringLiteral(" (") + columns
                + QStringLiteral(") SELECT ") + selected + QStringLiteral(" FROM ") + quoteIdentifier(tableName)
                + u';');
            sqlite.execute(QStringLiteral("DROP TABLE ") + quoteIdentifier(tableName));
            // With legacy_alter_table on, SQLite renames the table without rewriting or checking
            // references to its name in other schema objects. It is switched back off only if it
            // was off to begin with.
            if (!legacyAlter)
                sqlite.execScript(QStringLiteral("pragma legacy_alter_table = 1;"));
            sqlite.execute(QStringLiteral("ALTER TABLE ") + quoteIdentifier(copyName) + QStringLiteral(" RENAME TO ")
                + quoteIdentifier(tableName));
            if (!legacyAlter)
                sqlite.execScript(QStringLiteral("pragma legacy_alter_table = 0;"));
            // The saved triggers and indexes went with the DROP, so they are recreated here
            // against the renamed table, inside the same transaction.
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

// The order is the creation order for new files and the copy order in copyRows.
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

// Each step runs only for files older than its version, so a file at version 6 runs every step
// from 7 on, in this order.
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
    // Only a process-servers table made before version 5 gets these columns; a file below 5 has
    // its table made by the createTable above in this same run.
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
    // A newer version is left untouched rather than downgraded.
    if (stored == kVersion || stored > kVersion)
        return;
    // Version 0 is taken as a file with no tables yet.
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

void addListIndexes(SqliteConnection& sqlite)
{
    // The index carries every column the document listing reads, so the listing never visits the
    // table. `IF NOT EXISTS` lets it run on every start.
    const DocumentsTable& d = kDocuments;
    // Equal on the case and the flag, then newest first (ties by rowid, as a sorted scan gives
    // them), then the rest of the record: the listing never visits the table.
    const QStringList columns { quoteIdentifier(d.caseId.sqlName()), quoteIdentifier(d.isDeleted.sqlName()),
        quoteIdentifier(d.addedAt.sqlName()) + QStringLiteral(" DESC"), quoteIdentifier(d.id.sqlName()),
        quoteIdentifier(d.fileName.sqlName()), quoteIdentifier(d.mimeType.sqlName()),
        quoteIdentifier(d.sizeBytes.sqlName()), quoteIdentifier(d.isStarred.sqlName()) };
    sqlite.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS \"documents_by_case\" ON %1 (%2);")
                          .arg(quoteIdentifier(d.actualTableName()), columns.join(QStringLiteral(", "))));
}

namespace {

// Rows per transaction of the copy, for its progress: the page cache spills to the new file, so
// memory stays bounded whatever the rows hold.
constexpr int kRowsPerCopy = 256;
const QString kConvertSuffix = QStringLiteral("-convert");
const QString kNewSchema = QStringLiteral("converted");

// Errors are ignored, so a file that is not there is no failure.
void removeFile(const QString& path)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path.toStdU16String()), ignored);
}

// The file's bytes on the disk (and, for a folder, its names).
bool flushToDisk(const QString& path, bool folder)
{
#ifdef Q_OS_WIN
    // On Windows folders are not flushed and count as done; only files are committed with _commit.
    if (folder)
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && _commit(file.handle()) == 0;
#else
    // On POSIX a folder is opened read-only as a directory, so fsync makes a rename inside it
    // durable.
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDWR);
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
#endif
}

// The new file: the same schema objects (in their order), the same version, pointer-map pages
// from the start. Made on a connection of its own, then closed.
void makeEmptyCopy(SqliteConnection& sqlite, const QString& target, const QByteArray& key)
{
    SqliteConnection copy = SqliteConnection::open(target);
    copy.key(key);
    // Page size and auto-vacuum must be set before the first table exists. Journal and sync are
    // off because a failed copy is deleted, not recovered.
    copy.execScript(QStringLiteral("PRAGMA page_size = %1; PRAGMA auto_vacuum = INCREMENTAL; "
                                   "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;")
                        .arg(pragmaInt(sqlite, QStringLiteral("PRAGMA main.page_size;"))));
    copy.execScript(QStringLiteral("BEGIN;"));
    // Schema rows without SQL (automatic indexes) and SQLite's own objects are skipped, and rowid
    // order recreates tables before the objects that depend on them.
    sqlite.forEachRow(QStringLiteral("SELECT sql FROM main.sqlite_schema WHERE sql IS NOT NULL "
                                     "AND name NOT LIKE 'sqlite_%' ORDER BY rowid;"),
        {}, [&copy](const SqlValue* values) { copy.execScript(values[0].text()); });
    copy.execScript(QStringLiteral("PRAGMA user_version = %1;")
                        .arg(pragmaInt(sqlite, QStringLiteral("PRAGMA main.user_version;"))));
    copy.execScript(QStringLiteral("COMMIT;"));
    copy.close();
}

// Every row of every table into the attached new file, rowids kept, a bounded number of rows per
// transaction; then the counts compared.
void copyRows(SqliteConnection& sqlite, const ConversionProgress& progress)
{
    // At least 1, so the progress fraction never divides by zero.
    const qint64 pages = std::max<qint64>(1, pragmaInt(sqlite, QStringLiteral("PRAGMA main.page_count;")));
    const QString target = quoteIdentifier(kNewSchema);
    for (const TableInfo* table : tables()) {
        const QString name = quoteIdentifier(table->actualTableName());
        QStringList columns;
        // Columns are read from the live table, not from the schema structs, so any column the
        // file holds is copied.
        for (const SqlValue& column :
            sqlite
                .query(QStringLiteral("SELECT name FROM pragma_table_info(?);"), { SqlValue(table->actualTableName()) })
                .values)
            columns.append(quoteIdentifier(column.text()));
        if (columns.isEmpty())
            continue;
        const QString list = columns.join(QStringLiteral(", "));
        const QString copy = QStringLiteral("INSERT INTO %1.%2 (rowid, %3) SELECT rowid, %3 FROM main.%2 "
                                            "WHERE rowid > ? ORDER BY rowid LIMIT %4;")
                                 .arg(target, name, list)
                                 .arg(kRowsPerCopy);
        const QString last = QStringLiteral("SELECT max(rowid) FROM %1.%2;").arg(target, name);
        // Starting below every possible rowid makes the first batch include negative rowids. Each
        // later batch resumes after the largest rowid already in the copy.
        qint64 after = std::numeric_limits<qint64>::min();
        for (;;) {
            // The loop ends when a batch inserts no row.
            if (sqlite.execute(copy, { SqlValue(after) }) == 0)
                break;
            after = sqlite.query(last).row(0)[0].integer();
            // Progress is the copy's page count over the source's, capped at 1: 250 of 1000 source
            // pages reports 0.25.
            if (progress)
                progress(ConversionStep::copied,
                    std::min(1.0,
                        double(pragmaInt(sqlite, QStringLiteral("PRAGMA %1.page_count;").arg(target)))
                            / double(pages)));
        }
        const QString count = QStringLiteral("SELECT count(*) FROM %1.%2;");
        // A row count that differs between the two files aborts the whole conversion.
        if (sqlite.query(count.arg(QStringLiteral("main"), name)).row(0)[0]
            != sqlite.query(count.arg(target, name)).row(0)[0])
            throw DatabaseStateException(QStringLiteral("The converted file misses rows of %1").arg(name));
    }
}

} // namespace

bool usePointerMap(
    SqliteConnection& sqlite, const QString& path, const QByteArray& key, const ConversionProgress& progress)
{
    // A file that already has auto-vacuum needs no conversion, so false means "nothing was done".
    if (pragmaInt(sqlite, QStringLiteral("PRAGMA auto_vacuum;")) != 0)
        return false;
    // The copy sits beside the file as its path plus "-convert".
    const QString target = path + kConvertSuffix;
    if (progress)
        progress(ConversionStep::started, 0.0);
    bool attached = false;
    try {
        // The log folded into the file and gone: nothing of it may be played over the new file.
        if (sqlite.query(QStringLiteral("PRAGMA main.journal_mode = DELETE;")).row(0)[0]
            != SqlValue(QStringLiteral("delete")))
            return false;
        // Removes a copy left over from an earlier attempt that was cut short.
        removeFile(target);
        makeEmptyCopy(sqlite, target, key);
        sqlite.execute(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?;").arg(quoteIdentifier(kNewSchema)),
            { SqlValue(target), SqlValue(key.isEmpty() ? QByteArray("") : key) });
        attached = true;
        sqlite.execScript(QStringLiteral("PRAGMA %1.journal_mode = OFF; PRAGMA %1.synchronous = OFF;")
                              .arg(quoteIdentifier(kNewSchema)));
        copyRows(sqlite, progress);
        // Checks that the copy really took incremental auto-vacuum before it is allowed to replace
        // the file.
        if (pragmaInt(sqlite, QStringLiteral("PRAGMA %1.auto_vacuum;").arg(quoteIdentifier(kNewSchema))) == 0)
            throw DatabaseStateException(QStringLiteral("The converted file has no pointer map"));
        sqlite.execute(QStringLiteral("DETACH DATABASE %1;").arg(quoteIdentifier(kNewSchema)));
        attached = false;
        if (!flushToDisk(target, false))
            throw DatabaseStateException(QStringLiteral("The converted file cannot be flushed"));
        if (progress)
            progress(ConversionStep::checked, 1.0);
    } catch (const AppException&) {
        if (attached)
            sqlite.execScript(QStringLiteral("DETACH DATABASE %1;").arg(quoteIdentifier(kNewSchema)));
        removeFile(target);
        return false;
    }
    // The connection is closed before the rename and then reopened with the key whether or not the
    // rename succeeded, so the caller always gets a usable connection.
    sqlite.close();
    std::error_code failed;
    std::filesystem::rename(
        std::filesystem::path(target.toStdU16String()), std::filesystem::path(path.toStdU16String()), failed);
    if (!failed)
        flushToDisk(QFileInfo(path).absolutePath(), true);
    else
        removeFile(target);
    sqlite = SqliteConnection::open(path);
    sqlite.key(key);
    if (failed)
        return false;
    if (progress)
        progress(ConversionStep::replaced, 1.0);
    // The result is read from the reopened file, so true means the file on disk now has
    // auto-vacuum.
    return pragmaInt(sqlite, QStringLiteral("PRAGMA auto_vacuum;")) != 0;
}

} // namespace bervasto::schema
