/*
 * Defines the powers of attorney providers: the repository, a controller built over it, and a
 * family of live lists keyed by client id.
 */
#include "features/powers_of_attorney/application/powers_of_attorney_providers.h"

#include "features/common/application/feature_providers.h"
#include "features/powers_of_attorney/application/powers_of_attorney_controller.h"

namespace bervasto {

const di::Provider<std::shared_ptr<PowersOfAttorneyRepository>> powersOfAttorneyRepositoryProvider {
    "powersOfAttorneyRepositoryProvider", repositoryBuild<PowersOfAttorneyRepository>
};
const di::Provider<std::shared_ptr<PowersOfAttorneyController>> powersOfAttorneyControllerProvider {
    "powersOfAttorneyControllerProvider",
    controllerBuild<PowersOfAttorneyController, powersOfAttorneyRepositoryProvider>
};
// Each client id read through this family gets its own stream from watchByClient; the repository
// offers no unkeyed list, so there is no provider of all records.
const di::StreamProviderFamily<QList<PowerOfAttorney>, QString> poasByClientProvider { "poasByClientProvider",
    listFamilyBuild<powersOfAttorneyRepositoryProvider, &PowersOfAttorneyRepository::watchByClient> };

} // namespace bervasto
