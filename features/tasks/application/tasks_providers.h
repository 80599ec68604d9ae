#pragma once

#include "core/di/provider.h"

#include <QList>

#include <memory>

namespace bervasto {

class TasksRepository;
class TasksController;
struct Task;

extern const di::Provider<std::shared_ptr<TasksRepository>> tasksRepositoryProvider;
extern const di::Provider<std::shared_ptr<TasksController>> tasksControllerProvider;
// Live tasks, open before done, each group by due day with the undated first; follows every write.
extern const di::StreamProvider<QList<Task>> allTasksProvider;
extern const di::StreamProvider<QList<Task>> starredTasksProvider;

} // namespace bervasto
