#include "core/navigation/app_router.h"

#include <QTimer>

namespace bervasto {

AppRouter::AppRouter(const QString& initialLocation, QObject* parent)
    : QObject(parent)
{
    if (!go(initialLocation))
        go(QStringLiteral("/"));
}

AppRouter::Page AppRouter::makePage(const QString& location, const RouteMatch& match)
{
    return Page { nextKey_++, location, match };
}

QVariantMap AppRouter::arguments(const RouteMatch& match)
{
    QVariantMap args;
    if (!match.id.isEmpty())
        args.insert(QStringLiteral("recordId"), match.id);
    if (!match.presetType.isEmpty())
        args.insert(QStringLiteral("presetType"), match.presetType);
    return args;
}

QVariantMap AppRouter::describe(const Page& page) const
{
    return { { QStringLiteral("key"), page.key }, { QStringLiteral("screenType"), page.match.screenType() },
        { QStringLiteral("arguments"), arguments(page.match) } };
}

int AppRouter::push(const QString& location)
{
    const std::optional<RouteMatch> match = matchLocation(location);
    if (!match)
        return 0;
    pages_.append(makePage(location, *match));
    const Page& page = pages_.last();
    emit pushed(page.key, page.match.screenType(), arguments(page.match));
    emit stackChanged();
    return page.key;
}

bool AppRouter::go(const QString& location)
{
    const std::optional<RouteMatch> match = matchLocation(location);
    if (!match)
        return false;
    const QList<Page> old = pages_;
    pages_.clear();
    // The location stands on its parents, bottom first.
    QList<QString> below;
    for (std::optional<QString> parent = parentLocation(location); parent; parent = parentLocation(*parent))
        below.prepend(*parent);
    for (const QString& parent : below)
        pages_.append(makePage(parent, *matchLocation(parent)));
    pages_.append(makePage(location, *match));
    emit replaced(stack());
    // Whoever awaited a page that is now gone gets no result. The new stack is announced first,
    // so a follower never sees these keys as its top page.
    for (const Page& page : old) {
        resolve(page.key, QVariant());
        emit popped(page.key, QVariant());
    }
    emit stackChanged();
    return true;
}

QVariantList AppRouter::stack() const
{
    QVariantList described;
    for (const Page& page : pages_)
        described << describe(page);
    return described;
}

bool AppRouter::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    const Page page = pages_.takeLast();
    resolve(page.key, result);
    emit popped(page.key, result);
    emit stackChanged();
    return true;
}

void AppRouter::back(const QString& fallback)
{
    if (!pop())
        go(fallback);
}

namespace {
// Suspends until the router pops the page with the given key.
struct PopAwaiter {
    QHash<int, AppRouter::Waiter>& waiters;
    int key;
    QVariant result;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiters.insert(key, AppRouter::Waiter { handle, &result }); }
    QVariant await_resume() { return std::move(result); }
};
} // namespace

void AppRouter::resolve(int key, const QVariant& result)
{
    const auto it = waiters_.find(key);
    if (it == waiters_.end())
        return;
    const Waiter waiter = *it;
    waiters_.erase(it);
    *waiter.result = result;
    // Resume from the event loop, never inside a stack change.
    QTimer::singleShot(0, [handle = waiter.handle] { handle.resume(); });
}

QCoro::Task<QVariant> AppRouter::pushForResult(QString location)
{
    const int key = push(location);
    if (key == 0)
        co_return QVariant();
    co_return co_await PopAwaiter { waiters_, key, {} };
}

} // namespace bervasto

#include "moc_app_router.cpp"
