#include "core/di/container.h"

#include <algorithm>

namespace bervasto::di {

namespace {

ProviderException ended()
{
    return ProviderException(QStringLiteral("The provider container has ended"));
}

} // namespace

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// ---- Ref ----------------------------------------------------------------------------------------

detail::NodeBase& Ref::self() const
{
    detail::NodeBase* node = detail::NodeBase::find(slot_, serial_);
    if (!node || node->disposed_)
        throw ended();
    if (node->generation_ != generation_)
        throw ProviderException(QStringLiteral("%1 was rebuilt: a Ref of its earlier build is no longer valid")
                                    .arg(QLatin1String(node->name())));
    return *node;
}

bool Ref::mounted() const
{
    const detail::NodeBase* node = detail::NodeBase::find(slot_, serial_);
    return node && !node->disposed_ && node->generation_ == generation_;
}

void Ref::onDispose(std::function<void()> callback) const
{
    self().addDisposer(std::move(callback));
}

void Ref::invalidateSelf() const
{
    self().invalidate();
}

// ---- NodeBase -----------------------------------------------------------------------------------

namespace detail {

namespace {

// Where Refs find their node: a slot per live node, reused with a new serial once the node is gone,
// so a Ref that outlives its node (or its container) finds nothing instead of freed memory.
struct Slot {
    NodeBase* node = nullptr;
    quint32 serial = 0;
};

struct Registry {
    std::vector<Slot> entries;
    std::vector<quint32> free;
};

Registry& registry()
{
    static auto* instance = new Registry; // never destroyed: a Ref may be used during exit
    return *instance;
}

} // namespace

NodeBase::NodeBase(ProviderContainer& container, const char* name)
    : container_(&container)
    , name_(name)
{
    Registry& r = registry();
    if (r.free.empty()) {
        slot_ = static_cast<quint32>(r.entries.size());
        r.entries.emplace_back();
    } else {
        slot_ = r.free.back();
        r.free.pop_back();
    }
    Slot& slot = r.entries[slot_];
    slot.node = this;
    serial_ = ++slot.serial;
}

NodeBase::~NodeBase()
{
    Registry& r = registry();
    r.entries[slot_].node = nullptr;
    r.free.push_back(slot_);
}

NodeBase* NodeBase::find(quint32 slot, quint32 serial)
{
    const Registry& r = registry();
    if (slot >= r.entries.size() || r.entries[slot].serial != serial)
        return nullptr;
    return r.entries[slot].node;
}

void NodeBase::refresh()
{
    if (disposed_)
        throw ended();
    container_->ensureFresh(*this);
}

void NodeBase::invalidate()
{
    if (!disposed_)
        container_->markDirty(*this);
}

Subscription NodeBase::addListener(std::function<void()> onChange)
{
    const quint64 id = ++nextListener_;
    listeners_.emplace(id, std::move(onChange));
    return Subscription([weak = weak_from_this(), id] {
        if (const auto node = weak.lock())
            node->listeners_.erase(id);
    });
}

void NodeBase::beginBuild()
{
    ++container_->buildsRunning_;
    runDisposers();
    detachDependencies();
    ++generation_;
    building_ = true;
    dirty_ = false;
    builtInFlush_ = container_->currentFlush_;
}

void NodeBase::endBuild()
{
    --container_->buildsRunning_;
    building_ = false;
    built_ = true;
}

void NodeBase::runDisposers()
{
    // In registration order; a failing callback does not stop the others.
    const auto disposers = std::exchange(disposers_, {});
    for (const auto& dispose : disposers) {
        try {
            dispose();
        } catch (...) {
        }
    }
}

void NodeBase::dependOn(NodeBase& dependency, bool futureOnly)
{
    if (&dependency == this)
        throw ProviderException(QStringLiteral("%1 depends on itself").arg(QLatin1String(name_)));
    for (Edge& edge : dependency.dependents_) {
        if (edge.node == this) {
            edge.futureOnly = edge.futureOnly && futureOnly;
            return;
        }
    }
    dependency.dependents_.push_back({ this, futureOnly });
    deps_.push_back(&dependency);
}

void NodeBase::detachDependencies()
{
    for (NodeBase* dependency : deps_) {
        auto& edges = dependency->dependents_;
        edges.erase(
            std::remove_if(edges.begin(), edges.end(), [this](const Edge& e) { return e.node == this; }), edges.end());
    }
    deps_.clear();
}

void NodeBase::changed(bool valueChanged, bool futureChanged)
{
    if (disposed_)
        return;
    if (valueChanged || futureChanged) {
        const auto dependents = dependents_;
        for (const Edge& edge : dependents) {
            if (edge.futureOnly ? futureChanged : valueChanged)
                container_->markDirty(*edge.node);
        }
    }
    if (!valueChanged)
        return;
    std::vector<quint64> ids;
    ids.reserve(listeners_.size());
    for (const auto& entry : listeners_)
        ids.push_back(entry.first);
    for (const quint64 id : ids) {
        const auto it = listeners_.find(id);
        if (it == listeners_.end())
            continue;
        const auto listener = it->second; // it may end its own subscription
        try {
            listener();
        } catch (...) {
            // A listener's failure must not reach the event loop nor stop the other listeners.
        }
        if (disposed_)
            return;
    }
}

} // namespace detail

// ---- ProviderContainer --------------------------------------------------------------------------

ProviderContainer::ProviderContainer()
    : flushContext_(std::make_unique<QObject>())
{
}

ProviderContainer::~ProviderContainer()
{
    ended_ = true;
    flushContext_.reset(); // drops a pending flush
    std::vector<std::shared_ptr<detail::NodeBase>> nodes;
    nodes.reserve(created_.size());
    for (auto it = created_.rbegin(); it != created_.rend(); ++it)
        if (auto node = it->lock())
            nodes.push_back(std::move(node));
    for (const auto& node : nodes)
        node->disposed_ = true;
    // Latest first, so what a value owns goes before what it was built from.
    for (const auto& node : nodes) {
        node->runDisposers();
        node->cancel();
    }
    dirty_.clear();
}

void ProviderContainer::checkOverridable(const void* definition, const char* name) const
{
    bool used = ended_ || nodes_.count(definition) > 0;
    if (const auto it = families_.find(definition); it != families_.end())
        used = used || !it->second->members().empty();
    if (used)
        throw ProviderException(QStringLiteral("%1 must be overridden before its first read").arg(QLatin1String(name)));
}

void ProviderContainer::adopt(const std::shared_ptr<detail::NodeBase>& node)
{
    created_.push_back(node);
}

void ProviderContainer::ensureFresh(detail::NodeBase& node)
{
    if (ended_ || node.disposed_)
        throw ended();
    if (node.building_)
        throw ProviderException(QStringLiteral("Dependency cycle through %1").arg(QLatin1String(node.name())));
    if (!node.built_) {
        node.rebuild();
        node.checkedEpoch_ = epoch_;
        return;
    }
    // A node is stale when it is marked, or when something it watched, directly or further down,
    // is. Marks only reach direct dependents, so walk the dependencies; the epoch (bumped by every
    // mark) lets an unchanged graph skip the walk.
    for (int pass = 0; pass < 8; ++pass) {
        if (!node.dirty_ && node.checkedEpoch_ == epoch_)
            return;
        const quint64 seen = epoch_;
        if (!node.dirty_) {
            const auto deps = node.deps_;
            for (detail::NodeBase* dependency : deps) {
                ensureFresh(*dependency);
                if (node.dirty_)
                    break;
            }
        }
        if (node.dirty_) {
            node.rebuild(); // watches, and so refreshes, each dependency it still has
            node.checkedEpoch_ = epoch_;
            return;
        }
        node.checkedEpoch_ = seen;
    }
}

void ProviderContainer::markDirty(detail::NodeBase& node)
{
    if (ended_ || node.disposed_ || (!node.built_ && !node.building_))
        return;
    if (!node.dirty_) {
        node.dirty_ = true;
        ++epoch_;
    }
    if (!node.queued_) {
        node.queued_ = true;
        dirty_.push_back(&node);
    }
    scheduleFlush();
}

// A flush takes in its own loop what is marked while it runs. A listener it calls may run an event
// loop of its own (awaiting a write, a dialog): that loop's turns flush too, or nothing listened to
// would follow until the listener returned. Not while a build runs inside the flush: the flush
// goes on with what was marked once the build returns.
bool ProviderContainer::canFlushNow() const
{
    return !ended_ && (currentFlush_ == 0 || buildsRunning_ == 0);
}

void ProviderContainer::scheduleFlush()
{
    if (flushScheduled_ || !canFlushNow())
        return;
    flushScheduled_ = true;
    QMetaObject::invokeMethod(
        flushContext_.get(), [this] { flush(); }, Qt::QueuedConnection);
}

bool ProviderContainer::alive(detail::NodeBase& node, quint64 mark)
{
    if (node.aliveMark_ == mark)
        return node.aliveResult_;
    node.aliveMark_ = mark;
    node.aliveResult_ = false;
    bool result = !node.listeners_.empty();
    for (const auto& edge : node.dependents_) {
        if (result)
            break;
        result = alive(*edge.node, mark);
    }
    node.aliveResult_ = result;
    return result;
}

void ProviderContainer::flush()
{
    flushScheduled_ = false;
    if (!canFlushNow())
        return;
    const quint64 outer = currentFlush_; // a flush further up, whose listener runs an event loop
    currentFlush_ = ++flushSerial_;
    std::vector<detail::NodeBase*> nextTurn;
    while (!dirty_.empty()) {
        const auto batch = std::exchange(dirty_, {});
        // Marked again while the batch runs (or while a nested flush does), a node is queued again.
        for (detail::NodeBase* node : batch)
            node->queued_ = false;
        const quint64 mark = ++aliveSerial_;
        for (detail::NodeBase* node : batch) {
            if (!node->dirty_ || node->disposed_)
                continue;
            // Built once already in this turn: the next change waits for the next turn, so a build
            // that keeps invalidating itself cannot hold the loop.
            if (node->builtInFlush_ == currentFlush_) {
                nextTurn.push_back(node);
                continue;
            }
            // Nothing listens, directly or through a dependent: it is rebuilt at its next read.
            if (!alive(*node, mark))
                continue;
            try {
                ensureFresh(*node);
            } catch (...) {
                // A dependency cycle: the node keeps its mark and reports the cycle when read.
            }
        }
    }
    currentFlush_ = outer;
    for (detail::NodeBase* node : nextTurn) {
        if (node->dirty_ && !node->queued_ && !node->disposed_) {
            node->queued_ = true;
            dirty_.push_back(node);
        }
    }
    if (!dirty_.empty())
        scheduleFlush();
}

} // namespace bervasto::di
