/*
 * Runs the scan's heavy steps (decoding, corner detection, rectifying and reading a picked file)
 * as coroutine tasks. Each function moves its argument into a lambda that inBackground runs, then
 * awaits that work and returns its value to the awaiting caller. readPickedImage turns every
 * failed read into an AppException that the caller receives when it awaits the task.
 * scanDocumentFor is synchronous and only builds the record for bytes that are already rectified.
 */
#include "features/documents/application/scan_work.h"

#include "bervasto/base/errors.h"
#include "features/common/application/background.h"
#include "features/common/domain/document_too_large_exception.h"
#include "features/documents/application/document_files.h"

namespace bervasto {

namespace {

// A photo file larger than this is no photo the picker would hand over.
constexpr qint64 kMaxPickedImageBytes = 256LL * 1024 * 1024;

} // namespace

QCoro::Task<QImage> decodeForDisplay(QByteArray bytes)
{
    // Named tasks (g++ 12: docs/coroutines.md).
    auto work = inBackground([bytes = std::move(bytes)] { return scan::decodeUpright(bytes); });
    co_return co_await std::move(work);
}

QCoro::Task<std::optional<scan::Corners>> detectOnWorker(QImage upright)
{
    // The photo is moved into the lambda, so the caller's QImage is not used again after this
    // point.
    auto work = inBackground([upright = std::move(upright)] { return scan::detectCorners(upright); });
    co_return co_await std::move(work);
}

QCoro::Task<QByteArray> rectifyOnWorker(scan::RectifyRequest request)
{
    auto work = inBackground([request = std::move(request)] { return scan::rectifyAndScanRaw(request); });
    co_return co_await std::move(work);
}

QCoro::Task<QByteArray> readPickedImage(QString path)
{
    auto work = inBackground([path = std::move(path)] {
        // The cap is 256 × 1024 × 1024 = 268,435,456 bytes. A larger file comes back with the
        // tooLarge outcome and gets its own message.
        const LimitedFile picked = readLimitedFile(path, kMaxPickedImageBytes);
        if (picked.outcome == LimitedFile::Outcome::tooLarge)
            throw AppException(QStringLiteral("الملف كبير جدًا"));
        // Any outcome other than read, such as a missing or unreadable path, ends here with the
        // general read error.
        if (picked.outcome != LimitedFile::Outcome::read)
            throw AppException(QStringLiteral("تعذّرت قراءة الملف"));
        // An empty optional means the bytes give no image the scan screen could show, so the error
        // is raised now rather than after the screen opens.
        std::optional<QByteArray> image = scan::pickedImageFrom(picked.bytes);
        // Told at once: the scan screen would have nothing to show.
        if (!image)
            throw AppException(QStringLiteral("الملف ليس صورة يمكن قراءتها"));
        // Moving out of the optional hands the buffer on without copying it.
        return std::move(*image);
    });
    co_return co_await std::move(work);
}

std::optional<Document> scanDocumentFor(const QString& caseId, const QByteArray& png, const QDateTime& now)
{
    // This uses the same bound as DocumentsRepository::add, so a result this returns is never
    // rejected there for its size. A png of exactly kMaxDocumentBytes passes both checks.
    if (png.size() > kMaxDocumentBytes)
        return std::nullopt;
    // The name comes from the time of the scan, and the type is always image/png. sizeBytes is the
    // png's length, which matches what the repository records.
    return Document::create(caseId, scanFileName(now), png.size(), now, QStringLiteral("image/png"));
}

} // namespace bervasto
