#pragma once

#include "features/common/domain/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace bervasto {

// A file of a case (an attachment or a scanned page), described without its bytes: they travel
// beside the record into the store and come back only when asked for. `caseId` is a plain link.
// Documents are added, never edited.
struct Document {
    BERVASTO_TABLE_RECORD(Document, BERVASTO_COLUMNS_DOCUMENTS)

    // A fresh id, the given fields, not starred.
    static Document create(
        QString caseId, QString fileName, qint64 sizeBytes, QDateTime addedAt, std::optional<QString> mimeType);
};

} // namespace bervasto
