#include "features/clients/application/clients_providers.h"

#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_search.h"
#include "features/common/application/feature_providers.h"

namespace bervasto {

const di::Provider<std::shared_ptr<ClientsRepository>> clientsRepositoryProvider { "clientsRepositoryProvider",
    repositoryBuild<ClientsRepository> };
const di::Provider<std::shared_ptr<ClientsController>> clientsControllerProvider { "clientsControllerProvider",
    controllerBuild<ClientsController, clientsRepositoryProvider> };
const di::StreamProvider<QList<Client>> allClientsProvider { "allClientsProvider",
    listBuild<clientsRepositoryProvider, &ClientsRepository::watchAll> };
const di::NotifierProvider<ClientsSearch> clientsSearchProvider { "clientsSearchProvider" };

// Filters the one watched list of all clients in memory: a keystroke runs no new query.
const di::StreamProvider<QList<Client>> visibleClientsProvider { "visibleClientsProvider",
    [](di::Ref ref) {
        di::AsyncValue<QList<Client>> all = ref.watch(allClientsProvider);
        QString text = ref.watch(clientsSearchProvider).trimmed();
        return Stream<QList<Client>>([all = std::move(all), text = std::move(text)](
                                         Stream<QList<Client>>::DataFn onData, Stream<QList<Client>>::ErrorFn onError) {
            // A failure counts even when an older list is kept: the screen shows it instead.
            if (all.error)
                onError(all.error);
            else if (all.value)
                onData(searchClients(*all.value, text));
            return Subscription();
        });
    } };

const di::FutureProviderFamily<std::optional<Client>, QString> clientByIdProvider { "clientByIdProvider",
    lookupBuild<clientsRepositoryProvider, &ClientsRepository::byId> };
const di::StreamProvider<QList<Client>> starredClientsProvider { "starredClientsProvider",
    listBuild<clientsRepositoryProvider, &ClientsRepository::watchStarred> };

} // namespace bervasto
