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

QString label(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::low: return QStringLiteral("منخفضة");
    case TaskPriority::normal: return QStringLiteral("عادية");
    case TaskPriority::high: return QStringLiteral("عالية");
    }
    return {};
}

} // namespace bervasto
