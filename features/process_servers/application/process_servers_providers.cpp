/*
 * Wires the process server feature into the provider container. It provides a repository, a
 * controller built over that repository's provider, and a stream of every entry read through the
 * repository's watchAll.
 */
#include "features/process_servers/application/process_servers_providers.h"

#include "features/common/application/feature_providers.h"
#include "features/process_servers/application/process_servers_controller.h"

namespace bervasto {

const di::Provider<std::shared_ptr<ProcessServersRepository>> processServersRepositoryProvider {
    "processServersRepositoryProvider", repositoryBuild<ProcessServersRepository>
};
// Takes its repository from the provider declared just above.
const di::Provider<std::shared_ptr<ProcessServersController>> processServersControllerProvider {
    "processServersControllerProvider", controllerBuild<ProcessServersController, processServersRepositoryProvider>
};
// The stream is fed by watchAll, so its order is the repository's name order.
const di::StreamProvider<QList<ProcessServer>> allProcessServersProvider { "allProcessServersProvider",
    listBuild<processServersRepositoryProvider, &ProcessServersRepository::watchAll> };

} // namespace bervasto
