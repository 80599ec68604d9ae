#pragma once

#include "core/di/provider.h"

#include <QList>
#include <QString>

#include <memory>

namespace bervasto {

class ExpensesRepository;
class ExpensesController;
struct Expense;

extern const di::Provider<std::shared_ptr<ExpensesRepository>> expensesRepositoryProvider;
extern const di::Provider<std::shared_ptr<ExpensesController>> expensesControllerProvider;
// A case's live expenses, newest first, undated last; one watched member per case id.
extern const di::StreamProviderFamily<QList<Expense>, QString> expensesByCaseProvider;
// Every live expense; follows every write.
extern const di::StreamProvider<QList<Expense>> allExpensesProvider;

} // namespace bervasto
