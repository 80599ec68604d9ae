#pragma once

// The QML elements of Bervasto.Expenses: a case's expenses with their total, and the expense
// sheet's editor (expense_editor.h).

#include "core/di/qml/qml_elements.h"
#include "features/common/presentation/case_rows_model.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// One case's live expenses, newest first: rows expenseId, amount, amountText, categoryLabel,
// description ("" for none); `totalText` is the money text of their sum. Follows `caseId`.
class CaseExpensesListModel : public bervasto::CaseRowsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CaseExpensesList)
    Q_PROPERTY(double total READ total NOTIFY revisionChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY revisionChanged)

public:
    double total() const;
    QString totalText() const;

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.Expenses known to the engine.
void setUpExpensesFeature(QQmlEngine& engine);

} // namespace bervasto
