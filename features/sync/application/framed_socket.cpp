#include "features/sync/application/framed_socket.h"

#include "core/db/database_connection.h"
#include "features/sync/application/sync_auth_exception.h"
#include "features/sync/domain/change_set_text.h"

#include <QCoro/QCoroSignal>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace bervasto {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::chrono::milliseconds left(SteadyClock::time_point deadline)
{
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()),
        std::chrono::milliseconds(0));
}

// What one read from the socket takes at most, so a turn of the event loop stays short.
constexpr qint64 kPieceBytes = qint64(256) * 1024;
// A body's reader may fall this far behind before the socket is no longer read.
constexpr qsizetype kStreamAhead = qsizetype(4) * 1024 * 1024;
constexpr qsizetype kStreamResume = qsizetype(1024) * 1024;

// The readers of large bodies wait for bytes from the network, so they have threads of their own
// rather than taking the ones the other background work needs. Never destroyed: a reader may
// still be waiting when the program ends.
QThreadPool& streamReaders()
{
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(64);
        return threads;
    }();
    return *pool;
}

// Resumes at the socket's next bytesWritten, or after `wait` at most. Whichever comes first wins;
// the other, even when it was already queued, finds the wait over and does nothing.
QCoro::Task<void> writtenOrTimeout(QTcpSocket* socket, std::chrono::milliseconds wait)
{
    struct State {
        bool done = false;
        QMetaObject::Connection written;
        std::coroutine_handle<> handle;
    };
    struct Awaiter {
        QTcpSocket* socket;
        std::chrono::milliseconds wait;
        std::shared_ptr<State> state = std::make_shared<State>();
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            state->handle = handle;
            auto wake = [state = state] {
                if (std::exchange(state->done, true))
                    return;
                QObject::disconnect(state->written);
                state->handle.resume();
            };
            state->written = QObject::connect(socket, &QTcpSocket::bytesWritten, socket, wake);
            QTimer::singleShot(wait, detail::threadReceiver(), wake);
        }
        void await_resume() const noexcept { }
    };
    // A named awaiter (g++ 12: docs/coroutines.md).
    Awaiter awaiter { socket, wait };
    co_await awaiter;
}

} // namespace

// The bytes of one large body, from the socket (UI thread) to its reader (a worker).
class FramedSocket::BodyPipe final : public TextSource {
public:
    explicit BodyPipe(std::function<void()> resume)
        : resume_(std::move(resume))
    {
    }

    void push(QByteArray bytes)
    {
        std::lock_guard lock(mutex_);
        if (done_)
            return;
        queued_ += bytes.size();
        pieces_.push_back(std::move(bytes));
        ready_.notify_one();
    }
    // The last byte was pushed; or the connection went (cut: the reader sees the end at once).
    void end(bool cut)
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        if (cut) {
            done_ = true;
            pieces_.clear();
        }
        ready_.notify_one();
    }
    // Too much waits for the reader: the socket pauses until resume() is called.
    bool full()
    {
        std::lock_guard lock(mutex_);
        if (done_ || queued_ < kStreamAhead)
            return false;
        paused_ = true;
        return true;
    }
    // The reader is finished: whatever still comes is dropped.
    void finish()
    {
        bool resume = false;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            pieces_.clear();
            queued_ = 0;
            resume = std::exchange(paused_, false);
        }
        if (resume)
            resume_();
    }

    QByteArrayView more() override
    {
        bool resume = false;
        {
            std::unique_lock lock(mutex_);
            current_ = {};
            ready_.wait(lock, [this] { return !pieces_.empty() || ended_ || done_; });
            if (pieces_.empty())
                return {};
            current_ = std::move(pieces_.front());
            pieces_.pop_front();
            queued_ -= current_.size();
            if (paused_ && queued_ <= kStreamResume)
                resume = std::exchange(paused_, false);
        }
        if (resume)
            resume_();
        return current_;
    }

private:
    std::function<void()> resume_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<QByteArray> pieces_;
    QByteArray current_;
    qsizetype queued_ = 0;
    bool ended_ = false;
    bool done_ = false;
    bool paused_ = false;
};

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

FramedSocket::~FramedSocket()
{
    cutStream();
}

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

