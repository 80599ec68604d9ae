/*
 * Generates, for each table that BERVASTO_TABLES names, the members its header declares: a static
 * column-info array and schema, text and hash of a row, companion construction for insert and soft
 * delete, conversion of a companion to column/value pairs, row mapping, and integrity checks.
 * Every member is built by running the table's column list through one per-column macro, so all of
 * them visit the columns in declared order. Rows come in through mapStatement (cells read in
 * place) or map (values looked up by SQL name, then mapValues). Changes go out as a companion from
 * insert or softDelete, checked by validateIntegrity and listed by toColumns.
 */
#include "core/db/tables.h"

#include "core/db/sqlite.h"

namespace bervasto {

namespace {

// Byte tables lose their bytes on a soft delete, so a deleted file does not linger in every copy.
template <typename Companion> void wipeBytes(Companion& companion)
{
    // The requires-expression lets only companion types with both a bytes and a sizeBytes member
    // compile the body; for every other table the function does nothing. Among the declared
    // tables, that means documents and company-document attachments.
    if constexpr (requires {
                      companion.bytes;
                      companion.sizeBytes;
                  }) {
        // The size is set to zero together with the bytes, so after a soft delete the recorded
        // size still agrees with the stored content.
        companion.sizeBytes = qint64(0);
        // QByteArray("") is empty but, in Qt's sense, not null, unlike QByteArray(); both columns
        // are declared NotNull.
        companion.bytes = QByteArray("");
    }
}

} // namespace

// The arguments are names and types, never expressions: they cannot take parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define BERVASTO_COLUMN_INFO(f, s, Ty, N, K)                                                                           \
    { s, #f, Ty::sqlType, Nullability::N, InsertKind::K, Ty::isEnum, Ty::isBool, detail::valueNameCheck<Ty>() },
// Reads field f from the array slot at Index::f. Each expansion ends in a comma so that the whole
// column list forms the row's brace initialiser, whose trailing comma is allowed. The array must
// therefore hold one value per column, in Index order.
#define BERVASTO_MAP_FIELD(f, s, Ty, N, K) detail::readField<Ty, Nullability::N>(values[Index::f], schema, Index::f),
// Like BERVASTO_MAP_FIELD but reads through SqliteCell, without copying each value into a SqlValue
// first. Cell Index::f of the statement must be column f, so the query has to select the table's
// columns in declared order.
#define BERVASTO_MAP_CELL(f, s, Ty, N, K)                                                                              \
    detail::readField<Ty, Nullability::N>(statement.cell(Index::f), schema, Index::f),
// Gives parts such as "name: ..." that toString joins with ", " inside "RowT(...)", one part per
// column including NULL ones.
#define BERVASTO_ROW_TEXT(f, s, Ty, N, K)                                                                              \
    parts.append(QStringLiteral(#f ": ") + detail::fieldText<Ty, Nullability::N>(f));
// Folds each field's hash into h, starting from the seed, in declared order. Rows with equal
// fields hash alike, and reordering the columns changes every hash value.
#define BERVASTO_ROW_HASH(f, s, Ty, N, K) h = detail::hashCombine(h, detail::fieldHash<Ty, Nullability::N>(row.f));
// Lists every column, present or not, as whatever text<Ty>() gives for it; toString then adds the
// rowid last.
#define BERVASTO_COMPANION_TEXT(f, s, Ty, N, K) parts.append(QStringLiteral(#f ": ") + f.template text<Ty>());
// Only fields that were set become pairs, named by their SQL name rather than their field name. A
// companion from softDelete therefore yields just updated_at, device_id and is_deleted, plus the
// emptied bytes and size_bytes where wipeBytes applies.
#define BERVASTO_COMPANION_COLUMN(f, s, Ty, N, K)                                                                      \
    if (f.present())                                                                                                   \
        out.append({ QStringLiteral(s), f.template toSql<Ty>() });
// Token pasting picks one of the three macros below from the column's InsertKind, so any kind
// other than Required, Optional or Never fails to expand.
#define BERVASTO_INSERT_ASSIGN(f, s, Ty, N, K) BERVASTO_INSERT_ASSIGN_##K(f)
// Required values are unwrapped with get() and moved into the companion, so each of them ends up
// set.
#define BERVASTO_INSERT_ASSIGN_Required(f) companion.f = std::move(values.f).get();
// Optional values are moved as they are: one left unset in Insert stays unset in the companion,
// and toColumns then omits it.
#define BERVASTO_INSERT_ASSIGN_Optional(f) companion.f = std::move(values.f);
// Never assigns nothing, so isDeleted keeps its default on insert; softDelete is the path that
// sets it.
#define BERVASTO_INSERT_ASSIGN_Never(f)
// Enum columns are left to the table's NOT NULL constraint, as stored files have always had it.
#define BERVASTO_VALIDATE(f, s, Ty, N, K)                                                                              \
    if constexpr (!Ty::isEnum) {                                                                                       \
        if (companion.f.present()) {                                                                                   \
            if (companion.f.isNull() && Nullability::N != Nullability::Nullable)                                       \
                report.add(QStringLiteral(#f), detail::kNotNullable);                                                  \
        } else if (isInserting && Nullability::N == Nullability::NotNull) {                                            \
            report.add(QStringLiteral(#f), detail::kRequiredAbsent);                                                   \
        }                                                                                                              \
    }

// In map, a prefix "c" turns the lookup for name into "c.name", and an empty prefix looks up
// "name". staticSchema builds its schema once, on the first call. In validateIntegrity, inserting
// a client without name reports kRequiredAbsent, while leaving out isStarred (NotNullDefaultFalse)
// or type (an enum) reports nothing. With isInserting false, absent fields are never reported, but
// a present null name gives kNotNullable.
#define BERVASTO_DEFINE_TABLE(Stem, getter, sql, RowT, CompanionT, COLUMNS)                                            \
    namespace {                                                                                                        \
    const ColumnInfo k##Stem##Columns[] = { COLUMNS(BERVASTO_COLUMN_INFO) };                                           \
    }                                                                                                                  \
                                                                                                                       \
    QString RowT::toString() const                                                                                     \
    {                                                                                                                  \
        QStringList parts;                                                                                             \
        COLUMNS(BERVASTO_ROW_TEXT)                                                                                     \
        return QStringLiteral(#RowT "(") + parts.join(QStringLiteral(", ")) + u')';                                    \
    }                                                                                                                  \
                                                                                                                       \
    size_t qHash(const RowT& row, size_t seed)                                                                         \
    {                                                                                                                  \
        size_t h = seed;                                                                                               \
        COLUMNS(BERVASTO_ROW_HASH)                                                                                     \
        return h;                                                                                                      \
    }                                                                                                                  \
                                                                                                                       \
    CompanionT CompanionT::insert(Insert values)                                                                       \
    {                                                                                                                  \
        CompanionT companion;                                                                                          \
        COLUMNS(BERVASTO_INSERT_ASSIGN)                                                                                \
        return companion;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    CompanionT CompanionT::softDelete(QString updatedAt, QString deviceId)                                             \
    {                                                                                                                  \
        CompanionT companion;                                                                                          \
        companion.updatedAt = std::move(updatedAt);                                                                    \
        companion.deviceId = std::move(deviceId);                                                                      \
        companion.isDeleted = true;                                                                                    \
        wipeBytes(companion);                                                                                          \
        return companion;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
    QList<std::pair<QString, SqlValue>> CompanionT::toColumns() const                                                  \
    {                                                                                                                  \
        QList<std::pair<QString, SqlValue>> out;                                                                       \
        COLUMNS(BERVASTO_COMPANION_COLUMN)                                                                             \
        if (rowid.present())                                                                                           \
            out.append({ QStringLiteral("rowid"), rowid.toSql<IntType>() });                                           \
        return out;                                                                                                    \
    }                                                                                                                  \
                                                                                                                       \
    QString CompanionT::toString() const                                                                               \
    {                                                                                                                  \
        QStringList parts;                                                                                             \
        COLUMNS(BERVASTO_COMPANION_TEXT)                                                                               \
        parts.append(QStringLiteral("rowid: ") + rowid.text<IntType>());                                               \
        return QStringLiteral(#CompanionT "(") + parts.join(QStringLiteral(", ")) + u')';                              \
    }                                                                                                                  \
                                                                                                                       \
    const TableSchema& Stem##Table::staticSchema()                                                                     \
    {                                                                                                                  \
        static const TableSchema schema { sql, #RowT, #CompanionT, k##Stem##Columns };                                 \
        return schema;                                                                                                 \
    }                                                                                                                  \
                                                                                                                       \
    Stem##Table::Stem##Table(QString alias)                                                                            \
        : TableInfo(staticSchema(), std::move(alias))                                                                  \
    {                                                                                                                  \
    }                                                                                                                  \
                                                                                                                       \
    RowT Stem##Table::mapValues(const SqlValue* values)                                                                \
    {                                                                                                                  \
        const TableSchema& schema = staticSchema();                                                                    \
        return RowT { COLUMNS(BERVASTO_MAP_FIELD) };                                                                   \
    }                                                                                                                  \
                                                                                                                       \
    RowT Stem##Table::mapStatement(const SqliteStatement& statement)                                                   \
    {                                                                                                                  \
        const TableSchema& schema = staticSchema();                                                                    \
        return RowT { COLUMNS(BERVASTO_MAP_CELL) };                                                                    \
    }                                                                                                                  \
                                                                                                                       \
    RowT Stem##Table::map(const SqlRow& data, QStringView tablePrefix) const                                           \
    {                                                                                                                  \
        SqlValue values[Index::columnCount_];                                                                          \
        const QString prefix = tablePrefix.isEmpty() ? QString() : tablePrefix.toString() + u'.';                      \
        for (int i = 0; i < Index::columnCount_; ++i)                                                                  \
            values[i] = data.value(prefix + QString::fromLatin1(k##Stem##Columns[i].sqlName));                         \
        return mapValues(values);                                                                                      \
    }                                                                                                                  \
                                                                                                                       \
    IntegrityReport Stem##Table::validateIntegrity(const CompanionT& companion, bool isInserting)                      \
    {                                                                                                                  \
        IntegrityReport report;                                                                                        \
        COLUMNS(BERVASTO_VALIDATE)                                                                                     \
        return report;                                                                                                 \
    }
// NOLINTEND(bugprone-macro-parentheses)

BERVASTO_TABLES(BERVASTO_DEFINE_TABLE)

} // namespace bervasto
