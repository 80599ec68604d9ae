/*
 * Implements the documents section's file rules. It names a MIME type and an icon from a file's
 * extension, formats byte counts in Arabic-Indic digits and names scans by their timestamp. It
 * also reads a file only when it fits a size limit. readLimitedFile checks the size twice: once
 * from the file info before opening, and again by reading one byte past the limit.
 */
#include "features/documents/application/document_files.h"

#include "core/util/formats.h"
#include "features/common/domain/document_too_large_exception.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace bervasto {

std::optional<QString> mimeForFileName(const QString& fileName)
{
    // Without a dot, lastIndexOf gives -1 and mid(0) takes the whole name, so a name such as
    // "report" yields no type.
    const QString extension = fileName.mid(fileName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("doc"))
        return QStringLiteral("application/msword");
    if (extension == QLatin1String("docx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    return std::nullopt;
}

QString iconForMimeType(const std::optional<QString>& mimeType)
{
    if (!mimeType)
        return QStringLiteral("draft");
    if (*mimeType == QLatin1String("application/pdf"))
        return QStringLiteral("picture_as_pdf");
    if (mimeType->startsWith(QLatin1String("image/")))
        return QStringLiteral("image");
    return QStringLiteral("description");
}

QString humanSize(qint64 bytes)
{
    if (bytes < 1024)
        return toArabicDigits(QString::number(bytes)) + QStringLiteral(" ب");
    if (bytes < qint64(1024) * 1024)
        return toArabicDigits(QString::number((2 * bytes + 1024) / 2048)) + QStringLiteral(" ك.ب");
    return toArabicDigits(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1)) + QStringLiteral(" م.ب");
}

QString scanFileName(const QDateTime& now)
{
    return QStringLiteral("مسح-") + QString::number(now.toMSecsSinceEpoch()) + QStringLiteral(".png");
}

LimitedFile readLimitedFile(const QString& path, qint64 limit)
{
    // A negative limit selects kMaxDocumentBytes; the header's default of -1 relies on this.
    if (limit < 0)
        limit = kMaxDocumentBytes;
    LimitedFile picked;
    const QFileInfo info(path);
    picked.name = info.fileName();
    // A missing path or a folder stays unreadable, with only the name filled in.
    if (!info.isFile())
        return picked;
    if (info.size() > limit) {
        picked.outcome = LimitedFile::Outcome::tooLarge;
        return picked;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return picked;
    // Reading limit + 1 bytes bounds memory and catches a file that grew after the size check:
    // getting more than `limit` bytes means it is too large.
    picked.bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        // Cleared so that an unreadable result never carries partial bytes.
        picked.bytes.clear();
        return picked;
    }
    if (picked.bytes.size() > limit) {
        picked.bytes.clear();
        picked.outcome = LimitedFile::Outcome::tooLarge;
        return picked;
    }
    picked.outcome = LimitedFile::Outcome::read;
    return picked;
}

} // namespace bervasto
