#pragma once

#include "features/sync/application/framed_socket.h"
#include "features/sync/application/peer_link.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <memory>

namespace bervasto {

// The waits of the handshake and of closing. Tests may shorten them; nothing can lengthen them.
struct LinkTimings {
    static constexpr std::chrono::milliseconds kMessageWait { 10000 };
    std::chrono::milliseconds messageWait = kMessageWait;
    std::chrono::milliseconds closeFlush = FramedSocket::kCloseFlush;

    LinkTimings bounded() const
    {
        return { std::min(messageWait, kMessageWait), std::min(closeFlush, FramedSocket::kCloseFlush) };
    }
};

// Which end of the connection this side is. The listener sends its proof only once the peer's
// has verified; the dialler sends its own first.
enum class LinkRole { Listener, Dialler };

struct HandshakeParams {
    QString deviceId;
    QString deviceName;
    ResolveSecret resolveSecret;
    LinkRole role = LinkRole::Dialler;
    LinkTimings timings {};
};

// The link after a successful handshake.
class LanPeerLink final : public QObject, public PeerLink {
    Q_OBJECT
public:
    LanPeerLink(FramedSocketPtr socket, QString deviceId, QString name, PeerSecret secret, LinkTimings timings,
        bool dialledHere = false);
    ~LanPeerLink() override;

    QString deviceId() const override { return deviceId_; }
    QString name() const override { return name_; }
    const PeerSecret& secret() const override { return secret_; }
    bool dialledHere() const override { return dialledHere_; }
    Subscription listen(ChangeSetFn onChangeSet, ErrorFn onError, DoneFn onDone) override;
    QCoro::Task<void> send(QJsonObject changeSet) override;
    QCoro::Task<void> sendExport(ChangeSet set) override;
    QCoro::Task<void> sendExport(std::shared_ptr<ExportSource> source) override;
    void holdReading(bool hold) override { socket_->holdReading(hold); }
    QCoro::Task<void> close() override;

private:
    // A message waiting to leave: a frame ready as it is, or a full export to write.
    struct Outgoing {
        QByteArray frame;
        std::optional<ChangeSet> set;
        std::shared_ptr<ExportSource> source;
        bool isExport() const { return set || source; }
    };

    void onEvent(const FramedSocket::Event& event);
    void drain();
    void enqueue(Outgoing message);
    static QCoro::Task<void> sendQueued(QPointer<LanPeerLink> self);
    static QCoro::Task<void> writeExport(QPointer<LanPeerLink> self, ChangeSet set);
    static QCoro::Task<void> writeSource(QPointer<LanPeerLink> self, std::shared_ptr<ExportSource> source);
    bool canSend() const { return !socket_->isClosed(); }

    FramedSocketPtr socket_;
    QString deviceId_;
    QString name_;
    PeerSecret secret_;
    LinkTimings timings_;
    bool dialledHere_;
    std::deque<FramedSocket::Event> held_; // until somebody listens
    ChangeSetFn onChangeSet_;
    ErrorFn onError_;
    DoneFn onDone_;
    bool listening_ = false;
    bool ended_ = false;
    std::deque<Outgoing> outgoing_;
    bool sending_ = false;
};

// Owned by a shared pointer whose last release deletes the link on the event loop.
std::shared_ptr<LanPeerLink> makeSharedLink(LanPeerLink* link);

namespace lan {

// 16 random bytes, standard padded Base64.
QString newNonce();
// Base64 of HMAC-SHA256 keyed with the decoded secret over "deviceId|lower nonce|higher nonce".
QString proofFor(const QString& secret, const QString& deviceId, const QString& nonceA, const QString& nonceB);

// Runs the handshake on a fresh framed socket. On failure the socket is closed (after the last
// message has had its chance to leave) and a SyncAuthException is thrown.
QCoro::Task<std::shared_ptr<LanPeerLink>> authenticate(FramedSocketPtr socket, HandshakeParams params);

} // namespace lan

} // namespace bervasto
