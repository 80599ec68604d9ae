#pragma once

// The building blocks every table declaration is made of: column kinds and their storage units,
// absent-or-present companion values, column descriptors, SQL expressions over columns.

#include "core/db/enums.h"
#include "core/db/sql_value.h"
#include "core/util/text_forms.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace bervasto {

enum class Nullability {
    NotNull,
    Nullable,
    NotNullDefaultFalse, // a boolean that starts at false: NOT NULL DEFAULT 0
};

// How a column appears in a companion's insert(...).
enum class InsertKind {
    Required,
    Optional,
    Never, // is_deleted: an insert takes the default, an insert-or-update keeps the stored flag
};

struct ColumnInfo {
    const char* sqlName;
    const char* fieldName;
    const char* sqlType;
    Nullability nullability;
    InsertKind insert;
    bool isEnum;
    bool isBool;
    // For an enum column: whether a text is the stored name of one of its values.
    bool (*isValueName)(QStringView name) = nullptr;

    bool nullable() const { return nullability == Nullability::Nullable; }
    bool hasDefault() const { return nullability == Nullability::NotNullDefaultFalse; }
    // NOT NULL without a default: an insert must bring a value.
    bool requiredOnInsert() const { return nullability == Nullability::NotNull; }
};

struct TableSchema {
    const char* sqlName;
    const char* rowName;
    const char* companionName;
    std::span<const ColumnInfo> columns;

    int indexOf(QStringView sqlName) const;
};

// The enum value of a stored name given as UTF-8 bytes; the same rule as enumFromName.
template <StoredEnum E> E enumFromUtf8(QByteArrayView name)
{
    const auto& names = EnumTraits<E>::names;
    for (size_t i = 0; i < names.size(); ++i) {
        if (QByteArrayView(names[i].data(), qsizetype(names[i].size())) == name)
            return EnumTraits<E>::values[i];
    }
    throwNoEnumValue();
}

namespace detail {
[[noreturn]] void throwMissingValue(const TableSchema& table, int column);
[[noreturn]] void throwWrongType(const TableSchema& table, int column);
} // namespace detail

// --- Column kinds: the SQL type, how a value is written and read back, and its text form. ---

struct TextType {
    using Type = QString;
    static constexpr const char* sqlType = "TEXT";
    static constexpr bool isEnum = false;
    static constexpr bool isBool = false;
    static SqlValue toSql(const QString& value) { return SqlValue(value); }
    template <typename V> static QString fromSql(const V& value, const TableSchema& table, int column)
    {
        switch (value.type()) {
        case SqlValue::Type::text: return value.text();
        // A TEXT column turns numbers into text as it stores them; only files written elsewhere get here.
        case SqlValue::Type::integer: return QString::number(value.integer());
        case SqlValue::Type::real: return QString::number(value.real(), 'g', 17);
        default: detail::throwWrongType(table, column);
        }
    }
    static QString text(const QString& value) { return value; }
    static size_t hash(const QString& value) { return qHash(value); }
};

// 1 or 0; read back, 0 is false and any other integer true.
struct BoolType {
    using Type = bool;
    static constexpr const char* sqlType = "INTEGER";
    static constexpr bool isEnum = false;
    static constexpr bool isBool = true;
    static SqlValue toSql(bool value) { return SqlValue(value); }
    template <typename V> static bool fromSql(const V& value, const TableSchema& table, int column)
    {
        if (value.type() != SqlValue::Type::integer)
            detail::throwWrongType(table, column);
        return value.integer() != 0;
    }
    static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    static size_t hash(bool value) { return qHash(value); }
};

struct IntType {
    using Type = qint64;
    static constexpr const char* sqlType = "INTEGER";
    static constexpr bool isEnum = false;
    static constexpr bool isBool = false;
    static SqlValue toSql(qint64 value) { return SqlValue(value); }
    template <typename V> static qint64 fromSql(const V& value, const TableSchema& table, int column)
    {
        if (value.type() != SqlValue::Type::integer)
            detail::throwWrongType(table, column);
        return value.integer();
    }
    static QString text(qint64 value) { return QString::number(value); }
    static size_t hash(qint64 value) { return qHash(value); }
};

// An amount, in Egyptian pounds.
struct RealType {
    using Type = double;
    static constexpr const char* sqlType = "REAL";
    static constexpr bool isEnum = false;
    static constexpr bool isBool = false;
    static SqlValue toSql(double value) { return SqlValue(value); }
    template <typename V> static double fromSql(const V& value, const TableSchema& table, int column)
    {
        switch (value.type()) {
        case SqlValue::Type::real: return value.real();
        case SqlValue::Type::integer: return double(value.integer());
        default: detail::throwWrongType(table, column);
        }
    }
    static QString text(double value) { return detail::doubleText(value); }
    static size_t hash(double value) { return qHash(value); }
};

