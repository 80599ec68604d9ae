/*
 * Tests the documents feature against a real database: the record carries only a description, the
 * controller enforces an exact byte limit and stores the real length, a deletion keeps the row
 * with its bytes emptied, and a case's list is newest first and skips rows it cannot read.
 * DocumentsTest writes through the controller and reads back through the repository and raw SQL,
 * so both layers are checked on the same rows. DocumentStatementsTest opens its own connection and
 * hooks SQLite's statement trace and page-miss counter into it. With these it shows that listing
 * queries never select the bytes column and that a cold listing reads only a few pages.
 */
#include "core/db/database_connection.h"
#include "core/db/open_database.h"
#include "features/documents/application/documents_controller.h"
#include "features/documents/data/documents_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFileInfo>

#include <mutex>
#include <string>
#include <vector>

namespace bervasto {
namespace {

using test::localTime;

// The default of 3 bytes matches the default "abc" that add() stores.
Document documentOf(const QString& caseId, const QString& name, const QDateTime& addedAt, qint64 sizeBytes = 3)
{
    return Document::create(caseId, name, sizeBytes, addedAt, QStringLiteral("application/pdf"));
}

TEST(DocumentTest, CreateGivesAnUnstarredDocumentWithoutItsBytes)
{
    const Document d
        = Document::create(QStringLiteral("c1"), QStringLiteral("a.pdf"), 12, localTime(2024, 1, 1), std::nullopt);
    EXPECT_TRUE(test::isUuidV4(d.id));
    EXPECT_EQ(d.toString(),
        QStringLiteral("Document(id: %1, caseId: c1, fileName: a.pdf, sizeBytes: 12, addedAt: 2024-01-01 "
                       "00:00:00.000, mimeType: null, isStarred: false)")
            .arg(d.id));
}

// True only when `record.bytes` compiles for T, so the static_assert below fails the build if
// Document ever gains a bytes member.
template <typename T> constexpr bool holdsBytes = requires(const T& record)
{
    record.bytes;
};
static_assert(!holdsBytes<Document>, "a document record never holds its bytes");

class DocumentsTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<DocumentsRepository>();
        controller = std::make_shared<DocumentsController>(repo);
    }
    // Sizes the document from the bytes actually given, so declared and stored size agree. It
    // awaits the write so that later reads see it, and returns the record with its generated id.
    Document add(const QString& caseId, const QString& name, const QDateTime& addedAt,
        const QByteArray& bytes = QByteArrayLiteral("abc")) const
    {
        Document d = documentOf(caseId, name, addedAt, bytes.size());
        test::await(controller->add(d, bytes));
        return d;
    }
    static QStringList names(const QList<Document>& documents)
    {
        QStringList out;
        for (const Document& d : documents)
            out.append(d.fileName);
        return out;
    }
    // The stored type and length of the bytes: "blob" and 0 for an empty BLOB.
    std::pair<QString, qint64> storedBytes(const QString& id) const
    {
        // typeof and length show how SQLite holds the column: a NULL would give "null" and no
        // length, so "blob" with 0 tells an empty BLOB from absent bytes. rows.value(0) yields an
        // empty row when the id is not found.
        const QList<SqlRow> rows = test::await(database->directSelect(
            QStringLiteral("SELECT typeof(\"bytes\") AS t, length(\"bytes\") AS n FROM \"documents\" WHERE \"id\" = ?"),
            { SqlValue(id) }));
        return { rows.value(0).value(QStringLiteral("t")).text(), rows.value(0).value(QStringLiteral("n")).integer() };
    }

    std::shared_ptr<DocumentsRepository> repo;
    std::shared_ptr<DocumentsController> controller;
};

TEST_F(DocumentsTest, TheSizeLimitHoldsToTheByte)
{
    struct Case {
        qint64 size;
        bool accepted;
    };
    // Two cases straddle the limit: exactly kMaxDocumentBytes is stored and read back unchanged,
    // while one byte more is refused.
    for (const Case& c : { Case { kMaxDocumentBytes, true }, Case { kMaxDocumentBytes + 1, false } }) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes(c.size, 'x');
        const Document d = documentOf(QStringLiteral("c1"), QStringLiteral("big.pdf"), localTime(2024, 1, 1), c.size);
        // The call itself does not throw; the refusal surfaces only when the task is awaited
        // below.
        auto adding = controller->add(d, bytes);
        if (c.accepted) {
            test::await(std::move(adding));
            EXPECT_EQ(test::await(controller->bytesOf(d.id)), bytes);
            continue;
        }
        try {
            test::await(std::move(adding));
            ADD_FAILURE() << "an oversized document was stored";
        } catch (const DocumentTooLargeException& e) {
            EXPECT_EQ(e.byteCount(), 5'242'881);
            EXPECT_EQ(e.message(), QStringLiteral("Document too large: 5242881 bytes (max 5242880)"));
        }
        // A refused document leaves no row behind.
        EXPECT_FALSE(rowOf(database->documents(), d.id));
    }
    // After both cases only the accepted document's row exists.
    EXPECT_EQ(rowCount(database->documents()), 1);
}

