/*
 * Backs the Bervasto.Reports QML module. ReportFigures shows the summary provider as ready-made
 * texts, while ReportExport and CasePrint build a PageDocument and hand it to the platform print
 * dialog through their shared PrintAction base. start sets busy and runs drive, which awaits the
 * document, checks its font, opens the dialog, clears busy and then emits finished or failed. A
 * call made while busy is ignored. Both print elements reach the providers through the container
 * of their QML scope.
 */
#include "features/reports/presentation/reports_qml.h"

#include "core/db/enums.h"
#include "core/di/container.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/screen_registry.h"
#include "core/platform/printing_client.h"
#include "core/providers/core_providers.h"
#include "core/ui/keep_qml_module.h"
#include "core/ui/module_setup.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/documents/application/documents_providers.h"
#include "features/documents/domain/document.h"
#include "features/expenses/application/expenses_providers.h"
#include "features/expenses/domain/expense.h"
#include "features/payments/application/payments_providers.h"
#include "features/payments/domain/payment.h"
#include "features/reports/application/office_pdfs.h"
#include "features/reports/application/reports_providers.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Reports);

namespace bervasto {

namespace {

// Throws when the element has no container; exportPdf and print catch this and emit failed without
// starting.
di::ProviderContainer& containerOf(const QObject* object)
{
    di::ProviderContainer* container = di::qmlContainerOf(object);
    if (!container)
        throw AppException(QStringLiteral("No provider container for the print action"));
    return *container;
}

// Wraps an already built document in a task, so the report goes through the same start and drive
// as the case file.
QCoro::Task<print::PageDocument> ready(print::PageDocument document)
{
    co_return document;
}

QCoro::Task<print::PageDocument> caseFile(di::ProviderContainer& container, QString caseId)
{
    // The case as the screen holds it now; read when nothing holds it yet.
    std::optional<LegalCase> legalCase;
    if (const auto held = container.read(caseByIdProvider(caseId)); held.value)
        legalCase = *held.value;
    else
        legalCase = co_await container.readFuture(caseByIdProvider(caseId));
    // A case deleted before the read ends the action through failed.
    if (!legalCase)
        throw AppException(QStringLiteral("The case no longer exists"));
    // The lists are read one after another. Any failed read throws out of this task into drive's
    // catch.
    const RowList<Client> clients = co_await container.readFuture(allClientsProvider);
    const QList<Session> sessions = co_await container.readFuture(sessionsByCaseProvider(caseId));
    const QList<Expense> expenses = co_await container.readFuture(expensesByCaseProvider(caseId));
    const QList<Payment> payments = co_await container.readFuture(paymentsByCaseProvider(caseId));
    const QList<Document> documents = co_await container.readFuture(documentsByCaseProvider(caseId));
    std::optional<QString> clientName;
    // clientName stays empty when the case has no client or its client is not in the list, and
    // then the client line is left out.
    if (legalCase->clientId) {
        for (const Client& client : clients) {
            if (client.id == *legalCase->clientId) {
                clientName = client.name;
                break;
            }
        }
    }
    // Font and time are taken after every read, so the printed date is the moment the document was
    // ready.
    const QByteArray font = appFontBytes();
    const QDateTime now = container.read(clockProvider)->now();
    co_return caseFileDocument({ *legalCase, clientName, sessions, expenses, payments, documents }, font, now);
}

} // namespace

// Converts each figure to text. Counts use arabicNumber, amounts use moneyText, and each status in
// kReportStatusOrder carries its enumName with its count.
ReportFigureTexts reportFigureTexts(const ReportSummary& summary)
{
    QVariantList statuses;
    for (const CaseStatus status : kReportStatusOrder)
        statuses.append(
            QVariant::fromValue(ReportStatusCount { enumName(status), arabicNumber(summary.casesWith(status)) }));
    return {
        .casesCount = arabicNumber(summary.casesCount),
        .clientsCount = arabicNumber(summary.clientsCount),
        .sessionsThisMonth = arabicNumber(summary.sessionsThisMonth),
        .totalExpenses = moneyText(summary.totalExpenses),
        .agreedFees = moneyText(summary.agreedFees),
        .collectedFees = moneyText(summary.collectedFees),
        .remainingFees = moneyText(summary.remainingFees),
        .statuses = statuses,
        .openTasks = arabicNumber(summary.openTasks),
        .doneTasks = arabicNumber(summary.doneTasks),
    };
}

QVariant toQmlVariant(const ReportSummary& summary)
{
    return QVariant::fromValue(reportFigureTexts(summary));
}

std::shared_ptr<di::HandleSource> ReportFiguresHandle::makeSource(di::ProviderContainer& container)
{
    // A screen made now shows this month's figures, not those of when they were last gathered.
    container.invalidate(reportSummaryProvider);
    return di::makeHandleSource(container, reportSummaryProvider);
}

// busy is raised before the coroutine runs, so a second call made meanwhile is turned away. The
// task is kept in running_, and a later start replaces it.
void PrintAction::start(QCoro::Task<print::PageDocument> document)
{
    busy_ = true;
    emit busyChanged();
    running_.emplace(drive(QPointer<PrintAction>(this), std::move(document)));
}

void PrintAction::end()
{
    busy_ = false;
    emit busyChanged();
}

// Static and given a guarded pointer because the element can be destroyed while the dialog is
// open. Once self is gone, the outcome is dropped and no signal is sent.
QCoro::Task<void> PrintAction::drive(QPointer<PrintAction> self, QCoro::Task<print::PageDocument> document)
{
    bool printed = false;
    try {
        print::PageDocument rows = co_await std::move(document);
        // The font is checked before the printing client is used.
        print::checkFont(rows.font);
        const platform::PrintingClient client;
        printed = co_await client.print(std::move(rows));
    } catch (...) {
        const QString error = di::errorText(std::current_exception());
        if (self) {
            self->end();
            emit self->failed(error);
        }
        co_return;
    }
    // printed is what the dialog reported; finished carries it after busy is cleared.
    if (self) {
        self->end();
        emit self->finished(printed);
    }
}

// Ignored while a print is running. The summary is read synchronously, so the document is built at
// once and wrapped with ready().
void ReportExport::exportPdf(bool includeFinance)
{
    if (busy())
        return;
    try {
        di::ProviderContainer& container = containerOf(this);
        // The figures as of now, dated now: gathered again, so a screen left open overnight or
        // over a month end prints today's.
        container.invalidate(reportSummaryProvider);
        const ReportSummary summary = container.read(reportSummaryProvider);
        // summary.now dates the report, so the printed date and the figures belong to one moment.
        start(ready(reportDocument(summary, appFontBytes(), includeFinance, summary.now)));
    } catch (...) {
        emit failed(di::errorText(std::current_exception()));
    }
}

// Only the coroutine is created here, and its reads run inside drive, so their errors arrive
// through failed. A missing container throws before start, leaving busy false.
void CasePrint::print(const QString& caseId)
{
    if (busy())
        return;
    try {
        start(caseFile(containerOf(this), caseId));
    } catch (...) {
        emit failed(di::errorText(std::current_exception()));
    }
}

void setUpReportsFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Reports"), { QStringLiteral("ReportsScreen") });
}

} // namespace bervasto

#include "moc_reports_qml.cpp"
