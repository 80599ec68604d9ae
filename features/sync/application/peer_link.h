#pragma once

#include "bervasto/base/stream.h"
#include "features/sync/domain/row_change.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace bervasto {

// The secret a handshake uses for one peer, as the resolver found it.
struct PeerSecret {
    QString secret; // Base64 of the shared key
    // Derived from the pairing code now on offer rather than stored: the peer is not paired yet.
    bool fromPendingCode = false;
    // Called when the peer's proof for this secret was wrong.
    std::function<void()> rejected;
};

// Maps a peer's device id to the secret shared with it, or nothing when there is none.
using ResolveSecret = std::function<QCoro::Task<std::optional<PeerSecret>>(QString peerId)>;

// A full export as the bodies of its "changeset" messages, made one after the other as the link
// takes them, so that no more than a message or two of it is ever held.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    // The next message's whole body, or nothing once every one was given. Fails when the rows
    // cannot be read.
    virtual QCoro::Task<std::optional<QByteArray>> nextMessage() = 0;
};

// An authenticated connection to one peer, over which change sets travel (as the "data" objects
// of "changeset" messages). Messages leave in the order they were handed over.
class PeerLink {
public:
    using ChangeSetFn = std::function<void(ChangeSet)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;
    using DoneFn = std::function<void()>;

    virtual ~PeerLink() = default;

    virtual QString deviceId() const = 0;
    virtual QString name() const = 0;
    // The secret that authenticated this link.
    virtual const PeerSecret& secret() const = 0;
    // Whether this side made the connection (rather than accepting it).
    virtual bool dialledHere() const = 0;

    // The received change sets. One listener; what arrived before it listens is kept for it.
    // After an error or the end nothing more comes.
    virtual Subscription listen(ChangeSetFn onChangeSet, ErrorFn onError, DoneFn onDone) = 0;
    // Hands one change set to the socket; completes at once.
    virtual QCoro::Task<void> send(QJsonObject changeSet) = 0;
    // Hands a full export to the link; completes at once. It is written piece by piece on a worker
    // as the connection takes it (several messages when it is large), never whole in memory. A
    // full export still waiting behind another is replaced by a newer one: it holds nothing more.
    virtual QCoro::Task<void> sendExport(ChangeSet set) = 0;
    // The same for an export made message by message as the connection takes them.
    virtual QCoro::Task<void> sendExport(std::shared_ptr<ExportSource> source) = 0;
    // While held, nothing more is read from the connection (the peer's sending waits on it): a
    // receiver that merges more slowly than the peer sends holds no more than a set or two.
    virtual void holdReading(bool hold) = 0;
    virtual QCoro::Task<void> close() = 0;
};

} // namespace bervasto