TEST_F(DocumentsTest, TheStoredSizeIsTheLengthOfTheBytes)
{
    // The declared 999 is ignored: the controller stores the length of the bytes given, 5.
    const Document d = documentOf(QStringLiteral("c1"), QStringLiteral("a.pdf"), localTime(2024, 1, 1), 999);
    test::await(controller->add(d, QByteArrayLiteral("12345")));
    EXPECT_EQ(rowOf(database->documents(), d.id)->sizeBytes, 5);
    // The listing shows the record exactly as added, except that sizeBytes is 5.
    EXPECT_EQ(test::firstValue(repo->watchByCase(QStringLiteral("c1"))), QList { d.copyWith({ .sizeBytes = 5 }) });

    // An empty file is an empty BLOB, read back as empty bytes.
    const Document empty = add(QStringLiteral("c1"), QStringLiteral("empty.txt"), localTime(2024, 1, 2), {});
    EXPECT_EQ(storedBytes(empty.id), std::make_pair(QStringLiteral("blob"), qint64(0)));
    // The optional tells stored-but-empty (present and empty) from never stored (nullopt, as
    // checked at the end of the next test).
    const std::optional<QByteArray> read = test::await(controller->bytesOf(empty.id));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEmpty());
}

TEST_F(DocumentsTest, ADeletionEmptiesTheBytesAndKeepsTheDescription)
{
    const Document d = add(QStringLiteral("c1"), QStringLiteral("a.pdf"), localTime(2024, 1, 1));
    // Removal is soft: the row stays, marked isDeleted, with its bytes emptied and its size
    // zeroed, while every other field equals the added record.
    test::await(controller->remove(d.id));

    const std::optional<QByteArray> bytes = test::await(controller->bytesOf(d.id));
    ASSERT_TRUE(bytes); // empty, not absent
    EXPECT_TRUE(bytes->isEmpty());
    EXPECT_EQ(storedBytes(d.id), std::make_pair(QStringLiteral("blob"), qint64(0)));
    const auto row = rowOf(database->documents(), d.id);
    EXPECT_TRUE(row->isDeleted);
    EXPECT_EQ(DocumentsRepository::toEntity(*row), d.copyWith({ .sizeBytes = qint64(0) }));
    // Deleted rows drop out of the case's list.
    EXPECT_TRUE(test::firstValue(repo->watchByCase(QStringLiteral("c1"))).isEmpty());
    EXPECT_EQ(test::await(controller->bytesOf(QStringLiteral("never stored"))), std::nullopt);
}

TEST_F(DocumentsTest, ACaseListsItsLiveDocumentsNewestFirst)
{
    add(QStringLiteral("c1"), QStringLiteral("old"), localTime(2023, 5, 1));
    add(QStringLiteral("c1"), QStringLiteral("new"), localTime(2024, 5, 1, 10, 0));
    // Shares its time with "new", so the order of these two is unspecified; the check below
    // compares the first two as a set and only the older ones by position.
    add(QStringLiteral("c1"), QStringLiteral("same second"), localTime(2024, 5, 1, 10, 0));
    add(QStringLiteral("c1"), QStringLiteral("middle"), localTime(2024, 1, 1));
    // Belongs to another case and must not appear in c1's list.
    add(QStringLiteral("c2"), QStringLiteral("other case"), localTime(2025, 1, 1));

    const QStringList listed = names(test::firstValue(repo->watchByCase(QStringLiteral("c1"))));
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.begin() + 2), (QSet<QString> { "new", "same second" }));
    EXPECT_EQ(listed.mid(2), (QStringList { "middle", "old" }));
}

