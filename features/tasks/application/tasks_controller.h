#pragma once

#include "features/common/application/controller.h"
#include "features/tasks/data/tasks_repository.h"

namespace bervasto {

class TasksController : public Controller<TasksRepository> {
public:
    using Controller::Controller;
    using Controller::restore;
    using Controller::setStarred;

    // Stores the caller's copy with `done` inverted: two quick calls on one displayed copy store
    // the same value, whatever the row says by then.
    QCoro::Task<void> toggleDone(const Task& task) const
    {
        return repository().upsert(task.copyWith({ .done = !task.done }));
    }
};

} // namespace bervasto
