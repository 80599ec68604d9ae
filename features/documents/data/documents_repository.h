#pragma once

#include "features/common/data/repository.h"
#include "features/common/domain/document_too_large_exception.h"
#include "features/documents/domain/document.h"

#include <QByteArray>

namespace bervasto {

// The documents of a case with their bytes in the row. Lists read the record's columns only, never
// the bytes; a deletion empties the bytes (a zero-length BLOB) and sets the size to 0.
class DocumentsRepository : public Repository<Document, DocumentsTable> {
public:
    using Repository::deleteById;
    using Repository::Repository;

    // Stores the document with its bytes, by insert-or-update on its id; the stored size is the
    // length of the bytes, whatever the record says. Over kMaxDocumentBytes it fails with
    // DocumentTooLargeException before anything is written.
    QCoro::Task<void> add(const Document& document, const QByteArray& bytes) const
    {
        const qint64 size = bytes.size();
        if (size > kMaxDocumentBytes)
            return detail::failedTask(DocumentTooLargeException(size));
        return storeWith(document, [size, bytes](Companion& values) {
            values.sizeBytes = size;
            values.bytes = bytes;
        });
    }
    // The stored bytes, deleted or not (a deleted document's are empty); nullopt for an unknown id.
    QCoro::Task<std::optional<QByteArray>> bytesOf(const QString& id) const { return storedBytes(id); }
    // The case's live documents, newest first; those of the same second in the database's order.
    Stream<QList<Document>> watchByCase(const QString& caseId) const
    {
        return watchLive(table().caseId.equals(caseId), { table().addedAt.desc() });
    }
};

} // namespace bervasto
