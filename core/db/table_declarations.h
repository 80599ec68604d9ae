/*
 * Each table macro takes a column macro C and calls it once per column, with the five sync columns
 * always first, so every table starts with id, updated_at, device_id, is_deleted and is_starred.
 * The fourth argument is a Nullability and the fifth an InsertKind. Required columns must be given
 * to insert, Optional ones may be left out, and Never columns (here only isDeleted) cannot be set
 * by insert at all. Every expansion walks the columns in the order written, so moving an entry
 * also moves its place in the generated column list, the row's positional initialiser, its text
 * and its hash. Each NotNullDefaultFalse column is a BoolType.
 */
#pragma once

// The columns of the twelve tables, each table declared once. Macros only, with nothing to
// include: the database layer makes the tables' generated family from them (core/db/tables.h),
// and the records of the features take their fields from them.

// C(field, "sql_name", kind, nullability, in insert(...))
#define BERVASTO_SYNC_COLUMNS(C)                                                                                       \
    C(id, "id", TextType, NotNull, Required)                                                                           \
    C(updatedAt, "updated_at", TextType, NotNull, Required)                                                            \
    C(deviceId, "device_id", TextType, NotNull, Required)                                                              \
    C(isDeleted, "is_deleted", BoolType, NotNullDefaultFalse, Never)                                                   \
    C(isStarred, "is_starred", BoolType, NotNullDefaultFalse, Optional)

// Clients have 15 columns. Besides the sync columns, only name and type are Required, so a client
// can be inserted from those two alone. type and companyForm are enums, and enum columns are
// skipped by validateIntegrity. A missing or NULL type is therefore left to the table's own NOT
// NULL constraint, not reported as kNotNullable or kRequiredAbsent.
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

// Cases have 18 columns and four Required enums: court, caseType, clientRole and status. clientId
// is Nullable and Optional, so a case can exist without one. year is TextType rather than IntType,
// so it is read and bound as text, the same as year in police reports. feeAmount is the only real
// column and may be NULL.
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

// Sessions have 12 columns. caseId, date and decision are Required; nextDate and
// reminderMinutesBefore may be NULL. reminderMinutesBefore has the same declaration (IntType,
// Nullable, Optional) in tasks and company documents.
#define BERVASTO_COLUMNS_SESSIONS(C)                                                                                   \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(caseId, "case_id", TextType, NotNull, Required)                                                                  \
    C(date, "date", DateTimeType, NotNull, Required)                                                                   \
    C(decision, "decision", EnumType<SessionDecision>, NotNull, Required)                                              \
    C(purpose, "purpose", TextType, Nullable, Optional)                                                                \
    C(notes, "notes", TextType, Nullable, Optional)                                                                    \
    C(nextDate, "next_date", DateTimeType, Nullable, Optional)                                                         \
    C(reminderMinutesBefore, "reminder_minutes_before", IntType, Nullable, Optional)

// Tasks have 13 columns. done is a third NotNullDefaultFalse flag, but unlike isDeleted it is
// Optional on insert. Leaving it out is never reported, because validateIntegrity checks absence
// only for NotNull columns. For example, its entry in the column table expands to { "done",
// "done", BoolType::sqlType, Nullability::NotNullDefaultFalse, InsertKind::Optional,
// BoolType::isEnum, BoolType::isBool, ... }. caseId and clientId are both Nullable.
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

// Expenses have 10 columns. caseId, amount (a RealType) and the ExpenseCategory enum are Required;
// description and date may be NULL.
#define BERVASTO_COLUMNS_EXPENSES(C)                                                                                   \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(caseId, "case_id", TextType, NotNull, Required)                                                                  \
    C(amount, "amount", RealType, NotNull, Required)                                                                   \
    C(category, "category", EnumType<ExpenseCategory>, NotNull, Required)                                              \
    C(description, "description", TextType, Nullable, Optional)                                                        \
    C(date, "date", DateTimeType, Nullable, Optional)

// Process servers have 13 columns. Here court is a Nullable enum, whereas in cases it is NotNull.
// Because enum columns are not validated, the Nullability is the only thing that marks NULL as
// allowed. fee is a nullable RealType.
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

// Documents have 11 columns. Having both bytes and sizeBytes is what makes softDelete empty them,
// through wipeBytes. Both are NotNull and Required, so an insert must supply the content and a
// size. Nothing in these declarations ties sizeBytes to the length of bytes.
#define BERVASTO_COLUMNS_DOCUMENTS(C)                                                                                  \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(caseId, "case_id", TextType, NotNull, Required)                                                                  \
    C(fileName, "file_name", TextType, NotNull, Required)                                                              \
    C(mimeType, "mime_type", TextType, Nullable, Optional)                                                             \
    C(sizeBytes, "size_bytes", IntType, NotNull, Required)                                                             \
    C(bytes, "bytes", BlobType, NotNull, Required)                                                                     \
    C(addedAt, "added_at", DateTimeType, NotNull, Required)

// Payments have 9 columns, the fewest of any table. caseId and amount are Required, and date and
// note are Optional. The text column is named note, singular, unlike the notes column of the other
// tables.
#define BERVASTO_COLUMNS_PAYMENTS(C)                                                                                   \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(caseId, "case_id", TextType, NotNull, Required)                                                                  \
    C(amount, "amount", RealType, NotNull, Required)                                                                   \
    C(date, "date", DateTimeType, Nullable, Optional)                                                                  \
    C(note, "note", TextType, Nullable, Optional)

// Powers of attorney have 12 columns. clientId is NotNull and Required while caseId is Nullable,
// the reverse of cases, where clientId is the nullable one. type is a Required PoaType enum.
#define BERVASTO_COLUMNS_POWERS_OF_ATTORNEY(C)                                                                         \
    BERVASTO_SYNC_COLUMNS(C)                                                                                           \
    C(clientId, "client_id", TextType, NotNull, Required)                                                              \
    C(number, "number", TextType, Nullable, Optional)                                                                  \
    C(date, "date", DateTimeType, Nullable, Optional)                                                                  \
    C(type, "type", EnumType<PoaType>, NotNull, Required)                                                              \
    C(notaryOffice, "notary_office", TextType, Nullable, Optional)                                                     \
    C(caseId, "case_id", TextType, Nullable, Optional)                                                                 \
    C(notes, "notes", TextType, Nullable, Optional)

// Police reports have 14 columns. name and three enums (type, role, status) are Required. year is
// text, as in cases, and reportDate and filingDate are nullable DateTimeType columns.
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

// Company documents have 20 columns, the widest table. Only clientId and the CompanyDocKind enum
// are Required. court is declared TextType here, not EnumType<Court> as in cases and process
// servers, so it is mapped, shown and validated as plain text.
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

// Attachments have 15 columns. companyDocId is Required, and validFrom and validTo repeat the
// company document's validity dates. The file columns (fileName, mimeType, sizeBytes, bytes,
// addedAt) are declared exactly as in documents, so softDelete empties an attachment's bytes in
// the same way.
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
