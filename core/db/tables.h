#pragma once

// The twelve tables, each declared once below. Everything else about a table comes from its
// declaration: the row type, the companion type with insert(...), the table class with its column
// objects, the CREATE statement, the mapping of result rows, the integrity check, equality, hash
// and text forms.

#include "core/db/columns.h"
#include "core/db/table_declarations.h"

namespace bervasto {
class SqliteStatement;
}

namespace bervasto {

// T(stem, getter, "sql_name", row type, companion type, columns), in the order of allTables().
#define BERVASTO_TABLES(T)                                                                                             \
    T(Clients, clients, "clients", ClientRow, ClientsCompanion, BERVASTO_COLUMNS_CLIENTS)                              \
    T(Cases, cases, "cases", CaseRow, CasesCompanion, BERVASTO_COLUMNS_CASES)                                          \
    T(Sessions, sessions, "sessions", SessionRow, SessionsCompanion, BERVASTO_COLUMNS_SESSIONS)                        \
    T(Tasks, tasks, "tasks", TaskRow, TasksCompanion, BERVASTO_COLUMNS_TASKS)                                          \
    T(Expenses, expenses, "expenses", ExpenseRow, ExpensesCompanion, BERVASTO_COLUMNS_EXPENSES)                        \
    T(ProcessServers, processServers, "process_servers", ProcessServerRow, ProcessServersCompanion,                    \
        BERVASTO_COLUMNS_PROCESS_SERVERS)                                                                              \
    T(Documents, documents, "documents", DocumentRow, DocumentsCompanion, BERVASTO_COLUMNS_DOCUMENTS)                  \
    T(Payments, payments, "payments", PaymentRow, PaymentsCompanion, BERVASTO_COLUMNS_PAYMENTS)                        \
    T(PowersOfAttorney, powersOfAttorney, "powers_of_attorney", PoaRow, PowersOfAttorneyCompanion,                     \
        BERVASTO_COLUMNS_POWERS_OF_ATTORNEY)                                                                           \
    T(PoliceReports, policeReports, "police_reports", PoliceReportRow, PoliceReportsCompanion,                         \
        BERVASTO_COLUMNS_POLICE_REPORTS)                                                                               \
    T(CompanyDocuments, companyDocuments, "company_documents", CompanyDocRow, CompanyDocumentsCompanion,               \
        BERVASTO_COLUMNS_COMPANY_DOCUMENTS)                                                                            \
    T(CompanyDocAttachments, companyDocAttachments, "company_doc_attachments", CompanyDocAttachmentRow,                \
        CompanyDocAttachmentsCompanion, BERVASTO_COLUMNS_COMPANY_DOC_ATTACHMENTS)

// The arguments are names and types, never expressions: they cannot take parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define BERVASTO_ROW_FIELD(f, s, Ty, N, K) RowField<Ty, Nullability::N> f {};
#define BERVASTO_COMPANION_FIELD(f, s, Ty, N, K) Value<typename Ty::Type> f {};
#define BERVASTO_INSERT_FIELD(f, s, Ty, N, K) BERVASTO_INSERT_FIELD_##K(f, Ty)
#define BERVASTO_INSERT_FIELD_Required(f, Ty) Required<typename Ty::Type> f;
#define BERVASTO_INSERT_FIELD_Optional(f, Ty) Value<typename Ty::Type> f {};
#define BERVASTO_INSERT_FIELD_Never(f, Ty)
#define BERVASTO_INDEX_ENTRY(f, s, Ty, N, K) f,
#define BERVASTO_TABLE_COLUMN(f, s, Ty, N, K) Column<Ty, Nullability::N> f { *this, Index::f };
// NOLINTEND(bugprone-macro-parentheses)

#define BERVASTO_DECLARE_TABLE(Stem, getter, sql, RowT, CompanionT, COLUMNS)                                           \
    /* One stored row; immutable by convention, compared field by field (byte arrays by content). */                   \
    struct RowT {                                                                                                      \
        COLUMNS(BERVASTO_ROW_FIELD)                                                                                    \
        /* "RowT(field: value, ...)" */                                                                                \
        QString toString() const;                                                                                      \
        friend bool operator==(const RowT&, const RowT&) = default;                                                    \
    };                                                                                                                 \
    size_t qHash(const RowT& row, size_t seed = 0);                                                                    \
                                                                                                                       \
    /* The partial values of one row: every column absent unless given. */                                             \
    struct CompanionT {                                                                                                \
        COLUMNS(BERVASTO_COMPANION_FIELD)                                                                              \
        Value<qint64> rowid {};                                                                                        \
                                                                                                                       \
        /* The values of one complete record; leaving out a required one does not compile. */                          \
        struct Insert {                                                                                                \
            COLUMNS(BERVASTO_INSERT_FIELD)                                                                             \
        };                                                                                                             \
        static CompanionT insert(Insert values);                                                                       \
        /* updatedAt, deviceId and isDeleted = true; byte tables also empty their bytes. */                            \
        static CompanionT softDelete(QString updatedAt, QString deviceId);                                             \
                                                                                                                       \
        /* The present values by SQL column name, in declaration order. */                                             \
        QList<std::pair<QString, SqlValue>> toColumns() const;                                                         \
        /* "CompanionT(field: Value(...), ..., rowid: Value.absent())" */                                              \
        QString toString() const;                                                                                      \
        friend bool operator==(const CompanionT&, const CompanionT&) = default;                                        \
    };                                                                                                                 \
                                                                                                                       \
    class Stem##Table : public TableInfo {                                                                             \
    public:                                                                                                            \
        using Row = RowT;                                                                                              \
        using Companion = CompanionT;                                                                                  \
        struct Index {                                                                                                 \
            enum : int { COLUMNS(BERVASTO_INDEX_ENTRY) columnCount_ };                                                 \
        };                                                                                                             \
        static const TableSchema& staticSchema();                                                                      \
                                                                                                                       \
        explicit Stem##Table(QString alias = {});                                                                      \
        Stem##Table createAlias(QString alias) const { return Stem##Table(std::move(alias)); }                         \
                                                                                                                       \
        COLUMNS(BERVASTO_TABLE_COLUMN)                                                                                 \
                                                                                                                       \
        /* A row from the values of every column in declaration order. */                                              \
        static RowT mapValues(const SqlValue* values);                                                                 \
        /* The same, read in place from a statement's current row. */                                                  \
        static RowT mapStatement(const SqliteStatement& statement);                                                    \
        /* A row from a result by column name; with a prefix, under "prefix.column". */                                \
        RowT map(const SqlRow& data, QStringView tablePrefix = {}) const;                                              \
        static IntegrityReport validateIntegrity(const CompanionT& companion, bool isInserting);                       \
    };

BERVASTO_TABLES(BERVASTO_DECLARE_TABLE)

#undef BERVASTO_DECLARE_TABLE
#undef BERVASTO_TABLE_COLUMN
#undef BERVASTO_INDEX_ENTRY
#undef BERVASTO_INSERT_FIELD_Never
#undef BERVASTO_INSERT_FIELD_Optional
#undef BERVASTO_INSERT_FIELD_Required
#undef BERVASTO_INSERT_FIELD
#undef BERVASTO_COMPANION_FIELD
#undef BERVASTO_ROW_FIELD

// Every table class, for generic code.
template <typename T>
concept TableClass = std::derived_from<T, TableInfo> && requires(const SqlValue* values)
{
    typename T::Row;
    typename T::Companion;
    {
        T::mapValues(values)
        } -> std::same_as<typename T::Row>;
};

} // namespace bervasto
