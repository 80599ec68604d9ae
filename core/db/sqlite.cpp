#include "core/db/sqlite.h"

#include "core/db/database_errors.h"

#include <sqlite3.h>

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace bervasto {

namespace {

QString errorText(sqlite3* db, int rc)
{
    // sqlite3_errmsg describes the last failure on the connection; without one, the code's text.
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

int errorCode(sqlite3* db, int rc)
{
    return db ? sqlite3_extended_errcode(db) : rc;
}

// The text as UTF-8 that SQLite can keep: a lone surrogate becomes U+FFFD. (Bound as UTF-16, SQLite
// would take the code unit after a lone high surrogate as its partner and lose that character.)
QByteArray validUtf8(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    QString repaired;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        bool lone = false;
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 < size && QChar::isLowSurrogate(units[i + 1]))
                ++i;
            else
                lone = true;
        } else if (QChar::isLowSurrogate(unit)) {
            lone = true;
        }
        if (!lone)
            continue;
        if (repaired.isNull())
            repaired = text;
        repaired[i] = QChar::ReplacementCharacter;
    }
    return repaired.isNull() ? text.toUtf8() : repaired.toUtf8();
}

bool onlySeparators(const char* tail)
{
    for (; tail && *tail; ++tail) {
        const char c = *tail;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ';')
            return false;
    }
    return true;
}

} // namespace

// --- SqlResult ---

QList<SqlRow> SqlResult::toRows() const
{
    QList<SqlRow> rows;
    const qsizetype count = rowCount();
    rows.reserve(count);
    for (qsizetype r = 0; r < count; ++r) {
        const SqlValue* values = row(r);
        SqlRow map;
        for (qsizetype c = 0; c < columns.size(); ++c)
            map.insert(columns[c], values[c]);
        rows.append(std::move(map));
    }
    return rows;
}

// --- SqliteCell ---

namespace {
SqlValue::Type cellType(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return SqlValue::Type::integer;
    case SQLITE_FLOAT: return SqlValue::Type::real;
    case SQLITE_TEXT: return SqlValue::Type::text;
    case SQLITE_BLOB: return SqlValue::Type::blob;
    default: return SqlValue::Type::null;
    }
}
} // namespace

// A small direct-mapped cache per column: hits skip the allocation and the UTF-8 decoding. A
// column whose values do not repeat (ids, stamps) soon stops being looked up at all.
struct SqliteCell::TextCache {
    static constexpr int kSlots = 64;
    static constexpr int kMaxBytes = 64;
    static constexpr int kTrial = 64;
    struct Slot {
        std::string bytes;
        QString text;
        bool used = false;
    };
    struct Column {
        std::array<Slot, kSlots> entries;
        int lookups = 0;
        int hits = 0;
        bool off = false;
    };
    std::vector<std::unique_ptr<Column>> columns;

    QString get(int index, QByteArrayView bytes)
    {
        if (bytes.size() > kMaxBytes)
            return QString::fromUtf8(bytes);
        if (size_t(index) >= columns.size())
            columns.resize(size_t(index) + 1);
        auto& column = columns[size_t(index)];
        if (!column)
            column = std::make_unique<Column>();
        if (column->off)
            return QString::fromUtf8(bytes);
        if (++column->lookups == kTrial && column->hits < kTrial / 4)
            column->off = true;
        Slot& slot = column->entries[qHash(bytes) % kSlots];
        if (slot.used && QByteArrayView(slot.bytes.data(), qsizetype(slot.bytes.size())) == bytes) {
            ++column->hits;
            return slot.text;
        }
        slot.bytes.assign(bytes.data(), size_t(bytes.size()));
        slot.text = QString::fromUtf8(bytes);
        slot.used = true;
        return slot.text;
    }
};

