#include "features/tasks/application/tasks_providers.h"

#include "features/common/application/feature_providers.h"
#include "features/tasks/application/tasks_controller.h"

namespace bervasto {

const di::Provider<std::shared_ptr<TasksRepository>> tasksRepositoryProvider { "tasksRepositoryProvider",
    repositoryBuild<TasksRepository> };
const di::Provider<std::shared_ptr<TasksController>> tasksControllerProvider { "tasksControllerProvider",
    controllerBuild<TasksController, tasksRepositoryProvider> };
const di::StreamProvider<QList<Task>> allTasksProvider { "allTasksProvider",
    listBuild<tasksRepositoryProvider, &TasksRepository::watchAll> };
const di::StreamProvider<QList<Task>> starredTasksProvider { "starredTasksProvider",
    listBuild<tasksRepositoryProvider, &TasksRepository::watchStarred> };

} // namespace bervasto
