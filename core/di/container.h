#pragma once

// The provider container: one scope that holds the value of every provider (core/di/provider.h)
// from its first read until the container ends. How a feature declares its providers is shown in
// docs/providers.md.
//
// Rules it keeps, all on the one UI thread:
// - A value is built at its first read and shared by every reader. Nothing is dropped for lack of
//   listeners: stream subscriptions keep running, family members are kept per argument.
// - A value is rebuilt only when a provider its build watched changes, or when it is invalidated.
//   Something that is listened to (directly, or through what watches it) is rebuilt eagerly, once
//   per event-loop turn however many of its dependencies changed; anything else is rebuilt at its
//   next read. Reads never see a stale value. An event loop that a listener runs (awaiting a write,
//   a dialog) has turns of its own, which rebuild too; one run inside a build waits for the build.
// - A rebuild first runs the onDispose callbacks of the build it replaces.
// - Listeners and dependents hear of a change only when the value differs (operator== where the
//   type has one).
// - An asynchronous provider that reloads keeps its last value visible, with `loading` set.

#include "bervasto/base/stream.h"
#include "core/di/async_value.h"
#include "core/di/errors.h"
#include "core/di/provider.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace bervasto::di {

class Ref;

namespace detail {
class NodeBase;
class FamilyMembersBase;
template <typename T> class ValueNode;
template <typename T> class AsyncNode;
template <typename T> class SettledAwaiter;
template <typename N> class NotifierNode;
template <typename P> struct Kind;
} // namespace detail

// The root scope. Values live here from their first read until the container is destroyed.
class ProviderContainer {
public:
    ProviderContainer();
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // Overrides take effect for the whole life of the container and must be installed before the
    // provider's first read (else ProviderException). `build` has the provider's build signature
    // (for families, with the argument; for notifiers, a factory of the notifier) and may capture.
    template <typename P, typename F> void overrideWith(const P& provider, F build);
    // A Provider<T> or FutureProvider<T> replaced by a fixed value.
    template <typename P, typename V> void overrideWithValue(const P& provider, V value);

    template <typename P> auto read(const P& provider);
    // co_await gives the provider's next settled value (asynchronous kinds).
    template <typename P> auto readFuture(const P& provider);
    template <typename P> auto& notifier(const P& provider);
    // Calls onChange(value) after every change until the subscription ends (onChange() for a
    // provider of void). With fireImmediately it is called once with the current value first.
    // While listened to, the provider is kept up to date eagerly.
    template <typename P, typename F>
    [[nodiscard]] Subscription listen(const P& provider, F onChange, bool fireImmediately = false);
    // Marks the provider (or every member of a family) to be built again; the new build runs at
    // the end of this event-loop turn if something listens to it, else at its next read.
    template <typename P> void invalidate(const P& provider);

    // The node behind a provider, for adaptors that need it without its type (QML handles).
    template <typename P> std::shared_ptr<typename detail::Kind<P>::Node> node(const P& provider);

    // Does now the eager rebuilds this event-loop turn would do at its end.
    void flush();

private:
    friend class detail::NodeBase;
    friend class Ref;

    template <typename P> typename detail::Kind<P>::Node& nodeFor(const P& provider);
    template <typename P> std::shared_ptr<detail::NodeBase>& slotFor(const P& provider);
    template <typename F> std::shared_ptr<detail::NodeBase>& slotFor(const FamilyMember<F>& member);
    template <typename P> detail::NodeBase* existing(const P& provider);
    template <typename F> detail::NodeBase* existing(const FamilyMember<F>& member);
    void checkOverridable(const void* definition, const char* name) const;

    void ensureFresh(detail::NodeBase& node);
    void markDirty(detail::NodeBase& node);
    void scheduleFlush();
    bool canFlushNow() const;
    bool alive(detail::NodeBase& node, quint64 mark);
    void adopt(const std::shared_ptr<detail::NodeBase>& node);

