// Backups on real files: export, import, the files the user picks, and what a failure leaves.
#include "features/backup/application/backup_flows.h"
#include "features/backup/application/backup_providers.h"
#include "features/backup/application/backup_service.h"
#include "features/backup/data/backup_files.h"
#include "features/backup/domain/backup_schedule.h"

#include "support/memory_key_store.h"
#include "sync_test_support.h"

#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"

#include "core/db/schema.h"
#include "core/db/sqlite.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"

#include <gmock/gmock.h>

#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bervasto::test {
namespace {

// The password holds an apostrophe and a trailing blank, so kPassword.trimmed() is a different
// string; APasswordIsTakenAsTypedQuotesAndBlanksIncluded relies on that difference to show the
// password is used exactly as typed.
const QString kPassword = QStringLiteral("it's a secret ");

// Reads the whole file. A file that cannot be opened gives the marker "<unreadable>" instead of
// empty bytes, so a missing file never compares equal to an empty one or to a real backup.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// ASSERT_TRUE inside a void helper records the failure and returns from this helper only; the
// calling test goes on. Truncate makes the new bytes replace everything the file held before.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The process's umask for one test, as a user's session may have it.
struct Umask {
    // umask() returns the previous mask. The constructor saves it in old and the destructor puts
    // it back, so the mask changes only for the lifetime of one Umask. Copying is deleted so the
    // restore happens exactly once.
    explicit Umask(mode_t mask)
        : old(umask(mask))
    {
    }
    ~Umask() { umask(old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    mode_t old;
};

// Keeps only the permission bits (& 0777), dropping the file type. A failed stat gives 0, so a
// missing file never passes a check for 0600.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// changesSince() with no argument gives every stored row, deleted ones included. After populate()
// it returns 5, and these lists are compared whole across databases.
QList<RowChange> rowsOf(std::shared_ptr<AppDatabase> database)
{
    return await(DatabaseSyncStore(std::move(database)).changesSince());
}

// A backup file opened as the backup service opens it, for a look inside; closed when done.
QList<RowChange> rowsOfBackup(const QString& file, const QString& password)
{
    // The file is opened with the same encrypted opener the service uses, so a wrong password or a
    // damaged file fails here as it would in an import.
    auto backup = std::make_shared<AppDatabase>(encryptedNativeDatabase(file, password));
    // A failure while reading is held until the file is closed, then rethrown. Without this, a
    // throwing read would leave the backup open and later byte checks or file removals would meet
    // an open file.
    std::exception_ptr failure;
    QList<RowChange> rows;
    try {
        rows = rowsOf(backup);
    } catch (...) {
        failure = std::current_exception();
    }
    await(backup->close());
    if (failure)
        std::rethrow_exception(failure);
    return rows;
}

// Every test gets a BackupService on the fixture's database, with device id "me" and the fixture's
// clock. Tests that need a second device open another database and build their own service.
class BackupTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        service = std::make_shared<BackupService>(db, QStringLiteral("me"), hlc);
    }

    // Clients, cases (one deleted) and documents, one of them large and one empty.
    void populate() const
    {
        // The five rows: client c1; cases k1 and k2, where k2 is deleted and comes from device b;
        // documents d1 (large) and d2 (empty blob). Stamps are "millis:counter:device", so
        // "30:0:a" is 30 ms from device a.
        put(QStringLiteral("clients"),
            { { QStringLiteral("id"), QStringLiteral("c1") },
                { QStringLiteral("updated_at"), QStringLiteral("30:0:a") },
                { QStringLiteral("device_id"), QStringLiteral("a") },
                { QStringLiteral("name"), QStringLiteral("عميل") },
                { QStringLiteral("type"), QStringLiteral("company") } });
        put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("10:0:a"), QStringLiteral("one")));
        put(QStringLiteral("cases"),
            caseValues(QStringLiteral("k2"), QStringLiteral("9:0:b"), QStringLiteral("gone"), /*deleted=*/true));
        // 300 × 1024 = 307,200 bytes, filled with a pattern that varies along the array rather
        // than one repeated byte. This makes a cut or shifted blob show up in the row comparison.
        QByteArray large(qsizetype(300) * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char((i * 7) ^ (i >> 8));
        put(QStringLiteral("documents"), documentValues(QStringLiteral("d1"), QStringLiteral("11:0:a"), large));
        // An empty blob must come back as an empty blob, not be dropped, so d2 still counts among
        // the five rows.
        put(QStringLiteral("documents"),
            documentValues(QStringLiteral("d2"), QStringLiteral("12:0:a"), QByteArray("")));
    }

    // ++exports_ gives each call its own file (backup-1.db, backup-2.db, …), so two exports in one
    // test never overwrite each other.
    QString exported(const QString& password = kPassword)
    {
        QString path = file(QStringLiteral("backup-%1.db").arg(++exports_));
        await(service->exportTo(path, password));
        return path;
    }

    std::shared_ptr<BackupService> service;
    int exports_ = 0;
};

TEST_F(BackupTest, RoundTripKeepsEveryRowWithItsStampAndFlag)
{
    populate();
    // The export happens before the live rows are read, so the comparison at the end also shows
    // that exporting changed nothing in the live database.
    const QString backup = exported();
    const QList<RowChange> live = rowsOf(db);
    ASSERT_EQ(live.size(), 5);

    auto fresh = open(QStringLiteral("fresh.db"));
    // A second device ("other") on a fresh database, sharing the fixture clock. Every row of the
    // backup is new to it, so the import counts 5.
    BackupService freshService(fresh, QStringLiteral("other"), hlc);
    EXPECT_EQ(await(freshService.importFrom(backup, kPassword)), 5);
    EXPECT_EQ(rowsOf(fresh), live);
    // Again, and into the database it came from: nothing is newer.
    EXPECT_EQ(await(freshService.importFrom(backup, kPassword)), 0);
    // Importing a backup into the database it was made from writes nothing, because every row it
    // holds has the same stamp as the live one.
    EXPECT_EQ(await(service->importFrom(backup, kPassword)), 0);

    // Read directly, the backup holds the same rows with the same stamps and flags, so importing
    // did not rewrite the stamps.
    EXPECT_EQ(rowsOfBackup(backup, kPassword), live);
}

