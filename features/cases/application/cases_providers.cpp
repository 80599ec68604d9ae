#include "features/cases/application/cases_providers.h"

#include "features/cases/application/cases_controller.h"
#include "features/common/application/feature_providers.h"

namespace bervasto {

const di::Provider<std::shared_ptr<CasesRepository>> casesRepositoryProvider { "casesRepositoryProvider",
    repositoryBuild<CasesRepository> };
const di::Provider<std::shared_ptr<CasesController>> casesControllerProvider { "casesControllerProvider",
    controllerBuild<CasesController, casesRepositoryProvider> };
const di::StreamProvider<RowList<LegalCase>> allCasesProvider { "allCasesProvider",
    listBuild<casesRepositoryProvider, &CasesRepository::watchAll> };
const di::StreamProvider<RowList<LegalCase>> starredCasesProvider { "starredCasesProvider",
    listBuild<casesRepositoryProvider, &CasesRepository::watchStarred> };
const di::FutureProviderFamily<std::optional<LegalCase>, QString> caseByIdProvider { "caseByIdProvider",
    lookupBuild<casesRepositoryProvider, &CasesRepository::byId> };
const di::FutureProviderFamily<QList<LegalCase>, QString> casesByClientProvider { "casesByClientProvider",
    lookupBuild<casesRepositoryProvider, &CasesRepository::byClient> };

} // namespace bervasto
