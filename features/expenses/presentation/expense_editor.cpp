/*
 * Converts between a stored expense and the sheet's typed form, checks the amount and builds the
 * record a save stores. ExpenseEditor plugs these into the shared record editor flow through its
 * static editing table, which reads through the repository provider and writes and removes through
 * the controller provider.
 */
#include "features/expenses/presentation/expense_editor.h"

#include "bervasto/base/errors.h"
#include "core/util/formats.h"
#include "features/expenses/application/expenses_controller.h"
#include "features/expenses/application/expenses_providers.h"

namespace bervasto {

ExpenseForm expenseFormOf(const Expense& e)
{
    return { .amount = plainAmountText(e.amount),
        .description = e.description.value_or(QString()),
        .category = int(e.category) };
}

std::optional<double> expenseAmountOf(const ExpenseForm& form)
{
    const std::optional<double> amount = parseAmount(form.amount);
    // Refuses text that does not parse as well as zero or negative amounts, so such a form fails
    // validate and cannot be saved.
    if (!amount || *amount <= 0)
        return std::nullopt;
    return amount;
}

Expense expenseToStore(const std::optional<Expense>& loaded, const QString& caseId, const ExpenseForm& form)
{
    const std::optional<double> amount = expenseAmountOf(form);
    if (!amount)
        throw InvalidArgumentException(QStringLiteral("The expense has no amount above 0"));
    // A loaded expense keeps its id, case, date and star; caseId is used only when nothing was
    // loaded, so an edit never moves an expense to another case.
    Expense out = loaded ? *loaded : Expense::create(caseId, *amount);
    out.amount = *amount;
    out.category = ExpenseCategory(form.category);
    out.description = trimmedOrAbsent(form.description);
    return out;
}

ExpenseEditor::ExpenseEditor(QObject* parent)
    : RecordEditorFlow(parent)
{
}

ExpenseEditor::ExpenseEditor(di::ProviderContainer& container, QObject* parent)
    : RecordEditorFlow(container, parent)
{
}

void ExpenseEditor::setCaseId(const QString& caseId)
{
    // Setting the same case again signals nothing.
    if (caseId_ == caseId)
        return;
    caseId_ = caseId;
    emit inputChanged();
}

const RecordEditing<Expense, ExpenseForm> ExpenseEditor::editing {
    .read = readingThrough<Expense>(expensesRepositoryProvider),
    .write = addingThrough(expensesControllerProvider),
    .formOf = expenseFormOf,
    .remove = removingThrough(expensesControllerProvider),
};

} // namespace bervasto

#include "moc_expense_editor.cpp"
