#include "features/tasks/domain/task.h"

#include "core/util/uuid.h"

namespace bervasto {

Task Task::create(QString title)
{
    return Task {
        .id = newUuid(),
        .title = std::move(title),
        .priority = TaskPriority::normal,
        .done = false,
        .isStarred = false,
    };
}

} // namespace bervasto
