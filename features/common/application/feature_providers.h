#pragma once

// The builds of a feature's providers, written once. A feature's providers .cpp names them:
//
//   const di::Provider<std::shared_ptr<NotesRepository>> notesRepositoryProvider{
//       "notesRepositoryProvider", repositoryBuild<NotesRepository>};
//   const di::Provider<std::shared_ptr<NotesController>> notesControllerProvider{
//       "notesControllerProvider", controllerBuild<NotesController, notesRepositoryProvider>};
//   const di::StreamProvider<QList<Note>> allNotesProvider{
//       "allNotesProvider", listBuild<notesRepositoryProvider, &NotesRepository::watchAll>};
//   const di::StreamProviderFamily<QList<Note>, QString> notesByCaseProvider{
//       "notesByCaseProvider", listFamilyBuild<notesRepositoryProvider, &NotesRepository::watchByCase>};
//   const di::FutureProviderFamily<std::optional<Note>, QString> noteByIdProvider{
//       "noteByIdProvider", lookupBuild<notesRepositoryProvider, &NotesRepository::byId>};
//
// Repositories are built over appDatabaseProvider, hlcProvider and deviceIdProvider (watched);
// controllers over their repository provider. Lists are watched queries: they follow every write.
// Lookups read once and keep their value until invalidated (a screen that writes what it shows
// invalidates that member); rows received from a peer or a backup (announced as remote) refresh
// them too, so a screen never keeps an older copy to save over a newer row.

#include "core/db/app_database.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>

namespace bervasto {

namespace detail {

// The repository type of a Provider<std::shared_ptr<Repo>>.
template <auto& provider> using RepositoryOf = typename std::remove_cvref_t<decltype(provider)>::Value::element_type;

// Marks the build's node for a new read after every remote write to one of the tables, until
// the build is replaced.
inline void refreshOnRemoteWrites(di::Ref ref, const AppDatabase& database, QSet<QString> tables)
{
    auto subscription = std::make_shared<Subscription>(
        database.tableUpdates().listen([ref, tables = std::move(tables)](const TableUpdate& update) {
            if (update.origin != UpdateOrigin::remote || !update.tables.intersects(tables))
                return;
            try {
                if (ref.mounted())
                    ref.invalidateSelf();
            } catch (...) {
                // The container has ended: nothing is left to refresh.
            }
        }));
    ref.onDispose([subscription] { subscription->cancel(); });
}

} // namespace detail

// The stream of make(list) over a watched list's state: a failure wins over a list kept beside
// it, so a screen shows the error instead of stale rows; nothing while the first list loads.
template <typename T, typename Make>
auto derivedListStream(di::AsyncValue<T> source, Make make) -> Stream<std::invoke_result_t<Make&, const T&>>
{
    using Out = std::invoke_result_t<Make&, const T&>;
    return Stream<Out>([source = std::move(source), make = std::move(make)](
                           typename Stream<Out>::DataFn onData, typename Stream<Out>::ErrorFn onError) {
        if (source.error)
            onError(source.error);
        else if (source.value)
            onData(make(*source.value));
        return Subscription();
    });
}

// A repository over the shared database, Hlc and device id.
template <typename Repo> std::shared_ptr<Repo> repositoryBuild(di::Ref ref)
{
    return std::make_shared<Repo>(ref.watch(appDatabaseProvider), ref.watch(hlcProvider), ref.watch(deviceIdProvider));
}

// A controller over the repository of repositoryProvider.
template <typename Ctrl, auto& repositoryProvider> std::shared_ptr<Ctrl> controllerBuild(di::Ref ref)
{
    return std::make_shared<Ctrl>(ref.watch(repositoryProvider));
}

// A watched list: a stream operation of the repository without argument.
template <auto& repositoryProvider, auto watchOperation> auto listBuild(di::Ref ref)
{
    return std::invoke(watchOperation, *ref.watch(repositoryProvider));
}

// A watched list per argument (a family member per client id, case id, ...).
template <auto& repositoryProvider, auto watchOperation, typename Arg = QString>
auto listFamilyBuild(di::Ref ref, const Arg& arg)
{
    return std::invoke(watchOperation, *ref.watch(repositoryProvider), arg);
}

// A lookup per argument: read once, kept until invalidated or a remote write to its tables.
template <auto& repositoryProvider, auto readOperation, typename Arg = QString>
auto lookupBuild(di::Ref ref, Arg arg)
    -> std::invoke_result_t<decltype(readOperation), const detail::RepositoryOf<repositoryProvider>&, const Arg&>
{
    const auto repository = ref.watch(repositoryProvider);
    detail::refreshOnRemoteWrites(ref, repository->database(), repository->readTables());
    auto reading = std::invoke(readOperation, *repository, arg);
    co_return co_await reading;
}

} // namespace bervasto
