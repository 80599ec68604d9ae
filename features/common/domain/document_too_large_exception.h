#pragma once

#include "bervasto/base/errors.h"

#include <QtGlobal>

namespace bervasto {

// The most bytes one stored file may have: a case document or a company paper attachment.
inline constexpr qint64 kMaxDocumentBytes = 5'242'880; // 5 MiB, exactly this many is accepted

// Bytes over kMaxDocumentBytes. Screens check the size first and show their own note; this is the
// last guard of the stores, raised before anything is written.
class DocumentTooLargeException : public AppException {
public:
    explicit DocumentTooLargeException(qint64 byteCount);
    qint64 byteCount() const { return byteCount_; }

private:
    qint64 byteCount_;
};

// Throws DocumentTooLargeException when byteCount is over the limit.
void checkDocumentSize(qint64 byteCount);

} // namespace bervasto
