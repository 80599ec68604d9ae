/*
 * Defines the report summary provider, which watches the local-day tick, the six lists and the
 * clock, and gathers the summary again through summarizeReport whenever any of them changes.
 */
#include "features/reports/application/reports_providers.h"

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "core/providers/local_day.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/expenses/application/expenses_providers.h"
#include "features/expenses/domain/expense.h"
#include "features/payments/application/payments_providers.h"
#include "features/payments/domain/payment.h"
#include "features/reports/application/report_summary_builder.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"

namespace bervasto {

const di::Provider<ReportSummary> reportSummaryProvider { "reportSummaryProvider",
    [](di::Ref ref) {
        // The month's figures are gathered again at the next local midnight, with nothing else changed.
        ref.watch(localDayProvider);
        // valueOr({}) gives an empty list in place of one not yet delivered, so a summary exists
        // before every list has loaded.
        return summarizeReport(ref.watch(allCasesProvider).valueOr({}), ref.watch(allClientsProvider).valueOr({}),
            ref.watch(allSessionsProvider).valueOr({}), ref.watch(allTasksProvider).valueOr({}),
            ref.watch(allExpensesProvider).valueOr({}), ref.watch(allPaymentsProvider).valueOr({}),
            ref.watch(clockProvider)->now());
    } };

} // namespace bervasto
