#pragma once

#include "features/common/data/repository.h"
#include "features/companies/domain/company_document.h"

#include <QByteArray>

namespace bervasto {

// The papers of company clients and their attached files. A client keeps at most one live paper
// of each kind (trademarks excepted): storing one deletes the client's other live papers of that
// kind, and deleting a paper deletes its live attachments, each save or delete in one transaction.
class CompanyDocsRepository : public Repository<CompanyDocument, CompanyDocumentsTable> {
public:
    using Repository::Repository;

    // Live papers of live clients, with the client's name; no order. Watches both tables.
    Stream<QList<CompanyDocWithClient>> watchAllWithClientName() const;
    // The client's live papers by kind (declaration order), then by name (absent as "").
    Stream<QList<CompanyDocument>> watchByClient(const QString& clientId) const;
    // The paper's live attachments, oldest first; the bytes are never read here.
    Stream<QList<CompanyDocAttachmentMeta>> watchAttachments(const QString& companyDocId) const;
    // The stored bytes (empty for a deleted attachment); nullopt when no row has the id.
    QCoro::Task<std::optional<QByteArray>> attachmentBytes(const QString& id) const;

    // Deletes the client's other live papers of the kind (with their attachments) unless the kind
    // is trademark, then stores the paper; all in one transaction.
    QCoro::Task<void> upsert(const CompanyDocument& doc) const;
    // Soft-deletes the paper (whatever its flag) and its live attachments, in one transaction.
    QCoro::Task<void> deleteById(const QString& id) const;
    // Soft-deletes the attachment, emptying its bytes and setting its size to 0.
    QCoro::Task<void> deleteAttachment(const QString& id) const;
    // Stores a new attachment under a fresh id; DocumentTooLargeException over 5,242,880 bytes,
    // before anything is written.
    QCoro::Task<void> addAttachment(NewCompanyDocAttachment attachment) const;
};

} // namespace bervasto
