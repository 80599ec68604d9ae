/*
 * Keeps one node per provider (or per family argument) and defines the container's and Ref's
 * templates. A definition's Kind gives its node type, the type readers get, the override signature
 * and a factory. nodeFor() creates the node on first use from an installed override or the
 * definition's own build. ValueNode builds synchronously and compares each result with the last.
 * AsyncNode starts a production tagged with a token, and a later settle() with that token delivers
 * the outcome; FutureNode feeds it from a task and StreamNode from a stream subscription. Waiting
 * coroutines park in the node's waiter list until a settled state wakes them.
 */
#pragma once

// The nodes behind the providers: what the container keeps per provider, how each kind builds,
// settles and tells its dependents, and the definitions of the container's templates. Included
// by core/di/container.h, which shows the public side.

#include "core/di/container.h"

namespace bervasto::di {

namespace detail {

// What any reader sees of a node, whatever its value type.
struct NodeStatus {
    // For an asynchronous node an error can sit beside an earlier value, since settle() with an
    // error keeps the value and only clears loading; a value node whose build failed reports
    // hasValue false.
    bool hasValue = false;
    bool loading = false;
    std::exception_ptr error;
};

// Always owned by a std::shared_ptr (every Kind::make uses make_shared), which shared_from_this()
// in weakSelf(), settledAwaiter(), listen() and node() depends on.
class NodeBase : public std::enable_shared_from_this<NodeBase> {
public:
    NodeBase(ProviderContainer& container, const char* name);
    virtual ~NodeBase();
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;

    const char* name() const { return name_; }
    bool disposed() const { return disposed_; }
    virtual NodeStatus status() const = 0;

    // Brings the value up to date (building it on first use). Throws ProviderException after the
    // container ended or on a dependency cycle.
    void refresh();
    void invalidate();
    // Calls onChange after every change of the value until the subscription ends. While it has a
    // listener the node is kept up to date eagerly.
    Subscription addListener(std::function<void()> onChange);
    // A Ref for the current build.
    Ref currentRef() const { return Ref(slot_, serial_, generation_); }

protected:
    // ValueNode runs its build here and announces the result; AsyncNode starts a production and
    // announces that it is loading.
    virtual void rebuild() = 0;
    // The container is ending: stop any production in flight.
    virtual void cancel() { }

    void beginBuild();
    void endBuild();
    // After the state changed: dependents that watch it (plain), or await it (future), are marked
    // for rebuilding; listeners run when the value changed.
    void changed(bool valueChanged, bool futureChanged);
    // assign() checks this: a setState() made while the node's own build runs stores the state
    // without announcing it.
    bool building() const { return building_; }
    void addDisposer(std::function<void()> callback) { disposers_.push_back(std::move(callback)); }

private:
    friend class bervasto::di::ProviderContainer;
    friend class bervasto::di::Ref;

    // futureOnly is set for a dependent that awaits through watchFuture(); changed() takes a
    // separate futureChanged flag for those edges.
    struct Edge {
        NodeBase* node;
        bool futureOnly;
    };

    void dependOn(NodeBase& dependency, bool futureOnly);
    void detachDependencies();
    void runDisposers();

    // The node's place in the registry Refs find it through.
    static NodeBase* find(quint32 slot, quint32 serial);

