/*
 * Defines the sessions feature's providers through the shared builders: the repository, a
 * controller built over the repository provider, and two stream providers that watch the
 * repository's live sessions, either all of them through watchAll or one case's through
 * watchByCase, keyed by case id.
 */
#include "features/sessions/application/sessions_providers.h"

#include "features/common/application/feature_providers.h"
#include "features/sessions/application/sessions_controller.h"

namespace bervasto {

const di::Provider<std::shared_ptr<SessionsRepository>> sessionsRepositoryProvider { "sessionsRepositoryProvider",
    repositoryBuild<SessionsRepository> };
const di::Provider<std::shared_ptr<SessionsController>> sessionsControllerProvider { "sessionsControllerProvider",
    controllerBuild<SessionsController, sessionsRepositoryProvider> };
const di::StreamProvider<QList<Session>> allSessionsProvider { "allSessionsProvider",
    listBuild<sessionsRepositoryProvider, &SessionsRepository::watchAll> };
const di::StreamProviderFamily<QList<Session>, QString> sessionsByCaseProvider { "sessionsByCaseProvider",
    listFamilyBuild<sessionsRepositoryProvider, &SessionsRepository::watchByCase> };

} // namespace bervasto
