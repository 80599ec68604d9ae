#pragma once

#include "bervasto/base/stream.h"
#include "bervasto/channels/binary_messenger.h"
#include "bervasto/channels/method_channel.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace bervasto::channels {

// Event streams over a channel. The listening side sends the method call "listen" (with
// arguments) to start and "cancel" to stop; the producing side then sends events on the same
// channel name: a success envelope per value, an error envelope per error, an empty message at
// the end of the stream.
inline constexpr char listenMethod[] = "listen";
inline constexpr char cancelMethod[] = "cancel";

// Where a stream handler sends its events. Copies share one stream; nothing is sent after the
// listener cancelled or after endOfStream().
class EventSink {
public:
    void success(const QVariant& event) const;
    void error(const QString& code, const QString& message, const QVariant& details = {}) const;
    void endOfStream() const;
    bool active() const;

private:
    friend class EventChannel;
    struct State;
    explicit EventSink(std::shared_ptr<State> state)
        : state_(std::move(state))
    {
    }
    std::shared_ptr<State> state_;
};

struct StreamHandler {
    // Starts producing; returns an error (code, message) to refuse the listener.
    std::function<std::optional<PlatformException>(const QVariant& arguments, const EventSink& sink)> onListen;
    std::function<void(const QVariant& arguments)> onCancel;
};

class EventChannel {
public:
    EventChannel(BinaryMessenger& messenger, QString name)
        : messenger_(&messenger)
        , name_(std::move(name))
    {
    }

    // Listening side: each listen() of the stream sends "listen"; ending the subscription sends
    // "cancel". Errors of the producer (and a refused listen) reach the error callback as
    // PlatformException or MissingPluginException.
    Stream<QVariant> receiveStream(const QVariant& arguments = {}) const;

    // Producing side. One listener at a time: a new "listen" cancels the earlier one first.
    void setStreamHandler(StreamHandler handler) const;

private:
    BinaryMessenger* messenger_;
    QString name_;
};

} // namespace bervasto::channels
