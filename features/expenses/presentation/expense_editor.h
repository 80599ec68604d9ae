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

// What the expense sheet holds: the amount and the description as typed, and the category.
struct ExpenseForm {
    QString amount;
    QString description;
    ExpenseCategory category = ExpenseCategory::other;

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
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY formChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY formChanged)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)

public:
    explicit ExpenseEditor(QObject* parent = nullptr);
    explicit ExpenseEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);
    QString amount() const { return form_.amount; }
    QString description() const { return form_.description; }
    int category() const { return int(form_.category); }
    void setAmount(const QString& v) { change(form_.amount, v); }
    void setDescription(const QString& v) { change(form_.description, v); }
    void setCategory(int v) { changeEnum(form_.category, v); }
    QVariantList categoryOptions() const { return enumOptions<ExpenseCategory>(); }

protected:
    bool validate() override { return expenseAmountOf(form_).has_value(); }
    void startRemove() override;

private:
    friend class RecordEditorFlow<ExpenseEditor, Expense, ExpenseForm>;
    QCoro::Task<std::optional<Expense>> readRecord(QString id);
    static ExpenseForm formOf(const Expense& record) { return expenseFormOf(record); }
    Expense recordToStore() const { return expenseToStore(loaded_, caseId_, form_); }
    QCoro::Task<void> writeRecord(Expense record);
    static QString idOf(const Expense& record) { return record.id; }

    QString caseId_;
};

} // namespace bervasto
