#pragma once

#include "features/common/application/controller.h"
#include "features/documents/data/documents_repository.h"

namespace bervasto {

class DocumentsController : public Controller<DocumentsRepository> {
public:
    using Controller::Controller;

    // In place of the plain add: documents are added with their bytes, never edited.
    QCoro::Task<void> add(const Document& document, const QByteArray& bytes) const
    {
        return repository().add(document, bytes);
    }
    QCoro::Task<std::optional<QByteArray>> bytesOf(const QString& id) const { return repository().bytesOf(id); }
};

} // namespace bervasto