    ProviderContainer* container_;
    const char* name_;
    quint32 slot_ = 0;
    quint32 serial_ = 0;
    std::vector<NodeBase*> deps_;
    std::vector<Edge> dependents_;
    std::map<quint64, std::function<void()>> listeners_;
    quint64 nextListener_ = 0;
    std::vector<std::function<void()>> disposers_;
    // Copied into each Ref by currentRef() together with slot_ and serial_, which lets a Ref tell
    // whether the build it was made for is still the current one.
    quint64 generation_ = 0;
    quint64 checkedEpoch_ = 0;
    quint64 builtInFlush_ = 0;
    quint64 aliveMark_ = 0;
    bool aliveResult_ = false;
    bool built_ = false;
    bool dirty_ = false;
    bool queued_ = false;
    bool building_ = false;
    bool disposed_ = false;
};

// A type without operator== always counts as changed, so a rebuild that yields an identical value
// still reaches listeners and dependents.
template <typename T> inline constexpr bool sameValue(const T& a, const T& b)
{
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}

// A synchronously built value (also the state of a Notifier).
template <typename T> class ValueNode : public NodeBase {
public:
    using Build = std::function<T(Ref)>;
    // For a Provider<void> T is std::monostate (see Stored), and the build comes from
    // storedBuild().
    ValueNode(ProviderContainer& container, const char* name, Build build)
        : NodeBase(container, name)
        , build_(std::move(build))
    {
    }

    NodeStatus status() const override { return { value_.has_value(), false, error_ }; }

    // A failed build leaves value_ empty and error_ set, so the error is rethrown first; "no value
    // yet" is thrown only when the node has neither.
    const T& get() const
    {
        if (error_)
            std::rethrow_exception(error_);
        if (!value_)
            throw ProviderException(QStringLiteral("%1 has no value yet").arg(QLatin1String(name())));
        return *value_;
    }

    // Replaces the value from outside a build (a notifier's setState).
    void assign(T value)
    {
        // Assigning an equal value is a no-op; while an error is stored, any value is taken and
        // the error is cleared.
        if (!error_ && value_ && sameValue(*value_, value))
            return;
        value_ = std::move(value);
        error_ = nullptr;
        if (!building())
            changed(true, true);
    }

protected:
    // The build's exception is caught rather than propagated, so endBuild() always pairs with
    // beginBuild().
    void rebuild() override
    {
        beginBuild();
        std::optional<T> next;
        std::exception_ptr error;
        try {
            next.emplace(build_(currentRef()));
        } catch (...) {
            error = std::current_exception();
        }
        endBuild();
        // If the build returns a value equal to the current one (say 5 again), the old instance is
        // kept and no dependent or listener is told.
        if (next && value_ && !error_ && sameValue(*value_, *next))
            return; // the earlier instance stays
        // On failure next is empty, so the old value is dropped and every failed rebuild is
        // announced, even with the same error.
        value_ = std::move(next);
        error_ = error;
        changed(true, true);
    }

private:
    Build build_;
    std::optional<T> value_;
    std::exception_ptr error_;
};

// An asynchronously produced value (future, stream, async notifier).
template <typename T> class AsyncNode : public NodeBase {
public:
    using ValueType = T;
    using NodeBase::NodeBase;

    NodeStatus status() const override { return { state_.hasValue(), state_.loading, state_.error }; }
    const AsyncValue<T>& get() const { return state_; }
    bool settled() const { return !state_.loading; }

    // Takes `value` at once; a load still running is superseded and its result dropped.
    void assign(T value)
    {
        // Raising the token makes settle() drop any outcome of the production still running.
        ++token_;
        AsyncValue<T> before = state_;
        state_ = AsyncValue<T>::data(std::move(value));
        // publish() is given restarted = false: if a load was running, plain dependents hear of
        // the change but watchFuture dependents are not rebuilt; their waiting coroutines are
        // woken with the new state instead.
        if (!building())
            publish(before, false);
    }

    // Delivers the outcome of the production started with `token`; later outcomes replace earlier
    // ones, outcomes of a superseded production are dropped.
    void settle(quint64 token, std::optional<T> value, const std::exception_ptr& error)
    {
        // Outcomes of a superseded production, or ones arriving after the node was disposed, are
        // ignored.
        if (token != token_ || disposed())
            return;
        AsyncValue<T> before = state_;
        // A new value replaces the whole state; an error keeps the last value and only records the
        // error and ends loading.
        if (value) {
            state_ = AsyncValue<T>::data(std::move(*value));
        } else {
            state_.error = error;
            state_.loading = false;
        }
        // An outcome delivered during start() itself (a stream that emits at once, a task that
        // finishes at once, a throwing start) is not published here; rebuild() publishes once,
        // compared with the state from before the build.
        if (starting_) {
            settledWhileStarting_ = true;
            return;
        }
        publish(before, false);
    }

    // Outcomes arrive through this weak pointer, so a pending production does not keep the node
    // alive.
    std::weak_ptr<AsyncNode> weakSelf() { return std::static_pointer_cast<AsyncNode>(shared_from_this()); }

protected:
    virtual void start(Ref ref, quint64 token) = 0;

    // A start() that throws is settled as an error under this same token, so it becomes the node's
    // state rather than escaping.
    void rebuild() final
    {
        beginBuild();
        const quint64 token = ++token_;
        const AsyncValue<T> before = state_;
        starting_ = true;
        settledWhileStarting_ = false;
        try {
            start(currentRef(), token);
        } catch (...) {
            settle(token, std::nullopt, std::current_exception());
        }
        starting_ = false;
        // Loading is set only if nothing settled during start() and no assign() has replaced the
        // token meanwhile; for example a start() that settles immediately leaves loading false.
        if (!settledWhileStarting_ && token == token_)
            state_.loading = true; // the last value stays visible while loading
        endBuild();
        // restarted = true, so dependents awaiting this node are rebuilt as well as plain
        // watchers.
        publish(before, true);
    }

    // Stops outcomes from being taken and resumes every waiter without a result, so each
    // await_resume() throws that the container has ended.
    void cancel() override
    {
        ++token_;
        wake(false);
    }

private:
    template <typename> friend class SettledAwaiter;

    // result points at the awaiter's result_ inside the suspended coroutine's frame, which stays
    // alive until the handle is resumed.
    struct Waiter {
        std::coroutine_handle<> handle;
        std::optional<AsyncValue<T>>* result;
    };

    // Example: before is loading and now holds data, so valueChanged is true while futureChanged
    // is false; awaiting dependents get the value through wake() rather than a rebuild.
    void publish(const AsyncValue<T>& before, bool restarted)
    {
        const bool valueChanged = !(before == state_);
        // Dependents awaiting this value redo their build when it starts over, or when a settled
        // value is replaced; not when the load they are waiting for completes.
        changed(valueChanged, restarted || (!before.loading && valueChanged));
        // Waiters are resumed only on a settled state; while loading they stay parked.
        if (!state_.loading)
            wake(true);
    }

    void wake(bool withResult)
    {
        // The list is swapped out first, so a resumed coroutine that awaits again parks in a fresh
        // list instead of the one being iterated.
        auto waiters = std::exchange(waiters_, {});
        for (const Waiter& w : waiters) {
            if (withResult)
                *w.result = state_;
            w.handle.resume();
        }
    }

    AsyncValue<T> state_;
    std::vector<Waiter> waiters_;
    quint64 token_ = 0;
    bool starting_ = false;
    bool settledWhileStarting_ = false;
};

// co_await gives the node's next settled value or throws its error.
template <typename T> class SettledAwaiter {
public:
    explicit SettledAwaiter(std::shared_ptr<AsyncNode<T>> node)
        : node_(std::move(node))
    {
    }

    // A disposed node is ready with no result, which await_resume() turns into the "container has
    // ended" exception.
    bool await_ready()
    {
        if (node_->disposed())
            return true;
        if (node_->settled()) {
            result_ = node_->get();
            return true;
        }
        return false;
    }
    void await_suspend(std::coroutine_handle<> handle) { node_->waiters_.push_back({ handle, &result_ }); }
    T await_resume()
    {
        if (!result_)
            throw ProviderException(QStringLiteral("The provider container has ended"));
        if (result_->error)
            std::rethrow_exception(result_->error);
        if (!result_->value)
            throw ProviderException(QStringLiteral("%1 has no value").arg(QLatin1String(node_->name())));
        return std::move(*result_->value);
    }

private:
    // Holding the node strongly keeps its waiter list valid while the coroutine is parked in it.
    std::shared_ptr<AsyncNode<T>> node_;
    std::optional<AsyncValue<T>> result_;
};

// Awaits the build's task and settles the node only if it still exists; the token lets a
// superseded production's result be dropped.
template <typename T> QCoro::Task<void> settleFrom(std::weak_ptr<AsyncNode<T>> node, quint64 token, QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (auto n = node.lock())
        n->settle(token, std::move(value), error);
}

template <typename T> class FutureNode : public AsyncNode<T> {
public:
    using Build = std::function<QCoro::Task<T>(Ref)>;
    FutureNode(ProviderContainer& container, const char* name, Build build)
        : AsyncNode<T>(container, name)
        , build_(std::move(build))
    {
    }

protected:
    void start(Ref ref, quint64 token) override { settleFrom<T>(this->weakSelf(), token, build_(ref)); }

private:
    Build build_;
};

template <typename T> class StreamNode final : public AsyncNode<T> {
public:
    using Build = std::function<Stream<T>(Ref)>;
    StreamNode(ProviderContainer& container, const char* name, Build build)
        : AsyncNode<T>(container, name)
        , build_(std::move(build))
    {
    }

protected:
    void start(Ref ref, quint64 token) override
    {
        // Each build subscribes anew; the disposer cancels this subscription when the build is
        // replaced, and the token check discards anything it still delivers.
        const Stream<T> stream = build_(ref);
        auto subscription = std::make_shared<Subscription>();
        this->addDisposer([subscription] { subscription->cancel(); });
        const std::weak_ptr<AsyncNode<T>> weak = this->weakSelf();
        *subscription = stream.listen(
            [weak, token](const T& value) {
                // Every item settles the node, so its state follows the latest item; a stream
                // error keeps the last item visible.
                if (auto n = weak.lock())
                    n->settle(token, value, nullptr);
            },
            [weak, token](const std::exception_ptr& error) {
                if (auto n = weak.lock())
                    n->settle(token, std::nullopt, error);
            });
    }

private:
    Build build_;
};

// The node of a notifier: the notifier object, made at its first use, builds the state and sets it.
// A Notifier's node is a value node, an AsyncNotifier's a future node.
template <typename N>
using NotifierNodeBase = std::conditional_t<std::is_base_of_v<AsyncNotifier<typename N::State>, N>,
    FutureNode<typename N::State>, ValueNode<typename N::State>>;

// The build given to the base calls notifier().build(), so the notifier object is made on the
// first build and kept across rebuilds.
template <typename N> class NotifierNode final : public NotifierNodeBase<N> {
public:
    using Make = std::function<std::unique_ptr<N>()>;
    NotifierNode(ProviderContainer& container, const char* name, Make make)
        : NotifierNodeBase<N>(container, name, [this](Ref ref) { return notifier().build(ref); })
        , make_(std::move(make))
    {
    }
    N& notifier()
    {
        if (!notifier_) {
            notifier_ = make_();
            // Links the notifier back to this node so its state() and setState() reach it.
            notifier_->node_ = this;
        }
        return *notifier_;
    }

private:
    Make make_;
    std::unique_ptr<N> notifier_;
};

template <typename T> using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// Adapts a void build to return std::monostate so one ValueNode type serves every Provider.
template <typename T, typename F> std::function<Stored<T>(Ref)> storedBuild(F build)
{
    if constexpr (std::is_void_v<T>)
        return [build = std::move(build)](Ref ref) {
            build(ref);
            return std::monostate {};
        };
    else
        return build;
}

// Per kind of definition: the node type, what watch() gives, and the override's signature.
template <typename T> struct Kind<Provider<T>> {
    using Node = ValueNode<Stored<T>>;
    using Public = T;
    using Override = std::function<T(Ref)>;
    static std::shared_ptr<Node> make(ProviderContainer& c, const Provider<T>& p, const Override* o)
    {
        return std::make_shared<Node>(c, p.name(), storedBuild<T>(o ? *o : Override(p.build())));
    }
};

template <typename T> struct Kind<FutureProvider<T>> {
    using Node = FutureNode<T>;
    using Public = AsyncValue<T>;
    using Override = std::function<QCoro::Task<T>(Ref)>;
    static std::shared_ptr<Node> make(ProviderContainer& c, const FutureProvider<T>& p, const Override* o)
    {
        return std::make_shared<Node>(c, p.name(), o ? *o : Override(p.build()));
    }
};

template <typename T> struct Kind<StreamProvider<T>> {
    using Node = StreamNode<T>;
    using Public = AsyncValue<T>;
    using Override = std::function<Stream<T>(Ref)>;
    static std::shared_ptr<Node> make(ProviderContainer& c, const StreamProvider<T>& p, const Override* o)
    {
        return std::make_shared<Node>(c, p.name(), o ? *o : Override(p.build()));
    }
};

template <typename N> struct Kind<NotifierProvider<N>> {
    using Node = NotifierNode<N>;
    using Public = typename N::State;
    using Override = std::function<std::unique_ptr<N>()>;
    static std::shared_ptr<Node> make(ProviderContainer& c, const NotifierProvider<N>& p, const Override* o)
    {
        // Without an override the notifier is default-constructed, so N must have a default
        // constructor.
        return std::make_shared<Node>(c, p.name(), o ? *o : Override([] { return std::make_unique<N>(); }));
    }
};

template <typename N> struct Kind<AsyncNotifierProvider<N>> {
    using Node = NotifierNode<N>;
    using Public = AsyncValue<typename N::State>;
    using Override = std::function<std::unique_ptr<N>()>;
    static std::shared_ptr<Node> make(ProviderContainer& c, const AsyncNotifierProvider<N>& p, const Override* o)
    {
        return std::make_shared<Node>(c, p.name(), o ? *o : Override([] { return std::make_unique<N>(); }));
    }
};

// Families only need an override signature here; their members' Kinds reuse it, and one override
// covers every argument because overrides are keyed by the family.
template <typename T, typename A> struct Kind<ProviderFamily<T, A>> {
    using Override = std::function<T(Ref, const A&)>;
};
// The argument is taken by value here because the build is a coroutine, which then owns its copy
// across suspensions.
template <typename T, typename A> struct Kind<FutureProviderFamily<T, A>> {
    using Override = std::function<QCoro::Task<T>(Ref, A)>;
};
template <typename T, typename A> struct Kind<StreamProviderFamily<T, A>> {
    using Override = std::function<Stream<T>(Ref, const A&)>;
};

template <typename T, typename A> struct Kind<FamilyMember<ProviderFamily<T, A>>> {
    using Node = ValueNode<Stored<T>>;
    using Public = T;
    using Override = typename Kind<ProviderFamily<T, A>>::Override;
    static std::shared_ptr<Node> make(
        ProviderContainer& c, const FamilyMember<ProviderFamily<T, A>>& m, const Override* o)
    {
        // Every member shares the family's name; the argument is copied into the build, which
        // passes it on each rebuild.
        return std::make_shared<Node>(c, m.family->name(),
            storedBuild<T>(
                [build = o ? *o : Override(m.family->build()), arg = m.arg](Ref ref) { return build(ref, arg); }));
    }
};

template <typename T, typename A> struct Kind<FamilyMember<FutureProviderFamily<T, A>>> {
    using Node = FutureNode<T>;
    using Public = AsyncValue<T>;
    using Override = typename Kind<FutureProviderFamily<T, A>>::Override;
    static std::shared_ptr<Node> make(
        ProviderContainer& c, const FamilyMember<FutureProviderFamily<T, A>>& m, const Override* o)
    {
        return std::make_shared<Node>(c, m.family->name(),
            [build = o ? *o : Override(m.family->build()), arg = m.arg](Ref ref) { return build(ref, arg); });
    }
};

template <typename T, typename A> struct Kind<FamilyMember<StreamProviderFamily<T, A>>> {
    using Node = StreamNode<T>;
    using Public = AsyncValue<T>;
    using Override = typename Kind<StreamProviderFamily<T, A>>::Override;
    static std::shared_ptr<Node> make(
        ProviderContainer& c, const FamilyMember<StreamProviderFamily<T, A>>& m, const Override* o)
    {
        return std::make_shared<Node>(c, m.family->name(),
            [build = o ? *o : Override(m.family->build()), arg = m.arg](Ref ref) { return build(ref, arg); });
    }
};

// Key for overrides: a provider's own address, or for a family member its family's address.
template <typename P> inline const void* definitionOf(const P& provider)
{
    return &provider;
}
template <typename F> inline const void* definitionOf(const FamilyMember<F>& member)
{
    return member.family;
}

// For a void provider get() is still called, so a failed build rethrows instead of passing
// silently.
template <typename P> typename Kind<P>::Public valueOf(typename Kind<P>::Node& node)
{
    if constexpr (std::is_void_v<typename Kind<P>::Public>)
        node.get();
    else
        return node.get();
}

class FamilyMembersBase {
public:
    virtual ~FamilyMembersBase() = default;
    virtual std::vector<NodeBase*> members() const = 0;
};

// Members are kept in a std::map, so the argument type needs operator<.
template <typename A> class FamilyMembers final : public FamilyMembersBase {
public:
    std::map<A, std::shared_ptr<NodeBase>> byArg;
    std::vector<NodeBase*> members() const override
    {
        std::vector<NodeBase*> out;
        // Empty entries are skipped: slotFor() inserts an empty slot before the node is made, and
        // that slot stays empty if making the node throws.
        for (const auto& [arg, node] : byArg)
            if (node)
                out.push_back(node.get());
        return out;
    }
};

} // namespace detail

// ---- templates ----------------------------------------------------------------------------------

namespace detail {

// An already-completed task, used by overrideWithValue() for a FutureProvider.
template <typename T> QCoro::Task<T> ready(T value)
{
    co_return value;
}

template <typename Node> auto settledAwaiter(Node& node)
{
    using T = typename Node::ValueType;
    // Awaiting a synchronous provider is rejected at compile time.
    static_assert(std::is_base_of_v<AsyncNode<T>, Node>, "only asynchronous providers can be awaited");
    return SettledAwaiter<T>(std::static_pointer_cast<AsyncNode<T>>(node.shared_from_this()));
}

// A definition counts as a family if it names an Arg type.
template <typename P> inline constexpr bool isFamily = requires
{
    typename P::Arg;
};

} // namespace detail

template <typename P> std::shared_ptr<detail::NodeBase>& ProviderContainer::slotFor(const P& provider)
{
    // Keyed by the definition's address, so two copies of one provider object are two separate
    // providers; operator[] inserts an empty slot that nodeFor() fills.
    return nodes_[&provider];
}

template <typename F> std::shared_ptr<detail::NodeBase>& ProviderContainer::slotFor(const FamilyMember<F>& member)
{
    auto& members = families_[member.family];
    if (!members)
        members = std::make_unique<detail::FamilyMembers<typename F::Arg>>();
    // The cast holds because the key is the family's address, so every member of a family uses the
    // same Arg type.
    return static_cast<detail::FamilyMembers<typename F::Arg>&>(*members).byArg[member.arg];
}

// Unlike slotFor() this never creates an entry, so invalidating a provider that was never read
// does nothing.
template <typename P> detail::NodeBase* ProviderContainer::existing(const P& provider)
{
    const auto it = nodes_.find(&provider);
    return it == nodes_.end() ? nullptr : it->second.get();
}

template <typename F> detail::NodeBase* ProviderContainer::existing(const FamilyMember<F>& member)
{
    const auto it = families_.find(member.family);
    if (it == families_.end())
        return nullptr;
    auto& byArg = static_cast<detail::FamilyMembers<typename F::Arg>&>(*it->second).byArg;
    const auto found = byArg.find(member.arg);
    return found == byArg.end() ? nullptr : found->second.get();
}

template <typename P> typename detail::Kind<P>::Node& ProviderContainer::nodeFor(const P& provider)
{
    using K = detail::Kind<P>;
    if (ended_)
        throw ProviderException(QStringLiteral("The provider container has ended"));
    auto& slot = slotFor(provider);
    if (!slot) {
        // The override was stored as type-erased Kind<P>::Override by overrideWith(); for a family
        // member that type equals the family's, so the cast matches.
        const auto it = overrides_.find(detail::definitionOf(provider));
        const auto* custom
            = it == overrides_.end() ? nullptr : static_cast<const typename K::Override*>(it->second.get());
        // The node is placed in its slot before adopt(), so a lookup made from inside adopt() sees
        // it.
        slot = K::make(*this, provider, custom);
        adopt(slot);
    }
    return static_cast<typename K::Node&>(*slot);
}

template <typename P, typename F> void ProviderContainer::overrideWith(const P& provider, F build)
{
    using Override = typename detail::Kind<P>::Override;
    // Refused once the provider has been read (see overrideWith in the container).
    checkOverridable(&provider, provider.name());
    overrides_[&provider] = std::make_shared<Override>(Override(std::move(build)));
}

template <typename P, typename V> void ProviderContainer::overrideWithValue(const P& provider, V value)
{
    using T = typename P::Value;
    // The captured value is copied out on every build; a FutureProvider's copy is wrapped in an
    // already-completed task.
    if constexpr (std::is_same_v<P, Provider<T>>)
        overrideWith(provider, [value = T(std::move(value))](Ref) { return value; });
    else if constexpr (std::is_same_v<P, FutureProvider<T>>)
        overrideWith(provider, [value = T(std::move(value))](Ref) { return detail::ready<T>(value); });
    else
        static_assert(std::is_same_v<P, Provider<T>>, "overrideWithValue takes a Provider or a FutureProvider");
}

template <typename P> auto ProviderContainer::read(const P& provider)
{
    auto& node = nodeFor(provider);
    // Making the value fresh before reading is what keeps reads from ever seeing a stale value.
    ensureFresh(node);
    return detail::valueOf<P>(node);
}

template <typename P> auto ProviderContainer::readFuture(const P& provider)
{
    auto& node = nodeFor(provider);
    ensureFresh(node);
    return detail::settledAwaiter(node);
}

template <typename P> auto& ProviderContainer::notifier(const P& provider)
{
    auto& node = nodeFor(provider);
    // Refreshing first runs the first build, which is what makes the notifier object.
    ensureFresh(node);
    return node.notifier();
}

template <typename P, typename F>
Subscription ProviderContainer::listen(const P& provider, F onChange, bool fireImmediately)
{
    using K = detail::Kind<P>;
    auto& node = nodeFor(provider);
    ensureFresh(node);
    std::weak_ptr<detail::NodeBase> weak = node.shared_from_this();
    // The closure holds the node weakly, so a subscription does not keep the node alive, and it
    // does nothing once the node is disposed.
    std::function<void()> notify = [weak, onChange = std::move(onChange)]() mutable {
        const auto n = weak.lock();
        if (!n || n->disposed())
            return;
        auto& typed = static_cast<typename K::Node&>(*n);
        if constexpr (std::is_void_v<typename K::Public>) {
            typed.get();
            onChange();
        } else {
            // For a value node get() throws when the build failed, so onChange is skipped and the
            // exception goes to whoever runs the listeners; asynchronous kinds deliver errors
            // inside their AsyncValue.
            onChange(typed.get());
        }
    };
    // Only this first call swallows exceptions: a listener of a failed provider gets no immediate
    // call, and the subscription is still returned.
    if (fireImmediately) {
        try {
            notify();
        } catch (...) {
        }
    }
    return node.addListener(std::move(notify));
}

template <typename P> void ProviderContainer::invalidate(const P& provider)
{
    // A family marks every member that exists so far; arguments not yet read are untouched.
    if constexpr (detail::isFamily<P>) {
        const auto it = families_.find(&provider);
        if (it != families_.end())
            for (detail::NodeBase* member : it->second->members())
                markDirty(*member);
    } else if (detail::NodeBase* n = existing(provider)) {
        markDirty(*n);
    }
}

template <typename P> std::shared_ptr<typename detail::Kind<P>::Node> ProviderContainer::node(const P& provider)
{
    auto& n = nodeFor(provider);
    return std::static_pointer_cast<typename detail::Kind<P>::Node>(n.shared_from_this());
}

template <typename P> auto Ref::watch(const P& provider) const
{
    detail::NodeBase& me = self();
    ProviderContainer& c = *me.container_;
    auto& node = c.nodeFor(provider);
    c.ensureFresh(node);
    // ensureFresh() may run other builds that replace this one; checking again throws before a
    // stale build can record a dependency.
    self(); // still this build's Ref
    me.dependOn(node, false);
    return detail::valueOf<P>(node);
}

template <typename P> auto Ref::read(const P& provider) const
{
    // Going through the container records no dependency.
    return self().container_->read(provider);
}

template <typename P> auto Ref::watchFuture(const P& provider) const
{
    detail::NodeBase& me = self();
    ProviderContainer& c = *me.container_;
    auto& node = c.nodeFor(provider);
    c.ensureFresh(node);
    self();
    // A futureOnly edge: this build is redone only when the awaited provider restarts or its
    // settled value is replaced.
    me.dependOn(node, true);
    return detail::settledAwaiter(node);
}

template <typename P> auto Ref::readFuture(const P& provider) const
{
    return self().container_->readFuture(provider);
}

template <typename P> auto& Ref::notifier(const P& provider) const
{
    return self().container_->notifier(provider);
}

template <typename P, typename F> void Ref::listen(const P& provider, F onChange) const
{
    detail::NodeBase& me = self();
    // The shared_ptr lets the disposer, which as a std::function must be copyable, own the
    // subscription; it ends when this build is replaced.
    auto subscription = std::make_shared<Subscription>(me.container_->listen(provider, std::move(onChange)));
    me.addDisposer([subscription] { subscription->cancel(); });
}

template <typename P> void Ref::invalidate(const P& provider) const
{
    self().container_->invalidate(provider);
}

} // namespace bervasto::di
