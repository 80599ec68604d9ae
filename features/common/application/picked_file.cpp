#include "features/common/application/picked_file.h"

#include "features/common/domain/document_too_large_exception.h"

#include <QFile>
#include <QFileInfo>

namespace bervasto {

std::optional<PickedFile> readPickedFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    checkDocumentSize(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is enough to know that a growing file no longer fits.
    QByteArray bytes = file.read(kMaxDocumentBytes + 1);
    checkDocumentSize(bytes.size());
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return PickedFile { info.fileName(), std::move(bytes) };
}

} // namespace bervasto
