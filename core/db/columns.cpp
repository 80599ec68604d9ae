/*
 * Turns static table schemas into SQL text and error messages. TableInfo pairs a schema with an
 * alias and produces CREATE TABLE, ADD COLUMN, FROM and select-list text. ColumnBase builds its
 * alias-qualified name once, so each comparison or ordering term only concatenates. The Expression
 * operators parenthesize every operand and append the argument lists in the same left-to-right
 * order as the "?" placeholders in the text. Read and validation failures are thrown as exceptions
 * that name the column and the table.
 */
#include "core/db/columns.h"

#include "core/db/database_errors.h"
#include "core/db/sqlite.h"

#include "bervasto/base/errors.h"

namespace bervasto {

namespace detail {

const QString kNotNullable = QStringLiteral("column is not nullable");
const QString kRequiredAbsent = QStringLiteral("value is required but absent");

// Assumes column is a valid index into table.columns; the message quotes both SQL names.
void throwMissingValue(const TableSchema& table, int column)
{
    throw MissingValueException(
        QStringLiteral("Missing value in the NOT NULL column \"%1\" of \"%2\"")
            .arg(QString::fromLatin1(table.columns[size_t(column)].sqlName), QString::fromLatin1(table.sqlName)));
}

void throwWrongType(const TableSchema& table, int column)
{
    const ColumnInfo& info = table.columns[size_t(column)];
    throw InvalidDataException(QStringLiteral("A stored value of the wrong type in the %1 column \"%2\" of \"%3\"")
                                   .arg(QString::fromLatin1(info.sqlType), QString::fromLatin1(info.sqlName),
                                       QString::fromLatin1(table.sqlName)));
}

} // namespace detail

// Linear scan that compares each Latin-1 name against the UTF-16 view; duplicate names return the
// first match, and an unknown name returns -1.
int TableSchema::indexOf(QStringView name) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (QLatin1StringView(columns[i].sqlName) == name)
            return int(i);
    }
    return -1;
}

// Worked cases: 1999 ms stores 1, and -1500 ms stores -1 rather than -2.
SqlValue DateTimeType::toSql(const QDateTime& value)
{
    // A value with no instant (a local time a clock change skipped) is refused: written as NULL it
    // would drop the date without a word.
    if (!value.isValid())
        throw InvalidArgumentException(QStringLiteral("A date-time to be stored must be valid"));
    // Integer division truncates toward zero, also before 1970.
    return SqlValue(qint64(value.toMSecsSinceEpoch() / 1000));
}

// --- Expressions ---

namespace {
Expression join(const Expression& a, const Expression& b, const char* op)
{
    // Arguments of a come before those of b, matching placeholder order. For example, "(x = ?)"
    // and "(y = ?)" give "((x = ?) AND (y = ?))".
    Expression e { u'(' + a.sql + QLatin1StringView(op) + b.sql + u')', a.args };
    e.args.append(b.args);
    return e;
}
} // namespace

Expression operator&&(const Expression& a, const Expression& b)
{
    return join(a, b, " AND ");
}

Expression operator||(const Expression& a, const Expression& b)
{
    return join(a, b, " OR ");
}

Expression operator!(const Expression& a)
{
    // The outer parentheses keep NOT bound to this operand alone when it is nested in a larger
    // expression.
    return { QStringLiteral("(NOT ") + a.sql + u')', a.args };
}

// --- Tables and columns ---

TableInfo::TableInfo(const TableSchema& schema, QString alias)
    : schema_(&schema)
    , alias_(alias.isEmpty() ? QString::fromLatin1(schema.sqlName) : std::move(alias))
    , quotedAlias_(quoteIdentifier(alias_))
{
}

QStringList TableInfo::columnNames() const
{
    QStringList names;
    names.reserve(qsizetype(schema_->columns.size()));
    for (const ColumnInfo& column : schema_->columns)
        names.append(QString::fromLatin1(column.sqlName));
    return names;
}

