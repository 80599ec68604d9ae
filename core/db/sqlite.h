#pragma once

#include "core/db/sql_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace bervasto {

class SqliteConnection;
class SqliteStatement;

// The tables a statement wrote, and per table the rowids of the rows it wrote where they are
// known: a table missing from `rowids` had more rows written than are worth listing.
struct RecordedWrites {
    static constexpr qsizetype kMostRowids = 256;

    QSet<QString> tables;
    QHash<QString, QSet<qint64>> rowids;

    // Adds what a later statement of the same job wrote.
    void unite(const RecordedWrites& other);
    void clear()
    {
        tables.clear();
        rowids.clear();
    }
};

// One column of a statement's current row, read in place: what SqlValue offers, without a copy.
class SqliteCell {
public:
    SqliteCell(const SqliteStatement& statement, int index);
    struct TextCache;
    SqlValue::Type type() const { return type_; }
    bool isNull() const { return type_ == SqlValue::Type::null; }
    qint64 integer() const;
    double real() const;
    QString text() const;
    // The text's UTF-8 bytes, valid until the statement moves on.
    QByteArrayView utf8() const;
    // A zero-length BLOB is an empty, present byte string.
    QByteArray blob() const;

private:
    sqlite3_value* value_;
    TextCache* cache_;
    int index_;
    SqlValue::Type type_;
};

// One prepared statement. Move-only; finalised when destroyed.
class SqliteStatement {
public:
    SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    int parameterCount() const;
    // Binds every positional parameter; the number of values must match the statement's.
    void bindAll(const QList<SqlValue>& values);
    void bind(int index, const SqlValue& value); // 1-based, as SQLite counts

    // Runs to the next row: true when a row is ready, false when done.
    bool step();
    int columnCount() const;
    QString columnName(int index) const;
    SqlValue column(int index) const;
    SqliteCell cell(int index) const { return SqliteCell(*this, index); }
    void reset();
    // The first `count` cells of the current row as bytes (type, then the value's own bytes): two
    // rows pack alike exactly when their stored values are the same.
    void packCells(int count, std::string& out) const;
    // Compares the first `count` cells of the current row with cells packed by packCells: bit i
    // is set when cell i differs (cells from the 64th on share the last bit).
    quint64 differingCells(int count, std::string_view packed) const;
    // Orders cell `index` of two rows packed by packCells as SQLite orders stored values without a
    // collation: NULL, then numbers by value, then text and blobs by their bytes. Negative, zero or
    // positive; `isNull` tells whether each is NULL.
    static int comparePackedCells(std::string_view a, std::string_view b, int index, bool& aNull, bool& bNull);
    // From now on, a short text equal to one this statement read recently in the same column
    // comes back as the same (implicitly shared) QString: lists repeat device ids, years,
    // courts and clients, and each copy would be an allocation.
    void shareRepeatedTexts();

private:
    friend class SqliteConnection;
    friend class SqliteCell;
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt);
    [[noreturn]] void fail(int rc) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::unique_ptr<SqliteCell::TextCache> textCache_;
};

// Rows of one query: column names, then the values row after row.
struct SqlResult {
    QStringList columns;
    std::vector<SqlValue> values; // columns.size() values per row

    qsizetype rowCount() const { return columns.isEmpty() ? 0 : qsizetype(values.size()) / columns.size(); }
    const SqlValue* row(qsizetype index) const { return values.data() + index * columns.size(); }
    QList<SqlRow> toRows() const;
};

// One SQLite connection. Move-only; closed when destroyed. Not thread-safe: one thread uses it.
// Every failure throws DatabaseException with SQLite's message.
class SqliteConnection {
public:
    SqliteConnection() = default;
    // How long a statement waits for another connection's lock before it fails as busy.
    static constexpr int kBusyTimeoutMs = 5000;
    // Opens (creating if missing, private to the user) the file read-write.
    static SqliteConnection open(const QString& path);
    SqliteConnection(SqliteConnection&& other) noexcept;
    SqliteConnection& operator=(SqliteConnection&& other) noexcept;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection();

    bool isOpen() const { return db_ != nullptr; }
    void close();

    // Hands the pass phrase to the encrypting library as bytes: it never appears in SQL text.
    void key(const QByteArray& passphrase);

    SqliteStatement prepare(const QString& sql);
    // Runs every statement of the text, without parameters.
    void execScript(const QString& sql);
    // Runs one statement with its parameters; returns the number of rows changed.
    qint64 execute(const QString& sql, const QList<SqlValue>& args = {});
    SqlResult query(const QString& sql, const QList<SqlValue>& args = {});
    // Calls onRow with the values of every row, in column order.
    void forEachRow(const QString& sql, const QList<SqlValue>& args, const std::function<void(const SqlValue*)>& onRow);
    // Calls onRow with the statement on each row, to read its cells in place.
    void forEachStatementRow(
        const QString& sql, const QList<SqlValue>& args, const std::function<void(const SqliteStatement&)>& onRow);

    qint64 lastInsertRowid() const;
    qint64 changes() const;
    bool inTransaction() const;

    // While recording, the names of the tables that rows were inserted into, updated or deleted
    // from are collected, with the rowids of those rows while they are few.
    void startRecordingWrites();
    RecordedWrites takeRecordedWrites();

    // From now on a statement that would write fails with `reason` before it runs, and SQLite
    // itself is told to take no writes (a damaged file is never written into).
    void refuseWrites(const QString& reason);

    sqlite3* handle() const { return db_; }

    // A scalar SQL function of `argCount` arguments, callable from SQL text only (not from a
    // schema's triggers or views), until removed; an exception it throws fails the statement.
    using Function = std::function<SqlValue(const SqlValue* args)>;
    void defineFunction(const QString& name, int argCount, Function function);
    void removeFunction(const QString& name, int argCount);

private:
    explicit SqliteConnection(sqlite3* db);
    [[noreturn]] void fail(int rc) const;
    void installHook();

    [[noreturn]] void refuse() const;

    sqlite3* db_ = nullptr;
    QString refusal_;
    struct Recorder {
        bool recording = false;
        RecordedWrites writes;
        qint64 rows = 0; // the hook's calls
        qint64 changesBefore = 0;
    };
    std::unique_ptr<Recorder> recorder_;
};

// Doubles every double quote: for names the code itself supplies, never for values.
QString quoteIdentifier(QStringView name);

} // namespace bervasto
