#pragma once

#include "core/di/container.h"
#include "features/common/presentation/record_editor.h"
#include "features/expenses/domain/expense.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the expense sheet holds: the amount and the description as typed, and the category as its
// whole number.
struct ExpenseForm {
    Q_GADGET
    QML_VALUE_TYPE(expenseForm)
    Q_PROPERTY(QString amount MEMBER amount)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(int category MEMBER category)

public:
    QString amount;
    QString description;
    int category = int(ExpenseCategory::other);

    bool operator==(const ExpenseForm&) const = default;
};

ExpenseForm expenseFormOf(const Expense& expense);
// The amount a save takes: a finite decimal above 0, else nothing (and nothing is stored).
std::optional<double> expenseAmountOf(const ExpenseForm& form);
// The record a save stores: the loaded expense (or a new one of the case) with the form's amount,
// category and trimmed description; its id, case, date and star stay. Call only with an amount.
Expense expenseToStore(const std::optional<Expense>& loaded, const QString& caseId, const ExpenseForm& form);

// The expense sheet's editor. In QML, `ExpenseEditor { caseId: ...; recordId: ... }`.
class ExpenseEditor : public BERVASTO_RECORD_EDITOR(ExpenseEditor, Expense, ExpenseForm) {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY inputChanged)
    // A category's number that names none is ignored.
    Q_PROPERTY(bervasto::ExpenseForm form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)

public:
    explicit ExpenseEditor(QObject* parent = nullptr);
    explicit ExpenseEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);
    QVariantList categoryOptions() const { return enumOptions<ExpenseCategory>(); }

protected:
    bool validate() override { return expenseAmountOf(form_).has_value(); }

private:
    friend class RecordEditorFlow<ExpenseEditor, Expense, ExpenseForm>;
    static const RecordEditing<Expense, ExpenseForm> editing;
    ExpenseForm accepted(ExpenseForm next) const
    {
        next.category = namedOr<ExpenseCategory>(next.category, form_.category);
        return next;
    }
    Expense recordToStore() const { return expenseToStore(loaded_, caseId_, form_); }

    QString caseId_;
};

} // namespace bervasto
