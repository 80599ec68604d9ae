#include "features/sync/application/framed_socket.h"

#include "features/sync/application/sync_auth_exception.h"

#include <QCoro/QCoroSignal>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace bervasto {

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds left(Clock::time_point deadline)
{
    return std::max(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()), std::chrono::milliseconds(0));
}

} // namespace

FramedSocket::FramedSocket(QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , socket_(socket)
{
    socket->setParent(this);
    // Bounds what an unknown peer can make Qt hold while the handshake reads frame by frame.
    socket->setReadBufferSize(2 * lan::kHandshakeFrameBytes);
    connect(socket, &QTcpSocket::readyRead, this, &FramedSocket::pump);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        inputEnded_ = true;
        pump();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError && socketError_.isEmpty() && socket_)
            socketError_ = socket_->errorString();
        inputEnded_ = true;
        pump();
    });
    if (socket->state() != QAbstractSocket::ConnectedState)
        inputEnded_ = true;
    // Bytes that came with the connection are read once the caller is listening.
    QTimer::singleShot(0, this, &FramedSocket::pump);
}

FramedSocket::~FramedSocket() = default;

QString FramedSocket::peerAddress() const
{
    return socket_ ? socket_->peerAddress().toString() : QString();
}

void FramedSocket::send(const QJsonObject& message)
{
    if (closed_ || !socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->write(lan::encodeFrame(message));
}

void FramedSocket::sendChangeSet(const QByteArray& changeSetJson)
{
    if (closed_ || !socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    const qsizetype prefix = qsizetype(sizeof lan::kChangeSetPrefix) - 1;
    const qsizetype suffix = qsizetype(sizeof lan::kChangeSetSuffix) - 1;
    QByteArray head = lan::frameHeader(prefix + changeSetJson.size() + suffix);
    head.append(lan::kChangeSetPrefix, prefix);
    // Written in pieces: the JSON text is not copied into a frame of its own.
    socket_->write(head);
    socket_->write(changeSetJson);
    socket_->write(lan::kChangeSetSuffix, suffix);
}

void FramedSocket::setLimit(qint64 limit)
{
    limit_ = limit;
}

void FramedSocket::pump()
{
    if (closed_ || finished_ || !socket_)
        return;
    readFrames(!pushing_);
}

void FramedSocket::readFrames(bool pull)
{
    while (!closed_ && !finished_ && socket_) {
        if (pull && !slots_.empty())
            return;
        std::optional<QByteArray> body;
        try {
            body = reader_.next(limit_);
        } catch (const SyncAuthException& e) {
            finished_ = true;
            socket_->abort();
            queue(Event { Event::Error, {}, e.message(), true });
            return;
        }
        if (body) {
            if (!pull && body->size() >= kWorkerDecodeBytes) {
                // Decoded on a worker; later frames wait behind it so the order holds.
                auto slot = std::make_shared<Slot>();
                slot->ready = false;
                slots_.push_back(slot);
                auto* watcher = new QFutureWatcher<std::optional<QJsonObject>>(this);
                connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, slot] {
                    watcher->deleteLater();
                    const std::optional<QJsonObject> decoded = watcher->result();
                    slot->ready = true;
                    if (decoded)
                        slot->event = Event { Event::Message, *decoded, {}, false };
                    else
                        slot->drop = true;
                    flushReady();
                });
                watcher->setFuture(
                    QtConcurrent::run([bytes = std::move(*body)] { return lan::decodeFrameBody(bytes); }));
            } else if (std::optional<QJsonObject> decoded = lan::decodeFrameBody(*body)) {
                queue(Event { Event::Message, std::move(*decoded), {}, false });
            }
            continue;
        }
        const qint64 available = socket_->bytesAvailable();
        if (available > 0) {
            reader_.append(socket_->read(pull ? std::min(available, reader_.missing()) : available));
            continue;
        }
        if (inputEnded_)
            finishInput();
        return;
    }
}

void FramedSocket::finishInput()
{
    if (finished_)
        return;
    finished_ = true;
    if (socketError_.isEmpty())
        queue(Event { Event::End, {}, {}, false });
    else
        queue(Event { Event::Error, {}, socketError_, false });
}

void FramedSocket::queue(Event event)
{
    auto slot = std::make_shared<Slot>();
    slot->event = std::move(event);
    slots_.push_back(std::move(slot));
    if (pushing_)
        flushReady();
    else
        QMetaObject::invokeMethod(
            this, [this] { emit eventQueued(QPrivateSignal {}); }, Qt::QueuedConnection);
}

void FramedSocket::flushReady()
{
    if (!pushing_ || delivering_)
        return;
    delivering_ = true;
    const QPointer<FramedSocket> self(this);
    while (!slots_.empty() && slots_.front()->ready && !closed_) {
        const std::shared_ptr<Slot> slot = slots_.front();
        slots_.pop_front();
        if (slot->drop)
            continue;
        if (handler_)
            handler_(slot->event);
        if (!self)
            return;
    }
    delivering_ = false;
}

QCoro::Task<std::optional<FramedSocket::Event>> FramedSocket::next(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    pump();
    while (slots_.empty() && !closed_) {
        const auto remaining = left(deadline);
        if (remaining.count() == 0)
            break;
        co_await qCoro(this, &FramedSocket::eventQueued, remaining);
    }
    if (slots_.empty())
        co_return std::nullopt;
    Event event = std::move(slots_.front()->event);
    slots_.pop_front();
    co_return event;
}

void FramedSocket::deliver(Handler handler)
{
    handler_ = std::move(handler);
    pushing_ = true;
    if (socket_)
        socket_->setReadBufferSize(0);
    QTimer::singleShot(0, this, [this] {
        flushReady();
        pump();
    });
}

void FramedSocket::release()
{
    handler_ = {};
    closed_ = true;
    slots_.clear();
    if (socket_)
        socket_->abort();
}

QCoro::Task<void> FramedSocket::close(std::chrono::milliseconds flush)
{
    if (closed_)
        co_return;
    closed_ = true;
    slots_.clear();
    if (socket_) {
        disconnect(socket_, nullptr, this, nullptr);
        const auto deadline = Clock::now() + flush;
        socket_->flush();
        while (socket_ && socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesToWrite() > 0) {
            const auto remaining = left(deadline);
            if (remaining.count() == 0)
                break;
            co_await qCoro(
                socket_.data(), &QTcpSocket::bytesWritten, std::min(remaining, std::chrono::milliseconds(50)));
        }
        if (socket_) {
            // What the peer sent and we did not read would turn our close into a reset, which
            // can throw away a last message still on its way to the peer.
            socket_->setReadBufferSize(0);
            if (socket_->isOpen())
                socket_->readAll();
            if (socket_->bytesToWrite() == 0)
                socket_->disconnectFromHost();
            socket_->abort();
            // Later: close() may run inside one of the socket's own signals.
            socket_->deleteLater();
        }
    }
    if (!finished_) {
        finished_ = true;
        if (pushing_ && handler_)
            handler_(Event { Event::End, {}, {}, false });
    }
}

} // namespace bervasto