// The column's value is fetched once and read through the sqlite3_value calls, which skip the
// statement's bookkeeping that every sqlite3_column_* call repeats. Our connections are opened
// without a mutex, where that value needs no protection.
SqliteCell::SqliteCell(const SqliteStatement& statement, int index)
    : value_(sqlite3_column_value(statement.stmt_, index))
    , cache_(statement.textCache_.get())
    , index_(index)
    , type_(cellType(value_))
{
}

qint64 SqliteCell::integer() const
{
    return sqlite3_value_int64(value_);
}

double SqliteCell::real() const
{
    return sqlite3_value_double(value_);
}

QString SqliteCell::text() const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value_));
    const int size = sqlite3_value_bytes(value_);
    if (cache_)
        return cache_->get(index_, QByteArrayView(text, size));
    return QString::fromUtf8(text, size);
}

QByteArrayView SqliteCell::utf8() const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value_));
    return QByteArrayView(text, sqlite3_value_bytes(value_));
}

QByteArray SqliteCell::blob() const
{
    const auto* data = static_cast<const char*>(sqlite3_value_blob(value_));
    const int size = sqlite3_value_bytes(value_);
    return size > 0 ? QByteArray(data, size) : QByteArray("");
}

// --- SqliteStatement ---

SqliteStatement::SqliteStatement() = default;

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* stmt)
    : db_(db)
    , stmt_(stmt)
{
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr))
    , stmt_(std::exchange(other.stmt_, nullptr))
    , textCache_(std::move(other.textCache_))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        textCache_ = std::move(other.textCache_);
    }
    return *this;
}

void SqliteStatement::shareRepeatedTexts()
{
    if (!textCache_)
        textCache_ = std::make_unique<SqliteCell::TextCache>();
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt_);
}

void SqliteStatement::fail(int rc) const
{
    throw DatabaseException(errorText(db_, rc), errorCode(db_, rc));
}

namespace {

// A cell's bytes: the UTF-8 of a text (as every read takes it), the bytes of a BLOB.
QByteArrayView cellBytes(sqlite3_value* value, int type)
{
    const void* data
        = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
    return QByteArrayView(static_cast<const char*>(data), sqlite3_value_bytes(value));
}

// The size of one packed cell after its type byte.
qsizetype packedSize(const char* p, const char* end, int type)
{
    switch (type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 8;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        if (end - p < qsizetype(sizeof(int)))
            return end - p;
        int size;
        std::memcpy(&size, p, sizeof size);
        return qsizetype(sizeof size) + size;
    }
    default: return 0;
    }
}

} // namespace

void SqliteStatement::packCells(int count, std::string& out) const
{
    for (int i = 0; i < count; ++i) {
        sqlite3_value* value = sqlite3_column_value(stmt_, i);
        const int type = sqlite3_value_type(value);
        out.push_back(char(type));
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_value_int64(value);
            out.append(reinterpret_cast<const char*>(&number), sizeof number);
        } else if (type == SQLITE_FLOAT) {
            const double number = sqlite3_value_double(value);
            out.append(reinterpret_cast<const char*>(&number), sizeof number);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const QByteArrayView bytes = cellBytes(value, type);
            const int size = int(bytes.size());
            out.append(reinterpret_cast<const char*>(&size), sizeof size);
            if (size > 0)
                out.append(bytes.data(), size_t(size));
        }
    }
}

namespace {

// Cell `index` of a packed row: its type and value bytes (SQLITE_NULL past the end).
std::pair<int, std::string_view> packedCell(std::string_view packed, int index)
{
    const char* p = packed.data();
    const char* const end = p + packed.size();
    for (int i = 0; p < end; ++i) {
        const int type = static_cast<unsigned char>(*p++);
        const qsizetype size = std::min(packedSize(p, end, type), qsizetype(end - p));
        if (i == index)
            return { type, std::string_view(p, size_t(size)) };
        p += size;
    }
    return { SQLITE_NULL, {} };
}

template <typename N> N packedNumber(std::string_view bytes)
{
    N number {};
    if (bytes.size() == sizeof number)
        std::memcpy(&number, bytes.data(), sizeof number);
    return number;
}

// An integer against a real, exactly (a double cannot hold every 64-bit integer).
int compareIntegerReal(sqlite3_int64 i, double r)
{
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const auto whole = sqlite3_int64(r);
    if (i != whole)
        return i < whole ? -1 : 1;
    const double rest = r - double(whole);
    return rest > 0 ? -1 : rest < 0 ? 1 : 0;
}

int typeClass(int type)
{
    switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
    }
}

} // namespace

