#pragma once

#include "bervasto/base/stream.h"
#include "features/sync/application/broadcast.h"
#include "features/sync/application/sync_engine.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace bervasto {

class PeerLink;

enum class SyncState { connected };

// A peer with a running session.
struct SyncPeerStatus {
    QString deviceId;
    SyncState state = SyncState::connected;

    bool operator==(const SyncPeerStatus&) const = default;
};

// One debounced burst of local writes.
struct LocalChange {
    bool operator==(const LocalChange&) const = default;
};

// One session per connected peer: a full export as soon as its link is handed over, every set it
// sends merged, and a full export to every peer after each burst of local writes.
class SyncManager final : public std::enable_shared_from_this<SyncManager> {
public:
    // Listens to localChanges at once. Full exports go in messages of at most exportMessageBytes
    // of change set text.
    static std::shared_ptr<SyncManager> create(QString deviceId, const Stream<LocalChange>& localChanges,
        std::shared_ptr<SyncStore> store, std::shared_ptr<Hlc> hlc = {},
        qsizetype exportMessageBytes = SyncEngine::kExportMessageBytes);
    ~SyncManager();

    // Starts a session on an authenticated link. When the device already has a live session over
    // the connection made in the other direction, the one dialled by the smaller device id stays
    // and the other is closed, so both sides keep the same connection.
    QCoro::Task<void> onLink(std::shared_ptr<PeerLink> link, QString name);
    QCoro::Task<void> dropPeer(QString deviceId);

    // Every list published; the stream ends with dispose().
    Stream<QList<SyncPeerStatus>> statuses() const;
    QList<SyncPeerStatus> currentStatuses() const;
    bool hasSession(const QString& deviceId) const;

    // Pushes made so far (one per coalesced burst; each session reads its own export).
    int pushesMade() const { return pushes_; }

    QCoro::Task<void> dispose();

private:
    struct Session;

    SyncManager(QString deviceId, std::shared_ptr<SyncStore> store, std::shared_ptr<Hlc> hlc, qsizetype messageBytes);
    bool keepsExisting(const Session& existing, const PeerLink& incoming) const;
    void onDisconnect(const std::shared_ptr<Session>& session);
    std::shared_ptr<Session> take(const QString& deviceId);
    void put(std::shared_ptr<Session> session);
    void emitStatuses();
    void onLocalChange();
    QCoro::Task<void> pushLoop();

    QString deviceId_;
    SyncEngine engine_;
    // In insertion order.
    std::vector<std::shared_ptr<Session>> sessions_;
    Broadcast<QList<SyncPeerStatus>> statuses_;
    Subscription localChanges_;
    bool disposed_ = false;
    bool pushing_ = false;
    bool pushPending_ = false;
    int pushes_ = 0;
};

} // namespace bervasto
