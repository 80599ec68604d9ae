/*
 * Connects the home and notifications screens to the providers. Three list models turn agenda
 * providers into QML rows, and three handles expose the home summary and the two banners. Actions
 * from QML (toggling a task, reopening the database, opening a download) read the current provider
 * value, start a coroutine without awaiting it and swallow its errors. The screen changes only
 * when the providers rebuild. The home sources and the alerts source invalidate a provider first,
 * so the time window is worked out again for the moment the screen is made.
 */
#include "features/home/presentation/home_qml.h"

#include "core/db/app_database.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/platform/url_launcher_client.h"
#include "core/providers/core_providers.h"
#include "core/ui/keep_qml_module.h"
#include "features/home/application/home_providers.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/updates/application/update_service.h"
#include "features/updates/domain/app_release.h"

#include <QQmlEngine>
#include <QUrl>

BERVASTO_KEEP_QML_MODULE(Bervasto_Home);

namespace bervasto {

namespace {

// The role table shared by all three agenda lists. recordId reads task->id whenever the item is
// not a session; every item the builders make holds one of the two.
std::vector<di::Role<AgendaItem>> agendaRoles()
{
    return {
        { "itemKey", &AgendaItem::key },
        { "kind",
            [](const AgendaItem& i) { return i.isSession() ? QStringLiteral("session") : QStringLiteral("task"); } },
        { "recordId", [](const AgendaItem& i) { return i.session ? i.session->id : i.task->id; } },
        { "caseId", [](const AgendaItem& i) { return i.session ? i.session->caseId : QString(); } },
        { "title", &AgendaItem::title },
        { "time", &AgendaItem::time },
        { "done", [](const AgendaItem& i) { return i.task && i.task->done; } },
        { "hasLead", &AgendaItem::hasLead },
    };
}

template <typename P> std::unique_ptr<di::ListSource> agendaSource(di::ProviderContainer& c, const P& provider)
{
    // Rows are keyed by AgendaItem::key, so a session and a task that share an id stay separate
    // rows.
    return di::makeListSource(c, provider, agendaRoles(), &AgendaItem::key);
}

// The controller and the task are taken by value, so the coroutine frame holds its own copies
// while it is suspended. Any failure is swallowed.
QCoro::Task<void> toggleQuietly(std::shared_ptr<TasksController> controller, Task task)
{
    try {
        co_await controller->toggleDone(task);
    } catch (...) {
    }
}

QCoro::Task<void> openQuietly(std::shared_ptr<AppDatabase> database)
{
    try {
        co_await database->openNow();
    } catch (...) {
    }
}

QCoro::Task<void> launchQuietly(QUrl url)
{
    try {
        const auto launcher = std::make_shared<platform::UrlLauncherClient>();
        co_await launcher->launch(url);
    } catch (...) {
    }
}

} // namespace

// A screen made now takes "now" afresh: the window kept from an earlier build may be yesterday's.
std::unique_ptr<di::ListSource> HomeTodayListModel::makeSource(di::ProviderContainer& container)
{
    container.invalidate(homeStateProvider);
    return agendaSource(container, homeTodayProvider);
}

std::unique_ptr<di::ListSource> HomeUpcomingListModel::makeSource(di::ProviderContainer& container)
{
    container.invalidate(homeStateProvider);
    return agendaSource(container, homeUpcomingProvider);
}

std::unique_ptr<di::ListSource> UpcomingAlertsListModel::makeSource(di::ProviderContainer& container)
{
    // Invalidated before the source is made, so the thirty-day window starts from the moment this
    // screen opens.
    container.invalidate(upcomingAlertsProvider);
    return agendaSource(container, upcomingAlertsProvider);
}

void HomeSummaryHandle::toggleDone(const QString& taskId)
{
    di::ProviderContainer* c = container();
    if (!c)
        return;
    try {
        // Looks the task up in the current agenda, not in the full task list. Only a task shown on
        // the today or upcoming list can be toggled, and an unknown id does nothing. The search
        // stops at the first match.
        const HomeState state = c->read(homeStateProvider);
        const HomeAgenda& agenda = state.agenda;
        for (const QList<AgendaItem>* list : { &agenda.today, &agenda.upcoming })
            for (const AgendaItem& item : *list)
                if (item.task && item.task->id == taskId) {
                    toggleQuietly(c->read(tasksControllerProvider), *item.task);
                    return;
                }
    } catch (const std::exception&) {
    }
}

void HomeSummaryHandle::retry()
{
    di::ProviderContainer* c = container();
    if (!c)
        return;
    try {
        // A throw while reading the database provider is caught here, and openNow's own failure is
        // swallowed inside openQuietly.
        openQuietly(c->read(appDatabaseProvider));
    } catch (const std::exception&) {
    }
}

std::shared_ptr<di::HandleSource> HomeSummaryHandle::makeSource(di::ProviderContainer& container)
{
    // Invalidated so that a summary made on a later day works out now and the agenda again.
    container.invalidate(homeStateProvider);
    return di::makeHandleSource(container, homeStateProvider);
}

void BackupBannerHandle::dismiss()
{
    // Setting the notifier to true hides the banner; nothing in this file sets it back.
    notify(backupBannerDismissedProvider, &BannerDismiss::dismiss);
}

std::shared_ptr<di::HandleSource> BackupBannerHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, backupBannerProvider);
}

void UpdateBannerHandle::dismiss()
{
    notify(updateBannerDismissedProvider, &BannerDismiss::dismiss);
}

void UpdateBannerHandle::download()
{
    di::ProviderContainer* c = container();
    if (!c)
        return;
    try {
        const std::optional<AppRelease> release = c->read(updateBannerProvider);
        // Launches only when a release is shown (not dismissed and the check finished), it carries
        // a Windows address and isOpenableDownload accepts it. StrictMode makes a malformed
        // address give an invalid URL instead of a tolerant guess.
        if (release && release->windows && isOpenableDownload(*release->windows))
            launchQuietly(QUrl(*release->windows, QUrl::StrictMode));
    } catch (const std::exception&) {
    }
}

std::shared_ptr<di::HandleSource> UpdateBannerHandle::makeSource(di::ProviderContainer& container)
{
    return di::makeHandleSource(container, updateBannerProvider);
}

void setUpHomeFeature(QQmlEngine& engine)
{
    // Only these two screens are registered for the module.
    registerModuleScreens(engine, QStringLiteral("Bervasto.Home"),
        { QStringLiteral("HomeScreen"), QStringLiteral("NotificationsScreen") });
}

} // namespace bervasto

#include "moc_home_qml.cpp"