int SqliteStatement::comparePackedCells(std::string_view a, std::string_view b, int index, bool& aNull, bool& bNull)
{
    const auto [aType, aBytes] = packedCell(a, index);
    const auto [bType, bBytes] = packedCell(b, index);
    aNull = aType == SQLITE_NULL;
    bNull = bType == SQLITE_NULL;
    if (typeClass(aType) != typeClass(bType))
        return typeClass(aType) < typeClass(bType) ? -1 : 1;
    if (aType == SQLITE_NULL)
        return 0;
    if (aType == SQLITE_INTEGER && bType == SQLITE_INTEGER) {
        const auto x = packedNumber<sqlite3_int64>(aBytes);
        const auto y = packedNumber<sqlite3_int64>(bBytes);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (aType == SQLITE_FLOAT && bType == SQLITE_FLOAT) {
        const auto x = packedNumber<double>(aBytes);
        const auto y = packedNumber<double>(bBytes);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (aType == SQLITE_INTEGER)
        return compareIntegerReal(packedNumber<sqlite3_int64>(aBytes), packedNumber<double>(bBytes));
    if (bType == SQLITE_INTEGER)
        return -compareIntegerReal(packedNumber<sqlite3_int64>(bBytes), packedNumber<double>(aBytes));
    // Text and blobs: the bytes after the length, as memcmp orders them, a prefix first.
    const std::string_view x = aBytes.substr(std::min(aBytes.size(), sizeof(int)));
    const std::string_view y = bBytes.substr(std::min(bBytes.size(), sizeof(int)));
    const int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

quint64 SqliteStatement::differingCells(int count, std::string_view packed) const
{
    quint64 differing = 0;
    const char* p = packed.data();
    const char* const end = p + packed.size();
    for (int i = 0; i < count; ++i) {
        const quint64 bit = quint64(1) << std::min(i, 63);
        if (p == end) {
            differing |= bit;
            continue;
        }
        const int packedType = static_cast<unsigned char>(*p++);
        const qsizetype size = std::min(packedSize(p, end, packedType), qsizetype(end - p));
        const char* const value = p;
        p += size;
        sqlite3_value* cell = sqlite3_column_value(stmt_, i);
        const int type = sqlite3_value_type(cell);
        if (type != packedType) {
            differing |= bit;
            continue;
        }
        bool same = true;
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_value_int64(cell);
            same = size == sizeof number && std::memcmp(value, &number, sizeof number) == 0;
        } else if (type == SQLITE_FLOAT) {
            // Bit for bit, as packed: -0.0 and 0.0 differ, a NaN equals itself.
            const auto number = std::bit_cast<quint64>(sqlite3_value_double(cell));
            same = size == sizeof number && std::memcmp(value, &number, sizeof number) == 0;
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const QByteArrayView bytes = cellBytes(cell, type);
            same = size == qsizetype(sizeof(int)) + bytes.size()
                && (bytes.isEmpty() || std::memcmp(value + sizeof(int), bytes.data(), size_t(bytes.size())) == 0);
        }
        if (!same)
            differing |= bit;
    }
    if (p != end)
        differing |= quint64(1) << std::min(count, 63);
    return differing;
}

int SqliteStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(stmt_);
}

void SqliteStatement::bindAll(const QList<SqlValue>& values)
{
    const int expected = parameterCount();
    if (expected != values.size()) {
        throw InvalidArgumentException(
            QStringLiteral("The statement takes %1 arguments, %2 were given").arg(expected).arg(values.size()));
    }
    for (int i = 0; i < expected; ++i)
        bind(i + 1, values[i]);
}

void SqliteStatement::bind(int index, const SqlValue& value)
{
    int rc = SQLITE_OK;
    switch (value.type()) {
    case SqlValue::Type::null: rc = sqlite3_bind_null(stmt_, index); break;
    case SqlValue::Type::integer: rc = sqlite3_bind_int64(stmt_, index, value.integer()); break;
    case SqlValue::Type::real:
        // SQLite would keep a NaN as NULL and an infinity as a number no screen can show.
        if (!std::isfinite(value.real()))
            throw InvalidArgumentException(QStringLiteral("A number to be stored must be finite"));
        rc = sqlite3_bind_double(stmt_, index, value.real());
        break;
    case SqlValue::Type::text: {
        const QByteArray text = validUtf8(value.text());
        rc = sqlite3_bind_text64(
            stmt_, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case SqlValue::Type::blob: {
        const QByteArray& bytes = value.blob();
        // A null pointer would store NULL: an empty byte string is a zero-length BLOB.
        rc = bytes.isEmpty()
            ? sqlite3_bind_zeroblob(stmt_, index, 0)
            : sqlite3_bind_blob64(stmt_, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString SqliteStatement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

SqlValue SqliteStatement::column(int index) const
{
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER: return SqlValue(qint64(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT: return SqlValue(sqlite3_column_double(stmt_, index));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index)));
    }
    case SQLITE_BLOB: {
        // A zero-length BLOB comes back as a null pointer: it is an empty, present byte string.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, index));
        const int size = sqlite3_column_bytes(stmt_, index);
        return SqlValue(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default: return SqlValue();
    }
}

void SqliteStatement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// --- SqliteConnection ---

SqliteConnection::SqliteConnection(sqlite3* db)
    : db_(db)
{
}

SqliteConnection SqliteConnection::open(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(
        file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = errorText(db, rc);
        const int code = errorCode(db, rc);
        sqlite3_close_v2(db);
        throw DatabaseException(message, code);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another connection's write (a backup, another program) holds the file for a moment: wait
    // for it rather than fail at once with "database is locked".
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    SqliteConnection connection(db);
    connection.installHook();
    return connection;
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr))
    , refusal_(std::move(other.refusal_))
    , recorder_(std::move(other.recorder_))
{
}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        refusal_ = std::move(other.refusal_);
        recorder_ = std::move(other.recorder_);
    }
    return *this;
}

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::close()
{
    if (db_) {
        sqlite3_update_hook(db_, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void SqliteConnection::refuseWrites(const QString& reason)
{
    refusal_ = reason;
    if (db_)
        sqlite3_exec(db_, "PRAGMA query_only = 1;", nullptr, nullptr, nullptr);
}

void SqliteConnection::refuse() const
{
    throw DatabaseStateException(refusal_);
}

void SqliteConnection::fail(int rc) const
{
    throw DatabaseException(errorText(db_, rc), errorCode(db_, rc));
}

void SqliteConnection::installHook()
{
    recorder_ = std::make_unique<Recorder>();
    sqlite3_update_hook(
        db_,
        [](void* context, int, const char*, const char* table, sqlite3_int64 rowid) {
            auto* recorder = static_cast<Recorder*>(context);
            if (!recorder->recording)
                return;
            ++recorder->rows;
            RecordedWrites& writes = recorder->writes;
            const QString name = QString::fromUtf8(table);
            const bool first = !writes.tables.contains(name);
            writes.tables.insert(name);
            const auto known = writes.rowids.find(name);
            if (first) {
                writes.rowids.insert(name, { rowid });
            } else if (known != writes.rowids.end()) {
                known->insert(rowid);
                if (known->size() > RecordedWrites::kMostRowids)
                    writes.rowids.erase(known);
            }
        },
        recorder_.get());
}

void RecordedWrites::unite(const RecordedWrites& other)
{
    for (const QString& table : other.tables) {
        const auto theirs = other.rowids.constFind(table);
        if (!tables.contains(table)) {
            tables.insert(table);
            if (theirs != other.rowids.constEnd())
                rowids.insert(table, *theirs);
            continue;
        }
        const auto ours = rowids.find(table);
        if (ours == rowids.end())
            continue; // already too many to list
        if (theirs == other.rowids.constEnd() || ours->size() + theirs->size() > kMostRowids)
            rowids.erase(ours);
        else
            ours->unite(*theirs);
    }
}

void SqliteConnection::startRecordingWrites()
{
    recorder_->writes.clear();
    recorder_->rows = 0;
    recorder_->changesBefore = sqlite3_total_changes64(db_);
    recorder_->recording = true;
}

RecordedWrites SqliteConnection::takeRecordedWrites()
{
    recorder_->recording = false;
    // Rows deleted by the truncate optimization pass the hook by: then no rowid list is whole.
    if (sqlite3_total_changes64(db_) - recorder_->changesBefore > recorder_->rows)
        recorder_->writes.rowids.clear();
    return std::exchange(recorder_->writes, {});
}

namespace {

SqlValue valueOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return SqlValue(qint64(sqlite3_value_int64(value)));
    case SQLITE_FLOAT: return SqlValue(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return SqlValue(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        const int size = sqlite3_value_bytes(value);
        return SqlValue(size > 0 ? QByteArray(data, size) : QByteArray(""));
    }
    default: return SqlValue();
    }
}

void giveResult(sqlite3_context* context, const SqlValue& value)
{
    switch (value.type()) {
    case SqlValue::Type::null: sqlite3_result_null(context); break;
    case SqlValue::Type::integer: sqlite3_result_int64(context, value.integer()); break;
    case SqlValue::Type::real: sqlite3_result_double(context, value.real()); break;
    case SqlValue::Type::text: {
        const QByteArray utf8 = value.text().toUtf8();
        sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    case SqlValue::Type::blob: {
        const QByteArray& bytes = value.blob();
        sqlite3_result_blob(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

} // namespace

void SqliteConnection::defineFunction(const QString& name, int argCount, Function function)
{
    if (!db_)
        throw DatabaseStateException(QStringLiteral("The database is closed"));
    auto* held = new Function(std::move(function));
    const int rc = sqlite3_create_function_v2(
        db_, name.toUtf8().constData(), argCount, SQLITE_UTF8 | SQLITE_DIRECTONLY, held,
        [](sqlite3_context* context, int count, sqlite3_value** values) {
            const auto& call = *static_cast<Function*>(sqlite3_user_data(context));
            try {
                std::vector<SqlValue> args;
                args.reserve(size_t(count));
                for (int i = 0; i < count; ++i)
                    args.push_back(valueOf(values[i]));
                giveResult(context, call(args.data()));
            } catch (const std::exception& e) {
                sqlite3_result_error(context, e.what(), -1);
            } catch (...) {
                sqlite3_result_error(context, "the function failed", -1);
            }
        },
        nullptr, nullptr, [](void* data) { delete static_cast<Function*>(data); });
    // On failure SQLite has already called the destructor on `held`.
    if (rc != SQLITE_OK)
        fail(rc);
}

void SqliteConnection::removeFunction(const QString& name, int argCount)
{
    if (db_)
        sqlite3_create_function_v2(
            db_, name.toUtf8().constData(), argCount, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void SqliteConnection::key(const QByteArray& passphrase)
{
    const int rc = sqlite3_key_v2(db_, "main", passphrase.constData(), int(passphrase.size()));
    if (rc != SQLITE_OK)
        fail(rc);
}

SqliteStatement SqliteConnection::prepare(const QString& sql)
{
    if (!db_)
        throw DatabaseStateException(QStringLiteral("The database is closed"));
    sqlite3_stmt* stmt = nullptr;
    const void* tail = nullptr;
    const int rc = sqlite3_prepare16_v2(db_, sql.utf16(), int(sql.size() * sizeof(char16_t)), &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    SqliteStatement statement(db_, stmt);
    if (!stmt)
        throw InvalidArgumentException(QStringLiteral("The statement text is empty"));
    if (!refusal_.isEmpty() && !sqlite3_stmt_readonly(stmt))
        refuse();
    // Only one statement runs at a time; what follows may be blank or a comment, nothing more.
    const auto* rest = static_cast<const char16_t*>(tail);
    const auto* end = reinterpret_cast<const char16_t*>(sql.utf16()) + sql.size();
    if (rest && rest < end) {
        sqlite3_stmt* next = nullptr;
        const int tailRc = sqlite3_prepare16_v2(db_, rest, int((end - rest) * sizeof(char16_t)), &next, nullptr);
        sqlite3_finalize(next);
        if (tailRc != SQLITE_OK || next)
            throw InvalidArgumentException(QStringLiteral("Only one statement can run at a time"));
    }
    return statement;
}

void SqliteConnection::execScript(const QString& sql)
{
    if (!db_)
        throw DatabaseStateException(QStringLiteral("The database is closed"));
    const QByteArray text = sql.toUtf8();
    const char* next = text.constData();
    while (next && !onlySeparators(next)) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, next, -1, &stmt, &tail);
        if (rc != SQLITE_OK)
            fail(rc);
        SqliteStatement statement(db_, stmt);
        if (stmt && !refusal_.isEmpty() && !sqlite3_stmt_readonly(stmt))
            refuse();
        if (stmt)
            while (statement.step()) { }
        next = tail;
    }
}

qint64 SqliteConnection::execute(const QString& sql, const QList<SqlValue>& args)
{
    SqliteStatement statement = prepare(sql);
    statement.bindAll(args);
    while (statement.step()) { }
    return changes();
}

SqlResult SqliteConnection::query(const QString& sql, const QList<SqlValue>& args)
{
    SqliteStatement statement = prepare(sql);
    statement.bindAll(args);
    SqlResult result;
    const int count = statement.columnCount();
    for (int i = 0; i < count; ++i)
        result.columns.append(statement.columnName(i));
    while (statement.step()) {
        for (int i = 0; i < count; ++i)
            result.values.push_back(statement.column(i));
    }
    return result;
}

void SqliteConnection::forEachRow(
    const QString& sql, const QList<SqlValue>& args, const std::function<void(const SqlValue*)>& onRow)
{
    SqliteStatement statement = prepare(sql);
    statement.bindAll(args);
    const int count = statement.columnCount();
    std::vector<SqlValue> values(static_cast<size_t>(count));
    while (statement.step()) {
        for (int i = 0; i < count; ++i)
            values[size_t(i)] = statement.column(i);
        onRow(values.data());
    }
}

void SqliteConnection::forEachStatementRow(
    const QString& sql, const QList<SqlValue>& args, const std::function<void(const SqliteStatement&)>& onRow)
{
    SqliteStatement statement = prepare(sql);
    statement.bindAll(args);
    statement.shareRepeatedTexts();
    while (statement.step())
        onRow(statement);
}

qint64 SqliteConnection::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(db_);
}

qint64 SqliteConnection::changes() const
{
    return sqlite3_changes64(db_);
}

bool SqliteConnection::inTransaction() const
{
    return db_ && !sqlite3_get_autocommit(db_);
}

QString quoteIdentifier(QStringView name)
{
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += u'"';
    for (QChar c : name) {
        if (c == u'"')
            quoted += u'"';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

} // namespace bervasto