// Whole Unix seconds (milliseconds / 1000, truncated toward zero); read back as local time.
// An invalid QDateTime has no instant and is refused; an absent value is NULL.
struct DateTimeType {
    using Type = QDateTime;
    static constexpr const char* sqlType = "INTEGER";
    static constexpr bool isEnum = false;
    static constexpr bool isBool = false;
    static SqlValue toSql(const QDateTime& value);
    template <typename V> static QDateTime fromSql(const V& value, const TableSchema& table, int column)
    {
        if (value.type() != SqlValue::Type::integer)
            detail::throwWrongType(table, column);
        return QDateTime::fromSecsSinceEpoch(value.integer(), Qt::LocalTime);
    }
    static QString text(const QDateTime& value) { return detail::dateTimeText(value); }
    static size_t hash(const QDateTime& value) { return qHash(value.isValid() ? value.toMSecsSinceEpoch() : 0); }
};

struct BlobType {
    using Type = QByteArray;
    static constexpr const char* sqlType = "BLOB";
    static constexpr bool isEnum = false;
    static constexpr bool isBool = false;
    static SqlValue toSql(const QByteArray& value) { return SqlValue(value); }
    template <typename V> static QByteArray fromSql(const V& value, const TableSchema& table, int column)
    {
        if (value.type() != SqlValue::Type::blob)
            detail::throwWrongType(table, column);
        return value.blob();
    }
    static QString text(const QByteArray& value) { return detail::bytesText(value); }
    static size_t hash(const QByteArray& value) { return qHash(value); }
};

// Stored by value name; a stored name that is no value of the enum fails the read.
template <StoredEnum E> struct EnumType {
    using Type = E;
    static constexpr const char* sqlType = "TEXT";
    static constexpr bool isEnum = true;
    static constexpr bool isBool = false;
    static SqlValue toSql(E value) { return SqlValue(enumName(value)); }
    template <typename V> static E fromSql(const V& value, const TableSchema& table, int column)
    {
        if (value.type() != SqlValue::Type::text)
            detail::throwWrongType(table, column);
        if constexpr (requires { value.utf8(); })
            return enumFromUtf8<E>(value.utf8()); // no text copy for a lookup
        else
            return enumFromName<E>(value.text());
    }
    static QString text(E value) { return enumText(value); }
    static size_t hash(E value) { return qHash(enumIndex(value)); }
    static bool isValueName(QStringView name)
    {
        for (const std::string_view known : EnumTraits<E>::names)
            if (QLatin1StringView(known.data(), qsizetype(known.size())) == name)
                return true;
        return false;
    }
};

namespace detail {
template <typename Ty> constexpr auto valueNameCheck()
{
    if constexpr (Ty::isEnum)
        return &Ty::isValueName;
    else
        return static_cast<bool (*)(QStringView)>(nullptr);
}
} // namespace detail

template <typename Ty, Nullability N>
using RowField = std::conditional_t<N == Nullability::Nullable, std::optional<typename Ty::Type>, typename Ty::Type>;

namespace detail {

// value: a SqlValue, or a column of the current row of a statement.
template <typename Ty, Nullability N, typename V>
RowField<Ty, N> readField(const V& value, const TableSchema& table, int column)
{
    if (value.isNull()) {
        if constexpr (N == Nullability::Nullable)
            return std::nullopt;
        else
            throwMissingValue(table, column);
    }
    return Ty::fromSql(value, table, column);
}

template <typename Ty, Nullability N> QString fieldText(const RowField<Ty, N>& value)
{
    if constexpr (N == Nullability::Nullable)
        return value ? Ty::text(*value) : QStringLiteral("null");
    else
        return Ty::text(value);
}

template <typename Ty, Nullability N> size_t fieldHash(const RowField<Ty, N>& value)
{
    if constexpr (N == Nullability::Nullable)
        return value ? Ty::hash(*value) : size_t(0x6e756c6c);
    else
        return Ty::hash(value);
}

} // namespace detail

// --- Companion values ---