    std::unordered_map<const void*, std::shared_ptr<detail::NodeBase>> nodes_;
    std::unordered_map<const void*, std::unique_ptr<detail::FamilyMembersBase>> families_;
    std::unordered_map<const void*, std::shared_ptr<void>> overrides_;
    std::vector<std::weak_ptr<detail::NodeBase>> created_;
    std::vector<detail::NodeBase*> dirty_;
    std::unique_ptr<QObject> flushContext_;
    quint64 epoch_ = 1;
    quint64 flushSerial_ = 0;
    quint64 currentFlush_ = 0;
    quint64 aliveSerial_ = 0;
    int buildsRunning_ = 0;
    bool flushScheduled_ = false;
    bool ended_ = false;
};

// What a build (or a notifier) uses to reach other providers. A small, trivially copied handle,
// passed by value, so a coroutine build can keep it across suspensions. Once its build has been
// replaced (rebuild, invalidation) or the container has ended, every use throws ProviderException:
// a stale build cannot add dependencies, and a late one cannot reach freed nodes.
class Ref {
public:
    // The provider's value, and a dependency: this build is redone when that value changes.
    // Provider<T>: T (rethrows its build error); asynchronous kinds: AsyncValue<T>; notifiers:
    // their state.
    template <typename P> auto watch(const P& provider) const;
    // The value without a dependency.
    template <typename P> auto read(const P& provider) const;
    // For asynchronous kinds: co_await gives the next settled value (or throws its error). The
    // dependency redoes this build only when that provider starts over or its settled value is
    // replaced, not when the awaited load completes.
    template <typename P> auto watchFuture(const P& provider) const;
    template <typename P> auto readFuture(const P& provider) const;
    // The notifier object of a NotifierProvider or AsyncNotifierProvider, for its operations.
    template <typename P> auto& notifier(const P& provider) const;
    // Calls onChange(value) on every change of the provider until this build is replaced.
    template <typename P, typename F> void listen(const P& provider, F onChange) const;
    // Runs when this build is replaced or the container ends.
    void onDispose(std::function<void()> callback) const;
    template <typename P> void invalidate(const P& provider) const;
    void invalidateSelf() const;
    // Whether this build is still the current one.
    bool mounted() const;

private:
    friend class detail::NodeBase;
    Ref(quint32 slot, quint32 serial, quint64 generation)
        : slot_(slot)
        , serial_(serial)
        , generation_(generation)
    {
    }
    detail::NodeBase& self() const;

    quint32 slot_;
    quint32 serial_;
    quint64 generation_;
};

// A named operation of a notifier, for callers that know it only by name (QML handles):
//     static auto operations() { return std::tuple{di::op("set", &SyncEnabledController::set)}; }
template <typename F> struct Operation {
    const char* name;
    F function;
};
template <typename F> constexpr Operation<F> op(const char* name, F function)
{
    return { name, function };
}

// Base of a notifier: a state with operations. Subclasses give build() (the first state, and the
// state after each rebuild) and their operations, which change the state with setState().
// Listeners and dependents hear of setState() only when the new state differs.
template <typename S> class Notifier {
public:
    using State = S;
    Notifier() = default;
    virtual ~Notifier() = default;
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    virtual S build(Ref ref) = 0;
    const S& state() const { return node_->get(); }
    void setState(S state) { node_->assign(std::move(state)); }

protected:
    // For operations: reads other providers (watching belongs in build()).
    Ref ref() const { return node_->currentRef(); }

private:
    template <typename> friend class detail::NotifierNode;
    detail::ValueNode<S>* node_ = nullptr;
};

// Base of an asynchronous notifier: build() loads the first state; setState() replaces it at once
// (and a load still running is dropped).
template <typename S> class AsyncNotifier {
public:
    using State = S;
    AsyncNotifier() = default;
    virtual ~AsyncNotifier() = default;
    AsyncNotifier(const AsyncNotifier&) = delete;
    AsyncNotifier& operator=(const AsyncNotifier&) = delete;

    virtual QCoro::Task<S> build(Ref ref) = 0;
    const AsyncValue<S>& state() const { return node_->get(); }
    void setState(S state) { node_->assign(std::move(state)); }

protected:
    Ref ref() const { return node_->currentRef(); }

private:
    template <typename> friend class detail::NotifierNode;
    detail::AsyncNode<S>* node_ = nullptr;
};

} // namespace bervasto::di

// The nodes behind the providers and the definitions of the templates above.
#include "core/di/detail/nodes.h"
