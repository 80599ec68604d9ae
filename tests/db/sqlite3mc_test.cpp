// The process must run the encrypting SQLite: these checks fail against a plain SQLite.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

namespace {

// Owns one connection for a scope. The constructor opens it read-write and creates the file if
// absent, the destructor closes it, and copies are deleted so no two wrappers close the same
// handle. A failed open is only an EXPECT, so the test carries on with whatever handle came back.
struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const std::string& path)
    {
        const int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        EXPECT_EQ(rc, SQLITE_OK);
    }
    ~Db() { sqlite3_close_v2(handle); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void key(const std::string& key)
    {
        // The key goes in as bytes plus a length for the "main" schema, so quotes and NUL bytes
        // reach the cipher unchanged. Because this is an ASSERT in a void helper, a failure
        // returns from this helper only, not from the calling test.
        ASSERT_EQ(sqlite3_key_v2(handle, "main", key.data(), static_cast<int>(key.size())), SQLITE_OK);
    }

    // Runs sql; returns the error text, or "" on success. Collects the first column of each row.
    std::string exec(const char* sql, std::vector<std::string>* rows = nullptr)
    {
        char* error = nullptr;
        // A captureless lambda converts to the plain function pointer sqlite3_exec wants, and rows
        // arrives as its void* argument. Returning 0 keeps the rows coming. A NULL cell is stored
        // as the text "NULL", so it cannot be told apart from that string.
        auto collect = [](void* out, int, char** values, char**) {
            if (out)
                static_cast<std::vector<std::string>*>(out)->emplace_back(values[0] ? values[0] : "NULL");
            return 0;
        };
        const int rc = sqlite3_exec(handle, sql, collect, rows, &error);
        // Prefers the message sqlite3_exec allocated and falls back to the generic text for the
        // result code when none was set. sqlite3_free of a null pointer does nothing.
        std::string message = rc == SQLITE_OK ? "" : (error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        return message;
    }
};

TEST(Sqlite3mcTest, TheEncryptingEngineIsLinked)
{
    // The header's version must match the linked library's, so headers and library come from the
    // same build.
    EXPECT_STREQ(sqlite3_libversion(), SQLITE_VERSION);
    EXPECT_EQ(std::string(SQLITE3MC_VERSION_STRING), "SQLite3 Multiple Ciphers 2.3.5");

    Db db(":memory:");
    std::vector<std::string> rows;
    EXPECT_EQ(db.exec("PRAGMA cipher;", &rows), "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "chacha20");
}

TEST(Sqlite3mcTest, KeyedFileOpensOnlyWithItsKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("keyed.db")).toStdString();
    // A key with a quote and a NUL byte: keys travel as bytes, never inside SQL text.
    const std::string right("s3cr'et\0key", 11);
    {
        // Each block closes its connection before the next one opens the same file, so every open
        // reads the file as the block before left it.
        Db db(path);
        db.key(right);
        ASSERT_EQ(db.exec("CREATE TABLE t(x TEXT); INSERT INTO t VALUES ('hello');"), "");
    }
    {
        Db db(path);
        db.key(right);
        std::vector<std::string> rows;
        ASSERT_EQ(db.exec("SELECT x FROM t;", &rows), "");
        EXPECT_EQ(rows, std::vector<std::string> { "hello" });
    }
    {
        Db db(path);
        db.key("another key");
        // A wrong key and a missing key are refused the same way, on the first read, with the same
        // error text.
        EXPECT_EQ(db.exec("SELECT x FROM t;"), "file is not a database");
    }
    {
        Db db(path); // no key at all
        EXPECT_EQ(db.exec("SELECT x FROM t;"), "file is not a database");
    }
}

TEST(Sqlite3mcTest, FileOnDiskHoldsNoPlainText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secret.db"));
    {
        Db db(file.toStdString());
        db.key("k");
        ASSERT_EQ(db.exec("CREATE TABLE t(x TEXT); INSERT INTO t VALUES ('findable-marker-text');"), "");
    }
    // The connection closed at the brace above, so the bytes read here are the file as it was left
    // on disk.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_GT(bytes.size(), 0);
    EXPECT_FALSE(bytes.contains("findable-marker-text"));
    // A plain SQLite file starts with this header text; its absence shows that the first page is
    // enciphered too.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
}

TEST(Sqlite3mcTest, TemporaryStoreStaysInMemory)
{
    Db db(":memory:");
    std::vector<std::string> rows;
    ASSERT_EQ(db.exec("PRAGMA temp_store;", &rows), "");
    // SQLITE_TEMP_STORE=3 forces memory whatever the pragma says; the compile option shows it.
    rows.clear();
    // compile_options returns one option per row, without the SQLITE_ prefix, and rows collects
    // them for has to search.
    ASSERT_EQ(db.exec("PRAGMA compile_options;", &rows), "");
    const auto has
        = [&](const std::string& option) { return std::find(rows.begin(), rows.end(), option) != rows.end(); };
    EXPECT_TRUE(has("TEMP_STORE=3"));
    EXPECT_TRUE(has("THREADSAFE=1"));
    EXPECT_TRUE(has("OMIT_LOAD_EXTENSION"));
    EXPECT_TRUE(has("DQS=0"));
}

} // namespace
