/*
 * Defines the police reports providers: the repository, a controller built over that repository
 * provider, and a live list stream built from the repository's watchAll.
 */
#include "features/police_reports/application/police_reports_providers.h"

#include "features/common/application/feature_providers.h"
#include "features/police_reports/application/police_reports_controller.h"

namespace bervasto {

const di::Provider<std::shared_ptr<PoliceReportsRepository>> policeReportsRepositoryProvider {
    "policeReportsRepositoryProvider", repositoryBuild<PoliceReportsRepository>
};
const di::Provider<std::shared_ptr<PoliceReportsController>> policeReportsControllerProvider {
    "policeReportsControllerProvider", controllerBuild<PoliceReportsController, policeReportsRepositoryProvider>
};
// The stream is built over the repository provider rather than a repository of its own, so it
// reads whatever repository the container supplies.
const di::StreamProvider<QList<PoliceReport>> allPoliceReportsProvider { "allPoliceReportsProvider",
    listBuild<policeReportsRepositoryProvider, &PoliceReportsRepository::watchAll> };

} // namespace bervasto