// One companion value: absent (an insert takes the column's default, an update leaves it), or
// present, where a present value may be null (written as NULL).
template <typename T> class Value {
public:
    Value() = default;
    Value(std::nullopt_t)
        : state_(State::null)
    {
    }
    Value(std::nullptr_t)
        : state_(State::null)
    {
    }
    template <typename U>
    requires(
        std::is_convertible_v<U&&,
            T> && !std::is_same_v<std::remove_cvref_t<U>, Value> && !std::is_same_v<std::remove_cvref_t<U>, std::nullptr_t>)
        Value(U&& value) // NOLINT(bugprone-forwarding-reference-overload): the constraint excludes Value
        : value_(std::forward<U>(value))
        , state_(State::value)
    {
    }
    // Present: the value, or null when the optional is empty.
    template <typename U>
    requires std::is_convertible_v<const U&, T> Value(const std::optional<U>& value)
        : state_(value ? State::value : State::null)
    {
        if (value)
            value_ = *value;
    }

    static Value absent() { return {}; }

    bool present() const { return state_ != State::absent; }
    bool isNull() const { return state_ == State::null; }
    bool hasValue() const { return state_ == State::value; }
    // The value; only when hasValue().
    const T& value() const { return *value_; }
    // Absent and null both give nullopt.
    std::optional<T> toOptional() const { return value_; }

    template <typename Ty> SqlValue toSql() const { return hasValue() ? Ty::toSql(*value_) : SqlValue(); }

    template <typename Ty> QString text() const
    {
        switch (state_) {
        case State::absent: return QStringLiteral("Value.absent()");
        case State::null: return QStringLiteral("Value(null)");
        case State::value: return QStringLiteral("Value(") + Ty::text(*value_) + u')';
        }
        return {};
    }

    friend bool operator==(const Value&, const Value&) = default;

private:
    enum class State { absent, null, value };
    std::optional<T> value_;
    State state_ = State::absent;
};

// A value that a companion's insert(...) cannot do without: leaving it out does not compile.
template <typename T> class Required {
public:
    template <typename U>
    // NOLINTNEXTLINE(bugprone-forwarding-reference-overload): a Required never converts to T
    requires std::is_convertible_v<U&&, T> Required(U&& value)
        : value_(std::forward<U>(value))
    {
    }
    const T& get() const& { return value_; }
    T&& get() && { return std::move(value_); }

private:
    T value_;
};

// --- Expressions ---

// A piece of SQL with its positional arguments. Values always travel as arguments, never as text.
struct Expression {
    QString sql;
    QList<SqlValue> args;

    static Expression constant(bool value) { return { value ? QStringLiteral("1") : QStringLiteral("0"), {} }; }
};

Expression operator&&(const Expression& a, const Expression& b);
Expression operator||(const Expression& a, const Expression& b);
Expression operator!(const Expression& a);

enum class NullsOrder { sqlDefault, first, last };

struct OrderingTerm {
    QString sql;
    // The one column it orders by, where it is a plain column: its table and index.
    const TableSchema* table = nullptr;
    int column = -1;
    bool descending = false;
    NullsOrder nulls = NullsOrder::sqlDefault;
};

// --- Tables and columns ---

// What every table object has: its schema, its alias, its SQL text.
class TableInfo {
public:
    TableInfo(const TableSchema& schema, QString alias);

    const TableSchema& schema() const { return *schema_; }
    QString actualTableName() const { return QString::fromLatin1(schema_->sqlName); }
    // The alias when one was given, else the table's name.
    const QString& aliasedName() const { return alias_; }
    const QString& quotedAlias() const { return quotedAlias_; }
    bool isAliased() const { return alias_ != actualTableName(); }
    QStringList columnNames() const;
    int columnCount() const { return int(schema_->columns.size()); }

    // "CREATE TABLE IF NOT EXISTS "name" (...);", under another name when one is given.
    QString createStatement(const QString& tableName = {}) const;
    // The column's definition as CREATE TABLE and ADD COLUMN write it: "fee_amount" REAL NULL
    QString columnDefinition(int index) const;
    QString addColumnStatement(int index) const;

    // The FROM item: "cases", or "cases" AS "c" under an alias.
    QString fromClause() const;
    // The columns in declaration order, each qualified by the alias.
    QString selectList() const;

private:
    const TableSchema* schema_;
    QString alias_;
    QString quotedAlias_;
};

class ColumnBase {
public:
    ColumnBase(const TableInfo& table, int index);

    const ColumnInfo& info() const { return *info_; }
    int index() const { return index_; }
    QString sqlName() const { return QString::fromLatin1(info_->sqlName); }
    const QString& tableAlias() const { return alias_; }
    // "alias"."column"
    const QString& qualifiedName() const { return qualified_; }
    // The name a result column carries in joins and chosen-column selects: alias.column
    QString resultKey() const { return alias_ + u'.' + sqlName(); }
    const TableSchema& tableSchema() const { return *schema_; }

