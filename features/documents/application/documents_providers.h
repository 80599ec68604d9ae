#pragma once

#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <memory>

namespace bervasto {

class DocumentsRepository;
class DocumentsController;
struct Document;

extern const di::Provider<std::shared_ptr<DocumentsRepository>> documentsRepositoryProvider;
extern const di::Provider<std::shared_ptr<DocumentsController>> documentsControllerProvider;
// A case's live documents, newest first, without their bytes; one watched member per case id.
extern const di::StreamProviderFamily<QList<Document>, QString> documentsByCaseProvider;

} // namespace bervasto
