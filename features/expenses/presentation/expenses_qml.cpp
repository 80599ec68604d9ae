/*
 * Backs the Bervasto.Expenses QML module. The model's rows come from expensesByCaseProvider for
 * its caseId, its total sums the rows' amount role, and the feature set-up registers the module
 * with an empty screen list.
 */
#include "features/expenses/presentation/expenses_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/common/presentation/amount_sum.h"
#include "features/expenses/application/expenses_providers.h"
#include "features/expenses/domain/expense.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Expenses);

namespace bervasto {

double CaseExpensesListModel::total() const
{
    // Sums the amount role over the rows currently held, so the total follows whatever the source
    // last delivered.
    return sumOfRole(*this, QByteArrayLiteral("amount"));
}

QString CaseExpensesListModel::totalText() const
{
    return moneyText(total());
}

std::unique_ptr<di::ListSource> CaseExpensesListModel::makeSource(di::ProviderContainer& container)
{
    // Each role reads an Expense field or formats one; the last argument makes the expense id each
    // row's key.
    return di::makeListSource(container, expensesByCaseProvider(caseId()),
        { { "expenseId", &Expense::id }, { "amount", &Expense::amount },
            { "amountText", [](const Expense& e) { return moneyText(e.amount); } },
            { "categoryLabel", [](const Expense& e) { return label(e.category); } },
            { "description", [](const Expense& e) { return e.description.value_or(QString()); } } },
        &Expense::id);
}

void setUpExpensesFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Expenses"), {});
}

} // namespace bervasto

#include "moc_expenses_qml.cpp"
