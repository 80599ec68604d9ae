#include "features/sync/application/sync_manager.h"

#include "features/sync/application/peer_link.h"

#include <algorithm>

namespace bervasto {

namespace {

// Closes a link without anyone waiting; the link stays alive until it is done.
QCoro::Task<void> closeLink(std::shared_ptr<PeerLink> link)
{
    try {
        co_await link->close();
    } catch (...) {
    }
}

} // namespace

struct SyncManager::Session {
    QString deviceId;
    QString name;
    std::shared_ptr<PeerLink> link;
    Subscription incoming;
    bool closed = false;

    // Without waiting for the link to finish.
    void closeNow()
    {
        closed = true;
        incoming.cancel();
        closeLink(link);
    }

    QCoro::Task<void> close()
    {
        closed = true;
        incoming.cancel();
        QCoro::Task<void> closing = closeLink(link);
        co_await closing;
    }
};

SyncManager::SyncManager(
    QString deviceId, std::shared_ptr<SyncStore> store, std::shared_ptr<Hlc> hlc, qsizetype messageBytes)
    : deviceId_(deviceId)
    , engine_(std::move(store), std::move(deviceId), std::move(hlc), messageBytes)
{
}

std::shared_ptr<SyncManager> SyncManager::create(QString deviceId, const Stream<LocalChange>& localChanges,
    std::shared_ptr<SyncStore> store, std::shared_ptr<Hlc> hlc, qsizetype exportMessageBytes)
{
    std::shared_ptr<SyncManager> manager(
        new SyncManager(std::move(deviceId), std::move(store), std::move(hlc), exportMessageBytes));
    const std::weak_ptr<SyncManager> weak = manager;
    manager->localChanges_ = localChanges.listen([weak](const LocalChange&) {
        if (const auto self = weak.lock())
            self->onLocalChange();
    });
    return manager;
}

SyncManager::~SyncManager()
{
    localChanges_.cancel();
    for (const auto& session : sessions_) {
        session->closed = true;
        session->incoming.cancel();
        closeLink(session->link);
    }
}

Stream<QList<SyncPeerStatus>> SyncManager::statuses() const
{
    return statuses_.stream();
}

QList<SyncPeerStatus> SyncManager::currentStatuses() const
{
    QList<SyncPeerStatus> list;
    for (const auto& session : sessions_)
        list.append(SyncPeerStatus { session->deviceId, SyncState::connected });
    return list;
}

bool SyncManager::hasSession(const QString& deviceId) const
{
    return std::any_of(
        sessions_.cbegin(), sessions_.cend(), [&](const auto& session) { return session->deviceId == deviceId; });
}

void SyncManager::emitStatuses()
{
    statuses_.publish(currentStatuses());
}

std::shared_ptr<SyncManager::Session> SyncManager::take(const QString& deviceId)
{
    const auto found = std::find_if(
        sessions_.begin(), sessions_.end(), [&](const auto& session) { return session->deviceId == deviceId; });
    if (found == sessions_.end())
        return {};
    std::shared_ptr<Session> session = *found;
    sessions_.erase(found);
    return session;
}

void SyncManager::put(std::shared_ptr<Session> session)
{
    sessions_.push_back(std::move(session));
}

bool SyncManager::keepsExisting(const Session& existing, const PeerLink& incoming) const
{
    // Same direction: the newer connection replaces the older one. Opposite directions (both
    // sides dialled at once): both sides keep the one the smaller id dialled.
    if (existing.closed || existing.link->dialledHere() == incoming.dialledHere())
        return false;
    const bool weAreSmaller = deviceId_ < existing.deviceId;
    return existing.link->dialledHere() == weAreSmaller;
}

QCoro::Task<void> SyncManager::onLink(std::shared_ptr<PeerLink> link, QString name)
{
    const auto self = shared_from_this();
    if (disposed_) {
        co_await link->close();
        co_return;
    }
    const QString peerId = link->deviceId();
    for (const auto& existing : sessions_) {
        if (existing->deviceId == peerId && keepsExisting(*existing, *link)) {
            co_await link->close();
            co_return;
        }
    }
    // Not declared in the condition (g++ 12: docs/coroutines.md).
    const std::shared_ptr<Session> old = take(peerId);
    if (old) {
        co_await old->close();
        emitStatuses();
    }
    auto session = std::make_shared<Session>();
    session->deviceId = peerId;
    session->name = std::move(name);
    session->link = link;
    const std::weak_ptr<SyncManager> weakSelf = self;
    const std::weak_ptr<Session> weakSession = session;
    bool started = false;
    try {
        // Named, not converted inside the co_await (g++ 12: docs/coroutines.md).
        std::function<void()> onEnd = [weakSelf, weakSession] {
            const auto manager = weakSelf.lock();
            const auto ended = weakSession.lock();
            if (manager && ended && !ended->closed)
                manager->onDisconnect(ended);
        };
        QCoro::Task<Subscription> syncing = engine_.syncWith(link, std::move(onEnd));
        session->incoming = co_await syncing;
        started = true;
    } catch (...) {
        // The first export did not go out: the session ends before it is added.
    }
    if (!started || disposed_ || session->closed) {
        co_await session->close();
        co_return;
    }
    // Another link of this device may have come in while the export went out.
    for (const auto& existing : sessions_) {
        if (existing->deviceId == peerId && keepsExisting(*existing, *link)) {
            co_await session->close();
            co_return;
        }
    }
    const std::shared_ptr<Session> other = take(peerId);
    if (other)
        other->closeNow();
    put(session);
    emitStatuses();
}

void SyncManager::onDisconnect(const std::shared_ptr<Session>& session)
{
    const auto found = std::find(sessions_.begin(), sessions_.end(), session);
    if (found == sessions_.end()) {
        session->closed = true;
        return;
    }
    sessions_.erase(found);
    session->closeNow();
    emitStatuses();
}

QCoro::Task<void> SyncManager::dropPeer(QString deviceId)
{
    const auto self = shared_from_this();
    const std::shared_ptr<Session> session = take(deviceId);
    if (session) {
        co_await session->close();
        emitStatuses();
    }
}

void SyncManager::onLocalChange()
{
    if (disposed_ || sessions_.empty())
        return;
    if (pushing_) {
        pushPending_ = true;
        return;
    }
    pushLoop();
}

QCoro::Task<void> SyncManager::pushLoop()
{
    const auto self = shared_from_this();
    pushing_ = true;
    do {
        pushPending_ = false;
        if (disposed_ || sessions_.empty())
            break;
        ++pushes_;
        // The sessions held now, each with an export of its own read as its link takes it: one
        // slow peer holds no rows for the others. One that ends meanwhile simply drops its share.
        std::vector<std::shared_ptr<Session>> targets = sessions_;
        for (const auto& session : targets) {
            if (session->closed)
                continue;
            try {
                std::shared_ptr<ExportSource> source = co_await engine_.slicedExport();
                QCoro::Task<void> sending = session->link->sendExport(std::move(source));
                co_await sending;
            } catch (...) {
                // No export for this peer this time; the next local write tries again.
            }
        }
    } while (pushPending_ && !disposed_);
    pushing_ = false;
}

QCoro::Task<void> SyncManager::dispose()
{
    const auto self = shared_from_this();
    if (disposed_)
        co_return;
    disposed_ = true;
    localChanges_.cancel();
    std::vector<std::shared_ptr<Session>> all;
    all.swap(sessions_);
    // Closed all at once: each may wait a while for its last bytes to leave.
    std::vector<QCoro::Task<void>> closing;
    closing.reserve(all.size());
    for (const auto& session : all)
        closing.push_back(session->close());
    for (auto& task : closing)
        co_await task;
    statuses_.close();
}

} // namespace bervasto
