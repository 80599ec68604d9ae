#pragma once

#include "core/db/enums.h"

#include <QString>

#include <optional>

namespace bervasto {

// The label of a task's priority on its row, with its colour (ARGB); normal tasks show none.
struct PriorityChip {
    QString label;
    quint32 color = 0;

    bool operator==(const PriorityChip&) const = default;
};

std::optional<PriorityChip> priorityChipOf(TaskPriority priority);

} // namespace bervasto
