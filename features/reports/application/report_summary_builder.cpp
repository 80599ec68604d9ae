/*
 * Counts and sums the live lists into one ReportSummary in a single pass over each list, stamped
 * with `now`.
 */
#include "features/reports/application/report_summary_builder.h"

#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"
#include "features/expenses/domain/expense.h"
#include "features/payments/domain/payment.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/domain/task.h"

namespace bervasto {

ReportSummary summarizeReport(const RowList<LegalCase>& cases, const RowList<Client>& clients,
    const QList<Session>& sessions, const QList<Task>& tasks, const QList<Expense>& expenses,
    const QList<Payment>& payments, const QDateTime& now)
{
    ReportSummary summary;
    summary.now = now;
    summary.casesCount = int(cases.size());
    summary.clientsCount = int(clients.size());
    // Both sides are taken in local time, so a session is counted by the local calendar month it
    // falls in. Year and month must both match, so a session in the same month of last year does
    // not count.
    const QDate today = now.toLocalTime().date();
    for (const Session& session : sessions) {
        const QDate day = session.date.toLocalTime().date();
        if (day.year() == today.year() && day.month() == today.month())
            ++summary.sessionsThisMonth;
    }
    for (const Expense& expense : expenses)
        summary.totalExpenses += expense.amount;
    for (const LegalCase& legalCase : cases) {
        // A case without a fee adds 0. Each case adds one to its own status, so a status no case
        // has never enters the map.
        summary.agreedFees += legalCase.feeAmount.value_or(0.0);
        ++summary.casesByStatus[legalCase.status];
    }
    for (const Payment& payment : payments)
        summary.collectedFees += payment.amount;
    summary.remainingFees = summary.agreedFees - summary.collectedFees;
    for (const Task& task : tasks)
        ++(task.done ? summary.doneTasks : summary.openTasks);
    return summary;
}

} // namespace bervasto
