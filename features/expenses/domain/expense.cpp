#include "features/expenses/domain/expense.h"

#include "core/util/uuid.h"

namespace bervasto {

Expense Expense::create(QString caseId, double amount)
{
    return Expense {
        .id = newUuid(),
        .caseId = std::move(caseId),
        .amount = amount,
        .category = ExpenseCategory::other,
        .isStarred = false,
    };
}

} // namespace bervasto