// A document row that cannot be read (text where its date belongs) leaves the case's list, which
// still shows the others.
TEST_F(DocumentsTest, AnUnreadableDocumentIsLeftOutOfItsCasesList)
{
    add(QStringLiteral("c1"), QStringLiteral("kept"), localTime(2024, 5, 1));
    const Document bad = add(QStringLiteral("c1"), QStringLiteral("bad"), localTime(2024, 6, 1));
    // Written past the repository: added_at becomes text that cannot be read as a date, and the
    // listing must skip that row rather than fail the stream.
    direct(QStringLiteral("UPDATE documents SET added_at = 'later' WHERE id = ?"), { SqlValue(bad.id) });
    EXPECT_EQ(names(test::firstValue(repo->watchByCase(QStringLiteral("c1")))), QStringList { "kept" });
}

// Every statement the database's connection prepares, as SQLite traces it.
class StatementTrace {
public:
    // The callback for SQLITE_TRACE_STMT, where the last argument is the statement's SQL text. It
    // runs on the connection's worker thread, hence the mutex it shares with take() on the test
    // thread.
    static int onStatement(unsigned, void* context, void*, void* sql)
    {
        auto* self = static_cast<StatementTrace*>(context);
        const std::lock_guard lock(self->mutex_);
        self->statements_.emplace_back(static_cast<const char*>(sql));
        return 0;
    }
    // Copies and clears under one lock, so each call returns only what was prepared since the
    // previous call.
    QStringList take()
    {
        const std::lock_guard lock(mutex_);
        QStringList out;
        for (const std::string& s : statements_)
            out.append(QString::fromStdString(s));
        statements_.clear();
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> statements_;
};

class DocumentStatementsTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        // A database of its own, over a connection the test can reach to trace it.
        options.path = QFileInfo(file(QStringLiteral("traced.db"))).absoluteFilePath();
        options.key = QByteArrayLiteral("trace-key");
        options.writeAheadLog = true;
        connection = std::make_shared<DatabaseConnection>(DatabaseConnection::Thread::worker, options);
        // Replaces the fixture's database, so the repository made below runs its statements on the
        // traced connection.
        database = std::make_shared<AppDatabase>(connection);
        // The hook is installed on the connection's own thread and holds a raw pointer to the
        // member trace, so TearDown must remove it before the fixture is destroyed.
        test::await(connection->run<void>([trace = &trace](JobContext& context) {
            sqlite3_trace_v2(context.sqlite.handle(), SQLITE_TRACE_STMT, &StatementTrace::onStatement, trace);
        }));
        repo = make<DocumentsRepository>();
    }
    void TearDown() override
    {
        test::await(connection->run<void>(
            [](JobContext& context) { sqlite3_trace_v2(context.sqlite.handle(), 0, nullptr, nullptr); }));
    }
    // Keeps only SELECTs naming the quoted documents table, dropping writes and queries of other
    // tables.
    static QStringList selectsOf(const QStringList& statements)
    {
        QStringList out;
        for (const QString& s : statements) {
            if (s.startsWith(QStringLiteral("SELECT")) && s.contains(QStringLiteral("\"documents\"")))
                out.append(s);
        }
        return out;
    }

    StatementTrace trace;
    ConnectionOptions options;
    std::shared_ptr<DatabaseConnection> connection;
    std::shared_ptr<DocumentsRepository> repo;
};

TEST_F(DocumentStatementsTest, NoListQuerySelectsTheBytes)
{
    const Document first = documentOf(QStringLiteral("c1"), QStringLiteral("a.pdf"), localTime(2024, 1, 1));
    test::await(repo->add(first, QByteArrayLiteral("abc")));
    // Discards the statements of setup and the first add.
    trace.take();

    test::Recorder<QList<Document>> listed(repo->watchByCase(QStringLiteral("c1")));
    ASSERT_TRUE(listed.waitForCount(1));
    const Document second = documentOf(QStringLiteral("c1"), QStringLiteral("b.pdf"), localTime(2024, 2, 1));
    test::await(repo->add(second, QByteArrayLiteral("def")));
    // The second emission comes from the watch re-running after the write, so the listing holds at
    // least the first run and the re-run.
    ASSERT_TRUE(listed.waitForCount(2)); // the re-run after a write
    EXPECT_EQ(listed.last().value->size(), 2);
    const QStringList listing = selectsOf(trace.take());

    ASSERT_GE(listing.size(), 2);
    for (const QString& sql : listing) {
        EXPECT_FALSE(sql.contains(QStringLiteral("\"bytes\""))) << sql.toStdString();
        // added_at confirms that these are the listing's queries.
        EXPECT_TRUE(sql.contains(QStringLiteral("\"added_at\""))) << sql.toStdString();
    }

    // Only the one read of a document's bytes selects them.
    EXPECT_EQ(test::await(repo->bytesOf(first.id)), QByteArrayLiteral("abc"));
    const QStringList reading = selectsOf(trace.take());
    ASSERT_EQ(reading.size(), 1);
    EXPECT_TRUE(reading[0].contains(QStringLiteral("\"bytes\"")));
    // The bytes read selects the bytes alone, not the description columns.
    EXPECT_FALSE(reading[0].contains(QStringLiteral("\"file_name\"")));
}