TEST_F(BackupTest, AnEmptyDatabaseGivesABackupWithTheSchemaAndNoRows)
{
    // Exported with no populate(), so the live database has only its schema.
    const QString backup = exported();
    EXPECT_TRUE(rowsOfBackup(backup, kPassword).isEmpty());
    SqliteConnection raw = SqliteConnection::open(backup);
    raw.key(kPassword.toUtf8());
    // The backup records the current schema version, so an import can tell whether it needs
    // migrating.
    EXPECT_EQ(raw.query(QStringLiteral("PRAGMA user_version;")).row(0)[0], SqlValue(qint64(schema::kVersion)));
    // Counted from sqlite_master of the decrypted backup; an empty database still carries every
    // table.
    EXPECT_EQ(raw.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';")).rowCount(), 12);
}

// The backup is a copy of the file's pages: what the live file once held and no longer does must
// not come along, and the copy is one file.
TEST_F(BackupTest, ABackupCarriesNoDeletedBytesAndNoEarlierValues)
{
    populate();
    // "wiped-document-" is 15 characters, so this blob is 300,000 bytes, large enough to fill many
    // pages that later become free.
    const QByteArray wiped = QByteArray("wiped-document-").repeated(20000);
    put(QStringLiteral("documents"), documentValues(QStringLiteral("d3"), QStringLiteral("13:0:a"), wiped));
    // The long name (20 characters × 12 = 240) is the value the rename at the next statement
    // replaces.
    put(QStringLiteral("clients"),
        { { QStringLiteral("id"), QStringLiteral("c2") }, { QStringLiteral("updated_at"), QStringLiteral("31:0:a") },
            { QStringLiteral("device_id"), QStringLiteral("a") },
            { QStringLiteral("name"), QStringLiteral("earlier-client-name ").repeated(12) },
            { QStringLiteral("type"), QStringLiteral("individual") } });
    // As the program deletes a document, and as an edit renames a client.
    await(db->directStatement(QStringLiteral("UPDATE documents SET bytes = X'', size_bytes = 0 WHERE id = 'd3';")));
    // Both changes go through directStatement, so the old values stay behind only as free or
    // overwritten pages in the live file. The backup must still not carry them.
    await(db->directStatement(QStringLiteral("UPDATE clients SET name = 'renamed' WHERE id = 'c2';")));
    const QString backup = exported();
    // No -wal beside the backup: it is a single file, complete on its own.
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral("-wal")));
    EXPECT_EQ(rowsOfBackup(backup, kPassword), rowsOf(db));

    SqliteConnection raw = SqliteConnection::open(backup);
    raw.key(kPassword.toUtf8());
    // The backup uses the rollback journal mode "delete", not WAL, which is why no side file is
    // expected.
    EXPECT_EQ(raw.query(QStringLiteral("PRAGMA journal_mode;")).row(0)[0], SqlValue(QStringLiteral("delete")));
    // No free pages, so no page that once held deleted data is carried over unused.
    EXPECT_EQ(raw.query(QStringLiteral("PRAGMA freelist_count;")).row(0)[0], SqlValue(0));
    // Decrypted in place, the file's bytes are searched for what was deleted.
    ASSERT_EQ(sqlite3_rekey_v2(raw.handle(), "main", "", 0), SQLITE_OK);
    raw.close();
    const QByteArray plain = bytesOf(backup);
    ASSERT_TRUE(plain.startsWith("SQLite format 3"));
    // "renamed" must be found, so the search does work on the decrypted bytes. Only then do the
    // two absences below mean something.
    ASSERT_TRUE(plain.contains("renamed"));
    EXPECT_FALSE(plain.contains("wiped-document-"));
    EXPECT_FALSE(plain.contains("earlier-client-name"));
}

TEST_F(BackupTest, ImportMergesByStampAndRemovesNothing)
{
    populate();
    // The backup holds populate()'s rows. Every change below happens after it, with stamps 50, 51
    // and 52, newer than anything in the backup.
    const QString backup = exported();
    // After the backup: one case edited, one deleted, one added here.
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("50:0:a"), QStringLiteral("edited")));
    put(QStringLiteral("clients"),
        { { QStringLiteral("id"), QStringLiteral("c1") }, { QStringLiteral("updated_at"), QStringLiteral("51:0:a") },
            { QStringLiteral("device_id"), QStringLiteral("a") }, { QStringLiteral("name"), QStringLiteral("عميل") },
            { QStringLiteral("type"), QStringLiteral("company") }, { QStringLiteral("is_deleted"), qint64(1) } });
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k3"), QStringLiteral("52:0:a"), QStringLiteral("new")));
    // One row only the backup still has.
    await(db->directStatement(QStringLiteral("DELETE FROM documents WHERE id = 'd2';")));

    // Only d2 is written. The backup's k1 (stamp 10) and c1 (30) are older than the local ones (50
    // and 51). k3 is not in the backup and is left alone. Rows with equal stamps are skipped.
    EXPECT_EQ(await(service->importFrom(backup, kPassword)), 1);
    EXPECT_EQ(row(QStringLiteral("cases"), QStringLiteral("k1"))->value(QStringLiteral("subject")),
        SqlValue(QStringLiteral("edited")));
    EXPECT_EQ(
        row(QStringLiteral("clients"), QStringLiteral("c1"))->value(QStringLiteral("is_deleted")), SqlValue(qint64(1)));
    EXPECT_TRUE(row(QStringLiteral("cases"), QStringLiteral("k3")));
    EXPECT_TRUE(row(QStringLiteral("documents"), QStringLiteral("d2")));
}

// Lists refresh after an import as after a sync: into empty tables (rows copied as stored) and
// over rows already here (each judged), in one announcement, as remote.
TEST_F(BackupTest, AnImportAnnouncesTheTablesItWroteAsRemote)
{
    populate();
    const QString backup = exported();
    // The local k1 is set older (5) than the backup's (10), so importing into db rewrites only the
    // cases table.
    put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("5:0:a"), QStringLiteral("older")));
    auto fresh = open(QStringLiteral("fresh.db"));
    // The same import into two targets. For fresh, all three tables with rows are written; for db,
    // only cases.
    for (const auto& into : { fresh, db }) {
        // Recording starts before the import, so the one announcement it sends is caught.
        Recorder<TableUpdate> updates(into->tableUpdates());
        EXPECT_GT(await(BackupService(into, QStringLiteral("other")).importFrom(backup, kPassword)), 0);
        ASSERT_TRUE(updates.waitForCount(1));
        // One update naming all the tables written, marked remote and with an empty third part.
        const TableUpdate expected { into == fresh
                ? QSet<QString> { QStringLiteral("clients"), QStringLiteral("cases"), QStringLiteral("documents") }
                : QSet<QString> { QStringLiteral("cases") },
            UpdateOrigin::remote, {} };
        EXPECT_EQ(tablesOf(updates.last().value), expected);
    }
    // After the loop, db's k1 holds the backup's subject "one", because the backup's stamp 10
    // beats the local 5.
    EXPECT_EQ(row(QStringLiteral("cases"), QStringLiteral("k1"))->value(QStringLiteral("subject")),
        SqlValue(QStringLiteral("one")));
}

