/*
 * Defines the clients' providers over one repository. The controller and the live lists are built
 * by the shared feature builders. The visible list is derived in memory from the all-clients
 * stream and the search text, so a new text rebuilds only that derivation. Lookups by id go
 * through the repository's byId.
 */
#include "features/clients/application/clients_providers.h"

#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_search.h"
#include "features/common/application/feature_providers.h"

namespace bervasto {

const di::Provider<std::shared_ptr<ClientsRepository>> clientsRepositoryProvider { "clientsRepositoryProvider",
    repositoryBuild<ClientsRepository> };
const di::Provider<std::shared_ptr<ClientsController>> clientsControllerProvider { "clientsControllerProvider",
    controllerBuild<ClientsController, clientsRepositoryProvider> };
const di::StreamProvider<RowList<Client>> allClientsProvider { "allClientsProvider",
    listBuild<clientsRepositoryProvider, &ClientsRepository::watchAll> };
const di::NotifierProvider<ClientsSearch> clientsSearchProvider { "clientsSearchProvider" };

// Filters the one watched list of all clients in memory: a keystroke runs no new query.
const di::StreamProvider<RowList<Client>> visibleClientsProvider { "visibleClientsProvider",
    [](di::Ref ref) {
        di::AsyncValue<RowList<Client>> all = ref.watch(allClientsProvider);
        // The text is captured by value, so the derived stream keeps this exact text. A new text
        // rebuilds this provider.
        QString text = ref.watch(clientsSearchProvider).trimmed();
        return derivedListStream(
            std::move(all), [text](const RowList<Client>& clients) { return searchClients(clients, text); });
    } };

const di::FutureProviderFamily<std::optional<Client>, QString> clientByIdProvider { "clientByIdProvider",
    lookupBuild<clientsRepositoryProvider, &ClientsRepository::byId> };
const di::StreamProvider<RowList<Client>> starredClientsProvider { "starredClientsProvider",
    listBuild<clientsRepositoryProvider, &ClientsRepository::watchStarred> };

} // namespace bervasto