// The pages a connection has read from the file (or its log) since the last call.
qint64 takePagesRead(DatabaseConnection& connection)
{
    // SQLITE_DBSTATUS_CACHE_MISS read with the reset flag set, so the count covers only what was
    // read since the previous call, and the counter starts again at zero. It runs on the
    // connection's thread through run().
    return test::await(connection.run<qint64>([](JobContext& context) {
        int current = 0;
        int highwater = 0;
        sqlite3_db_status(context.sqlite.handle(), SQLITE_DBSTATUS_CACHE_MISS, &current, &highwater, 1);
        return qint64(current);
    }));
}

// The first listing after start-up, on a connection that has read nothing but its opening: a
// case's documents come without reading their rows (where each row's last column lies behind
// its bytes) or the other cases' rows, so a case of large scans lists as fast as one of notes.
TEST_F(DocumentStatementsTest, AColdListOfACaseReadsNoneOfTheDocumentsRows)
{
    // 600 rows of 8 KiB each: even indexes go to c1 and odd ones to c2, each a minute after the
    // one before.
    constexpr int kEach = 300;
    const QByteArray scan(qsizetype(8) * 1024, 'x');
    // The rows are inserted in one transaction straight into the table, past the repository.
    test::await(database->transaction([&scan](Transaction& tx) {
        for (int i = 0; i < 2 * kEach; ++i)
            tx.into(DocumentsTable())
                .insert(DocumentsCompanion::insert({ .id = QStringLiteral("d%1").arg(i),
                    .updatedAt = QStringLiteral("%1:0:dev").arg(1000 + i),
                    .deviceId = QStringLiteral("dev"),
                    // The two cases' rows interleave, as documents added over the years do.
                    .caseId = i % 2 ? QStringLiteral("c2") : QStringLiteral("c1"),
                    .fileName = QStringLiteral("scan-%1.png").arg(i),
                    .mimeType = QStringLiteral("image/png"),
                    .sizeBytes = qint64(scan.size()),
                    .bytes = scan,
                    .addedAt = localTime(2024, 1, 1).addSecs(qint64(i) * 60) }));
    }));
    // d10 is even, so c1 lists 300 - 1 = 299 documents.
    test::await(repo->deleteById(QStringLiteral("d10")));

    // A new connection starts with an empty page cache. The SELECT 1 opens it, and the counter is
    // then reset, so the later count covers the listing alone.
    auto fresh = std::make_shared<DatabaseConnection>(DatabaseConnection::Thread::worker, options);
    auto freshDatabase = std::make_shared<AppDatabase>(fresh);
    const DocumentsRepository freshRepo(freshDatabase, hlc, test::kDevice);
    test::await(freshDatabase->directSelect(QStringLiteral("SELECT 1")));
    takePagesRead(*fresh);

    const QList<Document> listed = test::firstValue(freshRepo.watchByCase(QStringLiteral("c1")));
    const qint64 pages = takePagesRead(*fresh);

    ASSERT_EQ(listed.size(), kEach - 1);
    // The newest c1 row is d598 (2 * 300 - 2) and the oldest is d0.
    EXPECT_EQ(listed.first().id, QStringLiteral("d%1").arg(2 * kEach - 2));
    EXPECT_EQ(listed.last().id, QStringLiteral("d0"));
    for (qsizetype i = 1; i < listed.size(); ++i)
        ASSERT_GT(listed[i - 1].addedAt, listed[i].addedAt) << "newest first";
    EXPECT_EQ(listed.first().fileName, QStringLiteral("scan-%1.png").arg(2 * kEach - 2));
    EXPECT_EQ(listed.first().sizeBytes, scan.size());
    EXPECT_EQ(listed.first().mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(listed.first().caseId, QStringLiteral("c1"));
    // Eight rows of these fit a page of the table; an entry of the list's columns is a tenth of
    // one: reading the rows takes every page of both cases.
    EXPECT_LT(pages, kEach / 10) << "the listing read the table's pages";
    // The second connection is closed before the fixture ends.
    test::await(freshDatabase->close());
}

} // namespace
} // namespace bervasto
