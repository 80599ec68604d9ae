#pragma once

#include "features/documents/application/document_sources.h"

#include <QStringList>

namespace bervasto::test {

// The documents section's dialogs and opener in a test's hands: the paths the dialogs give next
// (nothing for a cancelled dialog) and the paths handed to the opener.
class FakeDocumentSources final : public DocumentSources {
public:
    QCoro::Task<std::optional<QString>> pickFile() const override { co_return file; }
    QCoro::Task<std::optional<QString>> pickImage() const override { co_return image; }
    QCoro::Task<bool> launch(QString path) const override
    {
        launched.append(path);
        co_return opens;
    }
    std::optional<QString> file;
    std::optional<QString> image;
    mutable QStringList launched;
    // What the opener answers: false when nothing on the system opens the file.
    bool opens = true;
};

} // namespace bervasto::test
