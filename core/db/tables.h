#pragma once

// The twelve tables, each declared once below. Everything else about a table comes from its
// declaration: the row type, the companion type with insert(...), the table class with its column
// objects, the CREATE statement, the mapping of result rows, the integrity check, equality, hash
// and text forms.

#include "core/db/columns.h"

namespace bervasto {
class SqliteStatement;
}

namespace bervasto {

// C(field, "sql_name", kind, nullability, in insert(...))
#define BERVASTO_SYNC_COLUMNS(C)                                                                                       \
    C(id, "id", TextType, NotNull, Required)                                                                           \
    C(updatedAt, "updated_at", TextType, NotNull, Required)                                                            \
    C(deviceId, "device_id", TextType, NotNull, Required)                                                              \
    C(isDeleted, "is_deleted", BoolType, NotNullDefaultFalse, Never)                                                   \
    C(isStarred, "is_starred", BoolType, NotNullDefaultFalse, Optional)

#define BERVASTO_COLUMNS_CLIENTS(C)                                                                                    \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(name, "name", TextType, NotNull, Required)                                                                       \
    C(nationalId, "national_id", TextType, Nullable, Optional)                                                         \
    C(phone, "phone", TextType, Nullable, Optional)                                                                    \
    C(email, "email", TextType, Nullable, Optional)                                                                    \
    C(address, "address", TextType, Nullable, Optional)                                                                \
    C(type, "type", EnumType<ClientType>, NotNull, Required)                                                           \
    C(notes, "notes", TextType, Nullable, Optional)                                                                    \
    C(companyForm, "company_form", EnumType<CompanyForm>, Nullable, Optional)                                          \
    C(contactPerson, "contact_person", TextType, Nullable, Optional)                                                   \
    C(contactPhone, "contact_phone", TextType, Nullable, Optional)

#define BERVASTO_COLUMNS_CASES(C)                                                                                      \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(fileNumber, "file_number", TextType, Nullable, Optional)                                                         \
    C(caseNumber, "case_number", TextType, Nullable, Optional)                                                         \
    C(year, "year", TextType, Nullable, Optional)                                                                      \
    C(circuit, "circuit", TextType, Nullable, Optional)                                                                \
    C(court, "court", EnumType<Court>, NotNull, Required)                                                              \
    C(caseType, "case_type", EnumType<CaseType>, NotNull, Required)                                                    \
    C(subject, "subject", TextType, Nullable, Optional)                                                                \
    C(clientId, "client_id", TextType, Nullable, Optional)                                                             \
    C(clientRole, "client_role", EnumType<ClientRole>, NotNull, Required)                                              \
    C(opponentName, "opponent_name", TextType, Nullable, Optional)                                                     \
    C(opponentRole, "opponent_role", TextType, Nullable, Optional)                                                     \
    C(status, "status", EnumType<CaseStatus>, NotNull, Required)                                                       \
    C(feeAmount, "fee_amount", RealType, Nullable, Optional)

#define BERVASTO_COLUMNS_SESSIONS(C)                                                                                   \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(caseId, "case_id", TextType, NotNull, Required)                                                                  \
    C(date, "date", DateTimeType, NotNull, Required)                                                                   \
    C(decision, "decision", EnumType<SessionDecision>, NotNull, Required)                                              \
    C(purpose, "purpose", TextType, Nullable, Optional)                                                                \
    C(notes, "notes", TextType, Nullable, Optional)                                                                    \
    C(nextDate, "next_date", DateTimeType, Nullable, Optional)                                                         \
    C(reminderMinutesBefore, "reminder_minutes_before", IntType, Nullable, Optional)

#define BERVASTO_COLUMNS_TASKS(C)                                                                                      \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(title, "title", TextType, NotNull, Required)                                                                     \
    C(priority, "priority", EnumType<TaskPriority>, NotNull, Required)                                                 \
    C(done, "done", BoolType, NotNullDefaultFalse, Optional)                                                           \
    C(description, "description", TextType, Nullable, Optional)                                                        \
    C(dueAt, "due_at", DateTimeType, Nullable, Optional)                                                               \
    C(caseId, "case_id", TextType, Nullable, Optional)                                                                 \
    C(clientId, "client_id", TextType, Nullable, Optional)                                                             \
    C(reminderMinutesBefore, "reminder_minutes_before", IntType, Nullable, Optional)

#define BERVASTO_COLUMNS_EXPENSES(C)                                                                                   \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(caseId, "case_id", TextType, NotNull, Required)                                                                  \
    C(amount, "amount", RealType, NotNull, Required)                                                                   \
    C(category, "category", EnumType<ExpenseCategory>, NotNull, Required)                                              \
    C(description, "description", TextType, Nullable, Optional)                                                        \
    C(date, "date", DateTimeType, Nullable, Optional)

#define BERVASTO_COLUMNS_PROCESS_SERVERS(C)                                                                            \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(name, "name", TextType, NotNull, Required)                                                                       \
    C(court, "court", EnumType<Court>, Nullable, Optional)                                                             \
    C(area, "area", TextType, Nullable, Optional)                                                                      \
    C(phone, "phone", TextType, Nullable, Optional)                                                                    \
    C(fee, "fee", RealType, Nullable, Optional)                                                                        \
    C(documentType, "document_type", TextType, Nullable, Optional)                                                     \
    C(deliveryDate, "delivery_date", DateTimeType, Nullable, Optional)                                                 \
    C(notes, "notes", TextType, Nullable, Optional)

#define BERVASTO_COLUMNS_DOCUMENTS(C)                                                                                  \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(caseId, "case_id", TextType, NotNull, Required)                                                                  \
    C(fileName, "file_name", TextType, NotNull, Required)                                                              \
    C(mimeType, "mime_type", TextType, Nullable, Optional)                                                             \
    C(sizeBytes, "size_bytes", IntType, NotNull, Required)                                                             \
    C(bytes, "bytes", BlobType, NotNull, Required)                                                                     \
    C(addedAt, "added_at", DateTimeType, NotNull, Required)

#define BERVASTO_COLUMNS_PAYMENTS(C)                                                                                   \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(caseId, "case_id", TextType, NotNull, Required)                                                                  \
    C(amount, "amount", RealType, NotNull, Required)                                                                   \
    C(date, "date", DateTimeType, Nullable, Optional)                                                                  \
    C(note, "note", TextType, Nullable, Optional)

#define BERVASTO_COLUMNS_POWERS_OF_ATTORNEY(C)                                                                         \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(clientId, "client_id", TextType, NotNull, Required)                                                              \
    C(number, "number", TextType, Nullable, Optional)                                                                  \
    C(date, "date", DateTimeType, Nullable, Optional)                                                                  \
    C(type, "type", EnumType<PoaType>, NotNull, Required)                                                              \
    C(notaryOffice, "notary_office", TextType, Nullable, Optional)                                                     \
    C(caseId, "case_id", TextType, Nullable, Optional)                                                                 \
    C(notes, "notes", TextType, Nullable, Optional)

#define BERVASTO_COLUMNS_POLICE_REPORTS(C)                                                                             \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(name, "name", TextType, NotNull, Required)                                                                       \
    C(reportNumber, "report_number", TextType, Nullable, Optional)                                                     \
    C(year, "year", TextType, Nullable, Optional)                                                                      \
    C(type, "type", EnumType<ReportType>, NotNull, Required)                                                           \
    C(role, "role", EnumType<ReportRole>, NotNull, Required)                                                           \
    C(status, "status", EnumType<ReportStatus>, NotNull, Required)                                                     \
    C(reportDate, "report_date", DateTimeType, Nullable, Optional)                                                     \
    C(filingDate, "filing_date", DateTimeType, Nullable, Optional)                                                     \
    C(notes, "notes", TextType, Nullable, Optional)

#define BERVASTO_COLUMNS_COMPANY_DOCUMENTS(C)                                                                          \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(clientId, "client_id", TextType, NotNull, Required)                                                              \
    C(kind, "kind", EnumType<CompanyDocKind>, NotNull, Required)                                                       \
    C(number, "number", TextType, Nullable, Optional)                                                                  \
    C(registrationNumber, "registration_number", TextType, Nullable, Optional)                                         \
    C(renewalNumber, "renewal_number", TextType, Nullable, Optional)                                                   \
    C(issuingBody, "issuing_body", TextType, Nullable, Optional)                                                       \
    C(filingCenter, "filing_center", TextType, Nullable, Optional)                                                     \
    C(court, "court", TextType, Nullable, Optional)                                                                    \
    C(name, "name", TextType, Nullable, Optional)                                                                      \
    C(category, "category", TextType, Nullable, Optional)                                                              \
    C(date, "date", DateTimeType, Nullable, Optional)                                                                  \
    C(validFrom, "valid_from", DateTimeType, Nullable, Optional)                                                       \
    C(validTo, "valid_to", DateTimeType, Nullable, Optional)                                                           \
    C(reminderMinutesBefore, "reminder_minutes_before", IntType, Nullable, Optional)                                   \
    C(notes, "notes", TextType, Nullable, Optional)

#define BERVASTO_COLUMNS_COMPANY_DOC_ATTACHMENTS(C)                                                                    \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(companyDocId, "company_doc_id", TextType, NotNull, Required)                                                     \
    C(attachmentNumber, "attachment_number", TextType, Nullable, Optional)                                             \
    C(date, "date", DateTimeType, Nullable, Optional)                                                                  \
    C(validFrom, "valid_from", DateTimeType, Nullable, Optional)                                                       \
    C(validTo, "valid_to", DateTimeType, Nullable, Optional)                                                           \
    C(fileName, "file_name", TextType, NotNull, Required)                                                              \
    C(mimeType, "mime_type", TextType, Nullable, Optional)                                                             \
    C(sizeBytes, "size_bytes", IntType, NotNull, Required)                                                             \
    C(bytes, "bytes", BlobType, NotNull, Required)                                                                     \
    C(addedAt, "added_at", DateTimeType, NotNull, Required)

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

#define BERVASTO_ROW_FIELD(f, s, Ty, N, K) RowField<Ty, Nullability::N> f {};
#define BERVASTO_COMPANION_FIELD(f, s, Ty, N, K) Value<typename Ty::Type> f {};
#define BERVASTO_INSERT_FIELD(f, s, Ty, N, K) BERVASTO_INSERT_FIELD_##K(f, Ty)
#define BERVASTO_INSERT_FIELD_Required(f, Ty) Required<typename Ty::Type> f;
#define BERVASTO_INSERT_FIELD_Optional(f, Ty) Value<typename Ty::Type> f {};
#define BERVASTO_INSERT_FIELD_Never(f, Ty)
#define BERVASTO_INDEX_ENTRY(f, s, Ty, N, K) f,
#define BERVASTO_TABLE_COLUMN(f, s, Ty, N, K) Column<Ty, Nullability::N> f { *this, Index::f };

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
