#pragma once

#include "features/common/domain/record.h"

#include <QString>

namespace bervasto {

// An item on the office's to-do list. `dueAt` is the due day (its local midnight, as the sheet
// stores it); a reminder lead of -1 means none, 0 the morning of the due day, an absent one the
// default. No screen sets or shows `caseId` and `clientId`: every store carries them over.
struct Task {
    BERVASTO_TABLE_RECORD(Task, BERVASTO_COLUMNS_TASKS)

    // A fresh id, the given title, normal priority, open, not starred, nothing else.
    static Task create(QString title);
};

// "منخفضة", "عادية", "عالية".
QString label(TaskPriority priority);

} // namespace bervasto
