/*
 * Builds new Document records. newUuid runs on every call, so two creates with identical arguments
 * still give rows with distinct ids.
 */
#include "features/documents/domain/document.h"

#include "core/util/uuid.h"

namespace bervasto {

Document Document::create(
    QString caseId, QString fileName, qint64 sizeBytes, QDateTime addedAt, std::optional<QString> mimeType)
{
    return Document {
        .id = newUuid(),
        .caseId = std::move(caseId),
        .fileName = std::move(fileName),
        .sizeBytes = sizeBytes,
        .addedAt = std::move(addedAt),
        .mimeType = std::move(mimeType),
        .isStarred = false,
    };
}

} // namespace bervasto
