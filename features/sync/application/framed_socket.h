#pragma once

#include "features/sync/application/lan_frames.h"
#include "features/sync/domain/row_change.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace bervasto {

// A connected TCP socket as a stream of JSON objects (see lan_frames.h for the wire form).
//
// It starts in pull mode, for the handshake: a frame is read only when the previous one has been
// taken, so each length header is checked against the limit in force when it is reached, and an
// unknown peer cannot make us buffer more than a little. deliver() switches to push mode, where
// only "changeset" messages count: each arrives read as its ChangeSet, in order; other messages
// are dropped. A large body is never held whole: its bytes go, as they arrive, to a reader on a
// worker thread, and the socket is not read further while that reader is behind.
class FramedSocket : public QObject {
    Q_OBJECT
public:
    struct Event {
        enum Kind { Message, Error, End };
        Kind kind = End;
        QJsonObject message; // pull mode
        QString error;
        // The error is a SyncAuthException of the link ("oversized frame"), not the socket's.
        bool linkError = false;
        ChangeSet changeSet; // push mode
    };
    using Handler = std::function<void(const Event&)>;

    static constexpr std::chrono::milliseconds kCloseFlush { 2000 };
    // Bodies from this size on are read on a worker, as they arrive.
    static constexpr qsizetype kStreamBytes = qsizetype(64) * 1024;

    // Takes the connected socket; it is destroyed with this object, or by close().
    explicit FramedSocket(QTcpSocket* socket, QObject* parent = nullptr);
    ~FramedSocket() override;

    // Sends one message as one frame, without waiting for it to leave. Write errors are swallowed.
    void send(const QJsonObject& message);
    // Writes bytes of a frame as they are; write errors are swallowed.
    void write(const QByteArray& bytes);
    // Waits until at most `bytes` wait to leave; false when the connection is gone or closed.
    QCoro::Task<bool> writable(qint64 bytes);

    // Stops reading, flushes for at most `flush`, destroys the socket and ends the stream.
    QCoro::Task<void> close(std::chrono::milliseconds flush = kCloseFlush);

    // The largest body accepted from the next length header on.
    void setLimit(qint64 limit);

    // Pull mode: the next event, waiting at most `timeout`; nothing on time-out.
    QCoro::Task<std::optional<Event>> next(std::chrono::milliseconds timeout);

    // Push mode from the next event-loop turn on. The End or Error event is the last.
    void deliver(Handler handler);

    // Push mode: while held, nothing more is read from the connection.
    void holdReading(bool hold);

    // The owner goes: nothing more is delivered and the connection is cut.
    void release();

    bool isClosed() const { return closed_; }
    QString peerAddress() const;

signals:
    // For next() alone. No private-signal tag: the waiting side is connected queued, and a queued
    // call hands a tag argument over as a null reference.
    void eventQueued();

private:
    struct Slot {
        bool ready = true;
        bool drop = false; // a large body that did not decode
        Event event;
    };
    class BodyPipe;

    void pump();
    void readFrames(bool pull);
    void startStream(QByteArray buffered, qint64 length);
    void cutStream();
    void queue(Event event);
    void finishInput();
    void flushReady();

    QPointer<QTcpSocket> socket_;
    lan::FrameReader reader_;
    qint64 limit_ = lan::kHandshakeFrameBytes;
    std::deque<std::shared_ptr<Slot>> slots_;
    Handler handler_;
    bool pushing_ = false;
    bool inputEnded_ = false;
    QString socketError_;
    bool finished_ = false; // the End or Error event is queued
    bool closed_ = false;
    bool delivering_ = false;
    bool held_ = false;
    // The large body under way and how many of its bytes are still to come.
    std::shared_ptr<BodyPipe> stream_;
    qint64 streamLeft_ = 0;
};

// Letting go of a framed socket cuts it and stops its deliveries at once; the object itself is
// deleted by the event loop, since the owner may let go inside one of its signals.
struct FramedSocketRelease {
    void operator()(FramedSocket* socket) const
    {
        socket->release();
        socket->deleteLater();
    }
};
using FramedSocketPtr = std::unique_ptr<FramedSocket, FramedSocketRelease>;

} // namespace bervasto
