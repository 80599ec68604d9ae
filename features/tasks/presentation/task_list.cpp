#include "features/tasks/presentation/task_list.h"

#include "features/tasks/domain/task.h"

namespace bervasto {

std::optional<PriorityChip> priorityChipOf(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::low: return PriorityChip { label(priority), 0xFF607D8B };
    case TaskPriority::normal: return std::nullopt;
    case TaskPriority::high: return PriorityChip { label(priority), 0xFFC62828 };
    }
    return std::nullopt;
}

} // namespace bervasto
