#pragma once

// The QML elements of Bervasto.Expenses: a case's expenses with their total, and the expense
// sheet's editor (expense_editor.h).

#include "core/di/qml/qml_elements.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// One case's live expenses, newest first: rows expenseId, amount, amountText, categoryLabel,
// description ("" for none); `totalText` is the money text of their sum. Follows `caseId`.
class CaseExpensesListModel : public di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CaseExpensesList)
    Q_PROPERTY(QString caseId READ caseId WRITE setCaseId NOTIFY caseIdChanged)
    Q_PROPERTY(double total READ total NOTIFY revisionChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY revisionChanged)

public:
    QString caseId() const { return caseId_; }
    void setCaseId(const QString& caseId);
    double total() const;
    QString totalText() const;

signals:
    void caseIdChanged();

protected:
    bool hasInputs() const override { return true; }
    std::unique_ptr<di::detail::ListSource> makeSource(di::ProviderContainer& container) override;

private:
    QString caseId_;
};

// Makes Bervasto.Expenses known to the engine.
void setUpExpensesFeature(QQmlEngine& engine);

} // namespace bervasto
