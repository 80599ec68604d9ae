/*
 * Wires the documents feature into the container: the repository, a controller built over the
 * repository provider, and a stream family of documents built from the repository's watchByCase.
 * Each uses the shared feature build helpers.
 */
#include "features/documents/application/documents_providers.h"

#include "features/common/application/feature_providers.h"
#include "features/documents/application/documents_controller.h"

namespace bervasto {

const di::Provider<std::shared_ptr<DocumentsRepository>> documentsRepositoryProvider { "documentsRepositoryProvider",
    repositoryBuild<DocumentsRepository> };
const di::Provider<std::shared_ptr<DocumentsController>> documentsControllerProvider { "documentsControllerProvider",
    controllerBuild<DocumentsController, documentsRepositoryProvider> };
// Each family member is keyed by the QString that is passed to DocumentsRepository::watchByCase,
// and it streams that list of documents.
const di::StreamProviderFamily<QList<Document>, QString> documentsByCaseProvider { "documentsByCaseProvider",
    listFamilyBuild<documentsRepositoryProvider, &DocumentsRepository::watchByCase> };

} // namespace bervasto
