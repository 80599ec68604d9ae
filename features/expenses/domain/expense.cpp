/*
 * Builds new expense records and maps each expense category to the Arabic text the screens show
 * for it.
 */
#include "features/expenses/domain/expense.h"

#include "core/util/uuid.h"

namespace bervasto {

Expense Expense::create(QString caseId, double amount)
{
    // Fields not named here, such as date and description, keep the record's defaults.
    return Expense {
        .id = newUuid(),
        .caseId = std::move(caseId),
        .amount = amount,
        .category = ExpenseCategory::other,
        .isStarred = false,
    };
}

QString label(ExpenseCategory category)
{
    switch (category) {
    case ExpenseCategory::courtFees: return QStringLiteral("رسوم قضائية");
    case ExpenseCategory::expert: return QStringLiteral("أتعاب خبير");
    case ExpenseCategory::transport: return QStringLiteral("انتقالات");
    case ExpenseCategory::announcement: return QStringLiteral("إعلانات");
    case ExpenseCategory::stampDuty: return QStringLiteral("دمغة");
    case ExpenseCategory::other: return QStringLiteral("أخرى");
    }
    // Reached only for a category value outside the six named ones, for which an empty string
    // comes back.
    return {};
}

} // namespace bervasto
