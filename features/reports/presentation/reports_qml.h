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
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;

namespace bervasto {

// The figures as the screen shows them: counts in Arabic-Indic digits, amounts as money texts,
// `statuses` as a list of {status (its stored name), count} in the fixed order.
QVariant toQmlVariant(const ReportSummary& summary);

class ReportFiguresHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(ReportFigures)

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
