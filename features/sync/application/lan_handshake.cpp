#include "features/sync/application/lan_handshake.h"

#include "core/security/app_lock.h"
#include "core/util/background_release.h"
#include "features/common/application/background.h"
#include "features/sync/application/sync_auth_exception.h"
#include "features/sync/domain/change_set_text.h"

#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <array>

namespace bervasto {

namespace lan {

QString newNonce()
{
    std::array<quint32, 4> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)).toBase64());
}

QString proofFor(const QString& secret, const QString& deviceId, const QString& nonceA, const QString& nonceB)
{
    const QString& low = nonceA < nonceB ? nonceA : nonceB;
    const QString& high = nonceA < nonceB ? nonceB : nonceA;
    const QByteArray text = (deviceId + u'|' + low + u'|' + high).toUtf8();
    const QByteArray key = QByteArray::fromBase64(secret.toLatin1());
    return QString::fromLatin1(QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toBase64());
}

namespace {

// A failure that is not the protocol's own: reported as "handshake failed: " and its text.
class HandshakeBroken : public AppException {
public:
    using AppException::AppException;
};

QJsonObject typed(const char* type)
{
    return QJsonObject { { QStringLiteral("type"), QString::fromLatin1(type) } };
}

QString typeOf(const QJsonObject& message)
{
    return message.value(QStringLiteral("type")).toString();
}

// A text member: absent or null reads as empty; any other JSON type breaks the handshake.
QString textMember(const QJsonObject& message, const QString& key)
{
    const QJsonValue value = message.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw HandshakeBroken(QStringLiteral("\"%1\" is not text").arg(key));
    return value.toString();
}

QCoro::Task<QJsonObject> take(FramedSocket& socket, std::chrono::milliseconds wait)
{
    const std::optional<FramedSocket::Event> event = co_await socket.next(wait);
    if (!event)
        throw HandshakeBroken(QStringLiteral("no answer within %1 ms").arg(wait.count()));
    switch (event->kind) {
    case FramedSocket::Event::Message: break;
    case FramedSocket::Event::End: throw HandshakeBroken(QStringLiteral("connection closed"));
    case FramedSocket::Event::Error:
        if (event->linkError)
            throw SyncAuthException(event->error);
        throw HandshakeBroken(event->error);
    }
    co_return event->message;
}

// The peer's answer after its hello: an authFail is its refusal, anything else a broken exchange.
void expectType(const QJsonObject& message, const char* type)
{
    const QString got = typeOf(message);
    if (got == QStringLiteral("authFail"))
        throw SyncAuthException(QStringLiteral("peer rejected us"));
    if (got != QLatin1String(type))
        throw SyncAuthException(QStringLiteral("expected ") + QLatin1String(type));
}

struct Outcome {
    QString peerId;
    QString peerName;
    PeerSecret secret;
};

QCoro::Task<Outcome> run(FramedSocket& socket, const HandshakeParams& params, LinkTimings timings)
{
    socket.setLimit(kHandshakeFrameBytes);
    QJsonObject hello = typed("hello");
    hello.insert(QStringLiteral("deviceId"), params.deviceId);
    hello.insert(QStringLiteral("name"), params.deviceName);
    socket.send(hello);

    const QJsonObject peerHello = co_await take(socket, timings.messageWait);
    if (typeOf(peerHello) != QStringLiteral("hello"))
        throw SyncAuthException(QStringLiteral("expected hello"));
    Outcome outcome;
    outcome.peerId = textMember(peerHello, QStringLiteral("deviceId"));
    outcome.peerName = textMember(peerHello, QStringLiteral("name"));

    // An empty id, or our own echoed back, is nobody we can be paired with: a host repeating our
    // own messages would otherwise pass with our own proof.
    std::optional<PeerSecret> secret;
    if (!outcome.peerId.isEmpty() && outcome.peerId != params.deviceId)
        secret = co_await params.resolveSecret(outcome.peerId);
    if (!secret) {
        socket.send(typed("authFail"));
        throw SyncAuthException(QStringLiteral("peer not paired"));
    }
    outcome.secret = std::move(*secret);

    const QString nonce = newNonce();
    QJsonObject auth = typed("auth");
    auth.insert(QStringLiteral("nonce"), nonce);
    socket.send(auth);

    const QJsonObject peerAuth = co_await take(socket, timings.messageWait);
    expectType(peerAuth, "auth");
    const QString peerNonce = textMember(peerAuth, QStringLiteral("nonce"));

    QJsonObject proof = typed("proof");
    proof.insert(QStringLiteral("proof"), proofFor(outcome.secret.secret, params.deviceId, nonce, peerNonce));
    // A listener proves itself only to a peer that has proved it holds the secret: its proof
    // would otherwise let anyone who connects try every code offline, for the code on offer and
    // for a stored secret alike. A dialler cannot wait too: then neither side would speak.
    const bool withhold = params.role == LinkRole::Listener;
    if (!withhold)
        socket.send(proof);

    const QJsonObject peerProof = co_await take(socket, timings.messageWait);
    expectType(peerProof, "proof");
    const QString received = textMember(peerProof, QStringLiteral("proof"));
    const QString expected = proofFor(outcome.secret.secret, outcome.peerId, nonce, peerNonce);
    if (!AppLock::constantTimeEquals(received, expected)) {
        socket.send(typed("authFail"));
        if (outcome.secret.rejected)
            outcome.secret.rejected();
        throw SyncAuthException(QStringLiteral("bad proof"));
    }
    if (withhold)
        socket.send(proof);
    co_return outcome;
}

} // namespace

