#pragma once

#include "features/common/domain/record.h"

#include <QString>

namespace bervasto {

// A cost of a case, in Egyptian pounds. `caseId` is a plain link. No editor sets `date`: dates that
// arrive from a peer or a backup are carried through every edit.
struct Expense {
    BERVASTO_TABLE_RECORD(Expense, BERVASTO_COLUMNS_EXPENSES)

    // A fresh id, the given case and amount, category other, no date, not starred.
    static Expense create(QString caseId, double amount);
};

// The Arabic label of a category, as the expense rows, the expense sheet and the case file show it.
QString label(ExpenseCategory category);

} // namespace bervasto