TEST_F(BackupTest, APasswordIsTakenAsTypedQuotesAndBlanksIncluded)
{
    populate();
    const QString backup = exported(kPassword);
    auto fresh = open(QStringLiteral("fresh.db"));
    BackupService freshService(fresh, QStringLiteral("other"));
    // trimmed() drops the trailing blank, giving "it's a secret"; that must fail. The untrimmed
    // password then imports all 5 rows.
    EXPECT_NE(failureOf(freshService.importFrom(backup, kPassword.trimmed())), QString());
    EXPECT_EQ(await(freshService.importFrom(backup, kPassword)), 5);
}

TEST_F(BackupTest, ImportRaisesTheClockToTheNewestRow)
{
    // The row's stamp is one minute past the test clock's now (kNow + 60,000 ms).
    put(QStringLiteral("cases"),
        caseValues(QStringLiteral("k1"), QStringLiteral("%1:0:a").arg(kNow + 60'000), QStringLiteral("s")));
    const QString backup = exported();
    auto fresh = open(QStringLiteral("fresh.db"));
    // A separate clock for the fresh database, built on the same time source, so only the import
    // can move it past kNow.
    const auto freshClock = std::make_shared<Hlc>(clock, QStringLiteral("other"));
    EXPECT_EQ(await(BackupService(fresh, QStringLiteral("other"), freshClock).importFrom(backup, kPassword)), 1);
    // The next tick is after the imported stamp, so the new device never stamps a row older than
    // one it has received.
    EXPECT_GT(freshClock->tick().millis(), kNow + 59'999);
}

QString journalModeOf(const AppDatabase& database)
{
    return await(database.directSelect(QStringLiteral("PRAGMA journal_mode;"))).front().first().text();
}

// A missing file counts as size 0, so the -wal check passes whether the log was emptied or
// removed.
qint64 sizeOf(const QString& path)
{
    return QFileInfo::exists(path) ? QFileInfo(path).size() : 0;
}

// The merged pages go straight into the file rather than into the log and again at its
// checkpoint; afterwards, whether the merge succeeded or failed, the file is on its log again.
TEST_F(BackupTest, AnImportWritesPastTheLogAndReturnsTheFileToIt)
{
    populate();
    const QString backup = exported();
    const QString freshPath = file(QStringLiteral("fresh.db"));
    auto fresh = open(QStringLiteral("fresh.db"));
    // The fresh database starts in WAL mode, so the checks after the import show the mode was
    // brought back.
    ASSERT_EQ(journalModeOf(*fresh), QStringLiteral("wal"));
    EXPECT_EQ(await(BackupService(fresh, QStringLiteral("other")).importFrom(backup, kPassword)), 5);
    EXPECT_EQ(journalModeOf(*fresh), QStringLiteral("wal"));
    // After the import the log is empty or absent, so the merged pages are in the main file
    // itself.
    EXPECT_EQ(sizeOf(freshPath + QStringLiteral("-wal")), 0);
    EXPECT_FALSE(QFile::exists(freshPath + QStringLiteral("-journal")));
    EXPECT_EQ(rowsOf(fresh), rowsOf(db));

    // A merge that fails half-way: a local row whose stamp does not parse stops it at that row.
    auto other = open(QStringLiteral("other.db"));
    // The local k1 has a stamp that cannot be parsed, so comparing it with the backup's k1 throws
    // during the merge.
    put(*other, QStringLiteral("cases"),
        caseValues(QStringLiteral("k1"), QStringLiteral("not a stamp"), QStringLiteral("local")));
    // The import fails with a note, yet the database must still end up back in WAL mode.
    EXPECT_NE(failureOf(BackupService(other, QStringLiteral("other")).importFrom(backup, kPassword)), QString());
    EXPECT_EQ(journalModeOf(*other), QStringLiteral("wal"));
    EXPECT_EQ(rowIn(*other, QStringLiteral("cases"), QStringLiteral("k1"))->value(QStringLiteral("subject")),
        SqlValue(QStringLiteral("local")));
    // The rows older than the one that failed are in.
    EXPECT_TRUE(rowIn(*other, QStringLiteral("cases"), QStringLiteral("k2")));

    // Holds nest: the log comes back with the last release only.
    await(other->holdRollbackJournal());
    await(other->holdRollbackJournal());
    EXPECT_EQ(journalModeOf(*other), QStringLiteral("truncate"));
    await(other->releaseRollbackJournal());
    EXPECT_EQ(journalModeOf(*other), QStringLiteral("truncate"));
    await(other->releaseRollbackJournal());
    EXPECT_EQ(journalModeOf(*other), QStringLiteral("wal"));
    // Both databases are closed before the raw connection opens the file, so no other connection
    // is holding it.
    await(fresh->close());
    await(other->close());

    // Another client opens what the import wrote, with the key alone.
    SqliteConnection raw = SqliteConnection::open(freshPath);
    // Opened with only the key, no extra settings. quick_check "ok" and the count of 2 documents
    // (d1, d2) show the file is whole and holds the imported rows.
    raw.key(QByteArray("test-key"));
    EXPECT_EQ(raw.query(QStringLiteral("PRAGMA quick_check;")).row(0)[0], SqlValue(QStringLiteral("ok")));
    EXPECT_EQ(raw.query(QStringLiteral("SELECT count(*) FROM documents;")).row(0)[0], SqlValue(2));
}

// One case of ImportRefusal. name becomes the test's suffix, make creates the bad file at the path
// given, password defaults to kPassword, and picked, when set, names a file other than the one
// make writes.
struct BadFile {
    const char* name;
    // Makes the file to import, given a good backup made with kPassword.
    std::function<void(const QString& path, const QString& good)> make;
    QString password = kPassword;
    // Picked instead of the file made, when set.
    const char* picked = nullptr;
};

// Uses lstat, so only a fifo at the path itself counts, not a link to one.
bool isFifo(const QString& path)
{
    struct stat info { };
    return lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// Creates a named pipe readable only by this user. An import that opens it for reading waits until
// a writer appears.
void makeFifo(const QString& path)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// QFile::link(target, path) makes path a symbolic link that leads to target.
void linkTo(const QString& path, const QString& target)
{
    ASSERT_TRUE(QFile::link(target, path));
}

class ImportRefusal : public BackupTest, public ::testing::WithParamInterface<BadFile> { };

// For each bad file, the import must fail with the project's own exception, change no row, leave
// the picked file unchanged and leave nothing in the temporary folder.
TEST_P(ImportRefusal, GivesTheNoteAndWritesNothing)
{
    // Every row of the good backup would be new here, were the file read.
    populate();
    const QString good = exported();
    // Every table is emptied after the export, so each row of the good backup would be new here.
    // Any row the import did read would show up against before.
    for (const auto& table : store->columns())
        await(db->directStatement(QStringLiteral("DELETE FROM %1;").arg(quoteIdentifier(table.first))));
    const QList<RowChange> before = rowsOf(db);
    const QString made = file(QStringLiteral("picked.db"));
    GetParam().make(made, good);
    const QString picked = GetParam().picked ? QString::fromUtf8(GetParam().picked) : made;
    // Only regular files are compared by bytes afterwards. A directory, a fifo, /dev/zero or a
    // missing path gets no byte check.
    const bool regular = QFileInfo(picked).isFile();
    const QByteArray pickedBytes = regular ? bytesOf(picked) : QByteArray();

    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // TMPDIR points to a private folder only while the import runs, so files the import makes
    // there are counted at the end. The old value is put back before any check can return early.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString failure = failureOf(service->importFrom(picked, GetParam().password));
    qputenv("TMPDIR", oldTemp);
    if (isFifo(picked)) {
        // An import that waits for a writer is let go, so the test ends.
        const int writer = ::open(QFile::encodeName(picked).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    EXPECT_NE(failure, QString());
    // failureOf prefixes anything that is not an AppException with "non-project exception", so
    // this check requires the import to report through the project's own error.
    EXPECT_FALSE(failure.startsWith(QStringLiteral("non-project exception"))) << failure.toStdString();
    EXPECT_EQ(rowsOf(db), before);
    if (regular) {
        EXPECT_EQ(bytesOf(picked), pickedBytes);
    }
    const QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

// The lambda turns each BadFile's name into the test name, such as
// Files/ImportRefusal.GivesTheNoteAndWritesNothing/truncated.
INSTANTIATE_TEST_SUITE_P(Files, ImportRefusal,
    ::testing::Values(
        BadFile { "wrongPassword", [](const QString& path, const QString& good) { QFile::copy(good, path); },
            QStringLiteral("not it") },
        BadFile { "zeroBytes", [](const QString& path, const QString&) { writeBytes(path, {}); } },
        BadFile { "plainSqlite",
            [](const QString& path, const QString&) {
                // Opened without a key, so this database is plain, unencrypted SQLite with a table
                // named like a real one.
                SqliteConnection plain = SqliteConnection::open(path);
                plain.execScript(QStringLiteral("CREATE TABLE cases (id TEXT); INSERT INTO cases VALUES ('x');"));
            } },
        BadFile { "truncated",
            [](const QString& path, const QString& good) {
                // Keeps the first half of the good backup; a 40,960-byte file keeps its first
                // 20,480 bytes.
                const QByteArray bytes = bytesOf(good);
                writeBytes(path, bytes.left(bytes.size() / 2));
            } },
        // A good backup with bytes after its last page is no file SQLite writes.
        BadFile { "notWholePages",
            [](const QString& path, const QString& good) { writeBytes(path, bytesOf(good) + QByteArray(100, '\0')); } },
        // The documents, merged after the clients and the cases, are in the damaged last page.
        BadFile { "damagedLastPage",
            [](const QString& path, const QString& good) {
                QByteArray bytes = bytesOf(good);
                // Overwrites the final 4,096 bytes, starting at size − 4,096. This needs a good
                // backup of at least that size, which populate()'s 300 KB document provides.
                for (qsizetype i = bytes.size() - 4096; i < bytes.size(); ++i)
                    bytes[i] = char(i * 31);
                writeBytes(path, bytes);
            } },
        BadFile {
            "notADatabase", [](const QString& path, const QString&) { writeBytes(path, QByteArray(8192, 'x')); } },
        BadFile { "missing", [](const QString&, const QString&) {} },
        BadFile { "directory", [](const QString& path, const QString&) { ASSERT_TRUE(QDir().mkdir(path)); } },
        // With nobody writing, reading it would wait for ever.
        BadFile { "fifoWithoutWriter", [](const QString& path, const QString&) { makeFifo(path); } },
        // Endless zeros, picked by name or through a link.
        BadFile { "devZero", [](const QString&, const QString&) {}, kPassword, "/dev/zero" },
        BadFile {
            "linkToDevZero", [](const QString& path, const QString&) { linkTo(path, QStringLiteral("/dev/zero")); } }),
    [](const auto& info) { return std::string(info.param.name); });

// A link the user picks that leads to a backup is the backup.
TEST_F(BackupTest, ALinkToABackupImportsTheBackup)
{
    populate();
    const QString good = exported();
    const QString picked = file(QStringLiteral("link.db"));
    // picked is a symbolic link to the good backup. The import follows it and reads the backup,
    // unlike the /dev/zero link case.
    ASSERT_TRUE(QFile::link(good, picked));
    auto fresh = open(QStringLiteral("fresh.db"));
    EXPECT_EQ(await(BackupService(fresh, QStringLiteral("other")).importFrom(picked, kPassword)), 5);
}

// A backup of the cases table of schema version 9, written as that version wrote it.
void writeVersion9Backup(const QString& path, const QString& password)
{
    // Builds the old file directly with a keyed raw connection. It never goes through the service,
    // so no current migration touches it.
    SqliteConnection raw = SqliteConnection::open(path);
    raw.key(password.toUtf8());
    for (const TableInfo* table : schema::tables()) {
        const QString name = table->actualTableName();
        // These tables are left out of the version 9 file entirely.
        if (name == QStringLiteral("police_reports") || name.startsWith(QStringLiteral("company_")))
            continue;
        if (name == QStringLiteral("clients")) {
            raw.execScript(QStringLiteral(
                "CREATE TABLE \"clients\" (\"id\" TEXT NOT NULL, \"updated_at\" TEXT NOT NULL, \"device_id\" TEXT NOT "
                "NULL, \"is_deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_deleted\" IN (0, 1)), \"is_starred\" "
                "INTEGER NOT NULL DEFAULT 0 CHECK (\"is_starred\" IN (0, 1)), \"name\" TEXT NOT NULL, \"national_id\" "
                "TEXT NULL, \"phone\" TEXT NULL, \"email\" TEXT NULL, \"address\" TEXT NULL, \"type\" TEXT NOT NULL, "
                "\"notes\" TEXT NULL, PRIMARY KEY (\"id\"));"));
        } else if (name == QStringLiteral("cases")) {
            raw.execScript(QStringLiteral(
                "CREATE TABLE \"cases\" (\"id\" TEXT NOT NULL, \"updated_at\" TEXT NOT NULL, \"device_id\" TEXT NOT "
                "NULL, \"is_deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_deleted\" IN (0, 1)), \"is_starred\" "
                "INTEGER NOT NULL DEFAULT 0 CHECK (\"is_starred\" IN (0, 1)), \"file_number\" TEXT NULL, "
                "\"case_number\" TEXT NULL, \"year\" INTEGER NULL, \"circuit\" TEXT NULL, \"court\" TEXT NOT NULL, "
                "\"case_type\" TEXT NOT NULL, \"subject\" TEXT NULL, \"client_id\" TEXT NULL, \"client_role\" TEXT NOT "
                "NULL, \"opponent_name\" TEXT NULL, \"opponent_role\" TEXT NULL, \"status\" TEXT NOT NULL, "
                "\"fee_amount\" REAL NULL, PRIMARY KEY (\"id\"));"));
        } else {
            // Every other table uses today's statement.
            raw.execScript(table->createStatement());
        }
    }
    // Only the columns that are NOT NULL without a default are given; the rest take their
    // defaults.
    raw.execute(QStringLiteral("INSERT INTO clients (id, updated_at, device_id, name, type) VALUES "
                               "('c9', '5:0:old', 'old', 'Client', 'individual');"));
    raw.execute(
        QStringLiteral("INSERT INTO cases (id, updated_at, device_id, year, court, case_type, client_role, "
                       "status) VALUES ('k9', '6:0:old', 'old', 2019, 'appeal', 'civil', 'plaintiff', 'judged');"));
    // Set last, after the tables and rows, so the file reports version 9 to the import.
    raw.execScript(QStringLiteral("PRAGMA user_version = 9;"));
}

TEST_F(BackupTest, AnOlderBackupIsMigratedInACopyAndMerged)
{
    const QString picked = file(QStringLiteral("v9.db"));
    writeVersion9Backup(picked, kPassword);
    const QByteArray before = bytesOf(picked);
    // Two rows, c9 and k9, both new to the fixture database.
    EXPECT_EQ(await(service->importFrom(picked, kPassword)), 2);
    // The picked file's bytes are unchanged, so the migration ran on a copy and not on the user's
    // file.
    EXPECT_EQ(bytesOf(picked), before);
    // year was stored as the integer 2019 and comes back as the text "2019" after migration into
    // the current schema.
    EXPECT_EQ(row(QStringLiteral("cases"), QStringLiteral("k9"))->value(QStringLiteral("year")),
        SqlValue(QStringLiteral("2019")));
    EXPECT_TRUE(row(QStringLiteral("clients"), QStringLiteral("c9")));
}

TEST_F(BackupTest, ANewerBackupKeepsItsVersionAndItsFile)
{
    populate();
    const QString picked = exported();
    {
        // A scope closes the raw connection before the bytes are read, so the snapshot holds
        // everything it wrote.
        SqliteConnection raw = SqliteConnection::open(picked);
        raw.key(kPassword.toUtf8());
        // An extra column and user_version 13 make the file look newer than this program's schema.
        raw.execScript(QStringLiteral("ALTER TABLE cases ADD COLUMN later_column TEXT; PRAGMA user_version = 13;"));
    }
    const QByteArray before = bytesOf(picked);
    auto fresh = open(QStringLiteral("fresh.db"));
    // The newer file still imports its 5 rows, and its bytes stay as they were.
    EXPECT_EQ(await(BackupService(fresh, QStringLiteral("o")).importFrom(picked, kPassword)), 5);
    EXPECT_EQ(bytesOf(picked), before);
}

// Both ways of putting a built backup in place: copied into a file beside the target, or moved.
using PutInPlace = void (*)(const QString&, const QString&, const std::function<void()>&);

// Members are set up in declaration order: dir is created first, so source and target name files
// inside it. moves tells which of the two functions this instance tests, since the number of files
// left afterwards depends on it.
class ReplaceFileAtomically : public ::testing::TestWithParam<PutInPlace> {
protected:
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("new"));
    const QString target = dir.filePath(QStringLiteral("target"));
    const PutInPlace put = GetParam();
    const bool moves = put == &moveFileAtomically;
};

TEST_P(ReplaceFileAtomically, ReplacesTheWholeFile)
{
    // 3 << 20 is 3 MiB, more than a single small write.
    const QByteArray bytes(3 << 20, 'n');
    writeBytes(source, bytes);
    writeBytes(target, "old");
    // An empty function means no hook runs during the replace.
    put(source, target, {});
    EXPECT_EQ(bytesOf(target), bytes);
    // A move leaves only the target (1 file). A copy leaves both source and target (2 files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), moves ? 1 : 2);
    // A failure before the bytes replace the target leaves it as it was, and no stray file.
    writeBytes(source, bytes);
    writeBytes(target, "old");
    // The hook throws before the target is replaced. The exception must reach the caller, and the
    // directory must still hold only source and target.
    EXPECT_THROW(put(source, target, [] { throw BackupFileException(QStringLiteral("stop")); }), BackupFileException);
    EXPECT_EQ(bytesOf(target), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_P(ReplaceFileAtomically, AProcessKilledBeforeTheRenameLeavesTheOldTarget)
{
    writeBytes(source, QByteArray(1 << 20, 'n'));
    writeBytes(target, "old backup");
    // In the child, the hook kills the process with SIGKILL partway through, so no handler or
    // cleanup code runs. _exit(0) is reached only if the hook never ran, and it skips test and Qt
    // teardown in the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            put(source, target, [] { raise(SIGKILL); });
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFSIGNALED shows the child really died from the signal, so the target check covers a death
    // in the middle of the replace.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(bytesOf(target), QByteArray("old backup"));
}

TEST_P(ReplaceFileAtomically, ATargetOnAnotherFileSystemGetsTheWholeFile)
{
    // /dev/shm is memory, not the disk the temporary folder is on.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/backup-XXXXXX"));
    if (!elsewhere.isValid())
        GTEST_SKIP() << "no /dev/shm";
    const QString far = elsewhere.filePath(QStringLiteral("target"));
    const QByteArray bytes(2 << 20, 'f');
    writeBytes(source, bytes);
    writeBytes(far, "old");
    put(source, far, {});
    EXPECT_EQ(bytesOf(far), bytes);
    // Only the target is left in the other folder; no temporary file remains there.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files).size(), 1);
}

TEST_P(ReplaceFileAtomically, TheTargetIsForThisUserAloneWhateverTheUmaskOrTheOldFile)
{
    // With umask 022, new files would get 0644. The source, and the existing target, are also set
    // to 0644 before each put.
    const Umask mask(022);
    const QString fresh = dir.filePath(QStringLiteral("fresh"));
    // Once over an existing 0644 target and once onto a path that does not exist yet. Both must
    // end up 0600.
    for (const QString& to : { target, fresh }) {
        writeBytes(source, "new");
        chmod(QFile::encodeName(source).constData(), 0644);
        if (to == target) {
            writeBytes(target, "old");
            chmod(QFile::encodeName(target).constData(), 0644);
        }
        put(source, to, {});
        EXPECT_EQ(bytesOf(to), QByteArray("new"));
        EXPECT_EQ(modeOf(to), 0600u) << to.toStdString();
    }
}

// Each test runs once with the copy function and once with the move function.
INSTANTIATE_TEST_SUITE_P(CopyAndMove, ReplaceFileAtomically,
    ::testing::Values(PutInPlace(&replaceFileAtomically), PutInPlace(&moveFileAtomically)));

// --- The flows the settings screen runs ---

class BackupFlowTest : public BackupTest {
protected:
    void SetUp() override
    {
        // For every flow test, TMPDIR points at a private folder, so leftInTemp() sees anything
        // the flows leave there.
        BackupTest::SetUp();
        ASSERT_TRUE(temp.isValid());
        oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
        keys = std::make_shared<MemoryKeyStore>();
        container = std::make_unique<di::ProviderContainer>();
        container->overrideWithValue(appDatabaseProvider, db);
        container->overrideWithValue(deviceIdProvider, QStringLiteral("me"));
        // The clock is captured by copy, so the provider hands out the fixture's clock for as long
        // as the container lives.
        container->overrideWith(clockProvider, [c = clock](di::Ref) -> std::shared_ptr<const Clock> { return c; });
        // The same MemoryKeyStore is kept in keys, so tests can read and change what the flows
        // store through it.
        container->overrideWithValue(keyStoreProvider, std::shared_ptr<KeyStore>(keys));
    }
    void TearDown() override
    {
        // The container is destroyed first, so everything it built is gone before TMPDIR is
        // restored.
        container.reset();
        qputenv("TMPDIR", oldTemp);
    }

    // What the save dialog answers.
    ChooseBackupTarget answering(const std::optional<QString>& path)
    {
        // Records the name the flow proposes in proposedName and answers with path. std::nullopt
        // stands for a cancelled dialog. The lambda captures this, so it must not outlive the
        // fixture.
        return [this, path](QString proposed) -> QCoro::Task<std::optional<QString>> {
            proposedName = proposed;
            co_return path;
        };
    }
    QStringList leftInTemp() const { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QTemporaryDir temp;
    QByteArray oldTemp;
    std::shared_ptr<MemoryKeyStore> keys;
    std::unique_ptr<di::ProviderContainer> container;
    QString proposedName;
};

TEST_F(BackupFlowTest, ExportSavesTheFileWhereChosenAndRecordsWhenItStarted)
{
    populate();
    const QString target = file(QStringLiteral("chosen.db"));
    // The chosen target gets the backup, and the flow returns the saved note.
    EXPECT_EQ(await(exportBackup(*container, kPassword, answering(target))), kBackupSavedNote);
    // The proposed name carries kNow's date as yyyy-MM-dd.
    EXPECT_EQ(proposedName,
        QStringLiteral("bervasto-backup-%1.db")
            .arg(QDateTime::fromMSecsSinceEpoch(kNow).date().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(rowsOfBackup(target, kPassword), rowsOf(db));
    // last_backup_at is stored as kNow in local time, to the millisecond.
    EXPECT_EQ(keys->values.value(QStringLiteral("last_backup_at")),
        QDateTime::fromMSecsSinceEpoch(kNow).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    EXPECT_TRUE(leftInTemp().isEmpty()) << leftInTemp().join(u' ').toStdString();
    // The provider loads asynchronously, so the loop spins until it stops loading. The value then
    // holds kNow twice wrapped in std::optional.
    ASSERT_TRUE(spinUntil([&] { return !container->read(lastBackupAtProvider).loading; }));
    EXPECT_EQ(container->read(lastBackupAtProvider).value,
        std::optional(std::optional(QDateTime::fromMSecsSinceEpoch(kNow))));
}

TEST_F(BackupFlowTest, AnExistingTargetIsReplacedWhole)
{
    populate();
    const QString target = file(QStringLiteral("existing.db"));
    // An existing 100,000-byte file at the target must be replaced as a whole, not partly
    // overwritten.
    writeBytes(target, QByteArray(100'000, 'o'));
    EXPECT_EQ(await(exportBackup(*container, kPassword, answering(target))), kBackupSavedNote);
    EXPECT_EQ(rowsOfBackup(target, kPassword).size(), 5);
    // Nothing of the save is left beside it.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files))
        EXPECT_FALSE(name.startsWith(QStringLiteral("existing.db."))) << name.toStdString();
}

TEST_F(BackupFlowTest, CancellingTheSaveDialogRecordsNothingAndLeavesNothing)
{
    // A cancelled dialog gives no note at all, and nothing is recorded or written.
    EXPECT_EQ(await(exportBackup(*container, kPassword, answering(std::nullopt))), std::nullopt);
    EXPECT_FALSE(keys->values.contains(QStringLiteral("last_backup_at")));
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(BackupFlowTest, AFailureGivesTheNoteAndKeepsTheLastBackupTime)
{
    keys->values.insert(QStringLiteral("last_backup_at"), QStringLiteral("2025-01-01T10:00:00.000"));
    // The folder does not exist, so writing the backup fails.
    const QString unreachable = file(QStringLiteral("no-such-folder/backup.db"));
    EXPECT_EQ(await(exportBackup(*container, kPassword, answering(unreachable))), kBackupNotSavedNote);
    EXPECT_EQ(keys->values.value(QStringLiteral("last_backup_at")), QStringLiteral("2025-01-01T10:00:00.000"));
    EXPECT_TRUE(leftInTemp().isEmpty());
    // A key store that fails on the record is a failure too.
    keys->failure = QStringLiteral("keyring locked");
    EXPECT_EQ(await(exportBackup(*container, kPassword, answering(file(QStringLiteral("b.db"))))), kBackupNotSavedNote);
}

// The file's identity and bytes, to tell whether anything wrote to it or put another in its place.
struct FileState {
    // The inode shows whether the file was replaced, even if the new one has the same bytes; the
    // bytes show whether it was written to.
    ino_t inode = 0;
    QByteArray bytes;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// A missing file gives {0, empty bytes}, so a file that disappears differs from its earlier state.
FileState stateOf(const QString& path)
{
    struct stat info { };
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { info.st_ino, bytesOf(path) };
}

TEST_F(BackupFlowTest, AnExportOntoTheOpenDatabaseOrItsSideFilesIsRefusedAndWritesNothing)
{
    populate();
    const QString live = db->path();
    const QString wal = live + QStringLiteral("-wal");
    const QString shm = live + QStringLiteral("-shm");
    // Both side files exist, so the database is in WAL mode and the -wal and -shm targets name
    // real files.
    ASSERT_TRUE(QFile::exists(wal) && QFile::exists(shm));
    const QString folder = QFileInfo(live).absolutePath();
    const QString name = QFileInfo(live).fileName();
    // Other names of the same files: a hard link, a symbolic link, a link to the folder, and
    // spellings that lead through "." and "..".
    const QString hard = file(QStringLiteral("hard.db"));
    const QString soft = file(QStringLiteral("soft.db"));
    const QString folderLink = file(QStringLiteral("folder-link"));
    // A hard link shares the live file's inode, so the refusal must rest on the file's identity
    // and not on its name.
    ASSERT_EQ(link(QFile::encodeName(live).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(wal).constData(), QFile::encodeName(soft).constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(folder).constData(), QFile::encodeName(folderLink).constData()), 0);
    // Nine names: the three live files, the journal name, the hard link, the symbolic link to the
    // log, the -shm through the folder link, the file through "/./", and the -wal through "/../".
    const QStringList targets { live, wal, shm, live + QStringLiteral("-journal"), hard, soft,
        folderLink + u'/' + name + QStringLiteral("-shm"), folder + QStringLiteral("/./") + name,
        folder + QStringLiteral("/../") + QFileInfo(folder).fileName() + u'/' + name + QStringLiteral("-wal") };
    const QList<RowChange> rows = rowsOf(db);
    for (const QString& target : targets) {
        // The live file and its log are compared by inode and bytes. The -shm is compared by inode
        // only, not by its bytes.
        const FileState before[] = { stateOf(live), stateOf(wal) };
        const ino_t shmInode = stateOf(shm).inode;
        // Each of these targets is refused with the own-database note.
        EXPECT_EQ(await(exportBackup(*container, kPassword, answering(target))), kBackupOwnDatabaseNote)
            << target.toStdString();
        EXPECT_EQ(stateOf(live), before[0]) << target.toStdString();
        EXPECT_EQ(stateOf(wal), before[1]) << target.toStdString();
        EXPECT_EQ(stateOf(shm).inode, shmInode) << target.toStdString();
        // The export must not create a rollback journal beside the live file either.
        EXPECT_FALSE(QFile::exists(live + QStringLiteral("-journal"))) << target.toStdString();
        EXPECT_FALSE(keys->values.contains(QStringLiteral("last_backup_at"))) << target.toStdString();
        EXPECT_TRUE(leftInTemp().isEmpty()) << target.toStdString();
    }
    // The file opens again as the next start opens it, with every row.
    container.reset();
    await(db->close());
    db.reset();
    store.reset();
    service.reset();
    auto reopened = open();
    EXPECT_EQ(rowsOf(reopened), rows);
}

TEST_F(BackupFlowTest, ANameBesideTheDatabaseIsSavedAsAnyOther)
{
    populate();
    // These names only resemble the side files (".copy", "-wal.db", " -shm" with a blank); none is
    // a real side file, so each is saved normally.
    for (const QString& suffix : { QStringLiteral(".copy"), QStringLiteral("-wal.db"), QStringLiteral(" -shm") }) {
        const QString target = db->path() + suffix;
        EXPECT_EQ(await(exportBackup(*container, kPassword, answering(target))), kBackupSavedNote)
            << suffix.toStdString();
        EXPECT_EQ(rowsOfBackup(target, kPassword).size(), 5) << suffix.toStdString();
    }
}

// Whichever way it reaches the place chosen (renamed there, or copied onto another file system),
// new or over a file open to others, a saved backup is for this user alone, whatever the umask.
TEST_F(BackupFlowTest, TheSavedBackupIsReadableByThisUserAlone)
{
    populate();
    const Umask mask(022);
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/backup-XXXXXX"));
    // targets[1] already exists and is readable by all (0644).
    QStringList targets { file(QStringLiteral("new.db")), file(QStringLiteral("open-to-all.db")) };
    writeBytes(targets[1], "old");
    chmod(QFile::encodeName(targets[1]).constData(), 0644);
    // The other file system adds one new target and one existing 0644 target (targets[3]).
    if (elsewhere.isValid()) { // memory, not the disk the temporary folder is on
        targets << elsewhere.filePath(QStringLiteral("new.db")) << elsewhere.filePath(QStringLiteral("old.db"));
        writeBytes(targets[3], "old");
        chmod(QFile::encodeName(targets[3]).constData(), 0644);
    }
    for (const QString& target : targets) {
        EXPECT_EQ(await(exportBackup(*container, kPassword, answering(target))), kBackupSavedNote)
            << target.toStdString();
        EXPECT_EQ(modeOf(target), 0600u) << target.toStdString();
        EXPECT_EQ(rowsOfBackup(target, kPassword).size(), 5) << target.toStdString();
    }
    // The skip comes after the loop, so the targets on the temporary folder's own file system are
    // still checked.
    if (!elsewhere.isValid())
        GTEST_SKIP() << "no /dev/shm: only the rename onto one file system was shown";
}

TEST_F(BackupFlowTest, ImportGivesTheCountOrTheOneFailureNote)
{
    populate();
    const QString backup = exported();
    auto fresh = open(QStringLiteral("fresh.db"));
    // A fresh container on the fresh database, with device "other"; no clock or key store override
    // is given.
    container.reset();
    container = std::make_unique<di::ProviderContainer>();
    container->overrideWithValue(appDatabaseProvider, fresh);
    container->overrideWithValue(deviceIdProvider, QStringLiteral("other"));
    // The note carries the count in Arabic-Indic digits: 5 the first time, then 0 because nothing
    // in the backup is newer.
    EXPECT_EQ(await(importBackup(*container, backup, kPassword)), QStringLiteral("تم استيراد ٥ عنصر"));
    EXPECT_EQ(await(importBackup(*container, backup, kPassword)), QStringLiteral("تم استيراد ٠ عنصر"));
    // A wrong password gives the single import-failed note instead of the error's own text.
    EXPECT_EQ(await(importBackup(*container, backup, QStringLiteral("wrong"))), kBackupImportFailedNote);
    EXPECT_TRUE(leftInTemp().isEmpty());
}

// Run only with the temporary folder on a small private tmpfs that keeps every access time
// (with_small_temp.sh): a file larger than the room there is refused before a byte of it is read.
TEST_F(BackupTest, BackupSpaceAFileLargerThanTheTemporaryRoomIsRefusedUnread)
{
    const QString temp = QDir::tempPath();
    // 2 << 30 bytes is 2 GiB, more than the small temporary folder can hold.
    constexpr qint64 kSize = qint64(2) << 30;
    ASSERT_LT(QStorageInfo(temp).bytesAvailable(), kSize)
        << "the temporary folder " << temp.toStdString() << " has room for 2 GB: run under with_small_temp.sh";
    // Sets the access time to one second after the epoch and leaves the modification time alone
    // (UTIME_OMIT). The returned check is true once any read moves the access time off that value.
    const auto readSince = [](const QString& path) {
        // An access time before the file was written: the next read moves it.
        const timespec times[2] = { { 1, 0 }, { 0, UTIME_OMIT } };
        EXPECT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return [path] {
            struct stat info { };
            return stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_atim.tv_sec != 1;
        };
    };
    const QString control = file(QStringLiteral("control"));
    writeBytes(control, QByteArray(4096, 'x'));
    const auto controlRead = readSince(control);
    // The control file is read once. If its access time did not move, the folder does not record
    // reads, and the later "not read" check would prove nothing.
    bytesOf(control);
    ASSERT_TRUE(controlRead()) << "the temporary folder keeps no access times";

    const QString picked = file(QStringLiteral("zeros.db"));
    {
        QFile zeros(picked);
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        // resize sets the length without writing any data, so the file is 2 GiB of zeros.
        ASSERT_TRUE(zeros.resize(kSize));
    }
    const auto pickedRead = readSince(picked);
    const QStringList before = QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString failure = failureOf(service->importFrom(picked, kPassword));
    EXPECT_NE(failure, QString());
    EXPECT_FALSE(failure.startsWith(QStringLiteral("non-project exception"))) << failure.toStdString();
    // The access time is unchanged, so the import refused the file from its size before opening it
    // for reading.
    EXPECT_FALSE(pickedRead()) << "the file was read";
    // The listing of the temporary folder is the same as before, so no partial copy was left
    // there.
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST(BackupPassword, AnEmptyAnswerIsACancel)
{
    // No answer, a null string and an empty string all count as a cancel. A single blank is a
    // password and is kept.
    EXPECT_EQ(acceptedBackupPassword(std::nullopt), std::nullopt);
    EXPECT_EQ(acceptedBackupPassword(QString()), std::nullopt);
    EXPECT_EQ(acceptedBackupPassword(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(acceptedBackupPassword(QStringLiteral(" ")), std::optional(QStringLiteral(" ")));
}

TEST(BackupSchedule, FileNameAndStoredTime)
{
    EXPECT_EQ(backupFileName(QDate(2025, 3, 5)), QStringLiteral("bervasto-backup-2025-03-05.db"));
    // The year is not padded to four digits: 987 stays "987".
    EXPECT_EQ(backupFileName(QDate(987, 11, 23)), QStringLiteral("bervasto-backup-987-11-23.db"));
    const QDateTime at(QDate(2025, 3, 5), QTime(14, 7, 9, 123), Qt::LocalTime);
    EXPECT_EQ(lastBackupText(at), QStringLiteral("2025-03-05T14:07:09.123"));
    // Whole seconds still print three digits of milliseconds: .000.
    EXPECT_EQ(lastBackupText(at.addMSecs(-123)), QStringLiteral("2025-03-05T14:07:09.000"));
    EXPECT_EQ(parseLastBackup(lastBackupText(at)), at);
    // Text that does not parse, and empty text, give no time instead of a wrong one.
    EXPECT_EQ(parseLastBackup(u"yesterday"), std::nullopt);
    EXPECT_EQ(parseLastBackup(u""), std::nullopt);
}

struct DueCase {
    const char* name;
    // Adds one case.
    bool withCase;
    // Adds one session, and no case, clients or other rows.
    bool withSessionOnly;
    // Left out when nullopt, so the key store has no last_backup_at at all.
    std::optional<QString> stored; // "last_backup_at"
    bool due;
};

class BackupDue : public BackupFlowTest, public ::testing::WithParamInterface<DueCase> { };

QString agoText(qint64 millis)
{
    // The stored text for a time millis before the test clock's now.
    return lastBackupText(QDateTime::fromMSecsSinceEpoch(SyncTest::kNow - millis));
}

TEST_P(BackupDue, FollowsTheThirtyDayRule)
{
    const DueCase& c = GetParam();
    if (c.withCase)
        put(QStringLiteral("cases"), caseValues(QStringLiteral("k1"), QStringLiteral("1:0:a"), QStringLiteral("s")));
    if (c.withSessionOnly)
        put(QStringLiteral("sessions"),
            { { QStringLiteral("id"), QStringLiteral("s1") }, { QStringLiteral("updated_at"), QStringLiteral("1:0:a") },
                { QStringLiteral("device_id"), QStringLiteral("a") },
                { QStringLiteral("case_id"), QStringLiteral("k") }, { QStringLiteral("date"), qint64(1) },
                { QStringLiteral("decision"), QStringLiteral("none") } });
    if (c.stored)
        keys->values.insert(QStringLiteral("last_backup_at"), *c.stored);
    // Reads backupDueProvider on every pass, and waits until the cases, clients and last-backup
    // providers are no longer loading, before comparing.
    ASSERT_TRUE(spinUntil([&] {
        container->read(backupDueProvider);
        return !container->read(allCasesProvider).loading && !container->read(allClientsProvider).loading
            && !container->read(lastBackupAtProvider).loading;
    }));
    EXPECT_EQ(container->read(backupDueProvider), c.due);
}

// 30 days in milliseconds: 2,592,000,000.
constexpr qint64 kThirtyDays = 30LL * 24 * 60 * 60 * 1000;

// Together these show the rule: a backup is due only when there is at least one case and the last
// backup time is missing, cannot be parsed, or lies more than exactly thirty days before now.
// Sessions alone never make it due.
INSTANTIATE_TEST_SUITE_P(Cases, BackupDue,
    ::testing::Values(DueCase { "nothingNeverBackedUp", false, false, std::nullopt, false },
        DueCase { "onlySessions", false, true, std::nullopt, false },
        DueCase { "casesNeverBackedUp", true, false, std::nullopt, true },
        DueCase { "casesUnreadableTime", true, false, QStringLiteral("soon"), true },
        DueCase { "exactlyThirtyDays", true, false, agoText(kThirtyDays), false },
        DueCase { "thirtyDaysAndAMoment", true, false, agoText(kThirtyDays + 1), true },
        DueCase { "yesterday", true, false, agoText(qint64(24) * 60 * 60 * 1000), false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bervasto::test
