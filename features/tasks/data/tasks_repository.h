#pragma once

#include "features/common/data/repository.h"
#include "features/tasks/domain/task.h"

namespace bervasto {

// Live tasks, open ones first, then by due day; within each group the undated ones first.
class TasksRepository : public Repository<Task, TasksTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::restore;
    using Repository::upsert;

    Stream<QList<Task>> watchAll() const { return watchLive({}, order()); }
    Stream<QList<Task>> watchStarred() const { return watchLive(table().isStarred.equals(true), order()); }

private:
    // SQLite puts NULL before every value in ascending order.
    QList<OrderingTerm> order() const { return { table().done.asc(), table().dueAt.asc() }; }
};

} // namespace bervasto