QCoro::Task<std::shared_ptr<LanPeerLink>> authenticate(FramedSocketPtr socket, HandshakeParams params)
{
    const LinkTimings timings = params.timings.bounded();
    std::exception_ptr failure;
    std::optional<Outcome> outcome;
    try {
        outcome = co_await run(*socket, params, timings);
    } catch (const SyncAuthException&) {
        failure = std::current_exception();
    } catch (const AppException& e) {
        failure = std::make_exception_ptr(SyncAuthException(QStringLiteral("handshake failed: ") + e.message()));
    } catch (const std::exception& e) {
        failure = std::make_exception_ptr(
            SyncAuthException(QStringLiteral("handshake failed: ") + QString::fromUtf8(e.what())));
    } catch (...) {
        failure = std::make_exception_ptr(SyncAuthException(QStringLiteral("handshake failed: unknown error")));
    }
    if (failure) {
        co_await socket->close(timings.closeFlush);
        std::rethrow_exception(failure);
    }
    co_return makeSharedLink(new LanPeerLink(std::move(socket), outcome->peerId, outcome->peerName,
        std::move(outcome->secret), timings, params.role == LinkRole::Dialler));
}

} // namespace lan

LanPeerLink::LanPeerLink(
    FramedSocketPtr socket, QString deviceId, QString name, PeerSecret secret, LinkTimings timings, bool dialledHere)
    : socket_(std::move(socket))
    , deviceId_(std::move(deviceId))
    , name_(std::move(name))
    , secret_(std::move(secret))
    , timings_(timings)
    , dialledHere_(dialledHere)
{
    socket_->setLimit(lan::kMaxFrameBytes);
    socket_->deliver([this](const FramedSocket::Event& event) { onEvent(event); });
}

LanPeerLink::~LanPeerLink() = default;

std::shared_ptr<LanPeerLink> makeSharedLink(LanPeerLink* link)
{
    return std::shared_ptr<LanPeerLink>(link, [](LanPeerLink* l) { l->deleteLater(); });
}

void LanPeerLink::onEvent(const FramedSocket::Event& event)
{
    // Only change sets come as messages: the socket drops everything else.
    if (ended_)
        return;
    if (event.kind != FramedSocket::Event::Message)
        ended_ = true;
    held_.push_back(event);
    drain();
}

void LanPeerLink::drain()
{
    if (!listening_)
        return;
    const QPointer<LanPeerLink> self(this);
    while (!held_.empty() && self && listening_) {
        const FramedSocket::Event event = std::move(held_.front());
        held_.pop_front();
        // Called through copies: a handler may end the listening, which drops the originals.
        switch (event.kind) {
        case FramedSocket::Event::Message:
            if (const ChangeSetFn onChangeSet = onChangeSet_)
                onChangeSet(event.changeSet);
            break;
        case FramedSocket::Event::Error: {
            listening_ = false;
            if (const ErrorFn onError = onError_) {
                const QString text = event.error;
                onError(std::make_exception_ptr(event.linkError ? SyncAuthException(text) : AppException(text)));
            }
            break;
        }
        case FramedSocket::Event::End:
            listening_ = false;
            if (const DoneFn onDone = onDone_)
                onDone();
            break;
        }
    }
}

Subscription LanPeerLink::listen(ChangeSetFn onChangeSet, ErrorFn onError, DoneFn onDone)
{
    onChangeSet_ = std::move(onChangeSet);
    onError_ = std::move(onError);
    onDone_ = std::move(onDone);
    listening_ = true;
    // What was held is handed over on the next turn, never inside listen().
    QTimer::singleShot(0, this, &LanPeerLink::drain);
    return Subscription([self = QPointer<LanPeerLink>(this)] {
        if (!self)
            return;
        self->listening_ = false;
        self->onChangeSet_ = {};
        self->onError_ = {};
        self->onDone_ = {};
    });
}

QCoro::Task<void> LanPeerLink::send(QJsonObject changeSet)
{
    QJsonObject message = lan::typed("changeset");
    message.insert(QStringLiteral("data"), changeSet);
    enqueue(Outgoing { lan::encodeFrame(message), std::nullopt, {} });
    co_return;
}

QCoro::Task<void> LanPeerLink::sendExport(ChangeSet set)
{
    // One that has not started yet is out of date now.
    if (!outgoing_.empty() && outgoing_.back().isExport()) {
        Outgoing& waiting = outgoing_.back();
        if (waiting.set)
            releaseInBackground(std::exchange(*waiting.set, std::move(set)));
        else
            waiting.set = std::move(set);
        waiting.source.reset();
    } else {
        enqueue(Outgoing { {}, std::move(set), {} });
    }
    co_return;
}