void FramedSocket::write(const QByteArray& bytes)
{
    if (closed_ || !socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->write(bytes);
}

QCoro::Task<bool> FramedSocket::writable(qint64 bytes)
{
    const QPointer<FramedSocket> self(this);
    auto usable = [&self] {
        return self && !self->closed_ && self->socket_ && self->socket_->state() == QAbstractSocket::ConnectedState;
    };
    while (usable() && self->socket_->bytesToWrite() > bytes) {
        QCoro::Task<void> waiting = writtenOrTimeout(self->socket_.data(), std::chrono::milliseconds(50));
        co_await waiting;
    }
    co_return usable();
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

void FramedSocket::holdReading(bool hold)
{
    held_ = hold;
    if (!hold)
        QTimer::singleShot(0, this, &FramedSocket::pump);
}

void FramedSocket::readFrames(bool pull)
{
    while (!closed_ && !finished_ && socket_) {
        if (!pull && held_)
            return;
        if (pull && !slots_.empty())
            return;
        if (stream_) {
            // Paused until the body's reader catches up.
            if (stream_->full())
                return;
            const qint64 available = socket_->bytesAvailable();
            if (available <= 0)
                break;
            const qint64 n = std::min({ available, streamLeft_, kPieceBytes });
            stream_->push(socket_->read(n));
            streamLeft_ -= n;
            if (streamLeft_ == 0) {
                stream_->end(false);
                stream_.reset();
            }
            continue;
        }
        std::optional<QByteArray> body;
        try {
            body = reader_.next(limit_);
        } catch (const SyncAuthException& e) {
            finished_ = true;
            socket_->abort();
            queue(Event { Event::Error, {}, e.message(), true, {} });
            return;
        }
        if (body) {
            if (pull) {
                if (std::optional<QJsonObject> decoded = lan::decodeFrameBody(*body))
                    queue(Event { Event::Message, std::move(*decoded), {}, false, {} });
            } else if (std::optional<ChangeSet> set = readChangeSetMessage(*body)) {
                queue(Event { Event::Message, {}, {}, false, std::move(*set) });
            }
            continue;
        }
        if (!pull && reader_.pendingLength() >= kStreamBytes) {
            const qint64 length = reader_.pendingLength();
            startStream(reader_.handOverBody(), length);
            continue;
        }
        const qint64 available = socket_->bytesAvailable();
        if (available > 0) {
            // Never more than the frame under way needs, so a body is not copied around whole.
            reader_.append(socket_->read(std::min({ available, reader_.missing(), kPieceBytes })));
            continue;
        }
        break;
    }
    if (inputEnded_ && socket_ && socket_->bytesAvailable() <= 0 && !closed_)
        finishInput();
}

void FramedSocket::startStream(QByteArray buffered, qint64 length)
{
    auto slot = std::make_shared<Slot>();
    slot->ready = false;
    slots_.push_back(slot);
    QObject* receiver = detail::threadReceiver();
    const QPointer<FramedSocket> self(this);
    auto resume = [receiver, self] {
        QMetaObject::invokeMethod(
            receiver,
            [self] {
                if (self)
                    self->pump();
            },
            Qt::QueuedConnection);
    };
    auto pipe = std::make_shared<BodyPipe>(std::move(resume));
    streamLeft_ = length - buffered.size();
    if (!buffered.isEmpty())
        pipe->push(std::move(buffered));
    stream_ = pipe;
    if (streamLeft_ == 0) {
        stream_->end(false);
        stream_.reset();
    }
    streamReaders().start([pipe, slot, receiver, self] {
        std::optional<ChangeSet> set = readChangeSetMessage(*pipe);
        pipe->finish();
        QMetaObject::invokeMethod(
            receiver,
            [self, slot, set = std::move(set)]() mutable {
                if (!self)
                    return;
                slot->ready = true;
                if (set)
                    slot->event = Event { Event::Message, {}, {}, false, std::move(*set) };
                else
                    slot->drop = true;
                self->flushReady();
            },
            Qt::QueuedConnection);
    });
}

void FramedSocket::cutStream()
{
    if (stream_)
        stream_->end(true);
    stream_.reset();
}

void FramedSocket::finishInput()
{
    if (finished_)
        return;
    finished_ = true;
    // A body cut short is dropped.
    cutStream();
    if (socketError_.isEmpty())
        queue(Event { Event::End, {}, {}, false, {} });
    else
        queue(Event { Event::Error, {}, socketError_, false, {} });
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
            this, [this] { emit eventQueued(); }, Qt::QueuedConnection);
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
    const auto deadline = SteadyClock::now() + timeout;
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
    // Qt reads no further ahead than this, so a paused reading holds the peer back.
    if (socket_)
        socket_->setReadBufferSize(4 * kPieceBytes);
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
    cutStream();
    if (socket_)
        socket_->abort();
}

QCoro::Task<void> FramedSocket::close(std::chrono::milliseconds flush)
{
    if (closed_)
        co_return;
    closed_ = true;
    slots_.clear();
    cutStream();
    if (socket_) {
        disconnect(socket_, nullptr, this, nullptr);
        const auto deadline = SteadyClock::now() + flush;
        socket_->flush();
        while (socket_ && socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesToWrite() > 0) {
            const auto remaining = left(deadline);
            if (remaining.count() == 0)
                break;
            QCoro::Task<void> waiting
                = writtenOrTimeout(socket_.data(), std::min(remaining, std::chrono::milliseconds(50)));
            co_await waiting;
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
            handler_(Event { Event::End, {}, {}, false, {} });
    }
}

} // namespace bervasto

#include "moc_framed_socket.cpp"
