#pragma once

#include "core/db/row_list.h"
#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace bervasto {

class ClientsRepository;
class ClientsController;
class ClientsSearch;
struct Client;

extern const di::Provider<std::shared_ptr<ClientsRepository>> clientsRepositoryProvider;
extern const di::Provider<std::shared_ptr<ClientsController>> clientsControllerProvider;
// Live clients by name; follows every write.
extern const di::StreamProvider<RowList<Client>> allClientsProvider;
// The clients list's search text.
extern const di::NotifierProvider<ClientsSearch> clientsSearchProvider;
// The live clients matching the search text, from a watched query of its own.
extern const di::StreamProvider<RowList<Client>> visibleClientsProvider;
// Read once per id (deleted clients included) and kept until invalidated.
extern const di::FutureProviderFamily<std::optional<Client>, QString> clientByIdProvider;
extern const di::StreamProvider<RowList<Client>> starredClientsProvider;

} // namespace bervasto
