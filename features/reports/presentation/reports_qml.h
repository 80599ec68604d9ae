#pragma once

// The QML elements of Bervasto.Reports: the office's figures for the report screen, and the two
// print actions (the office report, a case's file) that open the print and preview dialog.

#include "bervasto/protocol/page_document.h"
#include "core/di/qml/qml_elements.h"
#include "features/reports/domain/report_summary.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

namespace bervasto {

// The cases of one status: its stored name and their count in Arabic-Indic digits.
struct ReportStatusCount {
    Q_GADGET
    QML_VALUE_TYPE(reportStatusCount)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString count MEMBER count)

public:
    QString status;
    QString count;
};

// The figures as the screen shows them: counts in Arabic-Indic digits, amounts as money texts,
// the statuses in the fixed order; all empty before the first summary.
struct ReportFigureTexts {
    Q_GADGET
    QML_VALUE_TYPE(reportFigureTexts)
    Q_PROPERTY(QString casesCount MEMBER casesCount)
    Q_PROPERTY(QString clientsCount MEMBER clientsCount)
    Q_PROPERTY(QString sessionsThisMonth MEMBER sessionsThisMonth)
    Q_PROPERTY(QString totalExpenses MEMBER totalExpenses)
    Q_PROPERTY(QString agreedFees MEMBER agreedFees)
    Q_PROPERTY(QString collectedFees MEMBER collectedFees)
    Q_PROPERTY(QString remainingFees MEMBER remainingFees)
    // reportStatusCount values
    Q_PROPERTY(QVariantList statuses MEMBER statuses)
    Q_PROPERTY(QString openTasks MEMBER openTasks)
    Q_PROPERTY(QString doneTasks MEMBER doneTasks)

public:
    QString casesCount;
    QString clientsCount;
    QString sessionsThisMonth;
    QString totalExpenses;
    QString agreedFees;
    QString collectedFees;
    QString remainingFees;
    QVariantList statuses;
    QString openTasks;
    QString doneTasks;
};

ReportFigureTexts reportFigureTexts(const ReportSummary& summary);

// The summary reaches QML as its texts.
QVariant toQmlVariant(const ReportSummary& summary);

class ReportFiguresHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(ReportFigures)
    Q_PROPERTY(bervasto::ReportFigureTexts figures READ figures NOTIFY valueChanged)

public:
    ReportFigureTexts figures() const { return value().value<ReportFigureTexts>(); }

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// One print action at a time: makes the document, then waits for the dialog to close. Failures
// (no font, a list that cannot be read, no print dialog) end the action without a note; `failed`
// tells them for whoever listens.
class PrintAction : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    using QObject::QObject;
    bool busy() const { return busy_; }

signals:
    void busyChanged();
    void finished(bool printed);
    void failed(const QString& error);

protected:
    // Starts the action unless one is running; `document` runs inside it.
    void start(QCoro::Task<print::PageDocument> document);

private:
    static QCoro::Task<void> drive(QPointer<PrintAction> self, QCoro::Task<print::PageDocument> document);
    void end();

    bool busy_ = false;
    std::optional<QCoro::Task<void>> running_;
};

// The office report of the figures shown at the moment of the call, with or without the money.
class ReportExport : public bervasto::PrintAction {
    Q_OBJECT
    QML_ELEMENT

public:
    using PrintAction::PrintAction;
    Q_INVOKABLE void exportPdf(bool includeFinance);
};

// A case's file: `print(caseId)` reads the case, its client and its lists afresh and opens the dialog.
class CasePrint : public bervasto::PrintAction {
    Q_OBJECT
    QML_ELEMENT

public:
    using PrintAction::PrintAction;
    Q_INVOKABLE void print(const QString& caseId);
};

// Makes Bervasto.Reports known to the engine and registers ReportsScreen.
void setUpReportsFeature(QQmlEngine& engine);

} // namespace bervasto