// A NotNullDefaultFalse boolean yields "is_deleted" INTEGER NOT NULL DEFAULT 0 CHECK ("is_deleted"
// IN (0, 1)). The CHECK makes SQLite refuse any other stored integer.
QString TableInfo::columnDefinition(int index) const
{
    const ColumnInfo& column = schema_->columns[size_t(index)];
    const QString name = quoteIdentifier(QString::fromLatin1(column.sqlName));
    QString definition = name + u' ' + QLatin1StringView(column.sqlType);
    definition += column.nullable() ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (column.hasDefault())
        definition += QStringLiteral(" DEFAULT 0");
    if (column.isBool)
        definition += QStringLiteral(" CHECK (") + name + QStringLiteral(" IN (0, 1))");
    return definition;
}

QString TableInfo::createStatement(const QString& tableName) const
{
    // An empty tableName falls back to the schema's own name, which allows creating a copy under
    // another name.
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ")
        + quoteIdentifier(tableName.isEmpty() ? actualTableName() : tableName) + QStringLiteral(" (");
    for (int i = 0; i < columnCount(); ++i) {
        if (i)
            sql += QStringLiteral(", ");
        sql += columnDefinition(i);
    }
    // The key is always "id", so every schema must declare a column of that name or SQLite rejects
    // the statement.
    sql += QStringLiteral(", PRIMARY KEY (\"id\"));");
    return sql;
}

QString TableInfo::addColumnStatement(int index) const
{
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(actualTableName()) + QStringLiteral(" ADD COLUMN ")
        + columnDefinition(index) + u';';
}

QString TableInfo::fromClause() const
{
    const QString actual = quoteIdentifier(actualTableName());
    // An alias equal to the table name counts as no alias, giving the bare quoted name.
    return isAliased() ? actual + QStringLiteral(" AS ") + quotedAlias_ : actual;
}

QString TableInfo::selectList() const
{
    QString list;
    for (int i = 0; i < columnCount(); ++i) {
        if (i)
            list += QStringLiteral(", ");
        // Qualified by the quoted alias, which equals the table name when there is no alias, so it
        // matches fromClause.
        list += quotedAlias_ + u'.' + quoteIdentifier(QString::fromLatin1(schema_->columns[size_t(i)].sqlName));
    }
    return list;
}

ColumnBase::ColumnBase(const TableInfo& table, int index)
    : schema_(&table.schema())
    , info_(&table.schema().columns[size_t(index)])
    , index_(index)
    , alias_(table.aliasedName())
    , qualified_(table.quotedAlias() + u'.' + quoteIdentifier(QString::fromLatin1(info_->sqlName)))
{
}

Expression ColumnBase::compare(const char* op, SqlValue value) const
{
    // The operator is spliced into the text, but the value is always bound through the single "?".
    return { u'(' + qualified_ + u' ' + QLatin1StringView(op) + QStringLiteral(" ?)"), { std::move(value) } };
}

OrderingTerm ColumnBase::order(bool descending, NullsOrder nulls) const
{
    QString sql = qualified_ + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (nulls == NullsOrder::first)
        sql += QStringLiteral(" NULLS FIRST");
    else if (nulls == NullsOrder::last)
        sql += QStringLiteral(" NULLS LAST");
    // The schema and index travel with the SQL so that callers can tell which plain column a term
    // orders by.
    return { sql, schema_, index_, descending, nulls };
}

// --- Integrity ---

QString IntegrityReport::text() const
{
    QStringList lines;
    for (const IntegrityIssue& issue : issues_)
        lines.append(issue.field + QStringLiteral(": ") + issue.reason);
    // Each issue renders as "field: reason", and issues are separated by "; ". An empty report
    // gives an empty string.
    return lines.join(QStringLiteral("; "));
}

void IntegrityReport::throwIfInvalid(const char* tableName) const
{
    if (isValid())
        return;
    throw InvalidDataException(
        QStringLiteral("Invalid data for \"%1\": %2").arg(QString::fromLatin1(tableName), text()));
}

} // namespace bervasto