    Expression isNull() const { return { u'(' + qualified_ + QStringLiteral(" IS NULL)"), {} }; }
    Expression isNotNull() const { return { u'(' + qualified_ + QStringLiteral(" IS NOT NULL)"), {} }; }
    Expression equalsExp(const ColumnBase& other) const
    {
        return { u'(' + qualified_ + QStringLiteral(" = ") + other.qualified_ + u')', {} };
    }
    OrderingTerm asc(NullsOrder nulls = NullsOrder::sqlDefault) const { return order(false, nulls); }
    OrderingTerm desc(NullsOrder nulls = NullsOrder::sqlDefault) const { return order(true, nulls); }

protected:
    Expression compare(const char* op, SqlValue value) const;
    OrderingTerm order(bool descending, NullsOrder nulls) const;

private:
    const TableSchema* schema_;
    const ColumnInfo* info_;
    int index_;
    QString alias_;
    QString qualified_;
};

template <typename Ty, Nullability N> class Column : public ColumnBase {
public:
    using Kind = Ty;
    using Type = typename Ty::Type;
    using Field = RowField<Ty, N>;
    static constexpr Nullability nullability = N;

    using ColumnBase::ColumnBase;

    Expression equals(const Type& value) const { return compare("=", Ty::toSql(value)); }
    Expression notEquals(const Type& value) const { return compare("!=", Ty::toSql(value)); }
    Expression isSmallerThan(const Type& value) const { return compare("<", Ty::toSql(value)); }
    Expression isSmallerOrEqual(const Type& value) const { return compare("<=", Ty::toSql(value)); }
    Expression isBiggerThan(const Type& value) const { return compare(">", Ty::toSql(value)); }
    Expression isBiggerOrEqual(const Type& value) const { return compare(">=", Ty::toSql(value)); }
    Expression isBetween(const Type& low, const Type& high) const
    {
        return { u'(' + qualifiedName() + QStringLiteral(" BETWEEN ? AND ?)"), { Ty::toSql(low), Ty::toSql(high) } };
    }
    Expression isIn(const QList<Type>& values) const { return in(values, false); }
    Expression isNotIn(const QList<Type>& values) const { return in(values, true); }

    // SQL LIKE with the pattern as given ("%" and "_" are wildcards).
    Expression like(const QString& pattern) const requires std::same_as<Ty, TextType>
    {
        return { u'(' + qualifiedName() + QStringLiteral(" LIKE ?)"), { SqlValue(pattern) } };
    }
    // Holds the text anywhere; "%" and "_" in it are plain characters.
    Expression contains(const QString& text) const requires std::same_as<Ty, TextType>
    {
        QString escaped = text;
        escaped.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'%', QStringLiteral("\\%"))
            .replace(u'_', QStringLiteral("\\_"));
        return { u'(' + qualifiedName() + QStringLiteral(" LIKE ? ESCAPE '\\')"), { SqlValue(u'%' + escaped + u'%') } };
    }

    // The column's value in a result row read by column name (joins, chosen columns).
    Field read(const SqlValue& value) const { return detail::readField<Ty, N>(value, tableSchema(), index()); }

private:
    Expression in(const QList<Type>& values, bool negate) const
    {
        if (values.isEmpty())
            return Expression::constant(negate);
        Expression e { u'(' + qualifiedName() + (negate ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")), {} };
        for (qsizetype i = 0; i < values.size(); ++i) {
            e.sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
            e.args.append(Ty::toSql(values[i]));
        }
        e.sql += QStringLiteral("))");
        return e;
    }
};

// One entry of a companion's text form and column map.
struct CompanionColumn {
    const char* sqlName;
    bool present;
    SqlValue value;
};

// The integrity check's findings: one line per failing field.
struct IntegrityIssue {
    QString field;
    QString reason;
    friend bool operator==(const IntegrityIssue&, const IntegrityIssue&) = default;
};

class IntegrityReport {
public:
    void add(QString field, QString reason) { issues_.append({ std::move(field), std::move(reason) }); }
    bool isValid() const { return issues_.isEmpty(); }
    const QList<IntegrityIssue>& issues() const { return issues_; }
    // "name: value is required but absent; ..."
    QString text() const;
    // Throws InvalidDataException with every failing field and its reason.
    void throwIfInvalid(const char* tableName) const;

private:
    QList<IntegrityIssue> issues_;
};

namespace detail {
extern const QString kNotNullable;
extern const QString kRequiredAbsent;
} // namespace detail

} // namespace bervasto
