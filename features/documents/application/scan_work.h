#pragma once

// The scan's work on short-lived workers: each call takes copies, runs on the thread pool and
// resumes on the calling thread. A caller that may be gone by then checks itself afterwards.

#include "features/documents/domain/document.h"
#include "features/documents/scan/scan_image.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>

#include <optional>

namespace bervasto {

// The picked photo decoded upright for display; null when it does not decode.
QCoro::Task<QImage> decodeForDisplay(QByteArray bytes);

// The page's corners in the decoded photo, or nothing.
QCoro::Task<std::optional<scan::Corners>> detectOnWorker(QImage upright);

// rectifyAndScanRaw on a worker.
QCoro::Task<QByteArray> rectifyOnWorker(scan::RectifyRequest request);

// The picked image's bytes from its path, limited as the image picker limits them. Throws
// AppException when the file cannot be read or is no image that decodes.
QCoro::Task<QByteArray> readPickedImage(QString path);

// The document a scan result is stored as, or nothing when the bytes are over the limit.
std::optional<Document> scanDocumentFor(const QString& caseId, const QByteArray& png, const QDateTime& now);

} // namespace bervasto
