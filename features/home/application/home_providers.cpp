#include "features/home/application/home_providers.h"

#include "core/providers/core_providers.h"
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

QHash<QString, QString> caseTitlesOf(const RowList<LegalCase>& cases)
{
    QHash<QString, QString> titles;
    for (const LegalCase& c : cases)
        titles.insert(c.id, c.displayTitle());
    return titles;
}

} // namespace

const di::NotifierProvider<BannerDismiss> backupBannerDismissedProvider { "backupBannerDismissedProvider" };
const di::NotifierProvider<BannerDismiss> updateBannerDismissedProvider { "updateBannerDismissedProvider" };

const di::Provider<HomeState> homeStateProvider { "homeStateProvider",
    [](di::Ref ref) {
        const RowList<LegalCase> cases = ref.watch(allCasesProvider).valueOr({});
        const RowList<Client> clients = ref.watch(allClientsProvider).valueOr({});
        const QList<Session> sessions = ref.watch(allSessionsProvider).valueOr({});
        const QList<Task> tasks = ref.watch(allTasksProvider).valueOr({});
        HomeState state;
        state.now = ref.watch(clockProvider)->now();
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
        return check.value ? *check.value : std::nullopt;
    } };

const di::Provider<QList<AgendaItem>> upcomingAlertsProvider { "upcomingAlertsProvider",
    [](di::Ref ref) {
        const RowList<LegalCase> cases = ref.watch(allCasesProvider).valueOr({});
        const QList<Session> sessions = ref.watch(allSessionsProvider).valueOr({});
        const QList<Task> tasks = ref.watch(allTasksProvider).valueOr({});
        return buildUpcomingAlerts(ref.watch(clockProvider)->now(), sessions, tasks, caseTitlesOf(cases));
    } };

} // namespace bervasto
