#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace bervasto::channels {

// Answers one message. An empty answer means "nobody handled it"; every answer of a real handler
// holds at least one byte. Calling it more than once has no further effect.
using BinaryReply = std::function<void(const QByteArray& reply)>;

// Receives the messages sent to one channel from the other side.
using BinaryHandler = std::function<void(const QByteArray& message, BinaryReply reply)>;

// One side of the named message channels between the application module and the platform
// plug-ins. Everything runs on the UI thread: messages and replies are always delivered later on
// the event loop, never inside send(), so a handler installed right after a send still sees it.
class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // Sends a message to the other side's handler of the channel. The reply (if given) runs
    // exactly once: with the handler's answer, or empty when the channel has no handler or the
    // handler dropped the message unanswered.
    virtual void send(const QString& channel, const QByteArray& message, BinaryReply reply = {}) = 0;

    // Installs the handler of a channel on this side, replacing any earlier one; an empty
    // handler removes it.
    virtual void setHandler(const QString& channel, BinaryHandler handler) = 0;
};

} // namespace bervasto::channels
