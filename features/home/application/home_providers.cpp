/*
 * Derives the home screen's state from the case, client, session and task streams together with a
 * database integrity check. The state carries counts, today's and upcoming agenda items, and a
 * notice or failure text when loading fails. The banner providers combine a dismissal notifier
 * with the backup-due and update-check providers, and the alerts provider rebuilds upcoming alerts
 * from the same lists.
 */
#include "features/home/application/home_providers.h"

#include "core/db/app_database.h"
#include "core/providers/core_providers.h"
#include "core/providers/local_day.h"
#include "core/util/clock.h"
#include "features/backup/application/backup_providers.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/updates/application/update_providers.h"
#include "features/updates/domain/app_release.h"

namespace bervasto {

namespace {

// Maps case id to display title for the agenda builders; a duplicate id keeps the later case's
// title.
QHash<QString, QString> caseTitlesOf(const RowList<LegalCase>& cases)
{
    QHash<QString, QString> titles;
    for (const LegalCase& c : cases)
        titles.insert(c.id, c.displayTitle());
    return titles;
}

} // namespace

// One dismissal notifier per banner; each banner provider below watches its own.
const di::NotifierProvider<BannerDismiss> backupBannerDismissedProvider { "backupBannerDismissedProvider" };
const di::NotifierProvider<BannerDismiss> updateBannerDismissedProvider { "updateBannerDismissedProvider" };

namespace {

// Runs the integrity check; if the file is unreadable but the error is passing, it arranges to
// re-run itself on the next table update before rethrowing.
QCoro::Task<bool> checkSoundness(di::Ref ref)
{
    const std::shared_ptr<AppDatabase> database = ref.read(appDatabaseProvider);
    try {
        co_return co_await database->checkIntegrity();
    } catch (const UnreadableDatabaseException& e) {
        if (e.passing()) {
            // Checked again once the file opens: the job that opens it announces every table.
            auto updates = std::make_shared<Subscription>(database->tableUpdates().listen([ref](const TableUpdate&) {
                try {
                    ref.invalidateSelf();
                } catch (const std::exception&) {
                }
            }));
            // If registering the dispose hook throws, the listener is cancelled at once so it does
            // not outlive the provider.
            try {
                ref.onDispose([updates] { updates->cancel(); });
            } catch (const std::exception&) {
                updates->cancel();
            }
        }
        // Rethrown in every case, so the provider still reports the unreadable error while the
        // retry waits.
        throw;
    }
}

} // namespace

const di::FutureProvider<bool> databaseSoundProvider { "databaseSoundProvider", &checkSoundness };

const di::Provider<HomeState> homeStateProvider { "homeStateProvider",
    [](di::Ref ref) {
        // All four lists are watched before any is read, so a change to any of them rebuilds the
        // state; a list without a value counts as empty.
        const auto casesValue = ref.watch(allCasesProvider);
        const auto clientsValue = ref.watch(allClientsProvider);
        const auto sessionsValue = ref.watch(allSessionsProvider);
        const auto tasksValue = ref.watch(allTasksProvider);
        const RowList<LegalCase> cases = casesValue.valueOr({});
        const RowList<Client> clients = clientsValue.valueOr({});
        const QList<Session> sessions = sessionsValue.valueOr({});
        const QList<Task> tasks = tasksValue.valueOr({});
        HomeState state;
        const di::AsyncValue<bool> sound = ref.watch(databaseSoundProvider);
        // Damaged only once the check has finished and returned false; while it is pending or
        // failed this stays false.
        state.damaged = sound.value && !*sound.value;
        // Only the first UnreadableDatabaseException, in this order, sets the notice; an earlier
        // other error sets failure at most once, and never for the integrity check's own error.
        for (const std::exception_ptr& error :
            { casesValue.error, clientsValue.error, sessionsValue.error, tasksValue.error, sound.error }) {
            if (!error || !state.notice.isEmpty())
                continue;
            try {
                std::rethrow_exception(error);
            } catch (const UnreadableDatabaseException& e) {
                state.notice = e.message();
                state.retryable = e.passing();
            } catch (...) {
                // The integrity check's own failure is no list's.
                if (state.failure.isEmpty() && error != sound.error)
                    state.failure = di::errorText(error);
            }
        }
        // A notice wins: for example, a generic clients error followed by an unreadable sessions
        // error leaves only the sessions notice, with the failure text dropped.
        if (!state.notice.isEmpty())
            state.failure.clear();
        else if (state.damaged)
            state.notice = AppDatabase::kDamagedFileMessage;
        // Taken again at the next local midnight too, with nothing else changed.
        ref.watch(localDayProvider);
        state.now = ref.watch(clockProvider)->now();
        // Cases only supply titles to the agenda; sessions and tasks make its items.
        state.agenda = buildHomeAgenda(state.now, sessions, tasks, caseTitlesOf(cases));
        state.cases = int(cases.size());
        state.clients = int(clients.size());
        return state;
    } };

const di::Provider<QList<AgendaItem>> homeTodayProvider { "homeTodayProvider",
    [](di::Ref ref) { return ref.watch(homeStateProvider).agenda.today; } };

const di::Provider<QList<AgendaItem>> homeUpcomingProvider { "homeUpcomingProvider",
    [](di::Ref ref) { return ref.watch(homeStateProvider).agenda.upcoming; } };

const di::Provider<bool> backupBannerProvider { "backupBannerProvider",
    [](di::Ref ref) { return !ref.watch(backupBannerDismissedProvider) && ref.watch(backupDueProvider); } };

const di::Provider<std::optional<AppRelease>> updateBannerProvider { "updateBannerProvider",
    [](di::Ref ref) -> std::optional<AppRelease> {
        if (ref.watch(updateBannerDismissedProvider))
            return std::nullopt;
        const auto check = ref.watch(updateCheckProvider);
        // A pending or failed check yields no banner; otherwise the check's own optional release
        // passes through.
        return check.value ? *check.value : std::nullopt;
    } };

const di::Provider<QList<AgendaItem>> upcomingAlertsProvider { "upcomingAlertsProvider",
    [](di::Ref ref) {
        // List errors are ignored here: a failed list counts as empty.
        const RowList<LegalCase> cases = ref.watch(allCasesProvider).valueOr({});
        const QList<Session> sessions = ref.watch(allSessionsProvider).valueOr({});
        const QList<Task> tasks = ref.watch(allTasksProvider).valueOr({});
        // Watched only for its change, so the alerts are rebuilt at local midnight with nothing
        // else changed.
        ref.watch(localDayProvider);
        return buildUpcomingAlerts(ref.watch(clockProvider)->now(), sessions, tasks, caseTitlesOf(cases));
    } };

} // namespace bervasto
