/*
 * Wires the expenses feature into the provider graph. It provides the repository, a controller
 * built on that repository provider, and two expense-list streams read through the repository's
 * watchByCase and watchAll.
 */
#include "features/expenses/application/expenses_providers.h"

#include "features/common/application/feature_providers.h"
#include "features/expenses/application/expenses_controller.h"

namespace bervasto {

const di::Provider<std::shared_ptr<ExpensesRepository>> expensesRepositoryProvider { "expensesRepositoryProvider",
    repositoryBuild<ExpensesRepository> };
const di::Provider<std::shared_ptr<ExpensesController>> expensesControllerProvider { "expensesControllerProvider",
    controllerBuild<ExpensesController, expensesRepositoryProvider> };
// The family's QString argument is the case id handed to ExpensesRepository::watchByCase.
const di::StreamProviderFamily<QList<Expense>, QString> expensesByCaseProvider { "expensesByCaseProvider",
    listFamilyBuild<expensesRepositoryProvider, &ExpensesRepository::watchByCase> };
const di::StreamProvider<QList<Expense>> allExpensesProvider { "allExpensesProvider",
    listBuild<expensesRepositoryProvider, &ExpensesRepository::watchAll> };

} // namespace bervasto
