// The database key, opening the file, the set-up step, wrong keys, and the worker.
#include "db_test_support.h"

#include "core/db/database_key.h"
#include "core/db/sqlite.h"
#include "core/db/statement_gate.h"
#include "support/memory_key_store.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <thread>

#include <sys/stat.h>

namespace bervasto::test {
namespace {

using ::testing::StartsWith;

// A first call stores a new key under db_key. 44 characters ending in '=' is the base64 form of 32
// bytes: 32 bytes make ten full three-byte groups plus two leftover bytes, so eleven groups of
// four characters, and the short last group is padded with one '='. The strict decode then
// confirms the 32.
TEST(DatabaseKeyTest, FirstRunMakesAndStoresA44CharacterKey)
{
    app();
    MemoryKeyStore store;
    const QString key = await(getOrCreateDatabaseKey(store));
    EXPECT_EQ(key.size(), 44);
    EXPECT_TRUE(key.endsWith(u'='));
    EXPECT_EQ(QByteArray::fromBase64(key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).size(), 32);
    EXPECT_EQ(store.values.value(QStringLiteral("db_key")), key);
    // Second run: the same key, nothing written.
    const int writes = store.writes;
    EXPECT_EQ(await(getOrCreateDatabaseKey(store)), key);
    EXPECT_EQ(store.writes, writes);
    // Two fresh keys differ, so newDatabaseKey does not return a fixed value.
    EXPECT_NE(newDatabaseKey(), newDatabaseKey());
}

// An empty stored string counts as no key. It is overwritten with a fresh 44-character key rather
// than returned.
TEST(DatabaseKeyTest, EmptyStoredKeyIsReplaced)
{
    app();
    MemoryKeyStore store;
    store.values.insert(QStringLiteral("db_key"), QString());
    const QString key = await(getOrCreateDatabaseKey(store));
    EXPECT_EQ(key.size(), 44);
    EXPECT_EQ(store.values.value(QStringLiteral("db_key")), key);
}

// The store's failure message comes back unchanged as the failure of getOrCreateDatabaseKey. The
// write count stays at 0, so no key is saved after the read fails.
TEST(DatabaseKeyTest, StoreFailuresPropagateAndNoKeyIsMade)
{
    app();
    MemoryKeyStore store;
    store.failure = QStringLiteral("keyring locked");
    EXPECT_EQ(failureOf(getOrCreateDatabaseKey(store)), QStringLiteral("keyring locked"));
    EXPECT_EQ(store.writes, 0);
}

// Adds nothing to DbTest. The tests below use its dir_, file() and open() helpers.
class OpeningTest : public DbTest { };

TEST_F(OpeningTest, OpensInTheDocumentsFolderAtTheFirstStatement)
{
    // Both variables are saved so they can be put back at the end. A null XDG_CONFIG_HOME means it
    // was unset, which is why the end unsets it instead of setting it to an empty value.
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
    // With HOME and XDG_CONFIG_HOME inside the temporary folder, QStandardPaths resolves the
    // documents folder there, and the assertion checks this before anything is written.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(documents.startsWith(dir_.path())) << documents.toStdString();
    const QString path = documents + QStringLiteral("/bervasto.db");

    MemoryKeyStore store;
    const QString key = await(getOrCreateDatabaseKey(store));
    // Opening is lazy: openAppDatabase returns before the file or its folder exist, and the first
    // statement creates both.
    auto db = await(openAppDatabase(key));
    EXPECT_FALSE(QFile::exists(path)) << "nothing is opened before the first statement";
    EXPECT_FALSE(QDir(documents).exists()) << "the folder is made with the file";
    EXPECT_EQ(db->path(), path);
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    EXPECT_TRUE(QFile::exists(path));
    // The first handle is released before the second open, so the stored key has to open the file
    // already on disk.
    db.reset();

    // Second run: the stored key opens the same file.
    auto again = await(openAppDatabase(await(getOrCreateDatabaseKey(store))));
    EXPECT_EQ(await(again->select(again->clients()).get()).size(), 1);
    again.reset();
    qputenv("HOME", home);
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
}

TEST_F(OpeningTest, WrongKeyFailsEveryStatementWithTheKeysNote)
{
    {
        // Written with the key "right" and released at the end of the block, so the later open
        // with "wrong" meets an existing encrypted file with one row.
        auto db = open(QStringLiteral("k.db"), QStringLiteral("right"));
        await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    }
    // The file's bytes are captured so the failed statements can be shown to write nothing to it.
    const QByteArray before = [&] {
        QFile f(file(QStringLiteral("k.db")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto db = open(QStringLiteral("k.db"), QStringLiteral("wrong"));
    // Never SQLite's English: the note says the key or the file's beginning, and what to do.
    const QString message = UnreadableDatabaseException::noteFor(UnreadableDatabaseException::Kind::keyOrFirstPage);
    // A read, a write, a direct query and newestStamp each report the same note.
    EXPECT_EQ(failureOf(db->select(db->clients()).get()), message);
    EXPECT_EQ(failureOf(db->into(db->clients()).insert(sampleClient(QStringLiteral("c2")))), message);
    EXPECT_EQ(failureOf(db->directSelect(QStringLiteral("SELECT 1;"))), message);
    EXPECT_EQ(failureOf(db->newestStamp()), message);
    db.reset();
    QFile f(file(QStringLiteral("k.db")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before) << "the file is neither replaced nor changed";
}

TEST_F(OpeningTest, MissingEncryptionFailsEveryStatementWithTheStateError)
{
    auto db = openAppDatabaseAt(file(), QStringLiteral("key-4711"), QStringLiteral("PRAGMA bervasto_not_a_pragma;"));
    // Run twice, so the state error comes back on the second statement too, not only on the first.
    for (int i = 0; i < 2; ++i) {
        try {
            await(db->select(db->cases()).get());
            ADD_FAILURE() << "no failure";
        } catch (const DatabaseStateException& e) {
            EXPECT_THAT(e.message().toStdString(),
                StartsWith("Database encryption unavailable: SQLite3MultipleCiphers is not active. "));
            // One more sentence, for the developer.
            const QString rest = e.message().mid(QStringLiteral("Database encryption unavailable: "
                                                                "SQLite3MultipleCiphers is not active. ")
                                                     .size());
            EXPECT_TRUE(rest.endsWith(u'.'));
            EXPECT_EQ(rest.count(QStringLiteral(". ")), 0);
            // The key text must not show up in the message.
            EXPECT_FALSE(e.message().contains(QStringLiteral("4711")));
        }
    }
    // A connection built directly with encryptedNativeDatabase reports only the short sentence,
    // without the prefix the app database adds.
    auto backup = std::make_shared<AppDatabase>(encryptedNativeDatabase(
        file(QStringLiteral("b.db")), QStringLiteral("k"), QStringLiteral("PRAGMA nothing_here;")));
    EXPECT_EQ(
        failureOf(backup->select(backup->cases()).get()), QStringLiteral("SQLite3MultipleCiphers is not active."));
}

TEST_F(OpeningTest, SetUpFailureIsNotRememberedAndTheNextStatementOpensAgain)
{
    // A plain file where the database's folder should be: the folder cannot be made.
    const QString folder = file(QStringLiteral("folder"));
    {
        // A plain file with the folder's name makes creating folder/inner fail.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto db = openAppDatabaseAt(folder + QStringLiteral("/inner/x.db"), QStringLiteral("k"));
    // The recorder is attached before the first statement, so the announcement made after the
    // recovery is caught.
    Recorder<TableUpdate> updates(db->tableUpdates());
    EXPECT_EQ(failureOf(db->select(db->clients()).get()),
        UnreadableDatabaseException::noteFor(UnreadableDatabaseException::Kind::folderReadOnly));
    // Once the blocking file is gone, the next statement tries the whole opening again and
    // succeeds; failureOf gives an empty string when the task succeeds.
    ASSERT_TRUE(QFile::remove(folder));
    EXPECT_EQ(failureOf(db->select(db->clients()).get()), QString());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/inner/x.db")));
    // The lists that failed meanwhile read again: every table is announced, as rows received are.
    ASSERT_TRUE(updates.waitForCount(1));
    // Origin remote marks the recovery announcement the same way as received rows; the later write
    // carries origin local.
    TableUpdate every { {}, UpdateOrigin::remote, {} };
    for (const TableInfo* table : db->allTables())
        every.tables.insert(table->actualTableName());
    EXPECT_EQ(tablesOf(updates.last().value), every);
    // Only the opening after a failure announces: the next announcement is a write's own.
    await(db->directSelect(QStringLiteral("SELECT 1;")));
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    ASSERT_TRUE(updates.waitForCount(2));
    EXPECT_EQ(
        tablesOf(updates.events()[1].value), (TableUpdate { { QStringLiteral("clients") }, UpdateOrigin::local, {} }));
}

TEST_F(OpeningTest, KeysWithQuotesReachTheLibraryAsTheyAre)
{
    // The password holds single quotes, which would end an SQL string literal if they were put
    // into the text as they are.
    const QString password = QStringLiteral("it's a 'secret'");
    {
        auto backup = std::make_shared<AppDatabase>(encryptedNativeDatabase(file(QStringLiteral("b.db")), password));
        await(backup->into(backup->clients()).insert(sampleClient(QStringLiteral("c1"))));
        // After close, statements fail with the fixed closed message instead of opening the file
        // again.
        await(backup->close());
        EXPECT_EQ(failureOf(backup->select(backup->clients()).get()), QStringLiteral("The database is closed"));
    }
    // A file keyed through the pragma with the quotes doubled, as older builds did, opens with
    // the same password given as bytes.
    {
        SqliteConnection raw = SqliteConnection::open(file(QStringLiteral("pragma.db")));
        // The raw connection is closed at the end of its block, before the app database opens the
        // same file.
        raw.execScript(QStringLiteral("PRAGMA key = 'it''s a ''secret''';"));
        raw.execScript(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (42);"));
    }
    auto viaBytes = std::make_shared<AppDatabase>(encryptedNativeDatabase(file(QStringLiteral("pragma.db")), password));
    const auto rows = await(viaBytes->directSelect(QStringLiteral("SELECT x FROM t;")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("x"), SqlValue(42));

    // Reopening b.db with the same password gives back the row written before the close.
    auto reopened = std::make_shared<AppDatabase>(encryptedNativeDatabase(file(QStringLiteral("b.db")), password));
    EXPECT_EQ(await(reopened->select(reopened->clients()).get()).size(), 1);
    // The password "it" is only a prefix of the real one and must still fail. The message is
    // SQLite's own, unlike the note the app database gives.
    auto wrong
        = std::make_shared<AppDatabase>(encryptedNativeDatabase(file(QStringLiteral("b.db")), QStringLiteral("it")));
    // A backup's failure is the import's to name.
    EXPECT_EQ(failureOf(wrong->select(wrong->clients()).get()), QStringLiteral("file is not a database"));
}

TEST_F(OpeningTest, BackupConnectionRunsOnTheCallingThread)
{
    auto backup
        = std::make_shared<AppDatabase>(encryptedNativeDatabase(file(QStringLiteral("b.db")), QStringLiteral("p")));
    QThread* ran = nullptr;
    // The body records the thread it runs on. For a backup connection this is the test's own
    // thread, with no worker.
    await(backup->transaction([&ran](Transaction&) { ran = QThread::currentThread(); }));
    EXPECT_EQ(ran, QThread::currentThread());
    // The backup connection uses the delete journal. The main connection's file, by contrast, gets
    // -wal and -shm side files, as the permissions test shows.
    const auto mode = await(backup->directSelect(QStringLiteral("PRAGMA journal_mode;")));
    EXPECT_EQ(mode[0].first(), SqlValue(QStringLiteral("delete")));
}

TEST_F(OpeningTest, MainConnectionRunsEveryJobOnOneWorkerInIssueOrder)
{
    auto db = open();
    // Issue everything at once; each count must see exactly the inserts issued before it.
    std::vector<QCoro::Task<qint64>> inserts;
    std::vector<QCoro::Task<QList<SqlRow>>> counts;
    for (int i = 0; i < 50; ++i) {
        inserts.push_back(db->into(db->clients()).insert(sampleClient(QString::number(i))));
        counts.push_back(db->directSelect(QStringLiteral("SELECT count(*) AS n FROM clients;")));
    }
    for (int i = 0; i < 50; ++i) {
        await(std::move(inserts[size_t(i)]));
        EXPECT_EQ(await(std::move(counts[size_t(i)]))[0].value("n"), SqlValue(i + 1));
    }
    QThread* first = nullptr;
    QThread* second = nullptr;
    await(db->transaction([&first](Transaction&) { first = QThread::currentThread(); }));
    await(db->transaction([&second](Transaction&) { second = QThread::currentThread(); }));
    // Transactions run off the calling thread, and both run on the same worker thread.
    EXPECT_NE(first, QThread::currentThread());
    EXPECT_EQ(first, second);
    // Results come back on the calling thread.
    QThread* resumed = nullptr;
    // A coroutine is needed to observe which thread the code after co_await resumes on.
    auto check = [&]() -> QCoro::Task<void> {
        co_await db->select(db->clients()).get();
        resumed = QThread::currentThread();
    };
    await(check());
    EXPECT_EQ(resumed, QThread::currentThread());
}

TEST_F(OpeningTest, ErrorsNeverCarryBoundValues)
{
    auto db = open();
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("secret-id-4711"))));
    // The second plain insert of the same id fails. Its message must not be empty, yet it must
    // leave the id text out.
    const QString failure = failureOf(db->into(db->clients()).insert(sampleClient(QStringLiteral("secret-id-4711"))));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(failure.contains(QStringLiteral("4711")));
    // The statement gives only id and name, so it fails. The bound values must not appear in its
    // error.
    const QString direct
        = failureOf(db->directStatement(QStringLiteral("INSERT INTO clients (id, name) VALUES (?, ?);"),
            { QStringLiteral("pin-1234"), QStringLiteral("x") }));
    EXPECT_FALSE(direct.isEmpty());
    EXPECT_FALSE(direct.contains(QStringLiteral("1234")));
}

TEST_F(OpeningTest, TheFileItsCompanionsAndNewFoldersArePrivateToTheUser)
{
    // The database sits two levels below the temporary folder, so the opening has to create both
    // levels.
    const QString folder = dir_.filePath(QStringLiteral("new/Documents"));
    const QString path = folder + QStringLiteral("/bervasto.db");
    auto db = openAppDatabaseAt(path, QStringLiteral("k"));
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    // Returns the group and other permission bits, so a false result means none of them is set.
    const auto ownerOnly = [](const QString& file) {
        return QFile::permissions(file)
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                | QFile::ExeOther);
    };
    // After a write, the database, its -wal log and its -shm index all exist. Each must be
    // readable and writable by its owner, with no group or other bits.
    for (const QString& file : { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") }) {
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(QFile::permissions(file) & owner, owner) << file.toStdString();
        EXPECT_FALSE(ownerOnly(file)) << file.toStdString();
    }
    // Both folders the opening created also carry no group or other access.
    for (const QString& made : { folder, dir_.filePath(QStringLiteral("new")) })
        EXPECT_FALSE(ownerOnly(made)) << made.toStdString();
}

// A file an earlier run (or a restore, or a copy) left open to every local user, with its log
// and index still beside it, is made private with them when it is opened.
TEST_F(OpeningTest, AnExistingFileOpenToOthersIsMadePrivateWithItsSideFiles)
{
    // A 022 umask leaves new files readable by group and others, so the side files start out wide.
    // The old mask is restored at the end.
    const mode_t oldMask = umask(022);
    const QString path = file(QStringLiteral("wide.db"));
    const QString sides[] = { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") };
    {
        auto first = openAppDatabaseAt(path, QStringLiteral("k"));
        await(first->into(first->clients()).insert(sampleClient(QStringLiteral("c1"))));
    }
    // Another connection holds the log and the index open, as a program killed while writing
    // leaves them.
    SqliteConnection other = SqliteConnection::open(path);
    other.key(QByteArrayLiteral("k"));
    other.execute(QStringLiteral("UPDATE clients SET name = 'other' WHERE id = 'c1'"), {});
    // Returns the file's permission bits, or 0 if stat fails.
    const auto modeOf = [](const QString& name) {
        struct stat info { };
        return stat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
    };
    for (const QString& name : sides) {
        // Each file is first set to 0644, so the later change to 0600 can only come from the
        // opening.
        ASSERT_EQ(chmod(QFile::encodeName(name).constData(), 0644), 0) << name.toStdString();
        ASSERT_EQ(modeOf(name), 0644u);
    }
    // Opening while the other connection still holds the side files tightens all three to 0600,
    // owner read and write only, and still reads the single row.
    auto db = openAppDatabaseAt(path, QStringLiteral("k"));
    EXPECT_EQ(await(db->select(db->clients()).get()).size(), 1);
    for (const QString& name : sides)
        EXPECT_EQ(modeOf(name), 0600u) << name.toStdString();
    umask(oldMask);
}

TEST_F(OpeningTest, AStatementWaitsForAnotherConnectionsWriteInsteadOfFailing)
{
    // Two connections on one file, as a second program or a backup would hold it: the other's
    // write transaction holds the file for a moment; our write waits and then goes through.
    auto db = open();
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    SqliteConnection other = SqliteConnection::open(file());
    other.key(QByteArrayLiteral("test-key"));
    // BEGIN IMMEDIATE takes the write lock at once, so the insert below has to wait for it.
    other.execScript(QStringLiteral("BEGIN IMMEDIATE;"));
    other.execute(QStringLiteral("UPDATE clients SET name = 'other' WHERE id = 'c1'"), {});
    // The timer can only fire while await keeps the event loop running. It then commits, which
    // releases the lock.
    QTimer::singleShot(400, [&other] { other.execScript(QStringLiteral("COMMIT;")); });
    QElapsedTimer waited;
    waited.start();
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c2"))));
    // At least 300 ms, below the timer's 400, shows the insert waited on the lock. Reaching the
    // count of 2 shows the wait ended in success rather than an error.
    EXPECT_GE(waited.elapsed(), 300);
    EXPECT_EQ(await(db->select(db->clients()).get()).size(), 2);
}

TEST_F(OpeningTest, StatementsBehindAGateWaitUnopenedAndRunInOrderOnceReleased)
{
    // Released from the UI thread, from another thread (the render thread does), or by the
    // database's end (a start-up that fails drops it): until then nothing is opened, so no key is
    // derived and no file made; the worker never waits for ever.
    for (const char* releasedBy : { "release", "another thread", "end of the database" }) {
        SCOPED_TRACE(releasedBy);
        // Each way of releasing gets its own file; for example, "another thread" becomes
        // gated-another-thread.db.
        const QString path
            = file(QStringLiteral("gated-%1.db").arg(QString::fromLatin1(releasedBy).replace(u' ', u'-')));
        // The gate is shared between the test and the database, so either side can release it.
        auto gate = std::make_shared<StatementGate>();
        auto db = openAppDatabaseBehind(gate, path, QStringLiteral("test-key"));
        QCoro::Task<qint64> write = db->into(db->clients()).insert(sampleClient(QStringLiteral("c1")));
        QCoro::Task<QList<ClientRow>> read = db->select(db->clients()).get();
        // Even after settle(100), both tasks are still pending, no file exists and the gate is
        // still closed.
        settle(100);
        EXPECT_FALSE(write.isReady());
        EXPECT_FALSE(read.isReady());
        EXPECT_FALSE(QFile::exists(path)) << "nothing is opened while the gate holds";
        EXPECT_FALSE(gate->released());
        if (QByteArray(releasedBy) == "release") {
            // The gate is released twice; the second release is accepted, and the statements still
            // run in order afterwards.
            gate->release();
            gate->release();
        } else if (QByteArray(releasedBy) == "another thread") {
            // The release comes from a separate thread that is joined at once.
            std::thread([gate] { gate->release(); }).join();
        } else {
            // Dropping the database releases the gate by itself, so the queued write and read
            // still finish.
            db.reset();
            EXPECT_TRUE(gate->released());
        }
        await(std::move(write));
        // Issued after the write, so it sees it.
        EXPECT_EQ(await(std::move(read)).size(), 1);
        EXPECT_TRUE(QFile::exists(path));
    }
}

} // namespace
} // namespace bervasto::test
