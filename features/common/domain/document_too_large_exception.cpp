#include "features/common/domain/document_too_large_exception.h"

#include <QString>

namespace bervasto {

DocumentTooLargeException::DocumentTooLargeException(qint64 byteCount)
    : AppException(QStringLiteral("Document too large: %1 bytes (max %2)").arg(byteCount).arg(kMaxDocumentBytes))
    , byteCount_(byteCount)
{
}

void checkDocumentSize(qint64 byteCount)
{
    if (byteCount > kMaxDocumentBytes)
        throw DocumentTooLargeException(byteCount);
}

} // namespace bervasto