QCoro::Task<void> LanPeerLink::sendExport(std::shared_ptr<ExportSource> source)
{
    if (!outgoing_.empty() && outgoing_.back().isExport()) {
        Outgoing& waiting = outgoing_.back();
        if (waiting.set)
            releaseInBackground(std::exchange(waiting.set, std::nullopt));
        waiting.source = std::move(source);
    } else {
        enqueue(Outgoing { {}, std::nullopt, std::move(source) });
    }
    co_return;
}

void LanPeerLink::enqueue(Outgoing message)
{
    outgoing_.push_back(std::move(message));
    if (!sending_)
        sendQueued(QPointer<LanPeerLink>(this));
}

QCoro::Task<void> LanPeerLink::sendQueued(QPointer<LanPeerLink> self)
{
    self->sending_ = true;
    while (self && !self->outgoing_.empty() && self->canSend()) {
        Outgoing message = std::move(self->outgoing_.front());
        self->outgoing_.pop_front();
        if (message.set)
            co_await writeExport(self, std::move(*message.set));
        else if (message.source)
            co_await writeSource(self, std::move(message.source));
        else
            self->socket_->write(message.frame);
    }
    if (self) {
        self->sending_ = false;
        self->outgoing_.clear();
    }
}

namespace {

// What the connection gets at a time, and how much may wait in it before the next piece.
constexpr qsizetype kExportPieceBytes = qsizetype(1024) * 1024;

struct Piece {
    QByteArray text;
    bool more = false;
};

QCoro::Task<Piece> nextPiece(const std::shared_ptr<ChangeSetWriter>& writer)
{
    return inBackground([writer] {
        Piece piece;
        piece.text.reserve(kExportPieceBytes + qsizetype(64) * 1024);
        piece.more = writer->write(piece.text, kExportPieceBytes);
        return piece;
    });
}

} // namespace

QCoro::Task<void> LanPeerLink::writeExport(QPointer<LanPeerLink> self, ChangeSet set)
{
    // Measuring the rows reads every byte of them: on a worker.
    // Named before they are awaited (g++ 12: docs/coroutines.md).
    QCoro::Task<QList<qsizetype>> planning
        = inBackground([set] { return ChangeSetWriter::plan(set, lan::kMaxSetBytes); });
    const QList<qsizetype> starts = co_await planning;
    for (qsizetype part = 0; part + 1 < starts.size() && self && self->canSend(); ++part) {
        auto make = [set, from = starts[part], to = starts[part + 1]] {
            return std::make_shared<ChangeSetWriter>(
                set, from, to, QByteArray(lan::kChangeSetPrefix), QByteArray(lan::kChangeSetSuffix));
        };
        QCoro::Task<std::shared_ptr<ChangeSetWriter>> making = inBackground(std::move(make));
        const std::shared_ptr<ChangeSetWriter> writer = co_await making;
        if (!self || !self->canSend())
            break;
        self->socket_->write(lan::frameHeader(writer->length()));
        // The next piece is written while the connection takes the one before.
        QCoro::Task<Piece> next = nextPiece(writer);
        for (;;) {
            const Piece piece = co_await next;
            if (!self || !self->canSend())
                break;
            self->socket_->write(piece.text);
            if (!piece.more)
                break;
            next = nextPiece(writer);
            QCoro::Task<bool> waiting = self->socket_->writable(kExportPieceBytes);
            const bool open = co_await waiting;
            if (!open) {
                co_await next;
                break;
            }
        }
    }
    releaseInBackground(std::move(set));
}

QCoro::Task<void> LanPeerLink::writeSource(QPointer<LanPeerLink> self, std::shared_ptr<ExportSource> source)
{
    // The next message is made while the connection takes the one before.
    QCoro::Task<std::optional<QByteArray>> next = source->nextMessage();
    for (;;) {
        std::optional<QByteArray> body;
        try {
            body = co_await next;
        } catch (...) {
            // The rows could not be read: the rest of this export is not sent; the next one is.
            break;
        }
        if (!body || !self || !self->canSend())
            break;
        next = source->nextMessage();
        self->socket_->write(lan::frameHeader(body->size()));
        bool open = true;
        for (qsizetype at = 0; at < body->size() && open; at += kExportPieceBytes) {
            self->socket_->write(body->mid(at, kExportPieceBytes));
            QCoro::Task<bool> waiting = self->socket_->writable(kExportPieceBytes);
            open = co_await waiting && self;
        }
        releaseInBackground(std::move(*body));
        if (!open) {
            try {
                co_await next;
            } catch (...) {
            }
            break;
        }
    }
}

QCoro::Task<void> LanPeerLink::close()
{
    // Done is reported once, when somebody listens.
    co_await socket_->close(timings_.closeFlush);
    if (!ended_) {
        ended_ = true;
        held_.push_back(FramedSocket::Event { FramedSocket::Event::End, {}, {}, false, {} });
        drain();
    }
}

} // namespace bervasto

#include "moc_lan_handshake.cpp"
