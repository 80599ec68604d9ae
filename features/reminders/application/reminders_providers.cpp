/*
 * Keeps scheduled reminders in step with the data. reminderSyncProvider watches the sessions,
 * tasks and company-documents streams. Once all three have values, it reads the ReminderService
 * and starts a sync that no one awaits. The service provider is rebuilt from the watched scheduler
 * and clock providers using the default leads. The lists are passed by value into the coroutine,
 * so they remain valid after the provider's evaluation returns.
 */
#include "features/reminders/application/reminders_providers.h"

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "features/companies/application/company_docs_providers.h"
#include "features/companies/domain/company_document.h"
#include "features/reminders/application/reminder_service.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"

namespace bervasto {

namespace {

// Started and not awaited; the scheduler's reconcile raises nothing of its own, and nothing may
// reach the event loop either way.
QCoro::Task<void> syncQuietly(std::shared_ptr<ReminderService> service, QList<Session> sessions, QList<Task> tasks,
    QList<CompanyDocWithClient> docs)
{
    // Any exception from the sync is swallowed here, since no caller awaits this task to receive
    // it.
    try {
        // The lists are this frame's own copies, so the references sync takes stay valid across
        // its suspension.
        co_await service->sync(sessions, tasks, docs);
    } catch (...) {
    }
}

} // namespace

const di::Provider<std::shared_ptr<ReminderService>> reminderServiceProvider { "reminderServiceProvider",
    [](di::Ref ref) {
        // Only the scheduler and clock are passed; the three leads take the constructor's
        // defaults.
        return std::make_shared<ReminderService>(ref.watch(notificationSchedulerProvider), ref.watch(clockProvider));
    } };

const di::Provider<void> reminderSyncProvider { "reminderSyncProvider", [](di::Ref ref) {
                                                   const auto sessions = ref.watch(allSessionsProvider);
                                                   const auto tasks = ref.watch(allTasksProvider);
                                                   const auto docs = ref.watch(allCompanyDocsProvider);
                                                   // Until every stream has produced a value, no sync
                                                   // runs, so reminders are never built from a partial
                                                   // set of lists.
                                                   if (!sessions.value || !tasks.value || !docs.value)
                                                       return;
                                                   std::shared_ptr<ReminderService> service;
                                                   try {
                                                       // Read rather than watched; if building the service
                                                       // throws, this round is skipped without a sync.
                                                       service = ref.read(reminderServiceProvider);
                                                   } catch (const std::exception&) {
                                                       return;
                                                   }
                                                   // Started without awaiting: the task runs on its
                                                   // own, with copies of the three stream values.
                                                   syncQuietly(
                                                       std::move(service), *sessions.value, *tasks.value, *docs.value);
                                               } };

} // namespace bervasto
